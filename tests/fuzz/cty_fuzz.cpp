// rivtables' readers of the downloaded country lists on arbitrary bytes:
// cty.dat (entities, prefixes, exact calls) and cty.csv (ADIF entity codes),
// then the tables and dxcc.dat entries built from them.
// Input: cty.dat "|||" cty.csv.
#include <algorithm>
#include <set>

#include "fuzz/fuzz_support.h"
#include "tools/lib/cty_dat.h"
#include "tools/lib/table_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto [cty_text, csv_text] = fuzz::split(in);

  const CtyFile cty = parse_cty(cty_text);
  std::vector<std::string> csv_errors;
  const std::vector<CtyCsvRow> rows = parse_cty_csv(csv_text, csv_errors);
  const size_t csv_lines = static_cast<size_t>(std::count(csv_text.begin(), csv_text.end(), '\n')) + 1;
  // Every line gives at most one row or one message; codes have 1 to 4 digits.
  FUZZ_CHECK(rows.size() + csv_errors.size() <= csv_lines);
  for (const CtyCsvRow& r : rows) FUZZ_CHECK(r.dxcc >= 0 && r.dxcc <= 9999);

  for (bool dxcc_only : {false, true}) {
    CountryBuildOptions options;
    options.dxcc_only = dxcc_only;
    const CountryBuild build = build_country_tables(cty, options);
    if (!build.ok()) continue;
    std::set<int> numbers;
    for (const CountryEntry& c : build.countries) numbers.insert(c.country_number);
    for (const PrefixEntry& p : build.prefixes) FUZZ_CHECK(numbers.count(p.country_no) == 1);
    // dxcc.dat: one entry per country of the build, in country order.
    const auto entries = build_dxcc_entries(build, rows, {});
    FUZZ_CHECK(std::is_sorted(entries.begin(), entries.end(),
                              [](const auto& a, const auto& b) { return a.country_no < b.country_no; }));
    for (const auto& e : entries) FUZZ_CHECK(numbers.count(e.country_no) == 1);
  }
  return 0;
}
