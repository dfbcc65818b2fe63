// The ADI reader and the conversion of its records into QSOs of this log.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/locator.h"
#include "exchange/adif.h"
#include "exchange/digits.h"

namespace exchange {
namespace {

char up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool equal_upper(std::string_view text, std::string_view upper_name) {
  if (text.size() != upper_name.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (up(text[i]) != upper_name[i]) return false;
  return true;
}


bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Letters, digits and "_", by a table: the reader asks for every byte of
// every field name.
constexpr std::array<bool, 256> kNameChar = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  return t;
}();
bool name_char(char c) { return kNameChar[static_cast<unsigned char>(c)]; }

// Byte length of the first n UTF-8 characters from p; nullopt when the bytes
// are not valid UTF-8 or end first.
std::optional<size_t> utf8_length(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n; ++k) {
    if (i >= s.size()) return std::nullopt;
    const auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return std::nullopt;
    for (size_t j = 1; j < len; ++j)
      if ((static_cast<unsigned char>(s[i + j]) & 0xC0) != 0x80) return std::nullopt;
    i += len;
  }
  return i;
}

// True when the text from `at` on, blanks skipped, is the end, a tag or a
// "//" comment (LoTW follows values with one).
bool tag_or_end_follows(std::string_view b, size_t at) {
  while (at < b.size() && is_space(b[at])) ++at;
  return at >= b.size() || b[at] == '<' || b.substr(at, 2) == "//";
}

bool has_high_bytes(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

char digit(int v) { return static_cast<char>('0' + v); }

// Printable ASCII of a short code field, upper case, trimmed.
std::string code_text(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= 32 && c <= 126) out += up(c);
  return fixed::trim(out);
}

// code_text without a copy when the field is such text already; else made
// in scratch. The view points into s or scratch.
std::string_view code_view(std::string_view s, std::string& scratch) {
  bool plain = s.empty() || (s.front() != ' ' && s.back() != ' ');
  for (size_t i = 0; plain && i < s.size(); ++i) plain = s[i] >= 32 && s[i] <= 126 && !(s[i] >= 'a' && s[i] <= 'z');
  if (plain) return s;
  scratch = code_text(s);
  return scratch;
}

std::string in_quotes(std::string_view s) {
  std::string out = "\"";
  for (char c : s.substr(0, 20)) out += c >= 32 && c <= 126 ? c : '?';
  return out + (s.size() > 20 ? "...\"" : "\"");
}

// The fields the conversion reads, found in one pass over a record.
enum Wanted : size_t {
  kCall, kQsoDate, kTimeOn, kBand, kFreq, kMode, kSubmode, kRstSent, kRstRcvd, kStx, kSrx, kGrid, kComment,
  kNotes, kQslSent, kQslRcvd, kWantedCount
};
constexpr std::string_view kWantedNames[kWantedCount] = {
    "CALL", "QSO_DATE", "TIME_ON", "BAND", "FREQ", "MODE", "SUBMODE", "RST_SENT", "RST_RCVD", "STX", "SRX",
    "GRIDSQUARE", "COMMENT", "NOTES", "QSL_SENT", "QSL_RCVD"};

// The wanted field a name stands for (any letter case), kWantedCount for
// any other: told apart by length and first letter before the comparison.
size_t wanted_of(std::string_view name) {
  if (name.empty()) return kWantedCount;
  // Names are mostly written in upper case: the plain comparison first.
  auto is = [&](Wanted k) {
    return name == kWantedNames[k] || equal_upper(name, kWantedNames[k]) ? static_cast<size_t>(k) : kWantedCount;
  };
  const char first = up(name[0]);
  switch (name.size()) {
    case 3: return first == 'S' ? (up(name[1]) == 'T' ? is(kStx) : is(kSrx)) : kWantedCount;
    case 4:
      switch (first) {
        case 'C': return is(kCall);
        case 'B': return is(kBand);
        case 'F': return is(kFreq);
        case 'M': return is(kMode);
        default: return kWantedCount;
      }
    case 5: return first == 'N' ? is(kNotes) : kWantedCount;
    case 7:
      switch (first) {
        case 'T': return is(kTimeOn);
        case 'S': return is(kSubmode);
        case 'C': return is(kComment);
        default: return kWantedCount;
      }
    case 8:
      if (first == 'Q') return up(name[2]) == 'O' ? is(kQsoDate) : up(name[4]) == 'S' ? is(kQslSent) : is(kQslRcvd);
      if (first == 'R') return up(name[4]) == 'S' ? is(kRstSent) : is(kRstRcvd);
      return kWantedCount;
    case 10: return first == 'G' ? is(kGrid) : kWantedCount;
    default: return kWantedCount;
  }
}

struct Fields {
  std::array<std::optional<std::string_view>, kWantedCount> value;
  std::array<bool, kWantedCount> seen{};
  explicit Fields(const AdifRecord& r) {
    for (const AdifField& f : r.fields) {
      const size_t k = wanted_of(f.name);
      if (k == kWantedCount || seen[k]) continue;
      seen[k] = true;  // the first one counts, as in AdifRecord::get
      if (!f.value.empty()) value[k] = f.value;
    }
  }
  std::optional<std::string_view> get(Wanted k) const { return value[k]; }
  std::string_view text(Wanted k) const { return value[k].value_or(std::string_view()); }
};

}  // namespace

std::optional<std::string_view> AdifRecord::get(std::string_view upper_name) const {
  for (const AdifField& f : fields)
    if (equal_upper(f.name, upper_name)) return f.value.empty() ? std::nullopt : std::optional(f.value);
  return std::nullopt;
}

AdiFile parse_adi(std::string_view b) {
  AdiFile file;
  AdifRecord current;
  size_t i = 0;
  if (b.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a UTF-8 byte order mark
  auto fail = [&](std::string message) {
    file.error = std::move(message);
    return std::move(file);
  };
  const size_t n = b.size();
  size_t last_fields = 24;  // fields of the record before: room for the next
  for (;;) {
    while (i < n && b[i] != '<') ++i;
    if (i >= n) break;
    const size_t lt = i;
    // The name, up to the first character that cannot be in one.
    size_t j = lt + 1;
    while (j < n && name_char(b[j])) ++j;
    const std::string_view name = b.substr(lt + 1, j - lt - 1);
    const char stop = j < n ? b[j] : '\0';
    if (name.empty() || (stop != ':' && stop != '>')) {
      // Not a data specifier: text between fields, unless no ">" follows.
      if (b.find('>', lt + 1) == std::string_view::npos)
        return fail("byte " + std::to_string(lt) + ": a tag without \">\"");
      i = lt + 1;
      continue;
    }
    if (stop == '>') {
      if (equal_upper(name, "EOR")) {
        if (!current.fields.empty()) {
          current.number = static_cast<int>(file.records.size()) + 1;
          last_fields = current.fields.size();
          file.records.push_back(std::move(current));
          current = AdifRecord{};
        }
      } else if (equal_upper(name, "EOH")) {
        // Fields before <EOH> are the header's.
        if (file.records.empty()) {
          file.has_header = true;
          file.header = std::move(current);
          current = AdifRecord{};
        }
      }
      i = j + 1;
      continue;
    }
    // The length, then an optional ":T" type indicator before ">".
    size_t k = j + 1;
    while (k < n && b[k] >= '0' && b[k] <= '9') ++k;
    const std::string_view length_text = b.substr(j + 1, k - j - 1);
    size_t gt = k;
    if (k < n && b[k] == ':') gt = b.find('>', k);
    else if (k >= n || b[k] != '>') gt = std::string_view::npos;  // a character that is no digit
    if (gt == std::string_view::npos && b.find('>', k) == std::string_view::npos)
      return fail("byte " + std::to_string(lt) + ": a tag without \">\"");
    if (gt == std::string_view::npos || length_text.empty() || length_text.size() > 9)
      return fail("byte " + std::to_string(lt) + ": the length of " + in_quotes(name) + " is not a number");
    const size_t length = static_cast<size_t>(digit_value(length_text));
    const size_t start = gt + 1;
    if (length > b.size() - start)
      return fail("record " + std::to_string(file.records.size() + 1) + ": field " + in_quotes(name) +
                  " runs past the end of the file");
    size_t taken = length;
    // Some programs count characters of UTF-8 text, not bytes.
    if (!tag_or_end_follows(b, start + length) && has_high_bytes(b.substr(start, length))) {
      if (auto chars = utf8_length(b.substr(start), length); chars && tag_or_end_follows(b, start + *chars))
        taken = *chars;
    }
    if (current.fields.empty()) {
      current.offset = lt;
      current.fields.reserve(std::max<size_t>(last_fields, 8));
    }
    current.fields.push_back({name, b.substr(start, taken)});
    i = start + taken;
  }
  if (!current.fields.empty()) file.unterminated_record = static_cast<int>(file.records.size()) + 1;
  return file;
}

namespace {

// Appends the text of an ADX element with its character references decoded;
// false for a reference that is not one.
bool decode_xml_text(std::string_view t, std::string& out) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '&') {
      out += t[i];
      continue;
    }
    const size_t semi = t.find(';', i);
    if (semi == std::string_view::npos || semi - i > 10) return false;
    const std::string_view ref = t.substr(i + 1, semi - i - 1);
    if (ref == "lt") out += '<';
    else if (ref == "gt") out += '>';
    else if (ref == "amp") out += '&';
    else if (ref == "quot") out += '"';
    else if (ref == "apos") out += '\'';
    else if (ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x' || ref[1] == 'X';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      uint32_t cp = 0;
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
      if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || cp == 0 || cp > 0x10FFFF)
        return false;
      cp437::append_utf8(out, static_cast<char32_t>(cp));
    } else {
      return false;
    }
    i = semi;
  }
  return true;
}

bool starts_at(std::string_view b, size_t at, std::string_view what) { return b.substr(at, what.size()) == what; }

}  // namespace

AdiFile parse_adx(std::string_view b) {
  AdiFile file;
  auto fail = [&](size_t at, const std::string& what) {
    file.error = "byte " + std::to_string(at) + ": " + what;
    file.records.clear();
    return std::move(file);
  };
  size_t i = b.find("<RECORDS");
  if (i == std::string_view::npos) {
    if (b.find("<ADX") == std::string_view::npos) return fail(0, "no <ADX> element");
    return file;  // no records
  }
  file.has_header = b.find("<HEADER") < i;
  i = b.find('>', i);
  if (i == std::string_view::npos) return fail(b.size(), "a tag without \">\"");
  ++i;
  auto skip_blanks_and_comments = [&]() -> bool {
    for (;;) {
      while (i < b.size() && is_space(b[i])) ++i;
      if (!starts_at(b, i, "<!--")) return true;
      const size_t end = b.find("-->", i + 4);
      if (end == std::string_view::npos) return false;
      i = end + 3;
    }
  };
  for (;;) {
    if (!skip_blanks_and_comments()) return fail(i, "a comment without its end");
    if (i >= b.size()) return fail(i, "no </RECORDS>");
    if (starts_at(b, i, "</RECORDS")) break;
    if (!starts_at(b, i, "<RECORD>")) return fail(i, "a <RECORD> was expected");
    AdifRecord rec;
    rec.offset = i;
    i += 8;
    for (;;) {
      if (!skip_blanks_and_comments()) return fail(i, "a comment without its end");
      if (starts_at(b, i, "</RECORD>")) {
        i += 9;
        break;
      }
      if (i >= b.size() || b[i] != '<') return fail(i, "an element was expected");
      size_t n = i + 1;
      while (n < b.size() && name_char(b[n])) ++n;
      const std::string_view name = b.substr(i + 1, n - i - 1);
      const size_t gt = b.find('>', n);
      if (name.empty() || gt == std::string_view::npos) return fail(i, "an element was expected");
      const bool ignored = name == "APP" || name == "USERDEF";
      if (b[gt - 1] == '/') {  // <NAME/>: empty
        if (!ignored) rec.fields.push_back({name, {}});
        i = gt + 1;
        continue;
      }
      const size_t text_end = b.find('<', gt + 1);
      if (text_end == std::string_view::npos || !starts_at(b, text_end, "</") ||
          b.substr(text_end + 2, name.size()) != name || !starts_at(b, text_end + 2 + name.size(), ">"))
        return fail(i, "element " + in_quotes(name) + " not closed");
      const std::string_view text = b.substr(gt + 1, text_end - gt - 1);
      if (!ignored) {
        if (text.find('&') == std::string_view::npos) {
          rec.fields.push_back({name, text});
        } else {
          std::string value;
          if (!decode_xml_text(text, value)) return fail(gt + 1, "a character reference that is none");
          file.decoded.push_back(std::move(value));
          rec.fields.push_back({name, file.decoded.back()});
        }
      }
      i = text_end + 3 + name.size();
    }
    if (!rec.fields.empty()) {
      rec.number = static_cast<int>(file.records.size()) + 1;
      file.records.push_back(std::move(rec));
    }
  }
  return file;
}

AdiFile parse_adif(std::string_view bytes) {
  size_t i = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (i < bytes.size() && is_space(bytes[i])) ++i;
  if (starts_at(bytes, i, "<?xml") || starts_at(bytes, i, "<ADX")) return parse_adx(bytes);
  return parse_adi(bytes);
}

std::string cp437_from_adif_text(std::string_view text) {
  if (!has_high_bytes(text)) return std::string(text);
  size_t chars = 0;
  for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  const auto valid = utf8_length(text, chars);
  if (valid && *valid == text.size()) return cp437::from_utf8(text);
  std::string utf8;  // Latin-1: each byte is its code point
  for (char c : text) cp437::append_utf8(utf8, static_cast<unsigned char>(c));
  return cp437::from_utf8(utf8);
}

std::string adif_code_text(std::string_view value) { return code_text(value); }

std::string band_code_of_record(std::optional<std::string_view> band_field, std::optional<std::string_view> freq,
                                std::string* reason) {
  std::string band, scratch;
  if (band_field) {
    band = band_code_of_adif(*band_field);
    if (band.empty()) *reason = "band " + in_quotes(code_text(*band_field)) + " has no code here";
  } else if (freq) {
    const std::string_view text = code_view(*freq, scratch);
    // from_chars reads "14.025" whatever the locale.
    double mhz = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mhz, std::chars_format::fixed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
      *reason = "frequency " + in_quotes(text) + " is not a number";
      return {};
    }
    std::string adif;
    band = band_code_of_freq(mhz, &adif);
    if (band.empty())
      *reason = adif.empty() ? "frequency " + std::string(text) + " MHz is in no band" : "band " + adif + " has no code here";
  } else {
    *reason = "no band";
  }
  return band;
}

QsoConversion qso_from_adif(const AdifRecord& r, const PrefixTable& prefixes) {
  QsoConversion out;
  auto refuse = [&](std::string reason) {
    out.reason = std::move(reason);
    return out;
  };
  const Fields fields(r);
  auto field = [&](Wanted k) { return fields.text(k); };

  // Short texts are views of the record's bytes where they need no change.
  std::string call_text, date_text, time_text, scratch;

  // Callsign, as the entry field takes it.
  const std::string_view call = code_view(field(kCall), call_text);
  if (call.empty()) return refuse("no callsign");
  if (call.size() > 10) return refuse("callsign " + in_quotes(call) + " longer than 10 characters");
  if (call.size() < 2) return refuse("callsign " + in_quotes(call) + " shorter than 2 characters");
  for (char c : call)
    if (c < '/' || c > 'Z') return refuse("callsign " + in_quotes(call) + " with a character QSO entry refuses");

  // Date and time; 0000xx is 2400 of the day before.
  const std::string_view date = code_view(field(kQsoDate), date_text);
  if (date.empty()) return refuse("no date");
  if (date.size() != 8 || !all_digits(date)) return refuse("date " + in_quotes(date) + " that does not exist");
  int year = digit_value(date.substr(0, 4)), month = digit_value(date.substr(4, 2)),
      day = digit_value(date.substr(6, 2));
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
    return refuse("date " + in_quotes(date) + " that does not exist");
  const std::string_view time = code_view(field(kTimeOn), time_text);
  if (time.empty()) return refuse("no time");
  if ((time.size() != 4 && time.size() != 6) || !all_digits(time))
    return refuse("time " + in_quotes(time) + " that does not exist");
  int hour = digit_value(time.substr(0, 2));
  const int minute = digit_value(time.substr(2, 2)), second = time.size() == 6 ? digit_value(time.substr(4, 2)) : 0;
  if (hour > 23 || minute > 59 || second > 59) return refuse("time " + in_quotes(time) + " that does not exist");
  if (hour == 0 && minute == 0) {
    hour = 24;
    if (--day < 1) {
      if (--month < 1) {
        month = 12;
        --year;
      }
      day = days_in_month(year, month);
    }
  }
  if (year < 1950 || year > 2049) return refuse("year " + std::to_string(year) + " outside 1950-2049 of the log's dates");

  // Band from BAND, else from FREQ.
  std::string why;
  const std::string band = band_code_of_record(fields.get(kBand), fields.get(kFreq), &why);
  if (band.empty()) return refuse(why);

  // Mode from MODE and SUBMODE.
  const auto mode_field = fields.get(kMode);
  if (!mode_field) return refuse("no mode");
  const std::string mode = mode_code_of_adif(*mode_field, field(kSubmode));
  if (mode.empty()) return refuse("mode " + in_quotes(code_text(*mode_field)) + " has no code here");

  QsoRecord q;
  const int yy = year % 100;
  const char stored_date[8] = {digit(day / 10), digit(day % 10), '.', digit(month / 10), digit(month % 10), '.',
                               digit(yy / 10), digit(yy % 10)};
  const char stored_time[4] = {digit(hour / 10), digit(hour % 10), digit(minute / 10), digit(minute % 10)};
  fixed::set(q.qso_date, std::string_view(stored_date, 8));
  fixed::set(q.utc_time, std::string_view(stored_time, 4));
  fixed::set(q.band_code, band);
  fixed::set(q.mode_code, mode);
  fixed::set(q.callsign, call);

  // Reports, with the contest serials as contest writing appends them.
  auto report = [&](Wanted rst_name, Wanted serial_name, std::array<char, 6>& stored) {
    std::string rst_text, serial_text;
    std::string_view rst = code_view(field(rst_name), rst_text);
    const std::string_view serial = code_view(field(serial_name), serial_text);
    if (rst.empty()) {
      // No report given: none is stored, for the mode's usual one was never
      // exchanged. A contest serial keeps the form contest writing stores.
      if (!all_digits(serial)) {
        stored.fill('-');
        return;
      }
      rst_text = default_report(mode);
      rst = rst_text;
    }
    // Only the first 6 characters are stored: the report, then the serial
    // (at least three digits).
    char text[16];
    size_t n = std::min(rst.size(), stored.size());
    std::memcpy(text, rst.data(), n);
    if (all_digits(serial) && n < stored.size()) {
      for (size_t pad = serial.size(); pad < 3; ++pad) text[n++] = '0';
      const size_t take = std::min(serial.size(), sizeof text - n);
      std::memcpy(text + n, serial.data(), take);
      n += take;
    }
    fixed::set(stored, std::string_view(text, n));
  };
  report(kRstSent, kStx, q.rst_sent);
  report(kRstRcvd, kSrx, q.rst_rcvd);

  // Locator: the first six characters of GRIDSQUARE (or a square of four).
  std::string_view grid = code_view(field(kGrid), scratch);
  if (grid.size() > 6) grid = grid.substr(0, 6);
  std::optional<std::string> loc;
  // A grid is never an old QRA locator (those begin with a digit).
  if ((grid.size() == 4 || grid.size() == 6) && grid[0] >= 'A' && grid[0] <= 'R') loc = check_locator_text(grid);
  if (loc)
    fixed::set(q.locator, *loc);
  else
    q.locator.fill('-');

  // Notes: COMMENT, else NOTES; leading blanks dropped as entry does.
  auto notes_field = fields.get(kComment);
  if (!notes_field) notes_field = fields.get(kNotes);
  std::string notes = notes_field ? cp437_from_adif_text(*notes_field) : std::string();
  // Upper case as the keyboard of entry gives it (a-z only).
  for (char& c : notes) c = static_cast<unsigned char>(c) < 32 ? ' ' : up(c);
  notes = fixed::trim(notes);
  if (notes.empty())
    q.notes.fill('-');
  else
    fixed::set(q.notes, notes);

  std::string qsl_sent_text, qsl_rcvd_text;
  const std::string_view qsl_sent = code_view(field(kQslSent), qsl_sent_text);
  const std::string_view qsl_rcvd = code_view(field(kQslRcvd), qsl_rcvd_text);
  q.qsl_sent = qsl_sent == "Y" ? 'I' : '-';
  q.qsl_rcvd = qsl_rcvd == "Y" || qsl_rcvd == "V" ? 'R' : '-';

  q.country_no = static_cast<int16_t>(find_country(prefixes, call, fixed::raw(q.qso_date), -1));
  slot_for_band_mode(q);
  out.qso = q;
  return out;
}

std::string duplicate_key(const QsoRecord& q) {
  std::string key;
  key.reserve(28);
  key.append(q.callsign.data(), q.callsign.size()).append(q.qso_date.data(), q.qso_date.size());
  key.append(q.utc_time.data(), q.utc_time.size()).append(q.band_code.data(), q.band_code.size());
  key.append(q.mode_code.data(), q.mode_code.size());
  return key;
}

namespace {
// duplicate_key in a fixed array, so the set of keys needs no string per QSO.
using DupKey = std::array<char, 28>;
DupKey dup_key(const QsoRecord& q) {
  DupKey k;
  char* p = k.data();
  p = std::copy(q.callsign.begin(), q.callsign.end(), p);
  p = std::copy(q.qso_date.begin(), q.qso_date.end(), p);
  p = std::copy(q.utc_time.begin(), q.utc_time.end(), p);
  p = std::copy(q.band_code.begin(), q.band_code.end(), p);
  std::copy(q.mode_code.begin(), q.mode_code.end(), p);
  return k;
}

// A set of keys by open addressing in one table of at least twice the
// number of keys it will hold, so no node is allocated per key.
class DupSet {
 public:
  explicit DupSet(size_t most) {
    size_t n = 16;
    while (n < most * 2) n *= 2;
    slots_.resize(n);
    keys_.reserve(most);
  }
  // False when the key was there already.
  bool insert(const DupKey& k) {
    const uint64_t h = hash(k);
    const uint32_t tag = static_cast<uint32_t>(h >> 32) | 1;  // 0 marks a free slot
    for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& s = slots_[i];
      if (s.tag == 0) {
        s.tag = tag;
        s.index = static_cast<uint32_t>(keys_.size());
        keys_.push_back(k);
        return true;
      }
      if (s.tag == tag && keys_[s.index] == k) return false;
    }
  }

 private:
  struct Slot {
    uint32_t tag = 0, index = 0;
  };
  static uint64_t hash(const DupKey& k) {
    uint64_t w[4] = {};
    std::memcpy(w, k.data(), k.size());
    uint64_t h = 0x9E3779B97F4A7C15ULL;
    for (uint64_t x : w) h = (h ^ x) * 0xBF58476D1CE4E5B9ULL, h ^= h >> 31;
    return h;
  }
  std::vector<Slot> slots_;
  std::vector<DupKey> keys_;
};
}  // namespace

ImportPlan plan_import(const AdiFile& file, const std::vector<QsoRecord>& log, const PrefixTable& prefixes) {
  ImportPlan plan;
  DupSet seen(log.size() + file.records.size());
  for (const QsoRecord& q : log) seen.insert(dup_key(q));
  const size_t room = log.size() >= static_cast<size_t>(kMaxQsos) ? 0 : kMaxQsos - log.size();
  plan.accepted.reserve(std::min(room, file.records.size()));
  for (size_t k = 0; k < file.records.size(); ++k) {
    const AdifRecord& r = file.records[k];
    QsoConversion c = qso_from_adif(r, prefixes);
    if (!c.qso) {
      plan.refused.push_back({r.number, c.reason});
      continue;
    }
    if (!seen.insert(dup_key(*c.qso))) {
      ++plan.duplicates;
      continue;
    }
    if (plan.accepted.size() >= room) {
      plan.not_imported_over_limit = static_cast<int>(file.records.size() - k);
      break;
    }
    plan.accepted.push_back(*c.qso);
  }
  if (file.unterminated_record > 0 && plan.not_imported_over_limit == 0)
    plan.refused.push_back({file.unterminated_record, "no <EOR> before the end of the file"});
  return plan;
}

}  // namespace exchange
