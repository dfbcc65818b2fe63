#include "logbook/utility/locator_calc.h"

#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "common/fixed_text.h"
#include "common/locator.h"
#include "logbook/core/config.h"
#include "logbook/core/ui.h"

namespace {

// One millionth as the logbook has always held it, in single precision.
constexpr double kMillionth = 9.999999974752427e-07;

// Title and frame shared by the three calculators.
void draw_calculator_frame(AppState& st) {
  draw_esc_frame(st);
  put(st, 1, 36, " UTILITY ", kYellow, kBlue);
}

void draw_lines(AppState& st, int col, std::initializer_list<std::pair<int, const char*>> lines) {
  set_colour(st, kYellow, kBlue);
  for (auto [row, text] : lines) put(st, row, col, text);
}

void draw_labels(AppState& st, std::initializer_list<std::tuple<const char*, int, int>> labels) {
  set_colour(st, kLightGreen, kBlue);
  for (auto [text, row, col] : labels) put(st, row, col, text);
}

// Reads a field in light cyan on blue with the blinking white cursor. Left,
// F1 and F2 open it again with the text typed so far; nullopt on ESC.
std::optional<std::string> ask_text(AppState& st, FieldSettings& f) {
  f.fg = kLightCyan;
  f.bg = kBlue;
  f.cursor = kAlert;
  for (;;) {
    FieldResult r = edit_field(st, f);
    if (r.outcome == FieldOutcome::kEsc) return std::nullopt;
    if (r.outcome == FieldOutcome::kEnter) return r.text;
    f.initial = r.text;
  }
}

// A single-key question in light green with its blinking white mark.
void show_question(AppState& st, int row, int col, const char* text, int mark_col) {
  put(st, row, col, text, kLightGreen, kBlue);
  put(st, row, mark_col, "■", kAlert, kBlue);
}

// Waits for one of two letters (ESC is not an answer).
int ask_letter(AppState& st, int row, const char* text, int mark_col, char a, char b) {
  show_question(st, row, 42, text, mark_col);
  for (;;) {
    int k = wait_key(st);
    if (k == a || k == b) return k;
  }
}

void blank(AppState& st, int row, int col, int n) {
  put(st, row, col, std::string(static_cast<size_t>(n), ' '), kLightCyan, kBlue);
}

// "Ancora (S/N) ?" with its mark; true for yes.
bool ask_again(AppState& st, int row, int col, int mark_col) {
  show_question(st, row, col, "Ancora (S/N) ?", mark_col);
  return ask_yes_no(st) == YesNo::kYes;
}

// Degrees, minutes and seconds on `row` (fields at columns 34, 44, 54). An
// empty field shows its zeros and counts 0. A value outside [-limit, limit)
// empties the row's three cells, beeps and is asked again. nullopt on ESC.
std::optional<double> read_angle(AppState& st, int row, int degree_digits, double limit) {
  static constexpr int kCols[3] = {34, 44, 54};
  const int lengths[3] = {degree_digits, 2, 2};
  for (;;) {
    int parts[3];
    for (int i = 0; i < 3; ++i) {
      FieldSettings f = field_settings(row, kCols[i], lengths[i], '0', '9');
      auto t = ask_text(st, f);
      if (!t) return std::nullopt;
      if (t->empty()) put(st, row, kCols[i], std::string(static_cast<size_t>(lengths[i]), '0'), kLightCyan, kBlue);
      parts[i] = t->empty() ? 0 : std::stoi(*t);
    }
    double v = angle_value(parts[0], parts[1], parts[2]);
    if (v >= -limit && v < limit) return v;
    put(st, row, 30, "║         ║         ║         ║", kYellow, kBlue);
    beep(st);
  }
}

// A locator field (6 characters, codes 48-90) accepted by check_locator, a
// square extended to its sub-square MM. nullopt on ESC.
std::optional<std::string> read_locator(AppState& st, int row, int col, const std::string& initial) {
  FieldSettings f = field_settings(row, col, 6, '0', 'Z');
  f.initial = initial;
  for (;;) {
    auto t = ask_text(st, f);
    if (!t) return std::nullopt;
    auto loc = check_locator(st, *t, &f);  // beeps and empties the field when refused
    if (!loc) continue;
    if (loc->size() == 4) *loc += "MM";
    return loc;
  }
}

}  // namespace

double angle_value(int degrees, int minutes, int seconds) {
  return degrees + minutes / 60.0 + seconds / 3600.0 + kMillionth;
}

std::string ww_locator(double lon_deg, double lat_deg) {
  double x = lon_deg / 20 + 9, y = lat_deg / 10 + 9;
  double a = std::floor(x), b = std::floor(y);
  x = (x - a) * 10;
  y = (y - b) * 10;
  double c = std::floor(x), d = std::floor(y);
  std::string loc(6, ' ');
  loc[0] = static_cast<char>(65 + a);
  loc[1] = static_cast<char>(65 + b);
  loc[2] = static_cast<char>(48 + c);
  loc[3] = static_cast<char>(48 + d);
  loc[4] = static_cast<char>(65 + std::floor((x - c) * 24));
  loc[5] = static_cast<char>(65 + std::floor((y - d) * 24));
  return loc;
}

int reciprocal_bearing(int qtf_deg) { return qtf_deg >= 0 && qtf_deg <= 179 ? qtf_deg + 180 : qtf_deg - 180; }

void locator_from_coordinates(AppState& st) {
  draw_calculator_frame(st);
  draw_lines(st, 14,
             {{9, "                ╔═════════╦═════════╦═════════╗"},
              {10, "                ║         ║         ║         ║"},
              {11, "╔═══════════════╬═════════╬═════════╬═════════╣"},
              {12, "║               ║         ║         ║         ║"},
              {13, "╠═══════════════╬═════════╬═════════╬═════════╣"},
              {14, "║               ║         ║         ║         ║"},
              {15, "╚═══════════════╩═════════╩═════════╩═════════╝"},
              {17, "╔═══════════════╦═════════╦═══════════════════╗"},
              {18, "║               ║         ║                   ║"},
              {19, "╚═══════════════╩═════════╩═══════════════════╝"}});
  draw_labels(st, {{"GRADI", 10, 33},
                   {"MINUTI", 10, 42},
                   {"SECONDI", 10, 52},
                   {"LONGITUDINE", 12, 16},
                   {"LATITUDINE", 14, 16},
                   {"W.W. LOCATOR", 18, 16}});
  // Going round again keeps the previous values on screen until each field
  // is typed over.
  for (;;) {
    auto lon = read_angle(st, 12, 3, 180);
    if (!lon) return;
    int ew = ask_letter(st, 18, "Est-Ovest (E/O)?", 59, 'E', 'O');
    blank(st, 18, 42, 18);
    put(st, 12, 28, std::string(1, static_cast<char>(ew)), kLightCyan, kBlue);
    if (ew == 'O') *lon = -*lon;

    auto lat = read_angle(st, 14, 2, 90);
    if (!lat) return;
    int ns = ask_letter(st, 18, "Nord-Sud (N/S)?", 58, 'N', 'S');
    blank(st, 18, 42, 18);
    put(st, 14, 28, std::string(1, static_cast<char>(ns)), kLightCyan, kBlue);
    if (ns == 'S') *lat = -*lat;

    put(st, 18, 32, ww_locator(*lon, *lat), kLightCyan, kBlue);
    if (!ask_again(st, 18, 42, 57)) return;
    blank(st, 18, 42, 18);
  }
}

void old_locator_screen(AppState& st) {
  draw_calculator_frame(st);
  set_colour(st, kLightCyan, kBlue);
  put(st, 3, 3, "Digita prima il numero del settore in cui si trova il locator da convertire");
  put(st, 4, 3, "e poi il vecchio locator (2 o 5 caratteri).  Ad esempio, per convertire  il");
  put(st, 5, 3, "vecchio locator GB03E di Roma devi digitare 2GB03E .");
  draw_lines(st, 26,
             {{7, "╔═════════════════╦═════════╗"},
              {8, "║                 ║         ║"},
              {9, "╠═════════════════╬═════════╣"},
              {10, "║                 ║         ║"},
              {11, "╠═════════════════╩═════════╣"},
              {12, "║                           ║"},
              {13, "╚═══════════════════════════╝"}});
  draw_labels(st, {{"VECCHIO LOCATOR", 8, 28}, {"W.W. LOCATOR", 10, 31}});
  // The four sectors round Greenwich and 40 degrees north.
  set_colour(st, kWhite, kBlue);
  put(st, 14, 31, "0° Long. (Greenwich)");
  for (int r : {16, 17, 18, 20, 21, 22}) put(st, r, 40, "│");
  put(st, 19, 28, "────────────┼────────────  40° Lat. NORD");
  put(st, 17, 30, "Settore 1");
  put(st, 17, 43, "Settore 2");
  put(st, 21, 30, "Settore 4");
  put(st, 21, 43, "Settore 3");

  for (;;) {
    FieldSettings f = field_settings(8, 46, 6, '0', 'Z');
    std::optional<std::string> loc;
    while (!loc) {
      auto t = ask_text(st, f);
      if (!t) return;
      loc = check_locator(st, *t, &f);  // beeps and empties the field when refused
    }
    set_colour(st, kLightCyan, kBlue);
    put_raw(st, 10, 46, *loc);
    if (!ask_again(st, 12, 34, 49)) return;
    blank(st, 12, 34, 17);
    blank(st, 10, 46, 6);
  }
}

void distance_calculator(AppState& st) {
  draw_calculator_frame(st);
  set_colour(st, kLightCyan, kBlue);
  put(st, 4, 5, "La formula utilizzata in questo calcolo tiene conto della non sfericità");
  put(st, 5, 5, "della Terra.");
  draw_lines(st, 25,
             {{8, "╔═════════════════╦═════════╗"},
              {9, "║                 ║         ║"},
              {10, "╠═════════════════╬═════════╣"},
              {11, "║                 ║         ║"},
              {12, "╠═════════════════╬═════════╣"},
              {13, "║                 ║         ║"},
              {14, "╠═════════════════╬═════════╣"},
              {15, "║                 ║         ║"},
              {16, "╠═════════════════╬═════════╣"},
              {17, "║                 ║         ║"},
              {18, "╠═════════════════╩═════════╣"},
              {19, "║                           ║"},
              {20, "╚═══════════════════════════╝"}});
  draw_labels(st, {{"DAL LOCATOR", 9, 31},
                   {"AL LOCATOR", 11, 32},
                   {"QRB KILOMETRI", 13, 29},
                   {"QTF GRADI", 15, 33},
                   {"RECIPROCO GRADI", 17, 27},
                   {"MARATHONA ORSA punti", 19, 28}});

  const std::string own = fixed::raw(st.config.own_locator);
  std::string from = fixed::text(st.config.own_locator);
  for (;;) {
    auto a = read_locator(st, 9, 45, from);
    if (!a) return;
    from = *a;
    set_colour(st, kLightCyan, kBlue);
    put_raw(st, 9, 45, from);
    for (int r : {13, 15, 17}) blank(st, r, 44, 7);
    blank(st, 19, 48, 5);
    st.home = set_home_position(from);

    auto b = read_locator(st, 11, 45, "");
    if (!b) return;
    set_colour(st, kLightCyan, kBlue);
    put_raw(st, 11, 45, *b);

    // The preset bearing 9999 asks for the full computation even when the
    // target is the station's own locator.
    Qrb q = compute_qrb(st.home, own, *b, 9999, 0);
    int km = q.qrb_km, back = reciprocal_bearing(q.qtf_deg);
    if (*a == *b) {
      km = 1;
      back = 0;
    }
    set_colour(st, kLightCyan, kBlue);
    put(st, 13, 44, " " + std::to_string(km));
    put(st, 15, 44, " " + std::to_string(q.qtf_deg));
    put(st, 17, 44, " " + std::to_string(back));
    put(st, 19, 48, " " + std::to_string(q.points));
  }
}
