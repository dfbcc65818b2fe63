#include "common/locator.h"

#include <cmath>

#include "common/fixed_text.h"

namespace {

// The constants as the logbook has always held them (single-precision values
// widened to double); distances depend on them to the last kilometre.
constexpr double kHomeFactor = 0.0174532;
constexpr double kFactor = 0.01745319925248623;
constexpr double kPi = 3.1415929794311523;
constexpr double kHalfPi = 1.570796012878418;
constexpr double kTwoPi = 6.283185005187988;

// Ellipsoid terms of the mean radius along the path, and of the antipodal correction.
constexpr double kMeridianMean = 6367.51942915523;
constexpr double kMeridianAmp = 32.0776529963978;
constexpr double kNormalMean = 6388.86860943519;
constexpr double kNormalAmp = 10.7284727164397;
constexpr double kAntipodalStart = 3.13113038701301;
constexpr double kAntipodalScale = 0.000109465806878287;
constexpr double kEquatorRadius = 6378.14013671875;
constexpr double kRadiusSpan = 10.6207075635184;
// Below the smallest lim of the antipodal correction, (1 - 0.014...) x
// kAntipodalStart = 3.0872945..., with room for rounding.
constexpr double kLimFloor = 3.08;

bool in(char c, char lo, char hi) { return c >= lo && c <= hi; }

bool is_ww_text(std::string_view t) {
  return t.size() == 6 && in(t[0], 'A', 'R') && in(t[1], 'A', 'R') && in(t[2], '0', '9') &&
         in(t[3], '0', '9') && in(t[4], 'A', 'X') && in(t[5], 'A', 'X');
}

// Squares are numbered 01..80; "00" does not exist and would land a square
// row north of the big square, so it is refused with the numbers above 80.
bool is_qra_text(std::string_view t) {
  if (t.size() != 6 || !in(t[0], '1', '4') || !in(t[1], 'A', 'Z') || !in(t[2], 'A', 'Z') ||
      !in(t[3], '0', '8') || !in(t[4], '0', '9') || !in(t[5], 'A', 'J') || t[5] == 'I')
    return false;
  int number = (t[3] - '0') * 10 + (t[4] - '0');
  return number >= 1 && number < 81;
}

// Stored or typed locator as 6 characters: trailing blanks dropped, a square
// extended to its centre sub-square MM. Empty when it cannot be a locator.
std::string six_chars(std::string_view text, bool* square = nullptr) {
  std::string t = fixed::rtrim(text);
  if (square) *square = t.size() == 4;
  if (t.size() == 4) t += "MM";
  if (t.size() < 6) t.clear();
  return t;
}

// Sub-square centre of a 6-character locator, scaled by `factor`.
HomePosition centre(std::string_view t, double factor) {
  auto c = [&](int i) { return static_cast<int>(static_cast<unsigned char>(t[i])); };
  return {((c(0) * 20 + c(2) * 2 - 1576) + (c(4) - 64.5) / 12) * factor,
          ((c(1) * 10 + c(3) - 788) + (c(5) - 64.5) / 24) * factor};
}

double acos_fixed(double x) {
  if (x >= 1) return 0;
  if (x <= -1) return kPi;
  return kHalfPi - std::atan(x / std::sqrt(1 - x * x));
}

}  // namespace

HomePosition set_home_position(std::string_view locator6) {
  std::string t = six_chars(locator6);
  if (t.empty()) return {};
  HomePosition home = centre(t, kHomeFactor);
  home.trig_lat = home.home_lat;
  home.sin_lat = std::sin(home.home_lat);
  home.cos_lat = std::cos(home.home_lat);
  return home;
}

std::string convert_qra_locator(std::string_view qra6) {
  if (!is_qra_text(qra6)) return {};
  int q = qra6[1] - 65;
  int r = qra6[2] - 64;
  int tens = qra6[3] - '0';
  int units = qra6[4] - '0';
  int s = qra6[5] - 64;  // A = 1 ... J = 10
  if (units == 0) {
    units = 10;
    tens = tens - 1;
  }
  char area = qra6[0];
  if (area == '1' || area == '4') q = q - 26;
  if (area == '3' || area == '4') r = r - 26;
  // Column from west and row from north in the 3 x 3 layout H A B / G J C / F E D.
  int col = "1222100001"[s - 1] - '0';
  int row = "0012221001"[s - 1] - '0';

  double lat = r - tens / 8.0 - row / 24.0 - 0.020833000540733337 + 40;
  double lon = 2 * q + units / 5.0 + col / 15.0 - 0.16899999976158142;

  std::string out(6, ' ');
  double lon_int = std::floor(lon);
  double lonmin = (lon - lon_int) * 60;
  double n = lon_int + 180 + lonmin / 60;
  double n20 = std::floor(n / 20);
  out[0] = static_cast<char>(n20 + 65);
  out[2] = static_cast<char>(std::floor((n - 20 * n20) / 2) + 48);
  // Minutes east of the square's even meridian. lonmin is never negative
  // (floor) and never 0 for a checked text, so the odd degree simply adds 60.
  double m = lonmin;
  if (static_cast<long>(std::floor(n)) % 2 != 0) m = lonmin + 60;
  out[4] = static_cast<char>(std::nearbyint(m / 5.070000171661377 + 65));

  double lat_int = std::floor(lat);
  double latmin = (lat - lat_int) * 60;
  double e = lat_int + 90 + latmin / 60;
  double e10 = std::floor(e / 10);
  out[1] = static_cast<char>(e10 + 65);
  out[3] = static_cast<char>(std::floor(e - 10 * e10) + 48);
  double m2 = latmin;
  if (m2 <= 0) m2 = m2 + 60;
  out[5] = static_cast<char>(std::floor(m2 / 2.5) + 65);
  return out;
}

std::optional<std::string> check_locator_text(std::string_view text) {
  std::string t = fixed::rtrim(text);
  if (!t.empty() && in(t[0], '1', '4') && (t.size() == 3 || t.size() == 6)) {
    bool short_form = t.size() == 3;
    if (short_form) t += "35E";  // middle of the big square
    if (!is_qra_text(t)) return std::nullopt;
    std::string ww = convert_qra_locator(t);
    if (short_form) ww.resize(4);
    return ww;
  }
  bool short_form = t.size() == 4;
  if (short_form) t += "MM";
  if (!is_ww_text(t)) return std::nullopt;
  if (short_form) t.resize(4);
  return t;
}

Qrb compute_qrb(const HomePosition& home, std::string_view own_locator, std::string_view locator,
                int qtf_in, int points_in) {
  // The stored text as 6 characters without building strings: trailing
  // blanks and NULs dropped, a square measured to its sub-square MM.
  const size_t n = fixed::trimmed(locator).size();
  const bool square = n == 4;
  if ((n < 6 && !square) || locator[0] == '-') return {0, qtf_in, points_in};
  if (!square && qtf_in != 9999 && locator.substr(0, n) == fixed::trimmed(own_locator))
    return {1, 0, 1};
  const char t[6] = {locator[0], locator[1], locator[2], locator[3], square ? 'M' : locator[4],
                     square ? 'M' : locator[5]};

  const HomePosition target = centre(std::string_view(t, 6), kFactor);
  const double lon2 = target.home_lon, lat2 = target.home_lat;
  const double dlon = lon2 - home.home_lon;

  // The same values the formula takes, each worked out once.
  const bool cached = home.trig_lat == home.home_lat;
  const double s1 = cached ? home.sin_lat : std::sin(home.home_lat), s2 = std::sin(lat2);
  const double c1 = cached ? home.cos_lat : std::cos(home.home_lat), c2 = std::cos(lat2);
  const double cd = std::cos(dlon);

  const double x = s1 * s2 + c1 * c2 * cd;
  const double d = acos_fixed(x);
  double ca = 0;
  if (std::fabs(x) < 1) ca = (s2 * c1 - c2 * s1 * cd) / std::sqrt(1 - x * x);
  double az = acos_fixed(ca);
  const double sin_az = std::sin(az);

  // Mean radius of curvature along the path, sampled at 1/8, 3/8, 5/8, 7/8.
  // The four points do not depend on one another: each step is taken for
  // all four before the next, so the processor overlaps their latencies.
  // Every value is computed by the same operations as point by point, and
  // acc is summed in the same order.
  double t_arc[4], xk[4], col[4], y[4], ak[4], k2[4];
  t_arc[0] = -d / 8 + d / 4;
  for (int k = 1; k < 4; ++k) t_arc[k] = t_arc[k - 1] + d / 4;
  for (int k = 0; k < 4; ++k) xk[k] = std::cos(t_arc[k]) * s1 + std::sin(t_arc[k]) * c1 * ca;
  for (int k = 0; k < 4; ++k) col[k] = acos_fixed(xk[k]);
  for (int k = 0; k < 4; ++k) y[k] = col[k] != 0 ? sin_az / std::sin(col[k]) * c1 : 0;
  for (int k = 0; k < 4; ++k) ak[k] = std::fabs(y[k]) < 1 ? std::atan(y[k] / std::sqrt(1 - y[k] * y[k])) : y[k] * kHalfPi;
  for (int k = 0; k < 4; ++k) k2[k] = std::cos(2 * col[k]);
  double acc = 0;
  for (int k = 0; k < 4; ++k) {
    const double mer = k2[k] * kMeridianAmp + kMeridianMean;
    const double nor = k2[k] * kNormalAmp + kNormalMean;
    acc = (mer + nor) / 2 + acc + (mer - nor) * std::cos(2 * ak[k]) / 2;
  }
  const double radius = acc / 4;

  double corr = 0;
  if (d > kAntipodalStart)
    corr = (radius - kMeridianMean) * ((d - kAntipodalStart) * (d - kAntipodalStart)) / kAntipodalScale;
  // lim = (1 - sw x 0.014...) x kAntipodalStart is never below kLimFloor
  // (|sw| <= 1), so a shorter path needs neither sw nor lim.
  if (d > kLimFloor) {
    const double sw = std::sin((kEquatorRadius - radius) * kPi / kRadiusSpan);
    const double lim = (1 - sw * 0.014000000432133675) * kAntipodalStart;
    if (d > lim)
      corr = corr + std::sin(std::sqrt((kPi - d) / (kPi - lim)) * kPi) * sw * 1.7999999523162842;
  }

  const double dist = (radius - corr) * d;

  if (dist < 0.5 || dist > 20003.5)
    az = 0;
  else if ((kPi - std::fabs(dlon)) * dlon < 0)
    az = kTwoPi - az;  // target to the west

  const int qrb = static_cast<int>(std::floor(dist + 0.5));
  const int qtf = static_cast<int>(std::floor(az / kFactor + 0.5));
  return {qrb, qtf, marathona_points(qrb)};
}

int marathona_points(int qrb_km) {
  if (qrb_km < 26) return 1;
  if (qrb_km <= 100) return 2;
  if (qrb_km <= 200) return 4;
  if (qrb_km <= 300) return 8;
  if (qrb_km <= 400) return 16;
  if (qrb_km <= 500) return 32;
  if (qrb_km <= 600) return 64;
  if (qrb_km <= 800) return 125;
  if (qrb_km <= 1000) return 150;
  return 200;
}
