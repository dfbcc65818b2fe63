// RIVAMIG's record conversion and convert_log on arbitrary old-log bytes:
// bytes 1-60 of every record are kept (band "2K4" becomes "2K3"), the
// ".old" copy holds the original bytes, and the new log has one 64-byte
// record per whole 60-byte one. Input: the log bytes, optionally followed by
// "|||" and prefissi.dat bytes.
#include <cstring>

#include "common/prefix_table.h"
#include "fuzz/fuzz_support.h"
#include "rivamig/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = fuzz::split(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view log = parts.first, table = parts.second;
  PrefixTable prefixes;
  for (size_t i = 0; i + PrefixEntry::kSize <= table.size(); i += PrefixEntry::kSize)
    prefixes.add(PrefixEntry::from_bytes(reinterpret_cast<const uint8_t*>(table.data()) + i));

  auto kept = [](const uint8_t* old_rec, const uint8_t* new_rec) {
    std::string expected(reinterpret_cast<const char*>(old_rec), 60);
    if (expected.substr(12, 3) == "2K4") expected.replace(12, 3, "2K3");
    return std::memcmp(expected.data(), new_rec, 60) == 0;
  };
  if (log.size() >= 60) {
    const auto* old_rec = reinterpret_cast<const uint8_t*>(log.data());
    const QsoRecord rec = convert_record(old_rec, prefixes);
    FUZZ_CHECK(kept(old_rec, rec.to_bytes().data()));
    FUZZ_CHECK(rec.slot_no >= 0 && rec.slot_no <= kSlotCount);
  }

  fuzz::clear_station();
  fuzz::write_file("PROVA.LOG", log);
  const auto path = fuzz::station_dir() / "PROVA.LOG";
  ConvertResult r = convert_log(path, prefixes);
  FUZZ_CHECK(!r.error);
  const size_t n = log.size() / 60;
  FUZZ_CHECK(r.qsos == static_cast<int>(n));
  FUZZ_CHECK(fuzz::read_file("PROVA.OLD") == log);
  const std::string converted = fuzz::read_file("PROVA.LOG");
  FUZZ_CHECK(converted.size() == n * kQsoRecordSize);
  for (size_t w = 0; w < n; ++w)
    FUZZ_CHECK(kept(reinterpret_cast<const uint8_t*>(log.data()) + w * 60,
                    reinterpret_cast<const uint8_t*>(converted.data()) + w * kQsoRecordSize));
  // Nothing else is left in the directory (no temporary file).
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(fuzz::station_dir())) {
    (void)e;
    ++files;
  }
  FUZZ_CHECK(files == 2);
  return 0;
}
