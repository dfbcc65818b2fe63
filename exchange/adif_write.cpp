// The ADIF export: header and one record per QSO, ASCII only, each length
// the byte count of the data written. Records are formatted into a buffer
// on the stack and appended to the output in one piece, with no string per
// field.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <ctime>

#include "common/fixed_text.h"
#include "common/locator.h"
#include "common/version.h"
#include "exchange/adif.h"
#include "exchange/ascii_text.h"
#include "exchange/digits.h"

namespace exchange {
namespace {

// Trimmed as fixed::trim trims: leading blanks, trailing blanks and NULs.
std::string_view trim_view(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Writes "<NAME:L>value " at a cursor; nothing for an empty value.
class Cursor {
 public:
  explicit Cursor(char* p) : p_(p) {}
  char* end() const { return p_; }
  void put(std::string_view s) {
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  void field(std::string_view name, std::string_view value) {
    if (value.empty()) return;
    *p_++ = '<';
    put(name);
    *p_++ = ':';
    char digits[20];
    size_t n = 0;
    for (size_t v = value.size(); v > 0 || n == 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    while (n > 0) *p_++ = digits[--n];
    *p_++ = '>';
    put(value);
    *p_++ = ' ';
  }

 private:
  char* p_;
};

void add(std::string& out, std::string_view name, std::string_view value) {
  char buf[64];
  if (name.size() + value.size() + 24 > sizeof buf) {  // long text (header, station fields)
    if (value.empty()) return;
    out += '<';
    out += name;
    out += ':';
    out += std::to_string(value.size());
    out += '>';
    out += value;
    out += ' ';
    return;
  }
  Cursor c(buf);
  c.field(name, value);
  out.append(buf, static_cast<size_t>(c.end() - buf));
}

// Printable ASCII of a CP437 field, blanks trimmed; fields that are ASCII
// already are not transliterated.
std::string ascii(std::string_view cp437) {
  for (char c : cp437)
    if (c < 32 || c > 126) return fixed::trim(ascii_from_cp437(cp437));
  return fixed::trim(cp437);
}

// The same for a short field, into room (at least twice the field's size: no
// CP437 byte leaves as more than two characters). The view points into
// cp437 or room.
std::string_view ascii_into(std::string_view cp437, char* room) {
  for (char c : cp437) {
    if (c < 32 || c > 126) {
      const std::string t = fixed::trim(ascii_from_cp437(cp437));
      std::memcpy(room, t.data(), t.size());
      return {room, t.size()};
    }
  }
  return trim_view(cp437);
}

// A W.W. (Maidenhead) locator of 4 or 6 characters: field letters A-R,
// square digits, sub-square letters A-X.
bool maidenhead(std::string_view t) {
  if (t.size() != 4 && t.size() != 6) return false;
  auto in = [](char c, char lo, char hi) { return c >= lo && c <= hi; };
  if (!in(t[0], 'A', 'R') || !in(t[1], 'A', 'R') || !in(t[2], '0', '9') || !in(t[3], '0', '9')) return false;
  return t.size() == 4 || (in(t[4], 'A', 'X') && in(t[5], 'A', 'X'));
}

// The GRIDSQUARE of a stored locator (at most 6 characters), into room[6]: a
// W.W. locator as it is, an old QRA locator converted, anything else none.
std::string_view gridsquare_into(std::string_view stored, char* room) {
  const std::string_view t = trim_view(stored);
  if (t.size() > 6) return {};
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    room[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  const std::string_view up(room, t.size());
  if (maidenhead(up)) return up;
  if (up.size() != 6) return {};  // only a 6-character QRA locator converts
  const std::string converted = convert_qra_locator(up);
  if (!maidenhead(converted)) return {};
  std::memcpy(room, converted.data(), converted.size());
  return {room, converted.size()};
}

std::string gridsquare(std::string_view stored) {
  char room[6];
  return std::string(gridsquare_into(stored, room));
}

// A contest report: the RS(T) of the mode (base characters) followed by a
// serial of at least three digits ("59001", "599012"). Splits it, else
// leaves serial empty.
void split_report(std::string_view report, size_t base, std::string_view* rst, std::string_view* serial) {
  const std::string_view r = trim_view(report);
  *rst = r;
  *serial = {};
  if (r.size() >= base + 3 && all_digits(r)) {
    *rst = r.substr(0, base);
    *serial = r.substr(base);
  }
}

// The station fields, the same in every record, and <EOR>.
std::string station_fields(const AdifExportContext& ctx) {
  std::string out;
  add(out, "STATION_CALLSIGN", ascii(ctx.station_callsign));
  add(out, "MY_GRIDSQUARE", gridsquare(ctx.my_gridsquare));
  add(out, "MY_NAME", ascii(ctx.my_name));
  out += "<EOR>\r\n";
  return out;
}

// DXCC and COUNTRY of each country number, made once per export.
class CountryFields {
 public:
  explicit CountryFields(const AdifExportContext& ctx) : ctx_(ctx) {}
  std::string_view of(int country_no) {
    if (country_no < 0 || country_no > kMaxCountries) {
      scratch_ = make(country_no);
      return scratch_;
    }
    auto& slot = cache_[static_cast<size_t>(country_no)];
    if (!slot) slot = make(country_no);
    return *slot;
  }

 private:
  std::string make(int country_no) const {
    std::string out;
    if (country_no == 0) {
      add(out, "DXCC", "0");  // maritime mobile: in no entity
    } else if (const DxccEntry* e = ctx_.dxcc ? ctx_.dxcc->find(country_no) : nullptr; e && e->dxcc > 0) {
      add(out, "DXCC", std::to_string(e->dxcc));
      add(out, "COUNTRY", e->name.empty() && ctx_.countries ? ascii(ctx_.countries->name(country_no)) : e->name);
    }
    return out;
  }
  const AdifExportContext& ctx_;
  std::array<std::optional<std::string>, kMaxCountries + 1> cache_;
  std::string scratch_;
};

std::string_view call_of(const QsoRecord& q) { return {q.callsign.data(), q.callsign.size()}; }
std::string_view date_of(const QsoRecord& q) { return {q.qso_date.data(), q.qso_date.size()}; }

// Room for the fields of a record before DXCC: names, lengths and values
// (transliterated text at most twice its stored size) with room to spare.
constexpr size_t kRecordRoom = 512;

// Appends the record of q to out; false (out unchanged) when it cannot leave.
bool append_record(std::string& out, const QsoRecord& q, CountryFields& countries, const ZoneIndex* zones,
                   std::string_view station) {
  char call_room[20];
  const std::string_view call = ascii_into(std::string_view(q.callsign.data(), q.callsign.size()), call_room);
  char date[8], time[4];
  const bool when = adif_date_time_into(std::string_view(q.qso_date.data(), q.qso_date.size()),
                                        std::string_view(q.utc_time.data(), q.utc_time.size()), date, time);
  const std::string_view band = adif_band_name(std::string_view(q.band_code.data(), q.band_code.size()));
  const AdifModeName mode = adif_mode_name(std::string_view(q.mode_code.data(), q.mode_code.size()));
  if (call.empty() || !when || band.empty() || mode.mode.empty()) return false;

  char buf[kRecordRoom];
  Cursor c(buf);
  c.field("CALL", call);
  c.field("QSO_DATE", std::string_view(date, 8));
  c.field("TIME_ON", std::string_view(time, 4));
  c.field("BAND", band);
  c.field("MODE", mode.mode);
  c.field("SUBMODE", mode.submode);
  std::string_view rst, serial;
  char rst_room[12];
  const std::string_view sent(q.rst_sent.data(), q.rst_sent.size()), rcvd(q.rst_rcvd.data(), q.rst_rcvd.size());
  if (!is_no_report(sent)) {
    split_report(sent, mode.report_length, &rst, &serial);
    c.field("RST_SENT", ascii_into(rst, rst_room));
    c.field("STX", serial);
  }
  if (!is_no_report(rcvd)) {
    split_report(rcvd, mode.report_length, &rst, &serial);
    c.field("RST_RCVD", ascii_into(rst, rst_room));
    c.field("SRX", serial);
  }
  char grid_room[6];
  c.field("GRIDSQUARE", gridsquare_into(std::string_view(q.locator.data(), q.locator.size()), grid_room));
  const std::string_view notes(q.notes.data(), q.notes.size());
  char notes_room[24];
  if (notes != "------------") c.field("COMMENT", ascii_into(notes, notes_room));
  if (q.qsl_sent == '-') c.field("QSL_SENT", "N");
  if (q.qsl_sent == 'I' || q.qsl_sent == 'S') c.field("QSL_SENT", "Y");
  if (q.qsl_rcvd == '-') c.field("QSL_RCVD", "N");
  if (q.qsl_rcvd == 'R') c.field("QSL_RCVD", "Y");
  out.append(buf, static_cast<size_t>(c.end() - buf));
  out += countries.of(q.country_no);
  if (zones) {
    const Zones z = zones->of(call_of(q), date_of(q), q.country_no);
    if (z.known()) {
      add(out, "CQZ", std::to_string(z.cq));
      add(out, "ITUZ", std::to_string(z.itu));
    }
  }
  out += station;
  return true;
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

std::string adif_record(const QsoRecord& q, const AdifExportContext& ctx) {
  std::string out;
  CountryFields countries(ctx);
  append_record(out, q, countries, ctx.zones, station_fields(ctx));
  return out;
}

AdifExport write_adif(const std::vector<QsoRecord>& qsos, const AdifExportContext& ctx) {
  AdifExport ex;
  ex.bytes = adif_header(ctx);
  const std::string station = station_fields(ctx);
  CountryFields countries(ctx);
  // Room for the longest record each: pages never written cost no memory.
  size_t longest_country = 0;
  if (ctx.dxcc)
    for (const DxccEntry& e : ctx.dxcc->entries()) longest_country = std::max(longest_country, e.name.size());
  ex.bytes.reserve(ex.bytes.size() + qsos.size() * (kRecordRoom + station.size() + longest_country + 64));
  for (size_t i = 0; i < qsos.size(); ++i) {
    const QsoRecord& q = qsos[i];
    if (q.qso_date[0] == '*') continue;  // marked for deletion
    if (!append_record(ex.bytes, q, countries, ctx.zones, station)) {
      ex.left_out.push_back(static_cast<int>(i + 1));
      continue;
    }
    ++ex.written;
  }
  return ex;
}

}  // namespace exchange
