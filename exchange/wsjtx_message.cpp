// The digital-mode programs' UDP messages: Qt's QDataStream encoding, big
// endian, of a header (magic, schema, type, id) and the fields of each type.
#include "exchange/wsjtx_message.h"

#include <cstring>
#include <limits>

#include "common/fixed_text.h"
#include "common/radio_codes.h"

namespace exchange {
namespace {

// A null string travels as this length with no bytes after it, while an empty one has length 0.
// Reader::utf8 returns empty text for both.
constexpr uint32_t kNullString = 0xffffffff;

// The lead byte gives the sequence length and the top bits of the code point, and each
// continuation byte adds six more. E2 82 AC goes 0x2, 0x82, 0x20AC. Lead bytes C0, C1 and F5
// upwards fall through to the refusal, as do stray continuation bytes.
bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xc2 && c <= 0xdf) {
      len = 2, cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      len = 3, cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      len = 4, cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused here, before the loop would index past
    // it.
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xc0) != 0x80) return false;
      cp = cp << 6 | (cc & 0x3f);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += len;
  }
  return true;
}

// Reads fields from the front of a datagram; the first failure sticks, so
// a run of reads is checked once at the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  bool ok() const { return ok_; }
  bool at_end() const { return rest_.empty(); }

  // Big endian: the first byte ends up highest. A short read consumes nothing, returns 0 and
  // clears ok_, after which every later read returns 0 too, so a 0 means something only while ok()
  // holds.
  uint64_t number(size_t width) {
    if (!ok_ || rest_.size() < width) return fail();
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v = v << 8 | static_cast<unsigned char>(rest_[i]);
    rest_.remove_prefix(width);
    return v;
  }
  uint32_t u32() { return static_cast<uint32_t>(number(4)); }
  uint64_t u64() { return number(8); }
  std::string utf8() {
    const uint32_t n = u32();
    if (!ok_ || n == kNullString) return {};
    // The length comes from the datagram and may be close to 4 GiB, so it is compared with what is
    // left before any copy is made.
    if (rest_.size() < n) return fail(), std::string();
    std::string s(rest_.substr(0, n));
    rest_.remove_prefix(n);
    if (!valid_utf8(s)) return fail(), std::string();
    return s;
  }
  static constexpr int64_t kFarDay = int64_t{1} << 40;
  WsjtxTime date_time() {
    WsjtxTime t;
    const int64_t day = static_cast<int64_t>(u64());
    uint32_t ms = u32();
    const uint64_t kind = number(1);  // the time's kind: local, UTC, offset, zone
    int64_t offset_s = 0;
    // Only kind 2 has four more bytes, the signed offset in seconds. They must be consumed here or
    // every following field would be read from the wrong place.
    if (kind == 2) offset_s = static_cast<int32_t>(u32());
    else if (kind > 2) fail();  // a named time zone: not sent by the clients
    if (!ok_) return t;
    if (ms >= 86'400'000u) {
      fail();
      return t;
    }
    // A day far outside any calendar (Qt's null date is INT64_MIN) is kept as
    // it came, to be refused as a date later; moving it by the offset could
    // overflow.
    t.julian_day = day;
    t.ms = ms;
    if (day < -kFarDay || day > kFarDay) return t;
    // To UTC: the offset is local minus UTC; the offset is at most 2^31 s.
    int64_t total = static_cast<int64_t>(ms) - offset_s * 1000;
    // Division truncates towards zero, so a negative remainder borrows a day. 00:30 at offset
    // +3600 s gives total -1,800,000: shift 0 becomes -1 and the time 84,600,000 ms, 23:30 of the
    // day before.
    int64_t shift = total / 86'400'000;
    total %= 86'400'000;
    if (total < 0) total += 86'400'000, --shift;
    t.julian_day = day + shift;
    t.ms = static_cast<uint32_t>(total);
    return t;
  }

 private:
  uint64_t fail() {
    ok_ = false;
    return 0;
  }
  // A view of the caller's bytes, which must outlive the Reader; strings returned by utf8() are
  // copies.
  std::string_view rest_;
  bool ok_ = true;
};

// The counterpart of Reader: the same widths and byte order, appended to one string. It checks
// nothing, so the caller answers for field order and valid UTF-8.
class Writer {
 public:
  void number(uint64_t v, size_t width) {
    // Runs from the highest byte down to byte 0; 1500 in four bytes leaves as 00 00 05 DC.
    for (size_t i = width; i-- > 0;) out_.push_back(static_cast<char>(v >> (8 * i) & 0xff));
  }
  void u32(uint32_t v) { number(v, 4); }
  void u64(uint64_t v) { number(v, 8); }
  void flag(bool v) { number(v ? 1 : 0, 1); }
  void utf8(std::string_view s) {
    u32(static_cast<uint32_t>(s.size()));
    out_.append(s);
  }
  // Written as UTC without conversion, so t must already be UTC, as Reader::date_time leaves it
  // for times of kind 1 and 2.
  void date_time(const WsjtxTime& t) {
    u64(static_cast<uint64_t>(t.julian_day));
    u32(t.ms);
    number(1, 1);  // UTC
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

bool one_qso_adif(std::string_view text) {
  const AdiFile f = parse_adi(text);
  return f.ok() && f.records.size() == 1 && f.unterminated_record == 0;
}

// A report as the client sent it: blanks off, capitals, printable ASCII,
// at most the field's 6 characters; nothing is "------".
void set_report(std::array<char, 6>& stored, std::string_view sent) {
  // Blanks inside the text go as well as those around it, and characters past the sixth are
  // dropped: " r-1 2" is stored as "R-12".
  std::string r;
  for (char c : sent) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c > ' ' && c <= '~' && r.size() < stored.size()) r.push_back(c);
  }
  if (r.empty()) stored.fill('-');
  else fixed::set(stored, r);
}

std::string two(int v) { return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; }

}  // namespace

// Counts in years that begin in March, so the leap day comes last: b is centuries, d years within
// the century, e the day of that year and m the month with March as 0. Day 2451545 gives b 67, d
// 99, e 306, m 10, hence 2000-01-01. On false the outputs are left unset.
bool wsjtx_civil(const WsjtxTime& t, int* year, int* month, int* day, int* hour, int* minute, int* second) {
  // Julian days of 0001-01-01 and 9999-12-31.
  if (t.julian_day < 1721426 || t.julian_day > 5373484 || t.ms >= 86'400'000u) return false;
  const int64_t a = t.julian_day + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
  const int64_t d = (4 * c + 3) / 1461, e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
  *day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  *month = static_cast<int>(m + 3 - 12 * (m / 10));
  *year = static_cast<int>(100 * b + d - 4800 + m / 10);
  const uint32_t s = t.ms / 1000;
  *hour = static_cast<int>(s / 3600);
  *minute = static_cast<int>(s / 60 % 60);
  *second = static_cast<int>(s % 60);
  return true;
}

// The inverse of wsjtx_civil, for a date the caller knows to be real. January and February count
// as months 10 and 11 of the year before: 2000-01-01 gives a 1, y 6799, m 10 and day 2451545.
WsjtxTime wsjtx_time(int year, int month, int day, int hour, int minute, int second) {
  const int a = (14 - month) / 12, y = year + 4800 - a, m = month + 12 * a - 3;
  const int64_t jd = day + (153 * m + 2) / 5 + 365LL * y + y / 4 - y / 100 + y / 400 - 32045;
  return {jd, static_cast<uint32_t>(((hour * 60 + minute) * 60 + second) * 1000)};
}

// Yields a whole message or nothing. Bytes left over after the fields read here are ignored, so
// longer messages still decode.
std::optional<WsjtxMessage> decode_wsjtx(std::string_view datagram) {
  if (datagram.size() > kWsjtxMaxDatagram) return std::nullopt;
  Reader in(datagram);
  if (in.u32() != kWsjtxMagic || !in.ok()) return std::nullopt;
  WsjtxMessage m;
  m.schema = in.u32();
  if (m.schema != 2 && m.schema != 3) return std::nullopt;
  const uint32_t type = in.u32();
  m.id = in.utf8();
  // A failed read of the type returns 0, which is also a valid type, so the header is checked
  // before the switch.
  if (!in.ok()) return std::nullopt;
  switch (type) {
    case 0:
    case 6: break;
    case 1:
      m.dial_hz = in.u64();
      m.mode = in.utf8();
      break;
    case 5: {
      // The end time comes first on the wire and the start time only after the name.
      m.time_off = in.date_time();
      m.dx_call = in.utf8();
      m.dx_grid = in.utf8();
      m.tx_hz = in.u64();
      m.mode = in.utf8();
      m.report_sent = in.utf8();
      m.report_rcvd = in.utf8();
      m.tx_power = in.utf8();
      m.comments = in.utf8();
      m.name = in.utf8();
      m.time_on = in.date_time();
      if (!in.ok()) return std::nullopt;
      // Fields of later clients: each one whole, or the message ends before it.
      std::string* later[] = {&m.operator_call, &m.my_call, &m.my_grid};
      for (std::string* s : later) {
        // Operator, own call and own grid stay empty when the datagram ends early; one cut in the
        // middle fails the check after the switch.
        if (in.at_end()) break;
        *s = in.utf8();
      }
      break;
    }
    case 12:
      m.adif = in.utf8();
      if (in.ok() && !one_qso_adif(m.adif)) return std::nullopt;
      break;
    default: return std::nullopt;
  }
  if (!in.ok()) return std::nullopt;
  // The switch has let through only 0, 1, 5, 6 and 12, so the cast never sees another number.
  m.type = static_cast<WsjtxType>(type);
  return m;
}

// Fields carry no tags on the wire, so their order and widths are the format. Those that
// decode_wsjtx reads must stay in step with it.
std::string encode_wsjtx(const WsjtxMessage& m) {
  Writer w;
  w.u32(kWsjtxMagic);
  w.u32(m.schema);
  w.u32(static_cast<uint32_t>(m.type));
  w.utf8(m.id);
  switch (m.type) {
    case WsjtxType::kHeartbeat:
      w.u32(3);
      w.utf8("2.6.1");
      w.utf8("");
      break;
    case WsjtxType::kStatus:
      // decode_wsjtx takes back only this frequency and the mode after it; the rest of the status
      // is for other readers.
      w.u64(m.dial_hz);
      w.utf8(m.mode);
      w.utf8(m.dx_call);
      w.utf8(m.report_sent);
      w.utf8(m.mode);
      for (int i = 0; i < 3; ++i) w.flag(false);
      w.u32(1500);
      w.u32(1500);
      w.utf8(m.my_call);
      w.utf8(m.my_grid);
      w.utf8(m.dx_grid);
      w.flag(false);
      w.utf8("");
      w.flag(false);
      w.number(0, 1);
      w.u32(kNullString);
      w.u32(kNullString);
      w.utf8("Default");
      w.utf8("");
      break;
    case WsjtxType::kQsoLogged:
      w.date_time(m.time_off);
      w.utf8(m.dx_call);
      w.utf8(m.dx_grid);
      w.u64(m.tx_hz);
      w.utf8(m.mode);
      w.utf8(m.report_sent);
      w.utf8(m.report_rcvd);
      w.utf8(m.tx_power);
      w.utf8(m.comments);
      w.utf8(m.name);
      w.date_time(m.time_on);
      w.utf8(m.operator_call);
      w.utf8(m.my_call);
      w.utf8(m.my_grid);
      w.utf8("");  // exchange sent
      w.utf8("");  // exchange received
      w.utf8("");  // propagation mode
      break;
    case WsjtxType::kClose: break;
    case WsjtxType::kLoggedAdif: w.utf8(m.adif); break;
  }
  return w.take();
}

// Gives a QSO or a reason for the two message types that carry a contact. For the others the
// result comes back as constructed, with no reason set.
QsoConversion qso_from_wsjtx(const WsjtxMessage& m, const PrefixTable& prefixes) {
  QsoConversion out;
  if (m.type == WsjtxType::kLoggedAdif) {
    const AdiFile f = parse_adi(m.adif);
    if (!f.ok() || f.records.size() != 1) {
      out.reason = "not one QSO";
      return out;
    }
    const AdifRecord& r = f.records.front();
    out = qso_from_adif(r, prefixes);
    if (out.qso) {
      // The reports replace whatever qso_from_adif stored, keeping the client's own text such as
      // "-12"; a missing field becomes "------".
      set_report(out.qso->rst_sent, r.get("RST_SENT").value_or(""));
      set_report(out.qso->rst_rcvd, r.get("RST_RCVD").value_or(""));
    }
    return out;
  }
  if (m.type != WsjtxType::kQsoLogged) return out;

  // The message's fields as an ADIF record, so both messages of one QSO go
  // through the same rules.
  int year, month, day, hour, minute, second;
  if (!wsjtx_civil(m.time_on, &year, &month, &day, &hour, &minute, &second)) {
    out.reason = "date that does not exist";
    return out;
  }
  // A frequency above INT64_MAX does not fit the signed type, so -1 is looked up instead. The
  // refusal text still quotes the number received.
  const int64_t hz = m.tx_hz > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                         ? -1
                         : static_cast<int64_t>(m.tx_hz);
  const AdifBand* band = adif_band_for_hz(hz);
  if (!band) {
    out.reason = "frequency " + std::to_string(m.tx_hz) + " Hz is in no band";
    return out;
  }
  const std::string date = std::to_string(year) + two(month) + two(day);
  const std::string time = two(hour) + two(minute) + two(second);
  AdifRecord r;
  r.number = 1;
  // The reports are left out because set_report stores them after the conversion. Power, name, end
  // time and the station's own fields are not passed on.
  r.fields = {{"CALL", m.dx_call},     {"QSO_DATE", date},         {"TIME_ON", time},
              {"BAND", band->adif},    {"MODE", m.mode},           {"GRIDSQUARE", m.dx_grid},
              {"COMMENT", m.comments}};
  out = qso_from_adif(r, prefixes);
  if (out.qso) {
    set_report(out.qso->rst_sent, m.report_sent);
    set_report(out.qso->rst_rcvd, m.report_rcvd);
  }
  return out;
}

}  // namespace exchange
