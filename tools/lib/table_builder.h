// Builds the default tables of a station directory from real data:
// prefissi.dat and paesi.dat from cty.dat, and province.dat, contee.dat and
// stati.dat from the plain-text sources in data/regions.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/prefix_table.h"
#include "common/region_table.h"
#include "common/zone_table.h"
#include "exchange/adif.h"
#include "tools/lib/cty_dat.h"

// Where the tests and tools look for cty.dat: $RIV_CTY_DAT, else the file of
// Debian's hamradio-files package.
std::filesystem::path default_cty_path();

struct CountryBuildOptions {
  // All exact callsigns ("=" aliases) as prefixes. They also match longer
  // callsigns that begin with them, so by default only those of the
  // countries no prefix leads to are written, and only from 5 characters up.
  bool with_exact_calls = false;
  // Leave out the entities whose primary prefix starts with "*" (WAE
  // countries such as Sicily, and the Vienna International Centre); their
  // callsigns then fall to the DXCC entity of the shorter prefix.
  bool dxcc_only = false;
  // cty.csv, the source of the ADIF entity codes of dxcc.dat; empty: the
  // cty.csv beside the cty.dat, when there is one.
  std::filesystem::path cty_csv;
};

// The zones of one prefix entry of a build, and whether it is an exact callsign.
struct EntryZones {
  Zones zones;
  bool exact = false;
};

struct CountryBuildReport {
  int countries = 0;            // records of the new paesi.dat
  int countries_added = 0;      // new numbers (all of them without an existing table)
  int countries_kept = 0;       // existing countries found again (number and record kept)
  int countries_vanished = 0;   // existing countries no longer in cty.dat (left in place)
  int starred_included = 0;     // "*" entities taken as countries
  int starred_left_out = 0;
  int prefixes = 0;             // records of the new prefissi.dat
  int prefixes_redundant = 0;   // dropped: the shorter prefix gives the same country
  int exact_calls_taken = 0;    // "=" aliases taken as prefixes (some may then be redundant)
  int exact_calls_skipped = 0;  // "=" aliases not written
  int dated_kept = 0;           // existing entries with an old country carried over
  int previous_prefixes_dropped = 0;  // existing prefix texts not in the new table
  // Countries no prefix leads to (cty.dat reaches them by exact callsigns
  // only, all shorter than 5 characters): their QSOs get a country through
  // F2 or --with-exact-calls.
  std::vector<std::string> countries_without_prefix;
  // dxcc.dat: countries given an ADIF entity code, and those without one.
  bool dxcc_written = false;
  int dxcc_mapped = 0;
  std::vector<std::string> dxcc_unmapped;
  std::vector<std::string> warnings;
};

struct CountryBuild {
  std::vector<CountryEntry> countries;  // in order of primary prefix
  std::vector<PrefixEntry> prefixes;    // in order of country number, then prefix
  // zone.dat: the zones of each prefix entry (and exact callsign) in the
  // order of prefixes, then the main zones of each country.
  std::vector<ZoneEntry> zones;
  // The cty.dat primary prefix (as written, "*IT9") of every entity taken,
  // with its country number.
  std::vector<std::pair<std::string, int>> entity_numbers;
  std::vector<exchange::DxccEntry> dxcc;  // dxcc.dat, when cty.csv was read
  CountryBuildReport report;
  std::string error;                    // set: nothing is to be written
  bool ok() const { return error.empty(); }
};

// The 4-character primary prefix of paesi.dat for a cty.dat primary: "*"
// and "/" removed, upper-cased ("3D2/c" -> "3D2C", "*GM/s" -> "GMS").
std::string paesi_primary_prefix(std::string_view cty_primary);

// A cty.dat name (CP437) fitted to the 20 characters of paesi.dat: a longer
// one is first shortened by a small table of abbreviations ("United States",
// "British Virgin Is.", "S.M.O.M.", "Central African Rep."), then cut.
std::string short_country_name(std::string_view name);

// The tables for the entities of a cty.dat. Prefixes are its prefixes, with
// "KG4" given to the USA and Guantanamo's KG4 + two letters calls as
// Guantanamo's prefixes; exact calls as described at CountryBuildOptions. With an existing table, every
// existing country keeps its number and record (matched by primary prefix,
// then by name), new countries are appended, vanished ones stay; prefixes
// come from cty.dat, except that existing entries with an old country keep
// their old country and date. Zones: an entry's are its alias's override or
// its entity's; an existing entry kept keeps those the existing zone table
// gave it; a country no longer in cty.dat keeps its main zones. A prefix
// whose shorter prefix gives the same country stays when its zones differ
// (W6 beside W).
CountryBuild build_country_tables(const CtyFile& cty, const CountryBuildOptions& options,
                                  const std::vector<CountryEntry>& existing_countries = {},
                                  const std::vector<PrefixEntry>& existing_prefixes = {},
                                  const std::vector<ZoneEntry>& existing_zones = {});

// Removes the entries whose longest shorter prefix in the list gives the same
// country (same numbers and date), so that every lookup is unchanged.
// Entries flagged in keep are never removed. Returns the number removed.
int drop_redundant_prefixes(std::vector<PrefixEntry>& entries, const std::vector<bool>& keep = {});

// --- ADIF entity codes ------------------------------------------------------

// One line of cty.csv: primary prefix (column 1), entity name (2) and ADIF
// DXCC entity code (3).
struct CtyCsvRow {
  std::string primary, name;
  int dxcc = 0;
};
std::vector<CtyCsvRow> parse_cty_csv(std::string_view text, std::vector<std::string>& errors);

// The dxcc.dat entries of a build: each country whose cty.dat primary is a
// row of cty.csv gets that row's code and the name of the DXCC entity of
// that code (the row without "*"). Countries not found keep their entry of
// existing (a country no longer in cty.dat keeps its code).
std::vector<exchange::DxccEntry> build_dxcc_entries(const CountryBuild& build, const std::vector<CtyCsvRow>& csv,
                                                    const std::vector<exchange::DxccEntry>& existing,
                                                    CountryBuildReport* report = nullptr);

// Reads cty_path (and, with import_dir, the tables there), builds the tables
// and writes paesi.dat then prefissi.dat into out_dir (atomically each), then
// dxcc.dat from cty.csv when there is one.
CountryBuild build_country_files(const std::filesystem::path& cty_path, const std::filesystem::path& out_dir,
                                 const std::optional<std::filesystem::path>& import_dir,
                                 const CountryBuildOptions& options);

// --- Region tables ---------------------------------------------------------

// Source file of each table in data/regions: province.txt, contee.txt, stati.txt.
const char* region_source_name(RegionKind kind);

// UTF-8 source lines "CODE|NAME|REGION|PREFIX" (provinces) or "CODE|NAME"
// (counties, states); "#" starts a comment line. A field longer than its
// width, a wrong field count or a repeated code is an error naming the line.
RegionTable parse_region_source(RegionKind kind, std::string_view text, std::vector<std::string>& errors);

struct RegionBuild {
  int provinces = 0, counties = 0, states = 0;
  std::vector<std::string> errors;  // set: nothing was written
  bool ok() const { return errors.empty(); }
};
// Builds all three tables from src_dir and writes them into out_dir.
RegionBuild build_region_files(const std::filesystem::path& src_dir, const std::filesystem::path& out_dir);
