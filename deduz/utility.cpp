#include "deduz/utility.h"

#include <cmath>
#include <vector>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/locator.h"
#include "common/log_file.h"
#include "deduz/campi.h"
#include "deduz/deduz.h"
#include "deduz/screens.h"
#include "deduz/squares.h"

namespace {
constexpr float kSquareW = 3.2f, kSquareH = 1.7f;
// Edges of the locator grid in cursor terms: letters A at x = 32 and
// (338 - y) / 17 = 1, R up to x = 608 and (338 - y) / 17 = 19.
constexpr float kWest = 32.0f, kEast = 608.0f, kNorth = 15.0f, kSouth = 321.0f;
constexpr int kFirstPairs = 10, kRowPairs = 17, kMaxPairs = kFirstPairs + 4 * kRowPairs;

int floor_int(float v) { return static_cast<int>(std::floor(v)); }

// A number as STR$ writes it: a blank before it unless it is negative.
std::string str_number(int v) { return (v < 0 ? "" : " ") + std::to_string(v); }

const std::string& blanks50() {
  static const std::string b(50, ' ');
  return b;
}

void draw_menu(MapScreen& ms) {
  draw_map_menu(ms, {"C", "ancella        ", "N", ".Field        ", "L", "ocator       ", "F", "requenza       ", "←↕→",
                     "Muove       ", "ESC", "i"});
}

// Step 2: the starting square, asked until it is one of the map.
std::string ask_start(DeduzState& st) {
  MapScreen& ms = st.ms();
  const std::string own4 = fixed::raw(st.config.own_locator).substr(0, 4);
  for (;;) {
    put_map_raw(ms, 25, 27, "Locator di partenza   " + own4, vga::kBrightWhite);
    std::string typed = read_map_line(ms, 25, 47, vga::kBrightWhite);
    for (char& c : typed) c = static_cast<char>(cp437::upcase(static_cast<unsigned char>(c)));
    if (auto sq = starting_square(typed, own4)) return *sq;
    clear_text_rows(ms, 25);
  }
}

// Step 3: the fixed texts of the square display. The field list is shown
// again afterwards, since these rows have just been cleared.
void show_display(DeduzState& st) {
  MapScreen& ms = st.ms();
  clear_text_rows(ms, 23);
  put_map_raw(ms, 23, 1, band_text(st), vga::kLightGreen);
  put_map_raw(ms, 24, 1, file_text(st), vga::kLightGreen);
  put_map_text(ms, 23, 30, "Data      UTC   2x   Nominativo  Note          QSL", vga::kYellow);
  put_map_text(ms, 25, 1, "QTH locator", vga::kLightCyan);
  put_map_text(ms, 26, 1, "Latitudine", vga::kLightCyan);
  put_map_text(ms, 27, 1, "Longitudine", vga::kLightCyan);
  st.last_cursor_field.clear();
}

void show_position(MapScreen& ms, CursorPos p) {
  const int lon = cursor_longitude(p);
  put_map_raw(ms, 25, 14, cursor_locator(p), vga::kBrightWhite);
  put_map_raw(ms, 26, 13, str_number(cursor_latitude(p)) + "  ", vga::kBrightWhite);
  put_map_raw(ms, 27, 13, str_number(lon) + "&" + str_number(lon + 1) + "  ", vga::kBrightWhite);
}

PixelBlock save_under(const Framebuffer& fb, CursorPos p) { return fb.get_image(p.x - 10, p.y - 10, p.x + 10, p.y + 10); }

void draw_cursor(Framebuffer& fb, CursorPos p) {
  fb.point(p.x, p.y, vga::kBlack);
  fb.circle(p.x, p.y, 6, vga::kBlack);
  fb.circle(p.x, p.y, 5, vga::kBlack);
}

// The worked squares of a field as rows from (25,30): "QSO con gli
// squares: " and 10 digit pairs, then 17 pairs a row, up to row 29.
void show_field_list(MapScreen& ms, const std::vector<std::string>& pairs) {
  std::vector<std::string> rows{"QSO con gli squares: "};
  int in_row = 0;
  for (size_t i = 0; i < pairs.size() && i < static_cast<size_t>(kMaxPairs); ++i) {
    if (in_row == (rows.size() == 1 ? kFirstPairs : kRowPairs)) rows.emplace_back(), in_row = 0;
    rows.back() += pairs[i] + " ";
    ++in_row;
  }
  put_map_raw(ms, 25, 30, blanks50(), vga::kLightMagenta);
  for (int r = 25; r <= 29; ++r) {
    size_t i = static_cast<size_t>(r - 25);
    put_map_raw(ms, r, 30, i < rows.size() ? fixed::pad(rows[i], 51) : blanks50(), vga::kLightMagenta);
  }
}

// The QSOs of the cursor's square and the squares of its field.
void show_square_qsos(DeduzState& st, CursorPos p) {
  MapScreen& ms = st.ms();
  const WorkedSquareTable& t = st.tables.squares;
  if (t.entries.empty()) {
    put_map_text(ms, 25, 30, "───────── Nessun QSO valido in memoria ─────────── ", vga::kLightMagenta);
    return;
  }
  const std::string square = cursor_locator(p);
  const std::string field = square.substr(0, 2);
  if (field != st.last_cursor_field) {
    st.last_cursor_field = field;
    std::vector<std::string> pairs;
    for (const WorkedSquare& e : t.entries)
      if (e.square.compare(0, 2, field) == 0) pairs.push_back(e.square.substr(2, 2));
    if (pairs.empty()) {
      put_map_text(ms, 25, 30, "───────── Nessun QSO con questo field ──────────── ", vga::kLightMagenta);
      for (int r = 26; r <= 29; ++r) put_map_raw(ms, r, 30, blanks50(), vga::kLightMagenta);
    } else {
      show_field_list(ms, pairs);
    }
  }
  const WorkedSquare* e = t.find(square);
  if (!e) {
    put_map_text(ms, 24, 30, "───────── Nessun QSO con questo square ───────────", vga::kBrightWhite);
    return;
  }
  std::optional<QsoRecord> rec = LogFile(st.dir, st.log_name).read(e->qso_number);
  std::string line;
  if (rec)
    line = fixed::raw(rec->qso_date) + "  " + fixed::raw(rec->utc_time) + "  " + fixed::raw(rec->mode_code) + "  " +
           fixed::raw(rec->callsign) + "  " + fixed::raw(rec->notes) + "  " + rec->qsl_sent + " " + rec->qsl_rcvd;
  else  // the log changed since the tables were loaded: only the QSL state is known
    line = std::string(47, ' ') + e->qsl_sent + " " + e->qsl_rcvd;
  put_map_raw(ms, 24, 30, line, vga::kBrightWhite);
}
}  // namespace

CursorPos cursor_start(std::string_view sq) {
  auto digit = [&](size_t i) { return i < sq.size() && sq[i] >= '0' && sq[i] <= '9' ? sq[i] - '0' : 0; };
  const int f1 = static_cast<unsigned char>(sq[0]) - 64, f2 = static_cast<unsigned char>(sq[1]) - 64;
  CursorPos p;
  p.x = static_cast<float>(32 * f1) + std::floor(3.2f * static_cast<float>(digit(2)) + 0.5f) + 0.5f;
  p.y = 337.0f - (static_cast<float>(17 * f2) + std::floor(1.7f * static_cast<float>(digit(3)) + 0.5f));
  return p;
}

std::string cursor_locator(CursorPos p) {
  const float a = p.x / 32.0f + 64.0f, b = (338.0f - p.y) / 17.0f + 64.0f;
  const int c1 = floor_int(a), c2 = floor_int(b);
  std::string s(4, ' ');
  s[0] = static_cast<char>(c1);
  s[1] = static_cast<char>(c2);
  s[2] = static_cast<char>('0' + floor_int((a - static_cast<float>(c1)) * 10.0f));
  s[3] = static_cast<char>('0' + floor_int((b - static_cast<float>(c2)) * 10.0f));
  return s;
}

int cursor_latitude(CursorPos p) { return floor_int((14.0f - p.y) / 1.7f + 90.5f); }

// The degree the cursor lies in, counted from the west: the cursor sits a
// little inside its square, so this is the square's western degree.
int cursor_longitude(CursorPos p) { return floor_int((p.x - 32.0f) / 1.6f - 180.0f); }

bool move_cursor(CursorPos& p, int k) {
  switch (k) {
    case key::kUp:
      if (p.y - kSquareH <= kNorth) return false;
      p.y -= kSquareH;
      return true;
    case key::kDown:
      if (p.y + kSquareH > kSouth) return false;
      p.y += kSquareH;
      return true;
    case key::kLeft:
      if (p.x - kSquareW < kWest) return false;
      p.x -= kSquareW;
      return true;
    case key::kRight:
      if (p.x + kSquareW >= kEast) return false;
      p.x += kSquareW;
      return true;
    default: return false;
  }
}

std::optional<std::string> starting_square(std::string_view typed, std::string_view own_locator) {
  std::string t = fixed::trim(typed);
  if (t.size() < 2) t = fixed::trim(own_locator.substr(0, std::min<size_t>(4, own_locator.size())));
  if (t.size() < 2) return std::nullopt;
  std::string sq = t.substr(0, 4);
  sq.resize(4, '0');
  // The square check of the logbook's locators (letters A-R, two digits).
  auto ok = check_locator_text(sq);
  if (!ok || *ok != sq) return std::nullopt;
  return sq;
}

void locator_cursor_screen(DeduzState& st) {
  MapScreen& ms = st.ms();
  Framebuffer& fb = ms.fb;
  draw_menu(ms);
  for (;;) {
    std::string square = ask_start(st);
    bool restart = false;  // L: ask for a new start
    while (!restart) {
      show_display(st);
      CursorPos p = cursor_start(square);
      show_position(ms, p);
      PixelBlock under = save_under(fb, p);
      bool reload = false;  // F: the tables again, the display from the present square
      while (!restart && !reload) {
        draw_cursor(fb, p);
        show_square_qsos(st, p);
        const int k = read_map_key(ms);
        switch (k) {
          case 'C':
            draw_world_map(st);
            under = save_under(fb, p);
            break;
          case 'N':
            draw_world_map(st);
            draw_worked_fields(st);
            under = save_under(fb, p);
            break;
          case 'L':
            clear_text_rows(ms, 23);
            draw_world_map(st);
            restart = true;
            break;
          case 'F':
            clear_text_rows(ms, 23);
            load_worked_tables(st);
            draw_world_map(st);
            if (st.tables.fields.entries.empty()) wait_ms_or_key(ms, 2000);
            square = cursor_locator(p);
            reload = true;
            break;
          case key::kUp:
          case key::kDown:
          case key::kLeft:
          case key::kRight:
            fb.put_image(under);
            if (move_cursor(p, k)) {
              under = save_under(fb, p);
              show_position(ms, p);
            }
            break;
          case key::kEsc: return;
          default: break;
        }
      }
    }
  }
}
