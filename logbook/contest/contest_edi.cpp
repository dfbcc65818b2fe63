/*
 * Builds the in-memory EDI log from a finished contest scan and handles the dialogs around saving
 * it. Both public builders go through one template, which fills the header and turns records and
 * list entries, matched by index, into QSO lines; each builder passes its own rule for points and
 * then sets squares, countries and the total score. The band check, name question and file write
 * draw in a print window that is already open, and each returns false when the export should not
 * go on.
 */
#include "logbook/contest/contest_edi.h"

#include <algorithm>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/station_files.h"
#include "common/version.h"
#include "exchange/qso_time.h"
#include "logbook/contest/contest_screen.h"
#include "logbook/core/ui.h"

namespace {
// The same corners as the dialog window in contest_screen.cpp; if they differ, clearing leaves
// remains of the earlier question or wipes part of the table.
constexpr int kTop = 10, kLeft = 22, kBottom = 16, kRight = 59;

void clear_dialog(AppState& st) { clear_window(st, kTop, kLeft, kBottom, kRight); }

// The part both contests share: header from the configuration and the
// answers, one record per entry with `points(rec, qrb)` for a counted QSO.
template <class Points>
exchange::EdiLog edi_log(const AppState& st, const ContestList& list, const std::vector<QsoRecord>& recs,
                         const EdiAnswers& a, Points points) {
  using exchange::EdiQso;
  const ConfigRecord& c = st.config;
  const HomeStation home = home_station(st);
  exchange::EdiLog log;
  exchange::EdiHeader& h = log.header;
  h.contest_name = a.contest_name;
  h.own_call = fixed::text(c.own_call);
  h.own_locator = fixed::text(c.own_locator);
  h.section = a.category;
  // Empty for a band without an EDI code, which is what check_edi_band tests, so that check
  // belongs before the log is built.
  h.band = exchange::edi_band(st.current_band);
  h.name = fixed::text(c.first_name) + " " + fixed::text(c.surname);
  h.responsible_call = h.own_call;
  h.address1 = fixed::text(c.address);
  h.city = fixed::text(c.city);
  h.country = fixed::text(c.nation);
  h.equipment = a.equipment;
  h.power = a.power;
  h.antenna = a.antenna;
  // The question asks the height above sea level; the one above ground is
  // not known.
  h.antenna_height = a.height.empty() ? "" : ";" + a.height;
  h.operators = a.operators;
  log.created_by = std::string(suite::kName) + " " + suite::kVersion;

  log.qsos.reserve(recs.size());
  // Starting at -1 lets a QSO at 0 km become the best one; the index recs.size() stands for no
  // best QSO.
  int best_km = -1;
  size_t best = recs.size();
  for (size_t i = 0; i < recs.size() && i < list.entries.size(); ++i) {
    const QsoRecord& rec = recs[i];
    const ListEntry& e = list.entries[i];
    EdiQso q;
    if (const auto when = exchange::utc_date_time(fixed::raw(rec.qso_date), fixed::raw(rec.utc_time))) {
      q.date = when->yyyy.substr(2) + when->mm + when->dd;
      q.time = when->hhmm;
      // Dates are compared with the full year, so text order is date order even across a century:
      // "19991231" sorts before "20000101", while "991231" would sort after "000101". The QSO line
      // itself takes only the last two digits of the year.
      const std::string full = when->yyyy + when->mm + when->dd;
      if (h.first_date.empty() || full < h.first_date) h.first_date = full;
      if (full > h.last_date) h.last_date = full;
    } else {  // not a date: written as it is, the robot will say so
      q.date = fixed::text(rec.qso_date);
      q.time = fixed::text(rec.utc_time);
    }
    q.call = fixed::text(rec.callsign);
    const std::string mode = fixed::raw(rec.mode_code);
    q.mode = exchange::edi_mode(mode);
    const exchange::SplitReport sent = exchange::split_report(fixed::raw(rec.rst_sent), mode);
    const exchange::SplitReport rcvd = exchange::split_report(fixed::raw(rec.rst_rcvd), mode);
    q.sent_rst = sent.rst;
    q.sent_nr = sent.serial;
    q.rcvd_rst = rcvd.rst;
    q.rcvd_nr = rcvd.serial;
    const std::string locator = fixed::text(rec.locator);
    // A locator field that is blank or starts with '-' counts as no locator.
    const bool has_locator = !locator.empty() && locator[0] != '-';
    if (has_locator) q.rcvd_locator = locator;
    q.dupe = e.dupe;
    // A duplicate keeps its reports and locator in the file but adds no points or new square and
    // cannot become the best DX.
    if (!e.dupe) {
      q.new_square = e.new_square;
      q.new_country = e.new_country;
      if (has_locator) {
        const Qrb r = home.qrb_and_points(rec);
        q.points = points(r);
        h.qso_points += q.points;
        // The strict comparison keeps the earliest of several QSOs at the same distance.
        if (r.qrb_km > best_km) {
          best_km = r.qrb_km;
          best = i;
        }
      }
    }
    log.qsos.push_back(std::move(q));
  }
  // Counts every entry that is not a duplicate, including those written with 0 points for want of
  // a locator.
  h.qsos = list.valid();
  // The best DX of the scan; without distances (a V-U-SHF scan without the
  // QRB) the longest of the points column.
  if (list.best_qso > 0) {
    // best_qso is a log record number, while recs is indexed by list position: list number 3
    // becomes recs[2]. A record that is not in the list gives 0 and so no best DX.
    const int index = list.index_of(list.best_qso);
    best = index > 0 ? static_cast<size_t>(index - 1) : recs.size();
    best_km = list.best_qrb;
  }
  if (best < recs.size()) {
    h.odx_call = fixed::text(recs[best].callsign);
    h.odx_locator = fixed::text(recs[best].locator);
    h.odx_km = best_km;
  }
  return log;
}
}  // namespace

exchange::EdiLog vushf_edi(const AppState& st, const ContestRun& run, const std::vector<QsoRecord>& recs,
                           const EdiAnswers& answers) {
  exchange::EdiLog log = edi_log(st, run, recs, answers, [](const Qrb& r) { return r.qrb_km; });
  log.header.squares = run.square_count;
  log.header.countries = run.country_count;
  log.header.total_score = log.header.qso_points;  // 1 point per km, no multiplier
  return log;
}

exchange::EdiLog marathona_edi(const AppState& st, const MarathonaRun& run, const std::vector<QsoRecord>& recs,
                               const EdiAnswers& answers) {
  // The QSO points are summed again from the records, but the total score below is the run's own:
  // 30 total points over 10 counted QSOs give 300.
  exchange::EdiLog log = edi_log(st, run, recs, answers, [](const Qrb& r) { return r.points; });
  log.header.squares = run.square_count;
  log.header.countries = run.country_count;
  log.header.total_score = run.final_score();
  return log;
}

bool check_edi_band(AppState& st) {
  if (!exchange::edi_band(st.current_band).empty()) return true;
  beep(st);
  clear_dialog(st);
  put(st, 12, 26, "La banda " + cp437::to_utf8(st.current_band) + " MHz non ha");
  put(st, 14, 26, "un codice EDI.");
  wait_for_esc(st);
  return false;
}

// Asks until a name passes all the tests or ESC is typed; *name is set only on success.
bool ask_edi_name(AppState& st, std::string* name) {
  FieldSettings f = field_settings(12, 46, 8, '!', '~');
  for (;;) {
    clear_dialog(st);
    put(st, 12, 30, "Nome del file ?");
    put(st, 14, 29, "(senza l'estensione .EDI)");
    std::string typed;
    if (!read_field(st, f, &typed)) return false;
    if (typed.empty()) {
      beep(st);
      f.initial.clear();
      continue;
    }
    if (!check_file_name(st, typed, &f)) continue;
    // A missing file and one of length 0 both let the name through.
    const auto len = file_length(station_file(st.dir, typed + ".edi"));
    if (len && *len > 0) {
      beep(st);
      clear_dialog(st);
      put(st, 12, 26, "Il file " + typed + ".EDI già esiste!");
      put(st, 14, 26, "Scegli un altro nome.");
      wait_for_esc(st);
      f.initial.clear();
      continue;
    }
    *name = typed;
    return true;
  }
}

bool write_edi_file(AppState& st, const std::string& name, const exchange::EdiLog& log) {
  // The error is empty on success; otherwise it carries the cause shown in the last line of the
  // message.
  const IoError err = write_file_atomic(station_file(st.dir, name + ".edi"), exchange::edi_text(log));
  if (!err) return true;
  beep(st);
  clear_dialog(st);
  put(st, 12, 26, "Errore nella scrittura del file");
  put(st, 14, 26, name + ".EDI.");
  put(st, 15, 26, failure_cause(*err, 32));
  wait_for_esc(st);
  return false;
}
