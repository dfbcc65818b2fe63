/*
 * Formats one band's contest log as EDI text and supplies the band, mode and report conversions
 * that go with it. The writer passes its texts through field(), which trims, transliterates and
 * removes the separator of the line, and then appends them to one string in the fixed order of the
 * format. No figure is added up here. split_report is also used by the Cabrillo writer, so a
 * change to it alters both outputs.
 */
#include "exchange/edi.h"

#include <array>

#include "exchange/ascii_text.h"
#include "exchange/digits.h"

namespace exchange {
namespace {

// Strips NULs as well as blanks at both ends, because fixed-length fields may be filled with
// either. A field of nothing else gives an empty text.
std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return std::string(s.substr(b, e - b));
}

// A field value: ASCII, without the separator of its line.
std::string field(std::string_view cp437, char separator) {
  // A blank takes the place of a separator in the data, so the text keeps its length and the line
  // its number of columns.
  std::string s = ascii_from_cp437(trimmed(cp437));
  for (char& c : s)
    if (c == separator) c = ' ';
  return s;
}

struct BandText {
  std::string_view code, text;
};
constexpr std::array<BandText, 11> kBands = {{{"50", "50 MHz"},
                                              {"70", "70 MHz"},
                                              {"144", "144 MHz"},
                                              {"432", "432 MHz"},
                                              {"1K3", "1,3 GHz"},
                                              {"2K3", "2,3 GHz"},
                                              {"5K7", "5,7 GHz"},
                                              {"10K", "10 GHz"},
                                              {"24K", "24 GHz"},
                                              {"47K", "47 GHz"},
                                              {"78K", "76 GHz"}}};

struct ModeDigit {
  std::string_view code, digit;
};
constexpr std::array<ModeDigit, 6> kModes = {
    {{"SSB", "1"}, {"CW", "2"}, {"AM", "5"}, {"FM", "6"}, {"RTY", "7"}, {"STV", "8"}}};

}  // namespace

std::string edi_band(std::string_view band_code) {
  const std::string code = trimmed(band_code);
  for (const BandText& b : kBands)
    if (b.code == code) return std::string(b.text);
  return "";
}

// Unlike edi_band, which gives an empty text, an unknown mode still gets a digit.
std::string edi_mode(std::string_view mode_code) {
  const std::string code = trimmed(mode_code);
  for (const ModeDigit& m : kModes)
    if (m.code == code) return std::string(m.digit);
  return "0";
}

// The mode decides where to cut: "599042" in CW gives "599" and "042", "59042" in SSB gives "59"
// and "042".
SplitReport split_report(std::string_view stored, std::string_view mode_code) {
  const std::string report = trimmed(stored);
  const std::string mode = trimmed(mode_code);
  const size_t rst_length = mode == "CW" || mode == "RTY" ? 3 : 2;
  // A report with any other character than a digit is not split: its first three characters are
  // the RST and the serial stays empty.
  if (report.size() <= rst_length || !all_digits(report)) return {report.substr(0, 3), ""};
  std::string serial = report.substr(rst_length);
  // "5997" in CW leaves "7", which is filled up to "007".
  if (serial.size() < 3) serial.insert(0, 3 - serial.size(), '0');
  return {report.substr(0, rst_length), serial};
}

std::string edi_text(const EdiLog& log) {
  const EdiHeader& h = log.header;
  std::string out;
  out.reserve(1024 + log.qsos.size() * 64);
  auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  auto key = [&](std::string_view k, std::string_view value) {
    out += k;
    out += '=';
    // No NUL is left after the transliteration, so this separator replaces nothing, and the
    // semicolons that part the values within a key survive.
    out += field(value, '\0');
    out += "\r\n";
  };
  auto n = [](long long v) { return std::to_string(v); };

  line("[REG1TEST;1]");
  key("TName", h.contest_name);
  key("TDate", h.first_date + ";" + h.last_date);
  key("PCall", h.own_call);
  key("PWWLo", h.own_locator);
  key("PExch", "");
  key("PAdr1", "");
  key("PAdr2", "");
  key("PSect", h.section);
  key("PBand", h.band);
  key("PClub", "");
  key("RName", h.name);
  key("RCall", h.responsible_call);
  key("RAdr1", h.address1);
  key("RAdr2", h.address2);
  key("RPoCo", "");
  key("RCity", h.city);
  key("RCoun", h.country);
  key("RPhon", "");
  key("RHBBS", "");
  key("MOpe1", h.operators);
  key("MOpe2", "");
  key("STXEq", h.equipment);
  key("SPowe", h.power);
  key("SRXEq", "");
  key("SAnte", h.antenna);
  key("SAntH", h.antenna_height);
  key("CQSOs", n(h.qsos) + ";1");
  key("CQSOP", n(h.qso_points));
  key("CWWLs", n(h.squares) + ";0;1");
  key("CWWLB", "0");
  key("CExcs", "0;0;1");
  key("CExcB", "0");
  key("CDXCs", n(h.countries) + ";0;1");
  key("CDXCB", "0");
  key("CToSc", n(h.total_score));
  // Call and locator are cleaned one by one before joining, since key() lets semicolons pass.
  // Without a call the whole value is empty rather than a row of semicolons.
  key("CODXC", h.odx_call.empty() ? std::string()
                                  : field(h.odx_call, ';') + ";" + field(h.odx_locator, ';') + ";" + n(h.odx_km));
  if (!log.remarks.empty()) {
    line("[Remarks]");
    for (const std::string& r : log.remarks) line(field(r, '\0'));
  }
  // This count is of the lines that follow, duplicates included, while CQSOs above is the caller's
  // figure.
  line("[QSORecords;" + n(static_cast<long long>(log.qsos.size())) + "]");
  for (const EdiQso& q : log.qsos) {
    const std::string_view flags[] = {q.new_exchange ? "N" : "", q.new_square ? "N" : "",
                                      q.new_country ? "N" : "", q.dupe ? "D" : ""};
    std::string l;
    // The order of this list is the column order. Each field brings its own semicolon, so an empty
    // one still holds its column.
    for (const std::string& f : {q.date, q.time, q.call, q.mode, q.sent_rst, q.sent_nr, q.rcvd_rst, q.rcvd_nr,
                                 q.rcvd_exchange, q.rcvd_locator})
      l += field(f, ';') + ";";
    // A duplicate is written with 0 points whatever the caller set, and keeps its line with the
    // flag "D" in the last column.
    l += n(q.dupe ? 0 : q.points);
    for (std::string_view f : flags) {
      l += ';';
      l += f;
    }
    line(l);
  }
  // A closing bracket in the program's text would end the line's tag early, hence this separator.
  line("[END;" + field(log.created_by, ']') + "]");
  return out;
}

}  // namespace exchange
