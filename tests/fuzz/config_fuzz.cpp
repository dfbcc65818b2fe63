// The configuration record and its load, and the log name taken from it:
// from_bytes/to_bytes keep every byte, read_config_file reads a file of any
// length, and the stored log name always passes the name rule and names a
// file inside the station directory.
#include <cstring>

#include "common/config_record.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/station_files.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t used = std::min<size_t>(size, kConfigRecordSize);
  const ConfigRecord rec = ConfigRecord::from_bytes(data, used);
  const auto bytes = rec.to_bytes();
  FUZZ_CHECK(std::memcmp(bytes.data(), data, used) == 0);
  for (size_t i = used; i < bytes.size(); ++i) FUZZ_CHECK(bytes[i] == 0);
  FUZZ_CHECK(ConfigRecord::from_bytes(bytes.data()) == rec);

  fuzz::clear_station();
  fuzz::write_file("rivanto.ini", std::string_view(reinterpret_cast<const char*>(data), size));
  FUZZ_CHECK(read_config_file(fuzz::station_dir()) == rec);

  // The log name: plain, at most 8 characters, and only ever a file of the
  // station directory.
  const std::string name = stored_log_name(fixed::raw(rec.current_file));
  const auto& dir = fuzz::station_dir();
  if (name.empty()) {
    FUZZ_CHECK(log_path(dir, name).empty() && dx_path(dir, name).empty());
  } else {
    FUZZ_CHECK(valid_log_name(name) && name.size() <= 8);
    for (char c : name) FUZZ_CHECK(c != '/' && c != '.' && c != '\0' && static_cast<unsigned char>(c) >= 0x20);
    FUZZ_CHECK(log_path(dir, name).parent_path() == dir);
    FUZZ_CHECK(dx_path(dir, name).parent_path() == dir);
  }
  // The same rule on the raw input as a typed or command-line name.
  const std::string_view raw(reinterpret_cast<const char*>(data), std::min<size_t>(size, 16));
  if (valid_log_name(raw)) FUZZ_CHECK(log_path(dir, raw).parent_path() == dir);
  else FUZZ_CHECK(log_path(dir, raw).empty());
  return 0;
}
