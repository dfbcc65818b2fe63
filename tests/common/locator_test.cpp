// Locator check and conversion, home position, distance/bearing/points.
// These routines touch no files, so the tests need no working directory.
#include "common/locator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifdef HAVE_GEOGRAPHICLIB
#include <GeographicLib/Geodesic.hpp>
#endif

namespace {

constexpr double kHomeFactor = 0.0174532;
constexpr double kTargetFactor = 0.01745319925248623;

// Sub-square centre of a 6-character locator, in plain degrees.
double centre_lon_deg(const std::string& t) {
  return (t[0] - 'A') * 20 - 180 + (t[2] - '0') * 2 + (t[4] - 'A' + 0.5) / 12.0;
}
double centre_lat_deg(const std::string& t) {
  return (t[1] - 'A') * 10 - 90 + (t[3] - '0') + (t[5] - 'A' + 0.5) / 24.0;
}

// Locator of a point (the Maidenhead rule: fields 20 x 10, squares 2 x 1,
// sub-squares 5' x 2.5').
std::string locator_of_point(double lon, double lat) {
  double x = lon / 20 + 9, y = lat / 10 + 9;
  int a = static_cast<int>(std::floor(x)), b = static_cast<int>(std::floor(y));
  x = (x - a) * 10;
  y = (y - b) * 10;
  int c = static_cast<int>(std::floor(x)), d = static_cast<int>(std::floor(y));
  std::string t(6, ' ');
  t[0] = static_cast<char>('A' + a);
  t[1] = static_cast<char>('A' + b);
  t[2] = static_cast<char>('0' + c);
  t[3] = static_cast<char>('0' + d);
  t[4] = static_cast<char>('A' + static_cast<int>(std::floor((x - c) * 24)));
  t[5] = static_cast<char>('A' + static_cast<int>(std::floor((y - d) * 24)));
  return t;
}

std::string show(const std::optional<std::string>& r) { return r ? "\"" + *r + "\"" : "invalid"; }

}  // namespace

TEST(LocatorCheck, AcceptsConvertsOrRefuses) {
  struct Case {
    const char* text;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      // W.W. locators and squares, kept as typed.
      {"JN61FW", "JN61FW"},
      {"JN61", "JN61"},
      {"AA00AA", "AA00AA"},
      {"RR99XX", "RR99XX"},
      {"JN61FV  ", "JN61FV"},  // stored field with its blanks
      {"JN61  ", "JN61"},
      {"JS61FW", std::nullopt},  // field letter beyond R
      {"SN61FV", std::nullopt},
      {"JN61FY", std::nullopt},  // sub-square letter beyond X
      {"JNA1FV", std::nullopt},
      {"JN6AFV", std::nullopt},
      {"JN61F", std::nullopt},  // 5 characters
      {"JN6", std::nullopt},
      {"JN61FVA", std::nullopt},
      {"jn61fv", std::nullopt},  // the field upper-cases, not the check
      {"", std::nullopt},
      {"------", std::nullopt},
      // Old QRA locators with area digit.
      {"2GB03E", "JN61GV"},
      {"2GB", "JN61"},
      {"2GB30E", "JN61WP"},
      {"2GB80E", "JN61WA"},  // last square
      {"2GB01J", "JN61BW"},
      {"2GB81E", std::nullopt},
      {"2GB90E", std::nullopt},
      {"2GB00E", std::nullopt},  // no square 00
      {"2GB03I", std::nullopt},  // no sub-square I
      {"2GB03K", std::nullopt},
      {"2G103E", std::nullopt},
      {"5GB03E", std::nullopt},  // no area 5: read as W.W., invalid
      {"0GB03E", std::nullopt},
      {"2GB03", std::nullopt},  // 5 characters
      {"2G", std::nullopt},
      {"2GB0", std::nullopt},  // 4 characters go the W.W. way
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(check_locator_text(c.text)), show(c.want)) << "text \"" << c.text << "\"";
}

TEST(LocatorQra, ConvertsWorkedExamples) {
  struct Case {
    const char* qra;
    const char* ww;
  };
  // Worked by hand from the conversion rules: the area digit moves the big
  // square west (1, 4) or south (3, 4) by 26 letters; a units digit 0 is the
  // tenth column of the row above (30 = row 2, column 10).
  const Case cases[] = {
      {"2GB03E", "JN61GV"}, {"1GB03E", "HN01GV"}, {"3GB03E", "JK65GV"}, {"4GB03E", "HK05GV"},
      {"2GB30E", "JN61WP"}, {"2GB80E", "JN61WA"}, {"2GB01H", "JN61AX"}, {"2ZA10B", "LN50XX"},
      {"2GB35E", "JN61LM"},  // the middle of GB, as the 3-character form uses
  };
  for (const Case& c : cases) EXPECT_EQ(convert_qra_locator(c.qra), c.ww) << c.qra;
  EXPECT_EQ(convert_qra_locator("JN61FV"), "");
  EXPECT_EQ(convert_qra_locator("2GB03I"), "");
  EXPECT_EQ(convert_qra_locator("2GB"), "");
}

// Every converted locator is a valid W.W. sub-square that overlaps or borders
// the old 4' x 2.5' sub-square it came from (old big squares are 2 x 1
// degrees from 40 N and Greenwich, numbered squares 12' x 7.5' in 8 rows of
// 10 from the north-west, sub-squares H A B / G J C / F E D). Bordering only
// happens in longitude, where the letter is rounded (1MA02A gives HN60EX).
TEST(LocatorQra, ConversionMeetsTheOldSubSquare) {
  const std::string letters = "ABGMYZ", subs = "ABCDEFGHJ";
  int checked = 0;
  for (char area = '1'; area <= '4'; ++area)
    for (char l1 : letters)
      for (char l2 : letters)
        for (int nn = 1; nn <= 80; ++nn)
          for (char s : subs) {
            std::string qra{area, l1, l2, static_cast<char>('0' + nn / 10), static_cast<char>('0' + nn % 10), s};
            std::string ww = convert_qra_locator(qra);
            ASSERT_EQ(show(check_locator_text(ww)), show(ww)) << qra;
            int q = l1 - 'A', r = l2 - 'A';
            if (area == '1' || area == '4') q -= 26;
            if (area == '3' || area == '4') r -= 26;
            int row = (nn - 1) / 10, col = (nn - 1) % 10;
            int sub = s == 'J' ? 9 : s - 'A';
            int sc = "1222100001"[sub] - '0', sr = "0012221001"[sub] - '0';
            double west = 2 * q + col * 0.2 + sc * 0.2 / 3, north = 41 + r - row / 8.0 - sr / 24.0;
            double ww_west = centre_lon_deg(ww) - 2.5 / 60, ww_south = centre_lat_deg(ww) - 1.25 / 60;
            const double eps = 1e-9;
            bool lon_meets = ww_west <= west + 0.2 / 3 + eps && west <= ww_west + 5.0 / 60 + eps;
            bool lat_overlaps = ww_south < north && north - 1.0 / 24 < ww_south + 2.5 / 60;
            ASSERT_TRUE(lon_meets && lat_overlaps) << qra << " -> " << ww;
            ++checked;
          }
  EXPECT_EQ(checked, 4 * 36 * 80 * 9);
}

TEST(LocatorHome, CentreOfTheSubSquare) {
  HomePosition h = set_home_position("JN61FV");
  EXPECT_DOUBLE_EQ(h.home_lon, (12 + 27.5 / 60) * kHomeFactor);
  EXPECT_DOUBLE_EQ(h.home_lat, (41 + 53.75 / 60) * kHomeFactor);
  HomePosition sq = set_home_position("JN61");
  HomePosition mm = set_home_position("JN61MM");
  EXPECT_EQ(sq.home_lon, mm.home_lon);
  EXPECT_EQ(sq.home_lat, mm.home_lat);
  HomePosition none = set_home_position("");
  EXPECT_EQ(none.home_lon, 0);
  EXPECT_EQ(none.home_lat, 0);

  // The centre maps back to its own locator, across the whole grid.
  for (const char* loc : {"AA00AA", "RR99XX", "JN61FV", "FN31PR", "QF56OE", "AR09XA", "RA90AX", "JJ00AA", "II99XX"}) {
    HomePosition p = set_home_position(loc);
    EXPECT_EQ(locator_of_point(p.home_lon / kHomeFactor, p.home_lat / kHomeFactor), loc);
  }

  // Rome, 12 29'52" E 41 53'35" N, lies in JN61FV and within half a
  // sub-square of its centre.
  double lon = 12 + 29 / 60.0 + 52 / 3600.0, lat = 41 + 53 / 60.0 + 35 / 3600.0;
  EXPECT_EQ(locator_of_point(lon, lat), "JN61FV");
  EXPECT_LE(std::fabs(h.home_lon / kHomeFactor - lon), 2.5 / 60);
  EXPECT_LE(std::fabs(h.home_lat / kHomeFactor - lat), 1.25 / 60);
}

TEST(LocatorQrb, OwnLocatorNoLocatorAndForcedComputation) {
  struct Case {
    const char* own;
    const char* loc;
    int qtf_in, points_in;
    Qrb want;
  };
  const Case cases[] = {
      {"JN61FV", "JN61FV", 0, 0, {1, 0, 1}},  // own locator: 1 km by rule
      {"JN61FV", "JN61FV", 123, 50, {1, 0, 1}},
      {"JN61FV", "JN61FV", 9999, 0, {0, 0, 1}},  // forced: about 0 km, bearing 0
      {"JN61FV", "------", 77, 32, {0, 77, 32}},  // no locator: QTF and points kept
      {"JN61FV", "-", 9999, 5, {0, 9999, 5}},
      {"JN61FV", "      ", 12, 3, {0, 12, 3}},  // a blank field counts as none
      {"JN61MM", "JN61MM", 0, 0, {1, 0, 1}},
      {"JN61MM", "JN61  ", 0, 0, {0, 0, 1}},  // a square skips the own-locator rule
  };
  for (const Case& c : cases) {
    Qrb q = compute_qrb(set_home_position(c.own), c.own, c.loc, c.qtf_in, c.points_in);
    EXPECT_EQ(q.qrb_km, c.want.qrb_km) << c.own << " to \"" << c.loc << "\"";
    EXPECT_EQ(q.qtf_deg, c.want.qtf_deg) << c.own << " to \"" << c.loc << "\"";
    EXPECT_EQ(q.points, c.want.points) << c.own << " to \"" << c.loc << "\"";
  }
}

// Exact results of the fixed procedure (worked with an independent
// transcription of it): contest scores depend on these integers, so any
// change in constants or order of operations shows here.
TEST(LocatorQrb, WorkedDistancesAndBearings) {
  struct Case {
    const char* home;
    const char* loc;
    Qrb want;
  };
  const Case cases[] = {
      {"JN61FV", "JN61FW", {5, 360, 1}},  // due north from an eastern home reads 360
      {"JN61FV", "JN61GV", {7, 90, 1}},
      {"JN61FV", "JN62FV", {111, 360, 4}},
      {"JN61FV", "JN60FV", {111, 180, 4}},
      {"JN61FV", "JN71FV", {166, 89, 4}},
      {"JN61FV", "JN51FV", {166, 271, 4}},
      {"JN61FV", "JN61", {64, 131, 2}},
      {"JN61FV", "JN45", {488, 327, 32}},
      {"JN61FV", "IO91WM", {1435, 323, 200}},
      {"JN61FV", "FN31PR", {6753, 301, 200}},
      {"JN61FV", "QF22LE", {15983, 100, 200}},
      {"JN61FV", "AE68FD", {20000, 359, 200}},
      {"JN61FV", "AE68GC", {19998, 270, 200}},
      {"JN61FV", "AE58", {19888, 69, 200}},
      {"JN61FV", "AE68FC", {20004, 0, 200}},  // antipode: beyond 20003.5 km the bearing is 0
      {"FN20XR", "JN61FV", {6907, 57, 200}},
      {"RR99XX", "AA00AA", {19999, 180, 200}},
      {"JJ00AA", "JJ50", {1226, 87, 200}},
  };
  for (const Case& c : cases) {
    Qrb q = compute_qrb(set_home_position(c.home), c.home, c.loc, 0, 0);
    EXPECT_EQ(q.qrb_km, c.want.qrb_km) << c.home << " to " << c.loc;
    EXPECT_EQ(q.qtf_deg, c.want.qtf_deg) << c.home << " to " << c.loc;
    EXPECT_EQ(q.points, c.want.points) << c.home << " to " << c.loc;
  }
  // A square is measured to its centre sub-square MM, stored with blanks or not.
  HomePosition home = set_home_position("JN61FV");
  Qrb mm = compute_qrb(home, "JN61FV", "JN45MM", 0, 0);
  for (const char* sq : {"JN45", "JN45  "}) {
    Qrb q = compute_qrb(home, "JN61FV", sq, 0, 0);
    EXPECT_EQ(q.qrb_km, mm.qrb_km) << sq;
    EXPECT_EQ(q.qtf_deg, mm.qtf_deg) << sq;
  }
}

TEST(LocatorPoints, DistanceBands) {
  const int table[][2] = {{0, 1},     {25, 1},    {26, 2},    {100, 2},   {101, 4},   {200, 4},  {201, 8},
                          {300, 8},   {301, 16},  {400, 16},  {401, 32},  {500, 32},  {501, 64}, {600, 64},
                          {601, 125}, {800, 125}, {801, 150}, {1000, 150}, {1001, 200}, {20004, 200}};
  for (const auto& row : table) EXPECT_EQ(marathona_points(row[0]), row[1]) << row[0] << " km";
}

#ifdef HAVE_GEOGRAPHICLIB
// The fixed procedure (great-circle angle times the mean radius of curvature
// along the path, with an empirical near-antipodal correction) against the
// WGS84 geodesic. Below 19000 km its error is of the order of 1e-4 of the
// distance (a sweep of 2 million random pairs found at most 0.011% beyond the
// rounding); near the antipode the correction is a fit and errs up to about
// 0.05%. Tolerances: the 0.5 km rounding plus 0.02% below 19000 km, 0.1%
// beyond. Bearings are spherical: within 1 degree of the geodesic azimuth up
// to 15000 km (worst found 0.75 degree); beyond that they are not compared.
TEST(LocatorQrb, AgreesWithTheWgs84Geodesic) {
  const char* pairs[][2] = {
      {"JN61FV", "JN61FW"}, {"JN61FV", "JN61HX"}, {"JN61FV", "JN62AA"}, {"JN61FV", "JN52"},
      {"JN61FV", "JN45"},   {"JN61FV", "JM78"},   {"JN61FV", "JN33"},   {"JN61FV", "IO91WM"},
      {"JN61FV", "KP20LE"}, {"JN61FV", "KM72"},   {"JN61FV", "FN31PR"}, {"JN61FV", "PM95VQ"},
      {"JN61FV", "GG66"},   {"JN61FV", "LH89"},   {"JN61FV", "QF22LE"}, {"JN61FV", "RE78IR"},
      {"JN61FV", "BE38"},   {"JN61FV", "AE69"},   {"JN61FV", "AE58"},   {"JN61FV", "AE68"},
      {"JN61FV", "AE68FD"}, {"JN61FV", "AE68GC"}, {"JN61FV", "AE68FC"}, {"FN20XR", "JN61FV"},
      {"CM87", "PM95"},     {"IO91", "FN31"},     {"QF56", "KG33"},     {"FF56", "LK04"},
      {"AJ00AA", "JJ00AA"}, {"JJ00AA", "RJ99XX"}, {"JJ00AA", "JJ50"},   {"KP03AA", "KQ09XX"},
      {"RR99XX", "AA00AA"}, {"JA00AA", "JR99XX"}, {"JR99XX", "RR99XX"}, {"KE44IF", "BN45ES"},
  };
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  double worst_excess = 0, worst_rel = 0;
  std::string worst_pair;
  for (const auto& p : pairs) {
    std::string home_loc = p[0], loc = p[1];
    std::string target = loc.size() == 4 ? loc + "MM" : loc;
    HomePosition home = set_home_position(home_loc);
    Qrb q = compute_qrb(home, home_loc, loc, 9999, 0);
    // The procedure's own places: the home with 0.0174532 per degree, the
    // target with 0.01745319925248623, both read as radians.
    double lat1 = home.home_lat * 180 / std::numbers::pi, lon1 = home.home_lon * 180 / std::numbers::pi;
    double lat2 = centre_lat_deg(target) * kTargetFactor * 180 / std::numbers::pi;
    double lon2 = centre_lon_deg(target) * kTargetFactor * 180 / std::numbers::pi;
    double s12 = 0, azi1 = 0, azi2 = 0;
    wgs84.Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
    double km = s12 / 1000;
    double diff = std::fabs(q.qrb_km - km);
    double tol = 0.5 + km * (km < 19000 ? 2e-4 : 1e-3);
    EXPECT_LE(diff, tol) << home_loc << " to " << loc << ": " << q.qrb_km << " km, geodesic " << km;
    double excess = std::max(0.0, diff - 0.5) / km;
    if (excess > worst_excess) {
      worst_excess = excess;
      worst_pair = home_loc + " " + loc;
    }
    if (km >= 100) worst_rel = std::max(worst_rel, diff / km);
    if (km < 15000) {
      double dq = std::fabs(q.qtf_deg - (azi1 < 0 ? azi1 + 360 : azi1));
      if (dq > 180) dq = 360 - dq;
      EXPECT_LE(dq, 1.0) << home_loc << " to " << loc << ": QTF " << q.qtf_deg << ", geodesic " << azi1;
    }
  }
  char note[160];
  std::snprintf(note, sizeof note, "largest relative difference %.4f%% beyond rounding (%s); %.4f%% overall from 100 km",
                worst_excess * 100, worst_pair.c_str(), worst_rel * 100);
  RecordProperty("wgs84_difference", note);
  std::printf("[ LOCATOR  ] %s\n", note);
}
#endif

namespace {

// compute_qrb as the formula reads, step by step and without any of the
// shortcuts of the library (no cached home terms, every sine taken where
// the formula takes it, strings for the locator), to prove those shortcuts
// change no bit of the result.
Qrb reference_qrb(std::string_view own_locator, std::string_view locator, int qtf_in, int points_in) {
  auto rtrim = [](std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return std::string(s);
  };
  std::string t = rtrim(locator);
  const bool square = t.size() == 4;
  if (square) t += "MM";
  if (t.size() < 6) t.clear();
  if (t.empty() || t[0] == '-') return {0, qtf_in, points_in};
  if (!square && qtf_in != 9999 && t == rtrim(own_locator)) return {1, 0, 1};
  const double pi = 3.1415929794311523, half_pi = 1.570796012878418, two_pi = 6.283185005187988;
  auto acos_basic = [&](double x) { return x >= 1 ? 0 : x <= -1 ? pi : half_pi - std::atan(x / std::sqrt(1 - x * x)); };
  auto c = [](const std::string& s, int i) { return static_cast<int>(static_cast<unsigned char>(s[i])); };
  const std::string own = rtrim(own_locator).size() == 4 ? rtrim(own_locator) + "MM" : rtrim(own_locator);
  const double home_lon = ((c(own, 0) * 20 + c(own, 2) * 2 - 1576) + (c(own, 4) - 64.5) / 12) * 0.0174532;
  const double home_lat = ((c(own, 1) * 10 + c(own, 3) - 788) + (c(own, 5) - 64.5) / 24) * 0.0174532;
  const double lon2 = ((c(t, 0) * 20 + c(t, 2) * 2 - 1576) + (c(t, 4) - 64.5) / 12) * 0.01745319925248623;
  const double lat2 = ((c(t, 1) * 10 + c(t, 3) - 788) + (c(t, 5) - 64.5) / 24) * 0.01745319925248623;
  const double dlon = lon2 - home_lon;
  const double s1 = std::sin(home_lat), s2 = std::sin(lat2), c1 = std::cos(home_lat), c2 = std::cos(lat2);
  const double cd = std::cos(dlon);
  const double x = s1 * s2 + c1 * c2 * cd;
  const double d = acos_basic(x);
  double ca = 0;
  if (std::fabs(x) < 1) ca = (s2 * c1 - c2 * s1 * cd) / std::sqrt(1 - x * x);
  double az = acos_basic(ca);
  double tk = -d / 8, acc = 0;
  for (int k = 0; k < 4; ++k) {
    tk = tk + d / 4;
    const double xk = std::cos(tk) * s1 + std::sin(tk) * c1 * ca;
    const double col = acos_basic(xk);
    double y = 0;
    if (col != 0) y = std::sin(az) / std::sin(col) * c1;
    double ak = y * half_pi;
    if (std::fabs(y) < 1) ak = std::atan(y / std::sqrt(1 - y * y));
    const double k2 = std::cos(2 * col);
    const double m = k2 * 32.0776529963978 + 6367.51942915523;
    const double nr = k2 * 10.7284727164397 + 6388.86860943519;
    acc = (m + nr) / 2 + acc + (m - nr) * std::cos(2 * ak) / 2;
  }
  const double r = acc / 4;
  double corr = 0;
  if (d > 3.13113038701301)
    corr = (r - 6367.51942915523) * ((d - 3.13113038701301) * (d - 3.13113038701301)) / 0.000109465806878287;
  const double sw = std::sin((6378.14013671875 - r) * pi / 10.6207075635184);
  const double lim = (1 - sw * 0.014000000432133675) * 3.13113038701301;
  if (d > lim) corr = corr + std::sin(std::sqrt((pi - d) / (pi - lim)) * pi) * sw * 1.7999999523162842;
  const double dist = (r - corr) * d;
  if (dist < 0.5 || dist > 20003.5)
    az = 0;
  else if ((pi - std::fabs(dlon)) * dlon < 0)
    az = two_pi - az;
  const int qrb = static_cast<int>(std::floor(dist + 0.5));
  return {qrb, static_cast<int>(std::floor(az / 0.01745319925248623 + 0.5)), marathona_points(qrb)};
}

}  // namespace

// Random pairs over the whole grid (squares, sub-squares, the home itself,
// "------", near-antipodal targets and the forced full computation): the
// library gives the reference's kilometres, bearing and points exactly.
TEST(LocatorQrb, SameBitsAsTheFormulaOnRandomPairs) {
  std::mt19937 rng(20261225);
  auto pick = [&](char lo, int n) { return static_cast<char>(lo + static_cast<int>(rng() % static_cast<unsigned>(n))); };
  auto random_locator = [&] {
    return std::string{pick('A', 18), pick('A', 18), pick('0', 10), pick('0', 10), pick('A', 24), pick('A', 24)};
  };
  // The locator nearest the antipode of a 6-character locator, moved by a few sub-squares.
  auto near_antipode = [&](const std::string& l) {
    const int lon = ((l[0] - 'A') * 10 + (l[2] - '0')) * 24 + (l[4] - 'A');  // 5' columns
    const int lat = ((l[1] - 'A') * 10 + (l[3] - '0')) * 24 + (l[5] - 'A');  // 2.5' rows
    const int alon = (lon + 180 * 12 + static_cast<int>(rng() % 7) - 3 + 360 * 12) % (360 * 12);
    const int alat = std::clamp(180 * 24 - 1 - lat + static_cast<int>(rng() % 7) - 3, 0, 180 * 24 - 1);
    return std::string{static_cast<char>('A' + alon / 240), static_cast<char>('A' + alat / 240),
                       static_cast<char>('0' + alon / 24 % 10), static_cast<char>('0' + alat / 24 % 10),
                       static_cast<char>('A' + alon % 24), static_cast<char>('A' + alat % 24)};
  };
  int antipodal = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string own = random_locator();
    std::string loc;
    switch (i % 10) {
      case 0: loc = own; break;
      case 1: loc = random_locator().substr(0, 4) + "  "; break;
      case 2: loc = random_locator().substr(0, 4); break;
      case 3: loc = near_antipode(own); break;
      case 4: loc = i % 20 == 4 ? "------" : own.substr(0, 4) + "  "; break;
      default: loc = random_locator(); break;
    }
    const int qtf_in = i % 3 == 0 ? 9999 : 0;
    const HomePosition home = set_home_position(own);
    const Qrb want = reference_qrb(own, loc, qtf_in, 7);
    const Qrb got = compute_qrb(home, own, loc, qtf_in, 7);
    if (want.qrb_km > 19500) ++antipodal;
    ASSERT_EQ(got.qrb_km, want.qrb_km) << own << " to " << loc << " qtf_in " << qtf_in;
    ASSERT_EQ(got.qtf_deg, want.qtf_deg) << own << " to " << loc << " qtf_in " << qtf_in;
    ASSERT_EQ(got.points, want.points) << own << " to " << loc << " qtf_in " << qtf_in;
  }
  EXPECT_GT(antipodal, 1000);  // the antipodal correction was exercised
  // A home position not made by set_home_position still gives the formula's result.
  HomePosition plain;
  plain.home_lon = set_home_position("JN61FV").home_lon;
  plain.home_lat = set_home_position("JN61FV").home_lat;
  EXPECT_EQ(compute_qrb(plain, "JN61FV", "KP20LE", 0, 0).qrb_km, reference_qrb("JN61FV", "KP20LE", 0, 0).qrb_km);
}
