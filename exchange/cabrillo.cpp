/*
 * Builds a Cabrillo log in two passes. The first turns the records into ready-made text fields and
 * collects a refusal for each problem, with the band and mode tables here, split_report for the
 * reports and utc_date_time for the clock. The second runs only when nothing was refused and
 * writes the header, the QSO lines and the closing tag. Between the passes go the fields, the sets
 * of modes and bands seen, which choose header categories, and the widest exchange, which sets the
 * column width.
 */
#include "exchange/cabrillo.h"

#include <algorithm>
#include <array>
#include <set>

#include "common/fixed_text.h"
#include "exchange/ascii_text.h"
#include "exchange/edi.h"
#include "exchange/qso_time.h"

namespace exchange {
namespace {

// One band: the logbook code, the text of the QSO line and the CATEGORY-BAND value, which is empty
// for a band that has none.
struct BandEntry {
  std::string_view code, frequency, category;
};
// Below 30 MHz the lower band edge in kHz; from 50 MHz the designators.
constexpr std::array<BandEntry, 21> kBands = {{
    {"1.6", "1800", "160M"}, {"3.5", "3500", "80M"}, {"7", "7000", "40M"},    {"10", "10100", ""},
    {"14", "14000", "20M"},  {"18", "18068", ""},    {"21", "21000", "15M"},  {"24", "24890", ""},
    {"28", "28000", "10M"},  {"50", "50", "6M"},     {"70", "70", "4M"},      {"144", "144", "2M"},
    {"220", "222", "222"},   {"432", "432", "432"},  {"1K3", "1.2G", "1.2G"}, {"2K3", "2.3G", "2.3G"},
    {"5K7", "5.7G", "5.7G"}, {"10K", "10G", "10G"},  {"24K", "24G", "24G"},   {"47K", "47G", "47G"},
    {"78K", "75G", "75G"},
}};
// cabrillo_log compares table positions with this index, so kBands must keep its bands below 50
// MHz in front. The assertion catches an insertion that shifts the 50 MHz row.
constexpr size_t kFirstVhfBand = 9;
static_assert(kBands[kFirstVhfBand].code == "50");

// Mode codes by family. A new code of the logbook needs one line here.
struct ModeEntry {
  std::string_view code, mode;
};
// A code missing here gives an empty mode, which makes cabrillo_log refuse the QSO instead of
// writing a guess.
constexpr std::array<ModeEntry, 12> kModes = {{
    {"CW", "CW"},
    {"SSB", "PH"},
    {"AM", "PH"},
    {"FM", "FM"},
    {"RTY", "RY"},
    {"AMT", "DG"},
    {"PKT", "DG"},
    {"FT8", "DG"},
    {"FT4", "DG"},
    {"PSK", "DG"},
    {"JT6", "DG"},
    {"DIG", "DG"},
}};

// Returns a pointer into kBands itself, not to a copy, so that a caller can compare it with
// another row to learn on which side of 50 MHz the band lies. An unknown code gives nullptr.
const BandEntry* band_of(std::string_view band_code) {
  const std::string code = fixed::trim(band_code);
  for (const BandEntry& b : kBands)
    if (b.code == code) return &b;
  return nullptr;
}

// Pads only: a text longer than the column comes back whole and pushes the rest of the line to the
// right, so widths that matter are checked before.
std::string pad_right(std::string s, size_t n) {
  if (s.size() < n) s.append(n - s.size(), ' ');
  return s;
}
std::string pad_left(const std::string& s, size_t n) {
  return s.size() < n ? std::string(n - s.size(), ' ') + s : s;
}

// The blank goes in only between two filled texts, so a missing serial number leaves "JN45NL"
// without a leading blank.
std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " " + b;
}

// A header value: ASCII, one line.
std::string value(std::string_view cp437) { return ascii_from_cp437(fixed::trim(cp437)); }

// One QSO as finished text. It is filled in the first pass and only padded and joined in the
// second.
struct QsoFields {
  std::string frequency, mode, date, time, call, sent_rst, sent_exch, rcvd_rst, rcvd_exch;
};

// Limits of the exchange column. With locators there is room for a serial of four digits, a blank
// and a locator of six characters: 4 + 1 + 6 = 11.
constexpr size_t kExchangeWidth = 6;
constexpr size_t kSerialAndLocatorWidth = 11;  // "1234 JN45NL"

}  // namespace

std::string cabrillo_frequency(std::string_view band_code) {
  const BandEntry* b = band_of(band_code);
  return b ? std::string(b->frequency) : "";
}

// An empty result has two meanings, an unknown code or a known band without a category;
// cabrillo_log tells them apart because an unknown band has no frequency either.
std::string cabrillo_band_category(std::string_view band_code) {
  const BandEntry* b = band_of(band_code);
  return b ? std::string(b->category) : "";
}

std::string cabrillo_mode(std::string_view mode_code) {
  const std::string code = fixed::trim(mode_code);
  for (const ModeEntry& m : kModes)
    if (m.code == code) return std::string(m.mode);
  return "";
}

// The list is built on the first call and lives until the program ends, so references to it and
// iterators from separate calls stay valid and belong to the same vector.
const std::vector<CategoryTag>& cabrillo_categories() {
  static const std::vector<CategoryTag> tags = {
      {"CATEGORY-ASSISTED", {"ASSISTED", "NON-ASSISTED"}, "NON-ASSISTED"},
      {"CATEGORY-BAND",
       {"ALL", "160M", "80M", "40M", "20M", "15M", "10M", "6M", "4M", "2M", "222", "432", "902", "1.2G", "2.3G",
        "3.4G", "5.7G", "10G", "24G", "47G", "75G", "122G", "134G", "241G", "LIGHT", "VHF-3-BAND", "VHF-FM-ONLY"},
       "ALL"},
      {"CATEGORY-MODE", {"CW", "DIGI", "FM", "RTTY", "SSB", "MIXED"}, "MIXED"},
      {"CATEGORY-OPERATOR", {"SINGLE-OP", "MULTI-OP", "CHECKLOG"}, "SINGLE-OP"},
      // HIGH by default: a station that does not say competes with the
      // strongest, never in a class it may not belong to.
      {"CATEGORY-POWER", {"HIGH", "LOW", "QRP"}, "HIGH"},
      {"CATEGORY-STATION",
       {"DISTRIBUTED", "FIXED", "MOBILE", "PORTABLE", "ROVER", "ROVER-LIMITED", "ROVER-UNLIMITED", "EXPEDITION",
        "HQ", "SCHOOL", "EXPLORER"},
       "FIXED"},
      {"CATEGORY-TIME", {"6-HOURS", "8-HOURS", "12-HOURS", "24-HOURS"}, ""},
      {"CATEGORY-TRANSMITTER", {"ONE", "TWO", "LIMITED", "UNLIMITED", "SWL"}, "ONE"},
      {"CATEGORY-OVERLAY", {"CLASSIC", "ROOKIE", "TB-WIRES", "YOUTH", "NOVICE-TECH", "YL"}, ""},
  };
  return tags;
}

// Checking goes on after a refusal, so one run reports the problems of the whole log and not just
// the first. The text stays empty unless the list of refusals is empty at the end of the checks.
CabrilloResult cabrillo_log(const ConfigRecord& config, const std::vector<QsoRecord>& records, int first_number,
                            const CabrilloOptions& options) {
  CabrilloResult result;
  auto refuse = [&result](int qso, std::string reason) { result.refused.push_back({qso, std::move(reason)}); };
  const std::string own_call = value(fixed::raw(config.own_call));
  const std::string own_locator = value(fixed::raw(config.own_locator));
  if (own_call.empty()) refuse(0, "no own callsign in the configuration (rivanto.ini)");
  if (options.contest.empty()) refuse(0, "no contest id");
  if (records.empty()) refuse(0, "no QSO to write");

  // Without an option, locators are exchanged unless some record lies below 50 MHz: a single "14"
  // among "144" contacts turns them off for the whole log. An unknown band does not count here, as
  // it is refused further down.
  bool locators = true;
  for (const QsoRecord& r : records) {
    const BandEntry* b = band_of(fixed::raw(r.band_code));
    if (b && b < &kBands[kFirstVhfBand]) locators = false;
  }
  if (options.locators) locators = *options.locators;
  if (locators && own_locator.empty()) refuse(0, "no own locator in the configuration for the locator exchange");

  std::vector<QsoFields> qsos;
  qsos.reserve(records.size());
  std::set<std::string> modes, bands;
  size_t exchange_width = kExchangeWidth;
  for (size_t i = 0; i < records.size(); ++i) {
    const QsoRecord& r = records[i];
    // The number follows the place in the input, so skipped records still count: with first_number
    // 101, the third record is 103.
    const int n = first_number + static_cast<int>(i);
    QsoFields q;
    const std::string band = fixed::text(r.band_code), mode = fixed::raw(r.mode_code);
    const std::string date = fixed::raw(r.qso_date);
    // A star in front of the date marks a deleted record. Its other fields are not looked at,
    // which keeps it to a single refusal.
    if (!date.empty() && date[0] == '*') {
      refuse(n, "marked for deletion");
      continue;
    }
    q.frequency = cabrillo_frequency(band);
    if (q.frequency.empty()) refuse(n, "band '" + value(band) + "' has no Cabrillo band designator");
    q.mode = cabrillo_mode(mode);
    if (q.mode.empty()) refuse(n, "mode '" + value(mode) + "' has no Cabrillo mode");
    // The date must come from this result and not from the record, because a stored time of "2400"
    // moves it to the next day.
    if (const auto when = utc_date_time(date, fixed::raw(r.utc_time))) {
      q.date = when->yyyy + "-" + when->mm + "-" + when->dd;
      q.time = when->hhmm;
    } else {
      refuse(n, "date or time '" + value(date) + " " + value(fixed::raw(r.utc_time)) + "' is not valid");
    }
    q.call = value(fixed::raw(r.callsign));
    // Blanks part the columns of a QSO line, so a callsign with one inside would be read as two
    // fields.
    if (q.call.empty() || q.call.find(' ') != std::string::npos)
      refuse(n, "callsign '" + q.call + "' cannot be written");
    // A dash in the first place of either report stands for no report. Going on would only add
    // refusals about an empty exchange to this one.
    if (r.rst_sent[0] == '-' || r.rst_rcvd[0] == '-') {
      refuse(n, "no report");
      continue;
    }
    const SplitReport sent = split_report(fixed::raw(r.rst_sent), mode);
    const SplitReport rcvd = split_report(fixed::raw(r.rst_rcvd), mode);
    q.sent_rst = value(sent.rst);
    q.rcvd_rst = value(rcvd.rst);
    q.sent_exch = value(sent.serial);
    q.rcvd_exch = value(rcvd.serial);
    if (locators) {
      const std::string loc = value(fixed::raw(r.locator));
      if (loc.empty() || loc[0] == '-') refuse(n, "no received locator for the locator exchange");
      // The serial stays in front and the locator follows, as in "042 JN45NL"; without a serial
      // the locator alone is the exchange.
      q.sent_exch = join(q.sent_exch, own_locator);
      q.rcvd_exch = join(q.rcvd_exch, loc);
    }
    if (q.sent_exch.empty()) refuse(n, "no sent exchange (serial number) in the sent report");
    if (q.rcvd_exch.empty()) refuse(n, "no received exchange (serial number) in the received report");
    const size_t limit = locators ? kSerialAndLocatorWidth : kExchangeWidth;
    // A report must fit its column of three and hold no blank, since pad_left would not shorten
    // it.
    for (const std::string* f : {&q.sent_rst, &q.rcvd_rst})
      if (f->size() > 3 || f->find(' ') != std::string::npos) refuse(n, "report '" + *f + "' does not fit");
    for (const std::string* f : {&q.sent_exch, &q.rcvd_exch})
      if (f->size() > limit) refuse(n, "exchange '" + *f + "' does not fit in " + std::to_string(limit) + " characters");
    // The width must hold for all QSO lines, so no line can be written before the last record is
    // seen. With "042 JN45NL" as the longest exchange it grows from 6 to 10.
    exchange_width = std::max({exchange_width, q.sent_exch.size(), q.rcvd_exch.size()});
    modes.insert(q.mode);
    bands.insert(cabrillo_band_category(band));
    // A QSO refused for some of its fields may still land here; that does no harm, since the list
    // is not used once anything was refused.
    qsos.push_back(std::move(q));
  }

  // Header values: given ones checked against their lists, defaults for the others.
  std::vector<std::pair<std::string, std::string>> categories;
  for (const auto& [tag, given] : options.categories) {
    const std::string& wanted = tag;  // a structured binding cannot be captured before C++20 in clang 14
    auto known = std::find_if(cabrillo_categories().begin(), cabrillo_categories().end(),
                              [&](const CategoryTag& t) { return t.tag == wanted; });
    if (known == cabrillo_categories().end()) {
      refuse(0, "unknown category tag " + tag);
    } else if (std::find(known->values.begin(), known->values.end(), given) == known->values.end()) {
      refuse(0, "value '" + given + "' is not allowed for " + tag);
    }
  }
  // These texts are written as given and not transliterated, so a line break or an accented letter
  // has to be stopped here. The break after the first bad character gives one refusal per text.
  for (const auto& [c, v] : {std::pair{&options.contest, "contest id"}, std::pair{&options.location, "location"},
                             std::pair{&options.operators, "operators"}})
    for (char ch : *c)
      if (ch < 32 || ch > 126) {
        refuse(0, std::string(v) + " must be printable ASCII");
        break;
      }
  if (!result.refused.empty()) return result;

  std::string out;
  out.reserve(1024 + qsos.size() * 96);
  auto tag = [&out](std::string_view t, std::string_view v) {
    out += t;
    out += ": ";
    out += v;
    out += "\r\n";
  };
  tag("START-OF-LOG", "3.0");
  tag("CALLSIGN", own_call);
  tag("CONTEST", options.contest);
  for (const CategoryTag& t : cabrillo_categories()) {
    // Three sources in rising order: the default, the value derived from the log, the value given
    // in the options. The later one overwrites the earlier.
    std::string v(t.default_value);
    // A band without a category is in the set as an empty text. Alone it leaves "ALL", and
    // together with "20M" it makes the set hold two values, which also leaves "ALL".
    if (t.tag == "CATEGORY-BAND" && bands.size() == 1 && !bands.begin()->empty()) v = *bands.begin();
    // The set holds mode families, so a log of FT8 and PSK contacts has the one entry "DG" and
    // becomes DIGI. CW and FM have the same name in both places.
    if (t.tag == "CATEGORY-MODE" && modes.size() == 1) {
      const std::string& m = *modes.begin();
      v = m == "PH" ? "SSB" : m == "RY" ? "RTTY" : m == "DG" ? "DIGI" : m;
    }
    for (const auto& [given_tag, given] : options.categories)
      if (given_tag == t.tag) v = given;
    // A tag with an empty default, such as CATEGORY-TIME, appears only when a value was given.
    if (!v.empty()) tag(t.tag, v);
  }
  if (options.claimed_score) tag("CLAIMED-SCORE", std::to_string(*options.claimed_score));
  if (!options.location.empty()) tag("LOCATION", options.location);
  if (locators) tag("GRID-LOCATOR", own_locator);
  tag("CREATED-BY", options.created_by);
  const std::string name = join(value(fixed::raw(config.first_name)), value(fixed::raw(config.surname)));
  if (!name.empty()) tag("NAME", name);
  if (const std::string a = value(fixed::raw(config.address)); !a.empty()) tag("ADDRESS", a);
  if (const std::string c = value(fixed::raw(config.city)); !c.empty()) tag("ADDRESS-CITY", c);
  if (const std::string c = value(fixed::raw(config.nation)); !c.empty()) tag("ADDRESS-COUNTRY", c);
  tag("OPERATORS", options.operators.empty() ? own_call : options.operators);
  for (const QsoFields& q : qsos) {
    // Both calls take 13 columns and the sent exchange the common width, so the received side
    // lines up too. The last field is not padded, to leave no blanks at the line end.
    std::string l = "QSO: " + pad_left(q.frequency, 5) + " " + q.mode + " " + q.date + " " + q.time + " " +
                    pad_right(own_call, 13) + " " + pad_left(q.sent_rst, 3) + " " +
                    pad_right(q.sent_exch, exchange_width) + " " + pad_right(q.call, 13) + " " +
                    pad_left(q.rcvd_rst, 3) + " " + q.rcvd_exch;
    out += l;
    out += "\r\n";
  }
  out += "END-OF-LOG:\r\n";
  result.text = std::move(out);
  return result;
}

}  // namespace exchange
