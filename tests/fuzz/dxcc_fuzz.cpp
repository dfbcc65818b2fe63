// dxcc.dat, the ADIF entity codes beside paesi.dat (a text file the user may
// edit): any bytes read without harm, every entry kept names a country of
// the table, the text written holds printable names only, and writing what
// it reads back gives the same text.
#include "exchange/adif.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::clear_station();
  fuzz::write_file(exchange::kDxccFileName, std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> warnings;
  const exchange::DxccMap map = exchange::read_dxcc_file(fuzz::station_dir() / exchange::kDxccFileName, &warnings);
  const std::vector<exchange::DxccEntry> entries = map.entries();
  for (const exchange::DxccEntry& e : entries) FUZZ_CHECK(e.country_no >= 1 && e.country_no <= 400 && e.dxcc >= 0);

  const std::string text = exchange::dxcc_file_text(entries);
  for (char c : text) FUZZ_CHECK(c == '\n' || (c >= 32 && c <= 126));
  FUZZ_CHECK(!exchange::write_dxcc_file(fuzz::station_dir() / exchange::kDxccFileName, entries));
  const exchange::DxccMap again = exchange::read_dxcc_file(fuzz::station_dir() / exchange::kDxccFileName);
  FUZZ_CHECK(again.entries().size() == entries.size());
  FUZZ_CHECK(exchange::dxcc_file_text(again.entries()) == text);
  return 0;
}
