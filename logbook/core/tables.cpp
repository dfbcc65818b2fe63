#include "logbook/core/tables.h"

#include "logbook/core/rivanto.h"
#include "logbook/core/ui.h"

void load_prefix_tables(AppState& st) {
  PrefixTablesLoad t = load_prefix_tables(st.dir);
  if (!t.ok()) throw FatalError(kErrTable, t.error);
  st.prefixes = std::move(t.prefixes);
  st.countries = std::move(t.countries);
}

int find_country(AppState& st, std::string_view callsign, std::string_view date, int unchanged) {
  return find_country(st.prefixes, callsign, date, unchanged);
}

void load_award_tables(AppState& st) {
  AwardTables t = load_award_tables(st.dir);
  st.provinces = std::move(t.provinces);
  st.counties = std::move(t.counties);
  st.states = std::move(t.states);
}
