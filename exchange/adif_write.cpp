// The ADIF export: header and one record per QSO, ASCII only, each length
// the byte count of the data written.
#include <ctime>

#include "common/fixed_text.h"
#include "common/locator.h"
#include "common/version.h"
#include "exchange/adif.h"
#include "exchange/ascii_text.h"

namespace exchange {
namespace {

void add(std::string& out, std::string_view name, std::string_view value) {
  if (value.empty()) return;
  char length[24];
  size_t n = 0;
  for (size_t v = value.size(); v > 0 || n == 0; v /= 10) length[n++] = static_cast<char>('0' + v % 10);
  out += '<';
  out += name;
  out += ':';
  while (n > 0) out += length[--n];
  out += '>';
  out += value;
  out += ' ';
}

// Printable ASCII of a CP437 field, blanks trimmed; fields that are ASCII
// already are not transliterated.
std::string ascii(std::string_view cp437) {
  for (char c : cp437)
    if (c < 32 || c > 126) return fixed::trim(ascii_from_cp437(cp437));
  return fixed::trim(cp437);
}

// A W.W. (Maidenhead) locator of 4 or 6 characters: field letters A-R,
// square digits, sub-square letters A-X.
bool maidenhead(std::string_view t) {
  if (t.size() != 4 && t.size() != 6) return false;
  auto in = [](char c, char lo, char hi) { return c >= lo && c <= hi; };
  if (!in(t[0], 'A', 'R') || !in(t[1], 'A', 'R') || !in(t[2], '0', '9') || !in(t[3], '0', '9')) return false;
  return t.size() == 4 || (in(t[4], 'A', 'X') && in(t[5], 'A', 'X'));
}

// The GRIDSQUARE of a stored locator: a W.W. locator as it is, an old QRA
// locator converted, anything else none.
std::string gridsquare(std::string_view stored) {
  std::string t = fixed::trim(stored);
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (maidenhead(t)) return t;
  std::string converted = convert_qra_locator(t);
  return maidenhead(converted) ? converted : std::string();
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A contest report: the RS(T) of the mode followed by a serial of at least
// three digits ("59001", "599012"). Splits it, else leaves serial empty.
void split_report(std::string_view report, std::string_view mode_code, std::string* rst, std::string* serial) {
  const std::string r = fixed::trim(report);
  const size_t base = default_report(mode_code).size();
  *rst = r;
  serial->clear();
  if (r.size() >= base + 3 && all_digits(r)) {
    *rst = r.substr(0, base);
    *serial = r.substr(base);
  }
}

}  // namespace

std::string adif_timestamp(int64_t epoch_seconds) {
  const std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d %H%M%S", &tm);
  return buf;
}

AdifExportContext export_context(const ConfigRecord& config, const CountryTable* countries, const DxccMap* dxcc,
                                 int64_t epoch_seconds) {
  AdifExportContext ctx;
  ctx.countries = countries;
  ctx.dxcc = dxcc;
  ctx.station_callsign = fixed::text(config.own_call);
  ctx.my_gridsquare = fixed::text(config.own_locator);
  ctx.my_name = fixed::trim(fixed::trim(fixed::text(config.first_name)) + " " + fixed::trim(fixed::text(config.surname)));
  ctx.created = adif_timestamp(epoch_seconds);
  return ctx;
}

std::string adif_header(const AdifExportContext& ctx) {
  std::string out = ctx.header_text.empty() ? std::string("ADIF export of ") + suite::kName : ctx.header_text;
  for (char& c : out)
    if (c == '<' || c < 32 || c > 126) c = ' ';
  out += "\r\n";
  add(out, "ADIF_VER", "3.1.4");
  add(out, "PROGRAMID", suite::kName);
  add(out, "PROGRAMVERSION", suite::kVersion);
  add(out, "CREATED_TIMESTAMP", ctx.created);
  out += "<EOH>\r\n";
  return out;
}

// Appends the record of q to out; false (out unchanged) when it cannot leave.
// The fields of the station, the same in every record, and <EOR>.
static std::string station_fields(const AdifExportContext& ctx) {
  std::string out;
  add(out, "STATION_CALLSIGN", ascii(ctx.station_callsign));
  add(out, "MY_GRIDSQUARE", gridsquare(ctx.my_gridsquare));
  add(out, "MY_NAME", ascii(ctx.my_name));
  out += "<EOR>\r\n";
  return out;
}

static bool append_record(std::string& out, const QsoRecord& q, const AdifExportContext& ctx,
                          std::string_view station) {
  const std::string call = ascii(fixed::raw(q.callsign));
  const AdifDateTime when = adif_date_time(fixed::raw(q.qso_date), fixed::raw(q.utc_time));
  const std::string band = adif_band(fixed::raw(q.band_code));
  const AdifMode mode = adif_mode(fixed::raw(q.mode_code));
  if (call.empty() || when.date.empty() || band.empty() || mode.mode.empty()) return false;

  add(out, "CALL", call);
  add(out, "QSO_DATE", when.date);
  add(out, "TIME_ON", when.time);
  add(out, "BAND", band);
  add(out, "MODE", mode.mode);
  add(out, "SUBMODE", mode.submode);
  std::string rst, serial;
  if (!is_no_report(fixed::raw(q.rst_sent))) {
    split_report(fixed::raw(q.rst_sent), fixed::raw(q.mode_code), &rst, &serial);
    add(out, "RST_SENT", ascii(rst));
    add(out, "STX", serial);
  }
  if (!is_no_report(fixed::raw(q.rst_rcvd))) {
    split_report(fixed::raw(q.rst_rcvd), fixed::raw(q.mode_code), &rst, &serial);
    add(out, "RST_RCVD", ascii(rst));
    add(out, "SRX", serial);
  }
  add(out, "GRIDSQUARE", gridsquare(fixed::raw(q.locator)));
  const std::string_view notes(q.notes.data(), q.notes.size());
  if (notes != "------------") add(out, "COMMENT", ascii(notes));
  if (q.qsl_sent == '-') add(out, "QSL_SENT", "N");
  if (q.qsl_sent == 'I' || q.qsl_sent == 'S') add(out, "QSL_SENT", "Y");
  if (q.qsl_rcvd == '-') add(out, "QSL_RCVD", "N");
  if (q.qsl_rcvd == 'R') add(out, "QSL_RCVD", "Y");
  if (q.country_no == 0) {
    add(out, "DXCC", "0");  // maritime mobile: in no entity
  } else if (const DxccEntry* e = ctx.dxcc ? ctx.dxcc->find(q.country_no) : nullptr; e && e->dxcc > 0) {
    add(out, "DXCC", std::to_string(e->dxcc));
    add(out, "COUNTRY", e->name.empty() && ctx.countries ? ascii(ctx.countries->name(q.country_no)) : e->name);
  }
  out += station;
  return true;
}

std::string adif_record(const QsoRecord& q, const AdifExportContext& ctx) {
  std::string out;
  append_record(out, q, ctx, station_fields(ctx));
  return out;
}

AdifExport write_adif(const std::vector<QsoRecord>& qsos, const AdifExportContext& ctx) {
  AdifExport ex;
  ex.bytes = adif_header(ctx);
  ex.bytes.reserve(ex.bytes.size() + qsos.size() * 260);
  const std::string station = station_fields(ctx);
  for (size_t i = 0; i < qsos.size(); ++i) {
    const QsoRecord& q = qsos[i];
    if (q.qso_date[0] == '*') continue;  // marked for deletion
    if (!append_record(ex.bytes, q, ctx, station)) {
      ex.left_out.push_back(static_cast<int>(i + 1));
      continue;
    }
    ++ex.written;
  }
  return ex;
}

}  // namespace exchange
