// ADIF export and import: the writer checked by an independent strict
// reader, the round trip through an empty log, files as other programs write
// them, every refusal, duplicates, the QSO limit, damaged files and text
// outside ASCII.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>

#include "common/fixed_text.h"
#include "common/locator.h"
#include "common/log_file.h"
#include "exchange/adif.h"
#include "support/station.h"

namespace {

using namespace exchange;

// --- An independent strict ADI reader ------------------------------------------
// Written from the format notes alone: every data specifier exact, only
// enumeration values, ASCII data, every record closed by <EOR>.
namespace strict {

// Fields are keyed by upper-case name, records stand in file order, and errors gathers messages
// instead of stopping a test. A repeated name keeps its last value here, and read() notes the
// repeat as an error.
struct File {
  std::map<std::string, std::string> header;
  std::vector<std::map<std::string, std::string>> records;
  std::vector<std::string> errors;
};

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes from 0x80 up have where char is signed.
std::string up(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// An empty string is false, as is one with a sign or a blank, so a caller may hand the text to
// stoul or stoi without meeting text that is no number.
bool digits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Walks the bytes by offset. Errors after which the position can no longer be relied on (stray
// text, an unclosed tag, a bad specifier, data past the end) return at once with what was read so
// far; the others are noted and reading goes on.
File read(const std::string& b) {
  File f;
  size_t i = 0;
  // The first byte decides: anything but '<' means free text and so a header, and the text is
  // skipped up to the first tag. With no '<' at all, i becomes npos, the loop never runs and the
  // file ends as a header without <EOH>.
  bool in_header = !b.empty() && b[0] != '<';
  if (in_header) i = b.find('<');
  std::map<std::string, std::string> cur;
  while (i != std::string::npos && i < b.size()) {
    // Blank, CR and LF may stand between fields; a tab or any other byte falls through to the
    // error below.
    if (b[i] == ' ' || b[i] == '\r' || b[i] == '\n') {
      ++i;
      continue;
    }
    if (b[i] != '<') {
      f.errors.push_back("text between fields at byte " + std::to_string(i));
      return f;
    }
    const size_t gt = b.find('>', i);
    if (gt == std::string::npos) {
      f.errors.push_back("unclosed tag");
      return f;
    }
    const std::string tag = b.substr(i + 1, gt - i - 1);
    std::vector<std::string> parts;
    // Splits the tag at its colons. At least one part is pushed even for an empty tag, so parts[0]
    // below exists. "CALL:6" gives "CALL" and "6".
    for (size_t at = 0;;) {
      const size_t c = tag.find(':', at);
      parts.push_back(tag.substr(at, c == std::string::npos ? std::string::npos : c - at));
      if (c == std::string::npos) break;
      at = c + 1;
    }
    const std::string name = up(parts[0]);
    // A tag without a colon carries no data, so it can be just one of the two end marks. Both take
    // over the fields gathered in cur and clear it, so that none run on into the next record.
    if (parts.size() == 1) {
      if (name == "EOH") {
        if (!in_header) f.errors.push_back("<EOH> outside the header");
        in_header = false;
        f.header = cur;
        cur.clear();
      } else if (name == "EOR") {
        if (in_header) f.errors.push_back("<EOR> in the header");
        if (cur.empty()) f.errors.push_back("empty record");
        f.records.push_back(cur);
        cur.clear();
      } else {
        f.errors.push_back("unknown tag " + tag);
      }
      i = gt + 1;
      continue;
    }
    // Name, length and at most one more part. The length must be plain digits without a leading
    // zero, so "06" is refused while "0" alone passes. The digit test also has to come before
    // stoul, which throws on text that is no number.
    if (parts.size() > 3 || !digits(parts[1]) || (parts[1].size() > 1 && parts[1][0] == '0')) {
      f.errors.push_back("bad specifier " + tag);
      return f;
    }
    const size_t len = std::stoul(parts[1]);
    // Tested before the substr, which would otherwise quietly return fewer bytes than the tag
    // declares.
    if (gt + 1 + len > b.size()) {
      f.errors.push_back("data past the end");
      return f;
    }
    const std::string data = b.substr(gt + 1, len);
    // Catches control characters, line breaks included, and bytes from 0x80 up: where char is
    // signed these are negative and fail c < 32, where it is unsigned they fail c > 126.
    for (char c : data)
      if (c < 32 || c > 126) f.errors.push_back(name + ": not printable ASCII");
    // Has to stand before the assignment, which would make the name present in any case.
    if (cur.count(name)) f.errors.push_back(name + " twice in a record");
    cur[name] = data;
    // The jump goes by the declared length and not by searching for the next '<', so data may
    // itself contain '<' or '>'. A wrong length shows up as stray text or a bad tag at the new
    // position.
    i = gt + 1 + len;
  }
  // Fields still in cur were never closed. They are reported but not added to records.
  if (!cur.empty()) f.errors.push_back("record without <EOR>");
  if (in_header) f.errors.push_back("header without <EOH>");
  return f;
}

// The order of the tests matters: the digit check protects stoi, and the month range is checked
// before kDays is indexed with m - 1. The table holds 29 for February and the return replaces it
// by 28 outside leap years: 20230229 fails, 20240229 passes.
bool valid_date(const std::string& d) {
  if (d.size() != 8 || !digits(d)) return false;
  const int y = std::stoi(d.substr(0, 4)), m = std::stoi(d.substr(4, 2)), day = std::stoi(d.substr(6, 2));
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return y >= 1930 && m >= 1 && m <= 12 && day >= 1 && day <= (m == 2 && !leap ? 28 : kDays[m - 1]);
}
// HHMM or HHMMSS. Hours end at 23, so a log time of 2400 that the export failed to carry over to
// the next day would be caught here.
bool valid_time(const std::string& t) {
  if ((t.size() != 4 && t.size() != 6) || !digits(t)) return false;
  return std::stoi(t.substr(0, 2)) <= 23 && std::stoi(t.substr(2, 2)) <= 59 &&
         (t.size() == 4 || std::stoi(t.substr(4, 2)) <= 59);
}
// Whole pairs up to 8 characters: letters A-R, digits, letters A-X, digits. The conditions are
// tried in order, so i < 6 is reached just for positions 4 and 5. "JO40AB" passes, "ZZ99ZZ" fails
// on its first letter.
bool valid_grid(const std::string& g) {
  if (g.empty() || g.size() % 2 || g.size() > 8) return false;
  for (size_t i = 0; i < g.size(); ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(g[i])));
    const bool ok = i >= 2 && i < 4   ? c >= '0' && c <= '9'
                    : i < 2           ? c >= 'A' && c <= 'R'
                    : i < 6           ? c >= 'A' && c <= 'X'
                                      : c >= '0' && c <= '9';
    if (!ok) return false;
  }
  return true;
}

// Upper case throughout; check() raises the exported value before the lookup, so "20m" matches
// "20M".
const std::set<std::string> kBands = {"2190M", "630M", "560M", "160M", "80M",  "60M",   "40M",  "30M",  "20M",
                                      "17M",   "15M",  "12M",  "10M",  "8M",   "6M",    "5M",   "4M",   "2M",
                                      "1.25M", "70CM", "33CM", "23CM", "13CM", "9CM",   "6CM",  "3CM",  "1.25CM",
                                      "6MM",   "4MM",  "2.5MM", "2MM", "1MM",  "SUBMM"};
// Modes, each with the submodes this test allows (empty: none).
const std::map<std::string, std::set<std::string>> kModes = {
    {"AM", {}},     {"CW", {"PCW"}},   {"FM", {}},           {"SSB", {"USB", "LSB"}},
    {"RTTY", {"ASCI"}}, {"TOR", {"AMTORFEC", "GTOR"}}, {"SSTV", {}}, {"PKT", {}},
    {"FT8", {}},    {"MFSK", {"FT4", "JS8", "Q65"}}, {"PSK", {"PSK31", "PSK63"}}, {"JT65", {"JT65A", "JT65B"}},
    {"JT9", {}},    {"MSK144", {}}};
// The fields an export may contain in these tests. A new field in the writer makes check() report
// it until its name is added here.
const std::set<std::string> kFields = {"CALL",     "QSO_DATE", "TIME_ON",    "BAND",     "MODE",
                                       "SUBMODE",  "RST_SENT", "RST_RCVD",   "STX",      "SRX",
                                       "GRIDSQUARE", "COMMENT", "QSL_SENT",  "QSL_RCVD", "DXCC",
                                       "COUNTRY",  "CQZ",      "ITUZ",  "STATION_CALLSIGN", "MY_GRIDSQUARE", "MY_NAME"};

// Everything a strict importer rejects, as messages.
std::vector<std::string> check(const File& f) {
  // Starts from the reader's own errors, so an empty result means that both the syntax and the
  // values passed.
  std::vector<std::string> e = f.errors;
  // A missing field reads as an empty string, so absent and empty values fail the same tests
  // below. The lambda v does the same for a record.
  auto h = [&](const std::string& k) { return f.header.count(k) ? f.header.at(k) : std::string(); };
  if (h("ADIF_VER") != "3.1.4") e.push_back("ADIF_VER");
  if (h("PROGRAMID").empty() || h("PROGRAMVERSION").empty()) e.push_back("PROGRAMID/PROGRAMVERSION");
  const std::string ts = h("CREATED_TIMESTAMP");
  // Date, one blank and a time with seconds: 8 + 1 + 6 = 15 characters. The length is tested
  // first, which keeps ts[8] and both substr calls inside the string.
  if (ts.size() != 15 || ts[8] != ' ' || !valid_date(ts.substr(0, 8)) || !valid_time(ts.substr(9)))
    e.push_back("CREATED_TIMESTAMP " + ts);
  for (size_t n = 0; n < f.records.size(); ++n) {
    const auto& r = f.records[n];
    auto v = [&](const std::string& k) { return r.count(k) ? r.at(k) : std::string(); };
    const std::string at = "record " + std::to_string(n + 1) + ": ";
    // A field without a value has to be left out by the writer; written with length 0 it is an
    // error here.
    for (const auto& [k, value] : r) {
      if (!kFields.count(k)) e.push_back(at + "field " + k);
      if (value.empty()) e.push_back(at + "empty " + k);
    }
    for (const char* k : {"CALL", "QSO_DATE", "TIME_ON", "BAND", "MODE"})
      if (v(k).empty()) e.push_back(at + "no " + k);
    if (!valid_date(v("QSO_DATE"))) e.push_back(at + "QSO_DATE " + v("QSO_DATE"));
    if (!valid_time(v("TIME_ON"))) e.push_back(at + "TIME_ON " + v("TIME_ON"));
    if (!kBands.count(up(v("BAND")))) e.push_back(at + "BAND " + v("BAND"));
    // The submode is looked up just when the mode is known, since mode->second must not be read
    // from the end iterator. A mode with an empty set accepts no SUBMODE at all.
    auto mode = kModes.find(up(v("MODE")));
    if (mode == kModes.end()) e.push_back(at + "MODE " + v("MODE"));
    else if (r.count("SUBMODE") && !mode->second.count(up(v("SUBMODE")))) e.push_back(at + "SUBMODE " + v("SUBMODE"));
    for (const char* k : {"GRIDSQUARE", "MY_GRIDSQUARE"})
      if (r.count(k) && !valid_grid(v(k))) e.push_back(at + k + " " + v(k));
    if (r.count("QSL_SENT") && std::string("YNRQI").find(v("QSL_SENT")) == std::string::npos) e.push_back(at + "QSL_SENT");
    if (r.count("QSL_RCVD") && std::string("YNRI").find(v("QSL_RCVD")) == std::string::npos) e.push_back(at + "QSL_RCVD");
    for (const char* k : {"DXCC", "STX", "SRX"})
      if (r.count(k) && !digits(v(k))) e.push_back(at + k + " " + v(k));
    // The reverse is allowed: a maritime mobile QSO leaves with DXCC 0 and no COUNTRY.
    if (r.count("COUNTRY") && !r.count("DXCC")) e.push_back(at + "COUNTRY without DXCC");
  }
  return e;
}

}  // namespace strict

// --- Fixture ---------------------------------------------------------------------

struct Tables {
  // The three tables are joined by the country number: a prefix leads to a number, and the number
  // to the local name and to the entity code with its English name. An exported COUNTRY carries
  // the English name, "Fed. Rep. of Germany" and not "GERMANIA".
  PrefixTable prefixes;
  CountryTable countries;
  DxccMap dxcc;
  Tables() {
    // "MM" is a prefix of country 6 here, so MM0ABC is told apart from a call with the suffix /MM,
    // which must get country 0.
    const std::vector<std::pair<std::string, int>> p = {{"I", 1}, {"DL", 2}, {"OH", 3}, {"JA", 4}, {"M", 5},
                                                        {"GM", 6}, {"MM", 6}, {"K", 7}};
    for (const auto& [text, c] : p) prefixes.add(prefix_entry(text, c));
    countries.assign({country_entry("I", 1, "ITALIA"), country_entry("DL", 2, "GERMANIA"),
                      country_entry("OH", 3, "FINLANDIA"), country_entry("JA", 4, "GIAPPONE", "AS"),
                      country_entry("G", 5, "INGHILTERRA"), country_entry("GM", 6, "SCOZIA"),
                      country_entry("K", 7, "USA", "NA")});
    dxcc = DxccMap({{1, 248, "Italy"}, {2, 230, "Fed. Rep. of Germany"}, {3, 224, "Finland"}, {4, 339, "Japan"},
                    {5, 223, "England"}, {6, 279, "Scotland"}, {7, 291, "United States"}});
  }
  // The country and entity tables go in as pointers to members, so keep the Tables object alive
  // while the context is in use. The time is a fixed number and not the clock, which keeps the
  // output the same from run to run.
  AdifExportContext context() const {
    ConfigRecord c;
    fixed::set(c.own_call, "IK0ABC");
    fixed::set(c.own_locator, "JN61FV");
    fixed::set(c.first_name, "MARIO");
    fixed::set(c.surname, "ROSSI");
    return export_context(c, &countries, &dxcc, 1766400000);  // 22.12.2025 11:20 UTC
  }
  // A QSO as entry stores it: country from the table, slot from band and mode.
  QsoRecord qso(const std::string& date, const std::string& time, const std::string& band, const std::string& mode,
                const std::string& call, const std::string& rst_s = "59", const std::string& rst_r = "59",
                const std::string& loc = "------", const std::string& notes = "------------", char qsl_s = '-',
                char qsl_r = '-') const {
    // make_qso fills the typed fields; the country is looked up afterwards with the call and the
    // date. An import must arrive at the same number by itself, which the round trip compares.
    QsoRecord q = make_qso(date, time, band, mode, call, rst_s, rst_r, loc, notes, qsl_s, qsl_r);
    q.country_no = static_cast<int16_t>(find_country(prefixes, call, date, -1));
    return q;
  }
};

// Parses and plans in one step, without writing anything. It uses EXPECT and not ASSERT because
// gtest's ASSERT macros need a function returning void. The plan is copied out whole, so a
// caller's plan keeps no counts from an earlier call.
std::vector<QsoRecord> import_all(const std::string& adi, const Tables& t, const std::vector<QsoRecord>& log = {},
                                  ImportPlan* plan_out = nullptr) {
  const AdiFile f = parse_adi(adi);
  EXPECT_TRUE(f.ok()) << f.error;
  ImportPlan plan = plan_import(f, log, t.prefixes);
  if (plan_out) *plan_out = plan;
  return plan.accepted;
}

// The fields are shown raw, with their padding, so a wrong fill character or width fails a
// comparison too. The widths are fixed: date and time with their bars take 14 characters,
// everything up to the bar after the received report 47. Tests cut the text at these places.
std::string field_dump(const QsoRecord& q) {
  return fixed::raw(q.qso_date) + "|" + fixed::raw(q.utc_time) + "|" + fixed::raw(q.band_code) + "|" +
         fixed::raw(q.mode_code) + "|" + fixed::raw(q.callsign) + "|" + fixed::raw(q.rst_sent) + "|" +
         fixed::raw(q.rst_rcvd) + "|" + fixed::raw(q.locator) + "|" + fixed::raw(q.notes) + "|" + q.qsl_sent +
         q.qsl_rcvd + "|" + std::to_string(q.country_no) + "|" + std::to_string(q.slot_no);
}

// --- Export ------------------------------------------------------------------------

TEST(AdifExport, RecordFieldsAsStrictImportersWantThem) {
  const Tables t;
  const AdifExportContext ctx = t.context();
  struct Case {
    const char* what;
    QsoRecord q;
    const char* expected;
  };
  // Worked cases. 28.02.96 at 2400 becomes 19960229 at 0000, as 1996 is a leap year; 31.12.49
  // reads as 2049 and rolls over into 20500101, beyond the two-digit window. "59012" splits into
  // report 59 and serial 012 with its zero kept, while "599" in DIG is a report alone and gives no
  // STX. Reports of dashes give no RST field.
  const Case cases[] = {
      {"phone with QSL states and country",
       t.qso("03.01.26", "0912", "14", "SSB", "DL1ABC", "59", "57", "JO40AB", "HANS", 'I', 'R'),
       "<CALL:6>DL1ABC <QSO_DATE:8>20260103 <TIME_ON:4>0912 <BAND:3>20m <MODE:3>SSB <RST_SENT:2>59 "
       "<RST_RCVD:2>57 <GRIDSQUARE:6>JO40AB <COMMENT:4>HANS <QSL_SENT:1>Y <QSL_RCVD:1>Y <DXCC:3>230 "
       "<COUNTRY:20>Fed. Rep. of Germany "},
      {"2400 leaves as 0000 of the next day (leap year, 1999 in the window)",
       t.qso("28.02.96", "2400", "1K3", "CW", "I1ABC", "------", "------", "JN45  "),
       "<CALL:5>I1ABC <QSO_DATE:8>19960229 <TIME_ON:4>0000 <BAND:4>23cm <MODE:2>CW <GRIDSQUARE:4>JN45 "
       "<QSL_SENT:1>N <QSL_RCVD:1>N <DXCC:3>248 <COUNTRY:5>Italy "},
      {"FT4 is MFSK/FT4, dB reports",
       t.qso("31.12.49", "2400", "7", "FT4", "JA1XYZ", "-12", "+05", "PM95RX"),
       "<CALL:6>JA1XYZ <QSO_DATE:8>20500101 <TIME_ON:4>0000 <BAND:3>40m <MODE:4>MFSK <SUBMODE:3>FT4 "
       "<RST_SENT:3>-12 <RST_RCVD:3>+05 <GRIDSQUARE:6>PM95RX <QSL_SENT:1>N <QSL_RCVD:1>N <DXCC:3>339 "
       "<COUNTRY:5>Japan "},
      {"AMTOR is TOR/AMTORFEC; contest serials as STX/SRX; an old QRA locator converted",
       t.qso("01.06.93", "1200", "144", "AMT", "I2XYZ", "59012", "5701234", "1FF12C"),
       "<CALL:5>I2XYZ <QSO_DATE:8>19930601 <TIME_ON:4>1200 <BAND:2>2m <MODE:3>TOR <SUBMODE:8>AMTORFEC "
       "<RST_SENT:2>59 <STX:3>012 <RST_RCVD:2>57 <SRX:4>0123 <GRIDSQUARE:6>GN95ET <QSL_SENT:1>N <QSL_RCVD:1>N "
       "<DXCC:3>248 <COUNTRY:5>Italy "},
      {"maritime mobile is DXCC 0; a locator that is none is left out; notes transliterated",
       t.qso("01.06.23", "0800", "28", "DIG", "I1ABC/MM", "599", "599", "ZZ99ZZ", "CIAO \x8a"),
       "<CALL:8>I1ABC/MM <QSO_DATE:8>20230601 <TIME_ON:4>0800 <BAND:3>10m <MODE:4>MFSK <RST_SENT:3>599 "
       "<RST_RCVD:3>599 <COMMENT:6>CIAO e <QSL_SENT:1>N <QSL_RCVD:1>N <DXCC:1>0 "},
  };
  // The same end for each case, so it is added here instead of repeated in the expected strings.
  // MY_NAME joins first name and surname: 5 + 1 + 5 = 11 characters.
  const std::string station = "<STATION_CALLSIGN:6>IK0ABC <MY_GRIDSQUARE:6>JN61FV <MY_NAME:11>MARIO ROSSI <EOR>\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(adif_record(c.q, ctx), c.expected + station);
  }
  // "5701234" is 7 characters, cut to 6 by the record: "570123". The RS(T)
  // has the length of the mode's entry default (59 in AMTOR).
}

// CQZ and ITUZ come from the zone table for every QSO with a zone: the
// country's main zones, a prefix's own; none for maritime mobile, an
// unknown prefix or a country the table has no zones for, and none at all
// without a zone table.
TEST(AdifExport, ZonesOfTheQsosWithAZone) {
  // Not const like in the other tests, because K6 has to be added before the ZoneIndex is built
  // from the prefixes. K6 shares country 7 with K but gets zones of its own, so K6ABC must give 3
  // and 6 where K1ABC gives 5 and 8.
  Tables t;
  t.prefixes.add(prefix_entry("K6", 7));
  ZoneTable zones;
  zones.assign({make_zone_entry(ZoneKind::kPrefix, "K6", 7, {3, 6}), make_zone_entry(ZoneKind::kCountry, "", 7, {5, 8}),
                make_zone_entry(ZoneKind::kCountry, "", 1, {15, 28})});
  const ZoneIndex index(t.prefixes, zones);
  AdifExportContext ctx = t.context();
  // The context holds a pointer, so the index must live until the last call of fields().
  ctx.zones = &index;
  // Cuts the record from <CQZ up to <STATION, so it also checks that nothing else stands between
  // the zones and the station fields. Without a CQZ the result is empty. ctx is captured by
  // reference, which lets the later change of ctx.zones take effect.
  auto fields = [&](const std::string& call) {
    const std::string r = adif_record(t.qso("03.01.26", "0912", "14", "SSB", call), ctx);
    const size_t at = r.find("<CQZ");
    return at == std::string::npos ? std::string() : r.substr(at, r.find("<STATION") - at);
  };
  EXPECT_EQ(fields("I1ABC"), "<CQZ:2>15 <ITUZ:2>28 ");
  EXPECT_EQ(fields("K1ABC"), "<CQZ:1>5 <ITUZ:1>8 ");
  EXPECT_EQ(fields("K6ABC"), "<CQZ:1>3 <ITUZ:1>6 ");
  EXPECT_EQ(fields("I1ABC/MM"), "");
  EXPECT_EQ(fields("XX1ABC"), "");
  EXPECT_EQ(fields("DL1ABC"), "");  // no zones for its country
  // An index built over an empty zone table: I1ABC, which had zones 15 and 28 above, must now
  // leave without them.
  const ZoneIndex none(t.prefixes, ZoneTable{});
  ctx.zones = &none;
  EXPECT_EQ(fields("I1ABC"), "");
}

// Runs each band with each listed mode through the writer and the strict reader. The remainders of
// i vary the other fields, so that missing reports, serials, locators and notes meet in changing
// combinations.
TEST(AdifExport, WholeLogPassesTheStrictReader) {
  const Tables t;
  std::vector<QsoRecord> log;
  const char* modes[] = {"SSB", "CW", "AM", "FM", "RTY", "AMT", "STV", "PKT", "FT8", "FT4", "PSK", "JT6", "JT9", "MSK", "DIG"};
  int i = 0;
  for (std::string_view band : band_codes())
    for (const char* mode : modes)
      log.push_back(t.qso("15.0" + std::to_string(1 + i % 9) + ".2" + std::to_string(i % 10),
                          std::to_string(10 + i % 14) + std::to_string(10 + i % 50), fixed::rtrim(band), mode, i % 3 ? "DL" + std::to_string(i) + "A" : "I" + std::to_string(i) + "B",
                          i % 4 ? "59" : "------", i % 5 ? "-07" : "599001", i % 2 ? "JN45AB" : "------",
                          i % 6 ? "NOTE \x85" : "------------", "-IS"[i % 3], "-R"[i % 2])),
          ++i;
  log.push_back(t.qso("15.01.25", "1200", "14", "SSB", "X"));  // too short to be a call: still a record
  // Replaces the call by zero bytes, so this record has no callsign and must be left out, whereas
  // the short call "X" by itself would still have been written.
  log.back().callsign.fill('\0');
  AdifExport ex = write_adif(log, t.context());
  EXPECT_EQ(ex.written, static_cast<int>(log.size()) - 1);
  // left_out counts records from 1, so the last one has the number log.size() and not log.size() -
  // 1.
  EXPECT_EQ(ex.left_out, std::vector<int>{static_cast<int>(log.size())});
  const strict::File f = strict::read(ex.bytes);
  EXPECT_EQ(strict::check(f), std::vector<std::string>{});
  EXPECT_EQ(f.records.size(), log.size() - 1);
  // The file must open with free text, not with a tag: this is what makes a reader take the first
  // fields as a header. The text is 22 characters, CR LF makes 24 and "<A" 26.
  EXPECT_EQ(ex.bytes.substr(0, 26), "ADIF export of RIVANTO\r\n<A");
}

// --- Round trip --------------------------------------------------------------------

TEST(AdifRoundTrip, ExportImportIntoAnEmptyLogGivesTheSameRecords) {
  const Tables t;
  // Covers the modes and fields that change shape on the way out: 2400 and 0000, split serials, dB
  // reports, short locators, missing reports, /MM beside an MM prefix. The checks below use
  // positions in this list (7, 15 and 17), so add new QSOs at the end.
  const std::vector<QsoRecord> log = {
      t.qso("03.01.26", "0912", "14", "SSB", "DL1ABC", "59", "57", "JO40AB", "HANS", 'I', 'R'),
      t.qso("03.01.26", "0925", "7", "CW", "OH2BH", "599", "579", "KP20  ", "------------", '-', 'R'),
      t.qso("31.12.25", "2400", "14", "FT8", "JA1XYZ", "-12", "+05", "PM95RX", "FT8 TNX", 'I', '-'),
      t.qso("01.03.24", "0001", "7", "FT4", "K1ABC", "-03", "-10"),
      t.qso("28.02.24", "2400", "21", "PSK", "I1ABC"),
      t.qso("15.06.99", "1530", "50", "JT6", "I2ABC", "-20", "-22", "JN45  "),
      t.qso("15.06.99", "1531", "144", "MSK", "I3ABC", "26", "27"),
      t.qso("16.06.99", "0000", "432", "JT9", "I4ABC"),  // 0000 stored by an old program: leaves as 0000
      t.qso("01.07.10", "1000", "28", "DIG", "I5ABC", "599", "599", "------", "DATI"),
      t.qso("01.07.10", "1001", "3.5", "RTY", "I6ABC", "599", "599"),
      t.qso("01.07.10", "1002", "1K3", "AMT", "I7ABC"),
      t.qso("01.07.10", "1003", "10K", "STV", "I8ABC", "595", "595"),
      t.qso("01.07.10", "1004", "47K", "PKT", "I9ABC", "------", "------", "------", "BBS"),
      t.qso("01.07.10", "1005", "220", "AM", "IK0AAA"),
      t.qso("01.07.10", "1006", "70", "FM", "IK0AAB"),
      t.qso("20.05.26", "1204", "144", "SSB", "I1XYZ/MM", "59001", "59123", "JN45AB", "CONTEST"),
      t.qso("20.05.26", "1205", "144", "CW", "DL1XYZ", "599002", "599045", "JO40AB"),
      t.qso("20.05.26", "1206", "144", "CW", "MM0ABC", "599003", "5991234"),
      t.qso("20.05.26", "1207", "1.6", "CW", "MM0ABC", "599", "599", "IO85  ", "EU-123 IOTA", '-', '-'),
  };
  std::string adi = write_adif(log, t.context()).bytes;
  std::vector<QsoRecord> back = import_all(adi, t);
  // ASSERT, because the loop and the fixed positions below index back and would run past a shorter
  // result.
  ASSERT_EQ(back.size(), log.size());
  for (size_t i = 0; i < log.size(); ++i) {
    QsoRecord want = log[i];
    // 0000 is the one value that does not come back as it was: an import stores midnight as 2400
    // of the day before, so 16.06.99 at 0000 returns as 15.06.99 at 2400.
    if (fixed::raw(want.utc_time) == "0000") continue;  // checked below
    // "No report" leaves without RST fields and comes back as "------".
    EXPECT_EQ(field_dump(back[i]), field_dump(want)) << "QSO " << i + 1;
  }
  EXPECT_EQ(field_dump(back[7]).substr(0, 14), "15.06.99|2400|");
  EXPECT_EQ(back[17].country_no, 6);  // Scottish, not maritime mobile
  EXPECT_EQ(back[15].country_no, 0);  // maritime mobile
  // A second import of the same file adds nothing.
  ImportPlan plan;
  // The log given here is the result of the first import, not the original, so the midnight QSO is
  // already in it as 2400 and is recognised like the rest.
  EXPECT_TRUE(import_all(adi, t, back, &plan).empty());
  EXPECT_EQ(plan.duplicates, static_cast<int>(log.size()));
}

// --- Import ------------------------------------------------------------------------

TEST(AdifImport, FileAsDigitalModeSoftwareWritesIt) {
  const Tables t;
  // Lower-case tags, no header, FT8 and FT4, 8-character grids, seconds,
  // APP_ and unknown fields, CR LF and LF, FREQ without BAND.
  const std::string adi =
      "<call:6>JA1XYZ <gridsquare:4>PM95 <mode:3>FT8 <rst_sent:3>-15 <rst_rcvd:3>-09 <qso_date:8>20240315 "
      "<time_on:6>083015 <qso_date_off:8>20240315 <time_off:6>083130 <band:3>20m <freq:9>14.075512 "
      "<station_callsign:6>IK0ABC <my_gridsquare:6>JN61FV <tx_pwr:2>50 <comment:12>tnx fer QSO! <eor>\r\n"
      "<call:5>k1abc <gridsquare:8>FN42ab12 <mode:4>MFSK <submode:3>FT4 <rst_sent:3>+02 <rst_rcvd:3>-07 "
      "<qso_date:8>20240301 <time_on:6>000045 <freq:8>7.047500 <APP_WSJTX_XX:3>abc <Eor>\n"
      "<CALL:5>OH2BH <QSO_DATE:8>20240315 <TIME_ON:4>1000 <BAND:3>40M <MODE:3>SSB <SUBMODE:3>LSB "
      "<NOTES:21>long notes for myself <QSL_RCVD:1>V <QSL_SENT:1>Q <EOR>\n";
  const std::vector<QsoRecord> got = import_all(adi, t);
  ASSERT_EQ(got.size(), 3u);
  // Seconds are dropped (083015 becomes 0830), the comment is raised to upper case, and the
  // four-character grid is filled with blanks up to six.
  EXPECT_EQ(field_dump(got[0]), "15.03.24|0830|14 |FT8|JA1XYZ    |-15   |-09   |PM95  |TNX FER QSO!|--|4|15");
  // 1 March at 0000 is stored as 2400 of the day before, which in 2024 is 29 February. The band
  // comes from 7.047500 MHz, the mode from the submode FT4, and the 8-character grid is cut to
  // six.
  EXPECT_EQ(field_dump(got[1]), "29.02.24|2400|7  |FT4|K1ABC     |+02   |-07   |FN42AB|------------|--|7|9");
  // Without a COMMENT the NOTES text is used, cut to 12 characters. QSL_RCVD V is stored as R like
  // a plain confirmation, while QSL_SENT Q, a card merely queued, stays '-'.
  EXPECT_EQ(field_dump(got[2]), "15.03.24|1000|7  |SSB|OH2BH     |------|------|------|LONG NOTES F|-R|3|7");
  EXPECT_EQ(slot_name(got[0].slot_no), "14RTY");  // digital modes count in the RTTY column
}

// A report nobody gave is stored as none, never as the mode's usual one.
TEST(AdifImport, AbsentOrEmptyReportsAreStoredAsNone) {
  const Tables t;
  struct Case {
    std::string mode, reports, sent, rcvd;
  };
  // In the last case a serial without a sent report takes the usual 599 of CW and is padded to
  // three digits, giving 599007. That default belongs to QSOs with a serial; the cases before it
  // must stay at dashes.
  const std::vector<Case> cases = {
      {"FT8", "", "------", "------"},
      {"CW", "<RST_SENT:0> <RST_RCVD:0>", "------", "------"},
      {"SSB", "<RST_SENT:2>57", "57    ", "------"},
      {"FT8", "<RST_RCVD:3>-12", "------", "-12   "},
      // A contest serial keeps the form contest writing stores.
      {"CW", "<STX:1>7 <SRX:3>123 <RST_RCVD:3>579", "599007", "579123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " " + c.reports);
    // The length of MODE is computed because the modes here have two or three letters; a fixed
    // number would shift the data.
    const std::string adi = "<CALL:5>I1ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20m <MODE:" +
                            std::to_string(c.mode.size()) + ">" + c.mode + " " + c.reports + " <EOR>";
    const std::vector<QsoRecord> got = import_all(adi, t);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(fixed::raw(got[0].rst_sent), c.sent);
    EXPECT_EQ(fixed::raw(got[0].rst_rcvd), c.rcvd);
  }
}

TEST(AdifImport, HeaderIsOptionalAndMayStartWithAField) {
  const Tables t;
  const std::string rec = "<CALL:5>I1ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20m <MODE:2>CW <EOR>";
  // Four openings: free text, a header field at byte 0, no header, and a UTF-8 byte order mark
  // before the first record. The second puts a CALL into the header, which must not leak into the
  // record after <EOH>.
  for (const std::string& file :
       {"free text, then the header\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:4>TEST <eoh>\r\n" + rec,
        "<ADIF_VER:5>3.1.4 <CALL:5>WRONG <EOH>" + rec, rec, "\xEF\xBB\xBF" + rec}) {
    SCOPED_TRACE(file);
    const AdiFile f = parse_adi(file);
    ASSERT_TRUE(f.ok());
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].get("CALL").value_or(""), "I1ABC");
    // Compares the first 47 characters, from the date to the received report; the rest of the
    // record is not the point here.
    EXPECT_EQ(field_dump(import_all(file, t).at(0)).substr(0, 47), "01.01.24|1200|14 |CW |I1ABC     |------|------|");
  }
}

TEST(AdifImport, EveryRefusalIsListedWithItsRecordNumber) {
  const Tables t;
  struct Case {
    std::string fields;
    std::string reason;
  };
  const std::string when = "<QSO_DATE:8>20240101 <TIME_ON:4>1200 ";
  // Some reasons follow from a conversion. 19500101 at 0000 would be stored as 2400 of 31.12.1949,
  // so it is refused for the year 1949. 5.357 is known as 60m, a band without a code, whereas
  // 14025 is taken as MHz and lies in no band.
  const std::vector<Case> cases = {
      {"<QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20m <MODE:2>CW", "no callsign"},
      {"<CALL:11>IK0ABC/P/QR " + when + "<BAND:3>20m <MODE:2>CW", "callsign \"IK0ABC/P/QR\" longer than 10 characters"},
      {"<CALL:6>W1AW-5 " + when + "<BAND:3>20m <MODE:2>CW", "callsign \"W1AW-5\" with a character QSO entry refuses"},
      {"<CALL:5>I1ABC <TIME_ON:4>1200 <BAND:3>20m <MODE:2>CW", "no date"},
      {"<CALL:5>I1ABC <QSO_DATE:8>20230229 <TIME_ON:4>1200 <BAND:3>20m <MODE:2>CW", "date \"20230229\" that does not exist"},
      {"<CALL:5>I1ABC <QSO_DATE:6>240101 <TIME_ON:4>1200 <BAND:3>20m <MODE:2>CW", "date \"240101\" that does not exist"},
      {"<CALL:5>I1ABC <QSO_DATE:8>19491231 <TIME_ON:4>1200 <BAND:3>20m <MODE:2>CW", "year 1949 outside 1950-2049"},
      {"<CALL:5>I1ABC <QSO_DATE:8>19500101 <TIME_ON:4>0000 <BAND:3>20m <MODE:2>CW", "year 1949 outside 1950-2049"},
      {"<CALL:5>I1ABC <QSO_DATE:8>20240101 <BAND:3>20m <MODE:2>CW", "no time"},
      {"<CALL:5>I1ABC <QSO_DATE:8>20240101 <TIME_ON:4>2400 <BAND:3>20m <MODE:2>CW", "time \"2400\" that does not exist"},
      {"<CALL:5>I1ABC " + when + "<BAND:3>60m <MODE:2>CW", "band \"60M\" has no code here"},
      {"<CALL:5>I1ABC " + when + "<BAND:4>630m <MODE:2>CW", "band \"630M\" has no code here"},
      {"<CALL:5>I1ABC " + when + "<BAND:3>99m <MODE:2>CW", "band \"99M\" has no code here"},
      {"<CALL:5>I1ABC " + when + "<FREQ:5>5.357 <MODE:2>CW", "band 60m has no code here"},
      {"<CALL:5>I1ABC " + when + "<FREQ:5>14025 <MODE:2>CW", "frequency 14025 MHz is in no band"},
      {"<CALL:5>I1ABC " + when + "<FREQ:3>abc <MODE:2>CW", "frequency \"ABC\" is not a number"},
      {"<CALL:5>I1ABC " + when + "<MODE:2>CW", "no band"},
      {"<CALL:5>I1ABC " + when + "<BAND:3>20m", "no mode"},
      {"<CALL:5>I1ABC " + when + "<BAND:3>20m <MODE:3>ATV", "mode \"ATV\" has no code here"},
  };
  // Text and <EOH> come first, so the header must not count as a record: the first case has to be
  // number 1.
  std::string adi = "header<EOH>\n";
  for (const Case& c : cases) adi += c.fields + " <EOR>\n";
  // A good record after the refused ones shows that a refusal does not end the import. It takes
  // number cases.size() + 1, which is why the unclosed record after it is cases.size() + 2.
  adi += "<CALL:5>I1ABC " + when + "<BAND:3>20m <MODE:2>CW <EOR>\n";
  adi += "<CALL:5>I1ABC " + when + "<BAND:3>20m";  // no <EOR>
  ImportPlan plan;
  EXPECT_EQ(import_all(adi, t, {}, &plan).size(), 1u);
  // The cases plus the unclosed record. ASSERT keeps the loop below from indexing past a shorter
  // list.
  ASSERT_EQ(plan.refused.size(), cases.size() + 1);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(plan.refused[i].record, static_cast<int>(i + 1));
    // rfind with position 0 tries just the start of the text, so this is a prefix test: the
    // message may go on after the expected words.
    EXPECT_EQ(plan.refused[i].reason.rfind(cases[i].reason, 0), 0u) << plan.refused[i].reason;
  }
  EXPECT_EQ(plan.refused.back().record, static_cast<int>(cases.size() + 2));
  EXPECT_EQ(plan.refused.back().reason, "no <EOR> before the end of the file");
}

TEST(AdifImport, DuplicatesOfTheLogAndOfTheFileAreSkippedAndCounted) {
  const Tables t;
  const std::vector<QsoRecord> log = {t.qso("15.03.24", "0830", "14", "FT8", "JA1XYZ", "-15", "-09")};
  // Differs from the logged QSO in the case of the call, in its seconds and in having no reports.
  // It must still count as the same QSO, so none of these may take part in the comparison.
  const std::string dup = "<call:6>ja1xyz <qso_date:8>20240315 <time_on:6>083059 <band:3>20m <mode:3>FT8 <eor>";
  const std::string fresh = "<call:5>K1ABC <qso_date:8>20240315 <time_on:4>0831 <band:3>20m <mode:3>FT8 <eor>";
  const std::string other_mode = "<call:5>K1ABC <qso_date:8>20240315 <time_on:4>0831 <band:3>20m <mode:2>CW <eor>";
  ImportPlan plan;
  const auto got = import_all(dup + fresh + fresh + other_mode, t, log, &plan);
  EXPECT_EQ(got.size(), 2u);
  // One duplicate of the log and one within the file, the second copy of fresh. The same call,
  // minute and band in CW is a QSO of its own, so two are accepted.
  EXPECT_EQ(plan.duplicates, 2);
  EXPECT_TRUE(plan.refused.empty());
}

TEST(AdifImport, TheQsoLimitStopsWithTheCountNotImported) {
  const Tables t;
  // Leaves room for exactly two. The five calls K0ABC to K4ABC differ from each other and from the
  // log, so none drops out as a duplicate: two are accepted and three counted as over the limit.
  const std::vector<QsoRecord> log(kMaxQsos - 2, t.qso("01.01.20", "1200", "14", "SSB", "I1ABC"));
  std::string adi;
  for (int i = 0; i < 5; ++i)
    adi += "<CALL:5>K" + std::to_string(i) + "ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20m <MODE:2>CW <EOR>\n";
  ImportPlan plan;
  EXPECT_EQ(import_all(adi, t, log, &plan).size(), 2u);
  EXPECT_EQ(plan.not_imported_over_limit, 3);
  const std::vector<QsoRecord> full(kMaxQsos, log[0]);
  EXPECT_TRUE(import_all(adi, t, full, &plan).empty());
  EXPECT_EQ(plan.not_imported_over_limit, 5);
}

TEST(AdifImport, DamagedFilesAreRefusedWhole) {
  struct Case {
    std::string bytes;
    std::string error;  // empty: readable
    size_t records;
  };
  // In the first case 10 bytes follow the second tag, one fewer than the 11 declared. In the
  // second the open tag starts at 8 + 5 + 1 + 5 + 1 = byte 20. Broken tags without a usable name
  // and length are skipped as text. An <EOR> with nothing before it makes no record, but a field
  // of length 0 is enough for one.
  const std::vector<Case> cases = {
      {"<CALL:5>I1ABC <EOR><CALL:11>I2ABC<EOR>", "record 2: field \"CALL\" runs past the end of the file", 0},
      {"<CALL:5>I1ABC <EOR> <QSO_DATE:8", "byte 20: a tag without \">\"", 0},
      {"<CALL:x5>I1ABC <EOR>", "byte 0: the length of \"CALL\" is not a number", 0},
      {"<CALL:99999999999>I1ABC <EOR>", "byte 0: the length of \"CALL\" is not a number", 0},
      {"\x01\x02 garbage << >> <> <:5> <a b:3>xyz \xff\xfe", "", 0},
      {"<CALL:5>I1ABC <EOR> trailing text without tags", "", 1},
      {"<EOR><EOR><CALL:0><EOR>", "", 1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const AdiFile f = parse_adi(c.bytes);
    EXPECT_EQ(f.error, c.error);
    // The record count is compared for readable files alone; the 0 in the failing cases is a
    // filler.
    if (c.error.empty()) {
      EXPECT_EQ(f.records.size(), c.records);
    }
  }
}

TEST(AdifImport, TextOutsideAsciiBecomesCp437) {
  const Tables t;
  const std::string head = "<CALL:5>I1ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20m <MODE:2>CW ";
  struct Case {
    const char* what;
    std::string comment;
    std::string notes;
  };
  // The text has 8 characters but 10 bytes in UTF-8, since two letters take two bytes each.
  // Programs count either way, so a length of 8 must still reach the last letter. CR, LF and tab
  // become one blank apiece, which leaves two blanks after A.
  const Case cases[] = {
      {"UTF-8, length in bytes", "<COMMENT:10>J\xC3\xBCrgen \xC3\xA8", "J\x81RGEN \x8A    "},
      {"UTF-8, length in characters", "<COMMENT:8>J\xC3\xBCrgen \xC3\xA8", "J\x81RGEN \x8A    "},
      {"Latin-1", "<COMMENT:8>J\xFCrgen \xE8", "J\x81RGEN \x8A    "},
      {"line breaks and tabs become blanks", "<COMMENT:8>A\r\nB\tC  ", "A  B C      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = import_all(head + c.comment + " <EOR>", t);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(fixed::raw(got[0].notes), c.notes);
  }
}

// --- Writing into the log: all or nothing ------------------------------------------

class FailingRename : public FileSystem {
 public:
  // Lets the writing go through and fails at the rename. errno is set as the real call would set
  // it.
  int rename(const char*, const char*) override {
    errno = EIO;
    return -1;
  }
};

// Takes at most 512 bytes a call, so a caller must also carry on after short writes. With larger
// requests the total goes 512, 1024, and the third call fails with ENOSPC. The count belongs to
// the object and runs on over all files written while it is installed.
class FullDiskHalfWay : public FileSystem {
 public:
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) override {
    if (written_ > 1000) {
      errno = ENOSPC;
      return -1;
    }
    const size_t part = std::min<size_t>(n, 512);
    written_ += part;
    return FileSystem::pwrite(fd, buf, part, offset);
  }
  size_t written_ = 0;
};

// The steps share one log and one snapshot: two failing file systems, a held lock and a changed
// log must each leave the files as they were, and then the same plan is committed. The order
// matters, because the success at the end changes the log for good.
TEST(AdifImportCommit, ALogGainsAllTheNewQsosOrNone) {
  const Tables t;
  TempDir dir;
  const std::vector<QsoRecord> before = {t.qso("01.01.24", "1200", "14", "SSB", "I1ABC", "59", "59", "------",
                                                "------------", 'I', 'R')};
  std::string bytes;
  for (const QsoRecord& q : before) {
    auto b = q.to_bytes();
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  // Three bytes after the last whole record. The snapshot must not show them as a QSO, but they
  // stay in the file until a commit succeeds. ASSERT_FALSE because the function returns an error,
  // and none means success.
  ASSERT_FALSE(write_file_atomic(log_path(dir.path(), "PROVA"), bytes + "xyz"));  // a partial last record
  ASSERT_TRUE(create_dx_file(dir.path(), "PROVA").ok);

  std::string adi;
  // i % 10 and i / 10 give 40 different calls of five characters, K0AB0 to K9AB3, so no QSO is
  // dropped as a duplicate and <CALL:5> fits them all.
  for (int i = 0; i < 40; ++i)
    adi += "<CALL:5>K" + std::to_string(i % 10) + "AB" + std::to_string(i / 10) +
           " <QSO_DATE:8>20240101 <TIME_ON:4>1300 <BAND:3>20m <MODE:2>CW <RST_SENT:3>599 <RST_RCVD:3>579 <QSL_RCVD:1>Y "
           "<EOR>\n";
  const AdiFile f = parse_adi(adi);
  // Taken before the plan and handed to every commit below, so that a commit can tell whether the
  // log has changed since the plan was made.
  const LogSnapshot snap = read_log_snapshot(dir.path(), "PROVA");
  ASSERT_EQ(snap.qsos, before);
  const ImportPlan plan = plan_import(f, snap.qsos, t.prefixes);
  ASSERT_EQ(plan.accepted.size(), 40u);

  const ReadResult dx_before = read_file(dx_path(dir.path(), "PROVA"));
  {
    // The inner block ends the replacement of the file system, so the checks and the later commits
    // run on the real one.
    FailingRename fs;
    ScopedFileSystem guard(&fs);
    EXPECT_TRUE(commit_import(dir.path(), "PROVA", snap, plan).error);
  }
  {
    FullDiskHalfWay fs;
    ScopedFileSystem guard(&fs);
    EXPECT_TRUE(commit_import(dir.path(), "PROVA", snap, plan).error);
  }
  // Compared byte for byte, the three stray bytes included: a failed commit must not even tidy up
  // the end of the log.
  EXPECT_EQ(read_file(log_path(dir.path(), "PROVA")).bytes, bytes + "xyz");
  EXPECT_EQ(read_file(dx_path(dir.path(), "PROVA")).bytes, dx_before.bytes);
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  // The log and its .dx file. Both failures struck part of the way through a commit, so a
  // temporary file left behind would show up here.
  EXPECT_EQ(files, 2);  // no temporary file left

  // Another program is replacing the log: the import gives up and says so.
  {
    // Holds the lock until the end of the block; the commits after it need it released. The error
    // has to be recognisable as a busy file, apart from other failures.
    FileLock other(log_path(dir.path(), "PROVA"), 0);
    ASSERT_TRUE(other.held());
    const ImportCommit busy = commit_import(dir.path(), "PROVA", snap, plan);
    ASSERT_TRUE(busy.error);
    EXPECT_TRUE(is_file_busy(busy.error)) << *busy.error;
  }
  EXPECT_EQ(read_file(log_path(dir.path(), "PROVA")).bytes, bytes + "xyz");

  // Another session wrote meanwhile: nothing is replaced.
  ASSERT_FALSE(write_file_atomic(log_path(dir.path(), "PROVA"), bytes));
  // The log has lost its three stray bytes but still holds the same whole QSO. This alone must
  // count as a change against the snapshot.
  EXPECT_TRUE(commit_import(dir.path(), "PROVA", snap, plan).error);
  // Puts the former bytes back, which makes the old snapshot valid again although the file was
  // rewritten in between.
  ASSERT_FALSE(write_file_atomic(log_path(dir.path(), "PROVA"), bytes + "xyz"));

  const ImportCommit ok = commit_import(dir.path(), "PROVA", snap, plan);
  EXPECT_FALSE(ok.error);
  EXPECT_EQ(ok.dx_error, "");
  LogFile log(dir.path(), "PROVA");
  // One old and 40 new QSOs. Had the three stray bytes been kept, the new records would start off
  // their boundary and the last read below would not match. read() counts from 1.
  EXPECT_EQ(log.qso_count(), 41);
  EXPECT_EQ(*log.read(1), before[0]);
  EXPECT_EQ(*log.read(41), plan.accepted.back());
  // The .dx file was rebuilt from the whole log: K (country 7) on 14CW confirmed.
  EXPECT_EQ(read_dx_cells(dir.path(), "PROVA", 7)[static_cast<size_t>(slot_for("14", "CW") - 1)], 'R');
}

// --- Entity codes -------------------------------------------------------------------

TEST(DxccFile, ReadsWhatItWritesAndSkipsBadLines) {
  TempDir dir;
  // The last entry has code 0 and an empty name, and it must survive the way out and back like the
  // others.
  const std::vector<DxccEntry> entries = {{1, 246, "Sov Mil Order of Malta"}, {3, 260, "Monaco"}, {400, 0, ""}};
  ASSERT_FALSE(write_dxcc_file(dir.path() / kDxccFileName, entries));
  EXPECT_EQ(read_dxcc_file(dir.path() / kDxccFileName).entries(), entries);
  // Overwrites the file just read. The first line ends in CR LF and the last has no name, and both
  // are accepted. A number that is none, country 401 and a negative code are skipped with one
  // warning apiece; country 400 passed above, so the limit lies between the two.
  ASSERT_FALSE(write_file_atomic(dir.path() / kDxccFileName, "1 246 Malta\r\nx 5 Bad\n401 5 Beyond\n2 -4 Neg\n7 291\n"));
  std::vector<std::string> warnings;
  const DxccMap m = read_dxcc_file(dir.path() / kDxccFileName, &warnings);
  EXPECT_EQ(m.entries(), (std::vector<DxccEntry>{{1, 246, "Malta"}, {7, 291, ""}}));
  EXPECT_EQ(warnings.size(), 3u);
  // A missing file is no error and gives an empty map.
  EXPECT_TRUE(read_dxcc_file(dir.path() / "none.dat").empty());
}

TEST(AdifMaps, BandsModesAndTheDateWindow) {
  // The lookup ignores case. Codes come back at the fixed width of three, so 7 MHz is "7  " with
  // two blanks.
  EXPECT_EQ(band_code_of_adif("2M"), "144");
  EXPECT_EQ(band_code_of_adif("1.25cm"), "24K");
  EXPECT_EQ(band_code_of_freq(7.0745), "7  ");
  EXPECT_EQ(band_code_of_freq(10368.1), "10K");
  // Goes over the program's own lists, so a band or mode added there without a mapping in both
  // directions fails here.
  for (std::string_view b : band_codes()) EXPECT_EQ(band_code_of_adif(adif_band(b)), b) << b;
  for (std::string_view m : mode_codes()) {
    const AdifMode a = adif_mode(m);
    EXPECT_EQ(mode_code_of_adif(a.mode, a.submode), m) << m;
  }
  // A name may arrive as a mode of its own or as a submode: PSK31 alone and PSK with PSK63 both
  // give PSK. Digital modes without a code, such as JS8 or OLIVIA, fall back to DIG, while FAX
  // gives an empty code, the result for a mode that cannot be stored.
  EXPECT_EQ(mode_code_of_adif("psk31", ""), "PSK");
  EXPECT_EQ(mode_code_of_adif("PSK", "PSK63"), "PSK");
  EXPECT_EQ(mode_code_of_adif("JT65", "JT65B"), "JT6");
  EXPECT_EQ(mode_code_of_adif("MFSK", "JS8"), "DIG");
  EXPECT_EQ(mode_code_of_adif("OLIVIA", ""), "DIG");
  EXPECT_EQ(mode_code_of_adif("USB", ""), "SSB");
  EXPECT_EQ(mode_code_of_adif("FAX", ""), "");
  // 2400 moves on to the next day, across the century here: 99 is read as 1999 and the result is 1
  // January 2000. 2400 is the one time past 2359 that is accepted, and an impossible date or time
  // gives an empty date.
  EXPECT_EQ(adif_date_time("31.12.99", "2400").date, "20000101");
  EXPECT_EQ(adif_date_time("01.01.50", "0001").date, "19500101");
  EXPECT_EQ(adif_date_time("30.02.24", "1200").date, "");
  EXPECT_EQ(adif_date_time("01.01.24", "2401").date, "");
  // The two-digit window turns between 49 and 50, which gives the range 1950 to 2049 that the
  // import enforces.
  EXPECT_EQ(four_digit_year(49), 2049);
  EXPECT_EQ(four_digit_year(50), 1950);
}

}  // namespace

namespace {

TEST(AdifImport, AdxFilesGiveTheSameQsos) {
  const Tables t;
  // The first record has a comment with entities and character references, an APP element with
  // attributes and a self-closed RST_SENT; the second has a time with seconds and a frequency in
  // place of a band.
  const std::string adx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX>\n  <HEADER>\n    <ADIF_VER>3.1.4</ADIF_VER>\n"
      "    <PROGRAMID>MYLOG</PROGRAMID>\n  </HEADER>\n  <RECORDS>\n    <!-- first -->\n    <RECORD>\n"
      "      <QSO_DATE>20240501</QSO_DATE><TIME_ON>1230</TIME_ON>\n      <CALL>I1ABC</CALL><BAND>20m</BAND>"
      "<MODE>CW</MODE>\n      <COMMENT>J\xC3\xBCrgen &amp; &lt;co&#x20;&#65;&gt;</COMMENT>\n"
      "      <APP PROGRAMID=\"MYLOG\" FIELDNAME=\"QSLMSG\" TYPE=\"S\">Hello</APP>\n      <RST_SENT/>\n    </RECORD>\n"
      "    <RECORD><CALL>DL1ABC</CALL><QSO_DATE>20240501</QSO_DATE><TIME_ON>123100</TIME_ON>"
      "<FREQ>7.0745</FREQ><MODE>FT8</MODE><RST_RCVD>-08</RST_RCVD></RECORD>\n  </RECORDS>\n</ADX>\n";
  const AdiFile f = parse_adif(adx);
  ASSERT_TRUE(f.ok()) << f.error;
  EXPECT_TRUE(f.has_header);
  ASSERT_EQ(f.records.size(), 2u);
  // The XML form is read into the same AdiFile as the tagged form, so planning needs no second
  // path.
  ImportPlan plan = plan_import(f, {}, t.prefixes);
  ASSERT_EQ(plan.accepted.size(), 2u);
  // The comment decodes to "Jürgen & <co A>", 15 characters, and is cut to 12 after decoding:
  // cutting first would count the entities at their written length. The self-closed RST_SENT
  // counts as no report.
  EXPECT_EQ(field_dump(plan.accepted[0]), "01.05.24|1230|14 |CW |I1ABC     |------|------|------|J\x81RGEN & <CO|--|1|14");
  EXPECT_EQ(field_dump(plan.accepted[1]), "01.05.24|1231|7  |FT8|DL1ABC    |------|-08   |------|------------|--|2|9");

  struct Case {
    std::string bytes, error;
  };
  // Offsets count from the start of the file. In the first case 21 + 5 + 9 + 8 = 43 is where
  // <CALL> opens, not where the wrong end tag stands. The bad reference is likewise reported at
  // byte 35, the start of the element's text, and not at its '&'.
  const std::vector<Case> bad = {
      {"<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>I1ABC</CAL></RECORD></RECORDS></ADX>",
       "byte 43: element \"CALL\" not closed"},
      {"<?xml?><ADX><RECORDS><RECORD><CALL>I1&bad;</CALL></RECORD></RECORDS>", "byte 35: a character reference that is none"},
      {"<?xml?><ADX><RECORDS><RECORD><CALL>I1ABC</CALL>", "byte 47: an element was expected"},
      {"<?xml?><ADX><RECORDS>text</RECORDS>", "byte 21: a <RECORD> was expected"},
      {"<?xml?><ADX><RECORDS><!-- open", "byte 21: a comment without its end"},
      {"<?xml?><NOTADX/>", "byte 0: no <ADX> element"},
  };
  for (const Case& c : bad) EXPECT_EQ(parse_adif(c.bytes).error, c.error) << c.bytes;
  // A header without records is a valid file with nothing to import.
  EXPECT_TRUE(parse_adif("<?xml?><ADX><HEADER/></ADX>").records.empty());
}

}  // namespace
