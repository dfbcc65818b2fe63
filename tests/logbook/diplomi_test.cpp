/*
 * Checks the award lists of the logbook at two levels. The standing tests feed QSOs one by one to
 * AwardRun or RegionRun, in the order start, add, finish, and read entries and counts directly.
 * The screen tests write a log, queue the key script and then call the blocking screen function;
 * checks given to then look at the screen between two keys. Paper output is read from the bytes
 * the printer collected. Except for New One, a QSO with a better QSL state takes the place of an
 * earlier one for the same country, continent or region.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "logbook/core/ui.h"
#include "logbook/diplomi/awards.h"
#include "logbook/diplomi/country_awards.h"
#include "logbook/diplomi/region_awards.h"
#include "support/station.h"

namespace {

const std::string kNoBand = "\xC4\xC4\xC4";  // "───" as CP437
const std::string kRule(80, '=');

// Countries 1 ITALIA, 2 GERMANIA, 3 USA, 4 GIAPPONE, 5 DDR (deleted), in
// order of primary prefix as in paesi.dat.
CountryTable small_countries() {
  // The country numbers 2, 1, 4, 3, 5 do not follow the prefix order, so a list sorted by country
  // number would fail the prefix checks. DDR is the one deleted country; it counts as worked but
  // not as valid.
  CountryTable t;
  t.assign({country_entry("DL", 2, "GERMANIA"), country_entry("I", 1, "ITALIA"), country_entry("JA", 4, "GIAPPONE", "AS"),
            country_entry("W", 3, "USA", "NA"), country_entry("Y2", 5, "DDR", "EU", 'D')});
  return t;
}

QsoRecord qso(int country, const std::string& band = "14", const std::string& mode = "SSB", char sent = '-',
              char rcvd = '-', const std::string& call = "I1AAA", const std::string& notes = "------------") {
  return make_qso("01.01.93", "1200", band, mode, call, "59", "59", "------", notes, sent, rcvd, country);
}

// The lines of a print run joined as the printer receives them.
std::string printed(const std::vector<std::string>& lines) {
  // Every line ends in CR LF and the run in one form feed, so the result fits a print-out of a
  // single page only.
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out + "\f";
}

std::string title(const std::string& word, int blanks, int page, int pages) {
  return "\x1bW\x01" + word + std::string("\x1bW\x00", 3) + " di \x1bW\x01I0ABC     " + std::string("\x1bW\x00", 3) +
         std::string(static_cast<size_t>(blanks), ' ') + "Pag. " + std::to_string(page) + " di " +
         std::to_string(pages) + " ";
}

// The tables are filled in the constructor, so they are ready when SetUp of a derived fixture
// runs. ts must be declared before st and keys, which refer into it. Region rows appear in the
// order of the add calls: RM, MI, TO.
class DiplomiTest : public ::testing::Test {
 protected:
  DiplomiTest() {
    st.countries = small_countries();
    st.provinces = RegionTable(RegionKind::Province);
    st.provinces.add("RM", "ROMA", "LAZIO", "I0");
    st.provinces.add("MI", "MILANO", "LOMBARDIA", "I2");
    st.provinces.add("TO", "TORINO", "PIEMONTE", "I1");
    st.counties = RegionTable(RegionKind::County);
    st.counties.add("KNT", "KENT");
    st.counties.add("ESX", "ESSEX");
    st.states = RegionTable(RegionKind::State);
    st.states.add("CA", "CALIFORNIA");
    st.states.add("NY", "NEW YORK");
    fixed::set(st.config.address, "VIA ROMA 1");
    fixed::set(st.config.city, "00100 ROMA");
    fixed::set(st.config.nation, "ITALIA");
  }
  // An award key, then the mode question.
  void choose(int award, const std::string& mode = "M") { keys.press(award).type(mode).press(key::kEnter); }
  // The QSO number of a list row, 0 when the row has none.
  int listed(int row) {
    // Blank rows must not reach std::stoi, which throws on an empty string.
    const std::string t = fixed::trim(ts.text(row, 2, 5));
    return t.empty() ? 0 : std::stoi(t);
  }

  // The cells of row r from column c that the expected text covers.
  std::string cells(int r, int c, const std::string& expected) {
    // The width is taken from the CP437 form, which has one byte per screen cell. The UTF-8 size
    // would count è as two and read one cell too many.
    return ts.text(r, c, static_cast<int>(cp437::from_utf8(expected).size()));
  }

  TestStation ts;
  AppState& st = ts.st;
  HeadlessConsole& keys = ts.console;
};

// --- The standing of the country awards --------------------------------------

TEST(DiplomiStanding, RepresentativeQsoOfACountry) {
  // Each case is one country, worked once per pair in qsls; stands is the 1-based number of the
  // QSO that must represent it. The ranking is confirmed, sent, none, and only a strictly better
  // state takes over: with S-, -R, I- the second QSO wins and the third cannot displace it.
  // kNewOne ignores the ranking and keeps the first QSO.
  struct Case {
    const char* what;
    AwardKind kind;
    std::vector<std::pair<char, char>> qsls;  // sent, received of QSOs 1, 2 ...
    int stands;
    int confirmed, awaiting, unsent;
  };
  const Case cases[] = {
      {"DXCC prefers a sent QSL to none", AwardKind::kDxcc, {{'-', '-'}, {'I', '-'}}, 2, 0, 1, 0},
      {"New One keeps the first QSO", AwardKind::kNewOne, {{'-', '-'}, {'I', '-'}}, 1, 0, 0, 1},
      {"a first confirmed QSO stays", AwardKind::kDxcc, {{'S', 'R'}, {'I', 'R'}}, 1, 1, 0, 0},
      {"confirmed beats sent", AwardKind::kDxcc, {{'S', '-'}, {'-', 'R'}, {'I', '-'}}, 2, 1, 0, 0},
      {"sent does not beat sent", AwardKind::kDxcc, {{'S', '-'}, {'I', '-'}}, 1, 0, 1, 0},
      {"nothing beats sent", AwardKind::kDxcc, {{'I', '-'}, {'-', '-'}}, 1, 0, 1, 0},
      {"WAC takes the continent's best", AwardKind::kWac, {{'-', '-'}, {'-', 'R'}}, 2, 1, 0, 0},
  };
  const CountryTable countries = small_countries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AwardRun run;
    run.start(c.kind, kNoBand, "MISTO");
    int n = 0;
    // add answers kCounted also for a QSO that does not take over: the answer means that the QSO
    // fits the award, not that it stands.
    for (auto [s, r] : c.qsls) EXPECT_EQ(run.add(++n, qso(1, "14", "SSB", s, r), countries), AwardRun::Take::kCounted);
    run.finish(countries);
    ASSERT_EQ(run.entry_count(), 1);
    EXPECT_EQ(run.award_entries[0].qso, c.stands);
    EXPECT_EQ(run.confirmed_count, c.confirmed);
    EXPECT_EQ(run.awaiting_count, c.awaiting);
    EXPECT_EQ(run.unsent_count, c.unsent);
  }
}

// Country -1 marks a QSO whose country is not known. Missing reports, beacons and maritime mobiles
// are sorted out before the country is looked at, so they pass even with an unknown prefix. A
// beacon ends in exactly /B, which is why I1AAA/BB still counts.
TEST(DiplomiStanding, PassedOverQsosNeverCountNorStop) {
  const CountryTable countries = small_countries();
  auto unknown = [](const std::string& call, const std::string& rst_s, const std::string& rst_r) {
    return make_qso("01.01.93", "1200", "14", "SSB", call, rst_s, rst_r, "------", "------------", '-', '-', -1);
  };
  struct Case {
    const char* what;
    QsoRecord q;
    AwardRun::Take take;
  };
  const Case cases[] = {
      {"no report sent", unknown("ZZ1ZZ", "------", "59"), AwardRun::Take::kPassed},
      {"no report received", unknown("ZZ1ZZ", "59", "------"), AwardRun::Take::kPassed},
      {"a beacon", unknown("ZZ1ZZ/B", "59", "59"), AwardRun::Take::kPassed},
      {"maritime mobile", unknown("ZZ1ZZ/MM", "59", "59"), AwardRun::Take::kPassed},
      {"maritime mobile without a digit", unknown("MMZZ", "59", "59"), AwardRun::Take::kPassed},
      {"a Scottish call is no maritime mobile", unknown("MM0ZZ", "59", "59"), AwardRun::Take::kUnknownPrefix},
      {"an unknown prefix", unknown("ZZ1ZZ", "59", "59"), AwardRun::Take::kUnknownPrefix},
      {"unknown on a band outside the award", unknown("ZZ1ZZ", "59", "59"), AwardRun::Take::kUnknownPrefix},
      {"a known country on another band", qso(1, "7"), AwardRun::Take::kPassed},
      {"a known country in another mode", qso(1, "14", "CW"), AwardRun::Take::kPassed},
      {"a portable that is not a beacon", qso(1, "14", "SSB", '-', '-', "I1AAA/BB"), AwardRun::Take::kCounted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (AwardKind kind : {AwardKind::kDxcc, AwardKind::kWac}) {
      AwardRun run;
      // Unknown prefixes are tried with a 28 MHz award although their QSOs are on 14 MHz.
      // kUnknownPrefix is expected all the same, so the country has to be judged before the band;
      // with the two checks swapped such a QSO would slip by as kPassed.
      run.start(kind, c.take == AwardRun::Take::kUnknownPrefix ? std::string("28") : std::string("14"), "SSB");
      EXPECT_EQ(run.add(1, c.q, countries), c.take);
    }
  }
}

TEST(DiplomiStanding, WacCountsContinents) {
  const CountryTable countries = small_countries();
  AwardRun run;
  run.start(AwardKind::kWac, kNoBand, "MISTO");
  int n = 0;
  // Countries 1, 2 and 5 share Europe, 3 is North America and 4 Asia, so six QSOs give three
  // entries. QSO 6 works the USA again without a better QSL, and QSO 3 keeps its place.
  for (int c : {1, 2, 3, 4, 5, 3}) run.add(++n, qso(c), countries);
  run.finish(countries);
  ASSERT_EQ(run.entry_count(), 3);
  // Prefix order of the countries that first stood for each continent.
  EXPECT_EQ(run.award_entries[0].continent, "EU");
  EXPECT_EQ(run.award_entries[0].prefix, "I   ");
  EXPECT_EQ(run.award_entries[1].continent, "AS");
  EXPECT_EQ(run.award_entries[2].continent, "NA");
  EXPECT_EQ(run.award_entries[2].qso, 3);
  EXPECT_EQ(run.unsent_count, 3);
}

TEST(DiplomiStanding, WacTakeOverNamesTheCountryOfTheNewQso) {
  const CountryTable countries = small_countries();
  AwardRun run;
  run.start(AwardKind::kWac, kNoBand, "MISTO");
  run.add(1, qso(1), countries);                          // ITALIA, no QSL
  run.add(2, qso(5, "14", "SSB", '-', 'R'), countries);   // DDR (deleted), confirmed
  run.add(3, qso(2, "14", "SSB", 'I', 'R'), countries);   // GERMANIA: confirmed does not beat confirmed
  run.finish(countries);
  ASSERT_EQ(run.entry_count(), 1);
  const AwardEntry& e = run.award_entries[0];
  EXPECT_EQ(e.qso, 2);
  EXPECT_EQ(e.country, 5);
  EXPECT_EQ(e.prefix, "Y2  ");
  EXPECT_EQ(e.continent, "EU");
  EXPECT_EQ(run.deleted_count, 1);
  EXPECT_EQ(run.confirmed_count, 1);
}

TEST(DiplomiStanding, FiveBandListsOnlyTheFiveHfBandsInTheMode) {
  const CountryTable countries = small_countries();
  AwardRun run;
  run.start(AwardKind::kFiveBand, "7", "CW");  // the band asked plays no part
  // By number: 1 and 3 are DL on 14 MHz and 3 wins with its confirmation; 2 is DL on 21, a
  // separate entry since each band has its own list; 4 fails on the mode, 5 and 6 on the band; 7
  // is on 3.5; 8 and 9 share 28 MHz. That makes 1 + 0 + 1 + 1 + 2 = 5 entries.
  const QsoRecord qsos[] = {qso(2, "14", "CW"),  qso(2, "21", "CW"), qso(2, "14", "CW", 'I', 'R'),
                            qso(1, "14", "SSB"), qso(1, "144", "CW"), qso(1, "18", "CW"),
                            qso(3, "3.5", "CW"), qso(5, "28", "CW", 'S', '-'), qso(1, "28", "CW")};
  int n = 0;
  for (const QsoRecord& q : qsos) run.add(++n, q, countries);
  run.finish(countries);
  const int sizes[5] = {1, 0, 1, 1, 2};
  for (size_t b = 0; b < 5; ++b) {
    EXPECT_EQ(static_cast<int>(run.band_lists[b].size()), sizes[b]) << kFiveBands[b];
    EXPECT_EQ(run.band_counts[b].worked, sizes[b]) << kFiveBands[b];
  }
  EXPECT_EQ(run.band_counts[2].confirmed, 1);  // 14 MHz: QSO 3 took over
  EXPECT_EQ(run.band_lists[2][0].qso, 3);
  EXPECT_EQ(run.band_counts[4].deleted, 1);
  EXPECT_EQ(run.band_counts[4].awaiting, 1);
  EXPECT_EQ(run.band_counts[4].unsent, 1);
  // The list: 3.5, 7, 14, 21, 28 MHz, each in prefix order.
  std::vector<int> order;
  for (const AwardEntry& e : run.award_entries) order.push_back(e.qso);
  EXPECT_EQ(order, (std::vector<int>{7, 3, 2, 9, 8}));
  EXPECT_EQ(run.entry_count(), 5);
}

TEST(DiplomiStanding, ResortSwitchesOrderAndKeepsTheCounts) {
  const CountryTable countries = small_countries();
  for (AwardKind kind : {AwardKind::kDxcc, AwardKind::kFiveBand}) {
    AwardRun run;
    run.start(kind, kNoBand, "MISTO");
    int n = 0;
    for (int c : {3, 5, 1, 4, 2}) {
      ++n;
      // QSO 2 (DDR) is confirmed, 1, 3 and 5 are sent and 4 has nothing: 1 + 3 + 1 = 5 entries.
      // deleted_count overlaps these three counts, as DDR is in it and also among the confirmed.
      run.add(n, qso(c, "14", "SSB", n % 2 ? 'I' : '-', n == 2 ? 'R' : '-'), countries);
    }
    run.finish(countries);
    auto order = [&run] {
      std::vector<int> v;
      for (const AwardEntry& e : run.award_entries) v.push_back(e.qso);
      return v;
    };
    const std::vector<int> by_prefix = {5, 3, 4, 1, 2};  // DL I JA W Y2
    EXPECT_EQ(order(), by_prefix);
    const auto counts = std::vector<int>{run.deleted_count, run.confirmed_count, run.awaiting_count, run.unsent_count};
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 3, 1}));
    // resort toggles: the first call sorts by QSO number, the second goes back to prefixes. The
    // counts must be neither reset nor added up a second time.
    run.resort(countries);
    EXPECT_TRUE(run.sort_by_number);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5}));
    run.resort(countries);
    EXPECT_EQ(order(), by_prefix);
    EXPECT_EQ((std::vector<int>{run.deleted_count, run.confirmed_count, run.awaiting_count, run.unsent_count}),
              counts);
  }
}

// --- The country-award screen -------------------------------------------------

class DiplomiCountryTest : public DiplomiTest {
 protected:
  // QSOs 1 and 3 are both country 1; the confirmed QSO 3 stands for it as long as its band and
  // mode are included. QSO 2 has its QSL sent, and QSO 4 belongs to the deleted country and has
  // none. The tests below rely on these numbers.
  void SetUp() override {
    ts.write_log({make_qso("01.01.93", "1200", "14", "SSB", "I1AAA", "59", "59", "------", "------------", '-', '-', 1),
                  make_qso("02.01.93", "1300", "14", "CW", "DL1AA", "599", "599", "------", "------------", 'I', '-',
                           2),
                  make_qso("03.01.93", "1400", "21", "SSB", "I2BBB", "59", "59", "------", "------------", 'S', 'R',
                           1),
                  make_qso("04.01.93", "1500", "7", "SSB", "Y21AA", "59", "59", "------", "------------", '-', '-',
                           5)});
  }
};

TEST_F(DiplomiCountryTest, DxccPageSummaryAndResort) {
  keys.then([this] {
    EXPECT_EQ(ts.text(21, 17, 49), "Effettua una scelta usando i tasti sottoelencati.");
    EXPECT_EQ(keys.sounds, 1);
  });
  choose('d');
  keys.then([this] {
    // Valid is worked less deleted, 3 - 1 = 2. The right-hand block sorts the same three entries
    // by QSL: QSO 3 confirmed, QSO 2 awaiting, QSO 4 not sent.
    EXPECT_EQ(ts.row(4), "║    2│02.01.93│1300│14 │CW │DL1AA     │I -│DL  │GERMANIA            │EU│Valido║");
    EXPECT_EQ(ts.row(5), "║    3│03.01.93│1400│21 │SSB│I2BBB     │S R│I   │ITALIA              │EU│Valido║");
    EXPECT_EQ(ts.row(6), "║    4│04.01.93│1500│7  │SSB│Y21AA     │- -│Y2  │DDR                 │EU│Delet.║");
    EXPECT_EQ(ts.row(7), "║     │        │    │   │   │          │   │    │                    │  │      ║");
    // A deleted country has its status in the alert colour, a valid one in light cyan, while the
    // frame beside it at column 73 stays yellow.
    EXPECT_EQ(ts.screen().attr(6, 74), st.palette.alert_on(kBlue));
    EXPECT_EQ(ts.screen().attr(5, 74), st.palette.attr(kLightCyan, kBlue));
    EXPECT_EQ(ts.screen().attr(5, 73), st.palette.attr(kYellow, kBlue));
    EXPECT_EQ(ts.text(19, 3, 19), "Paesi collegati   3");
    EXPECT_EQ(ts.text(20, 3, 19), "Paesi validi      2");
    EXPECT_EQ(ts.text(21, 3, 19), "Paesi deleted     1");
    EXPECT_EQ(ts.text(19, 59, 20), "Paesi confermati   1");
    EXPECT_EQ(ts.text(20, 59, 20), "In attesa di QSL   1");
    EXPECT_EQ(ts.text(21, 59, 20), "QSL non inviate    1");
    EXPECT_EQ(ts.screen().attr(19, 19), st.palette.attr(kBrightWhite, kBlue));
    EXPECT_EQ(ts.text(19, 35, 12), "DXCC ─── MHz");
    EXPECT_EQ(ts.text(20, 35, 10), "Modo MISTO");
  });
  // QSO order 2, 3, 4 equals the prefix order here, so the rows look the same before and after;
  // ResortOrdersByQsoNumber uses a log where the two differ.
  keys.press('r').then([this] {
    EXPECT_EQ(listed(4), 2);
    EXPECT_EQ(listed(5), 3);
    EXPECT_EQ(ts.text(19, 3, 19), "Paesi collegati   3");
  });
  keys.press(key::kEsc);
  country_award_screen(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(ts.row(24), " F1Help         Correggi         DXCC         5BDXCC         WAC         NewOne ");
  EXPECT_EQ(ts.row(25), " Riordina       Frequenza        Etichette    Stampa                     ESCi   ");
  EXPECT_EQ(ts.row(2), "║ QSOn   DATA   UTC  MHz 2X  NOMINATIVO QSL PREF.        PAESE          STATUS ║");
  EXPECT_EQ(ts.text(1, 33, 16), " File PROVA.LOG ");
}

TEST_F(DiplomiCountryTest, ResortOrdersByQsoNumber) {
  // The first country in prefix order has the highest QSO number.
  ts.write_log({qso(3), qso(1), qso(2)});
  choose('D');
  keys.then([this] { EXPECT_EQ(listed(4), 3); });
  keys.press('R').then([this] {
    for (int r = 4; r <= 6; ++r) EXPECT_EQ(listed(r), r - 3);
  });
  keys.press('R').then([this] { EXPECT_EQ(listed(4), 3); });
  keys.press(key::kEsc);
  country_award_screen(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(DiplomiCountryTest, PrintOutOfTheDxccList) {
  choose('D');
  keys.press('S').press('C').press('S').press(key::kEnter).then([] {});
  keys.press(key::kEsc);
  country_award_screen(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  // Unlike the screen, the paper has no QSO numbers and no lines for valid and deleted countries.
  // The comparison covers each byte, so blanks at the end of a line matter as well.
  EXPECT_EQ(ts.printer.data,
            printed({"",
                     title("DXCC", 29, 1, 1),
                     "",
                     kRule,
                     "  DATA   UTC  MHz   MODO   NOMINATIVO  QSL  PREF.        PAESE            STATUS",
                     kRule,
                     "02.01.93 1300 14    CW     DL1AA       I-   DL   GERMANIA             EU  Valido",
                     "03.01.93 1400 21    SSB    I2BBB       SR   I    ITALIA               EU  Valido",
                     "04.01.93 1500 7     SSB    Y21AA       --   Y2   DDR                  EU  Delet.",
                     kRule,
                     kNoBand + " MHz                   Paesi collegati     n. 3                   " + kNoBand +
                         " MHz",
                     "Modo MISTO                Paesi confermati    n. 1                   Modo MISTO ",
                     "                          In attesa della QSL n. 1 ",
                     "                          QSL non richieste   n. 1 ",
                     kRule,
                     "I0ABC MARIO ROSSI                                                Data 22.12.2026",
                     "VIA ROMA 1",
                     "00100 ROMA",
                     "ITALIA"}));
  EXPECT_EQ(ts.printer.jobs_ended, 1);
}

TEST_F(DiplomiCountryTest, FiveBandMatrixOnScreenAndPaper) {
  choose('5', "SSB");
  keys.then([this] {
    // 14 MHz: I (QSO 1), 21 MHz: I (QSO 3), 7 MHz: the deleted Y2; the CW QSO is left out.
    EXPECT_EQ(listed(4), 4);
    EXPECT_EQ(listed(5), 1);
    EXPECT_EQ(listed(6), 3);
    EXPECT_EQ(listed(7), 0);
    EXPECT_EQ(ts.text(19, 3, 23), "3.5    7   14   21   28");
    EXPECT_EQ(ts.text(19, 34, 15), "5BDXCC Modo SSB");
    // Each line reads 3.5, 7, 14, 21, 28 MHz. On 7 MHz one country is worked, but it is the
    // deleted one, so valid is 0 there. The right block starts at columns 44 to 46 because its
    // labels are aligned on their right edge.
    for (const auto& [r, c, text] : std::vector<std::tuple<int, int, std::string>>{
             {20, 3, "  0    1    1    1    0  Collegati"},
             {21, 3, "  0    0    1    1    0  Validi"},
             {22, 3, "  0    1    0    0    0  Deleted"},
             {20, 45, "Confermati   0    0    0    1    0"},
             {21, 46, "In attesa   0    0    0    0    0"},
             {22, 44, "Non inviate   0    1    1    0    0"}})
      EXPECT_EQ(cells(r, c, text), text) << "row " << r;
    EXPECT_EQ(ts.screen().attr(20, 3), st.palette.attr(kBrightWhite, kBlue));
    EXPECT_EQ(ts.screen().attr(19, 3), st.palette.attr(kLightGreen, kBlue));
  });
  keys.press('S').press('C').press('N').press(key::kEnter).then([] {});
  keys.press(key::kEsc);
  country_award_screen(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  const std::string& out = ts.printer.data;
  const std::string summary =
      "3.5    7   14   21   28          5BDXCC Modo SSB         3.5    7   14   21   28\r\n"
      "  0    1    1    1    0  Collegati           Confermati    0    0    0    1    0\r\n"
      "  0    0    1    1    0  Validi               In attesa    0    0    0    0    0\r\n"
      "  0    1    0    0    0  Deleted            Non inviate    0    1    1    0    0\r\n";
  EXPECT_NE(out.find(summary), std::string::npos) << out;
  EXPECT_NE(out.find(title("5BDXCC", 29, 1, 1)), std::string::npos);
}

TEST_F(DiplomiCountryTest, UnknownPrefixStopsTheScanAndEscInterruptsIt) {
  std::vector<QsoRecord> log = ts.read_log();
  log.push_back(make_qso("05.01.93", "1600", "14", "SSB", "ZZ9ZZ", "59", "59", "------", "------------", '-', '-', -1));
  log.push_back(qso(3));
  ts.write_log(log);
  // The scan stops at QSO 5, whose country is unknown, and discards what it had found, so row 4 is
  // empty although QSOs 1 to 4 are good. A partial list would look complete while QSO 6 had been
  // left out.
  choose('D');
  keys.then([this] {
    EXPECT_EQ(ts.text(20, 8, 64), "Il QSO numero 5 contiene un nominativo con prefisso sconosciuto.");
    EXPECT_EQ(ts.text(21, 8, 62), "Premi C per correggere il nominativo o per assegnare il paese.");
    EXPECT_EQ(listed(4), 0);
  });
  // The list was emptied: the next turn offers the choice again.
  keys.press(key::kDown).then([this] {
    EXPECT_EQ(ts.text(21, 17, 49), "Effettua una scelta usando i tasti sottoelencati.");
    EXPECT_EQ(ts.text(20, 8, 14), std::string(14, ' '));
  });
  choose('W');
  // ESC is already waiting when the scan starts, so the scan breaks off before QSO 5; otherwise
  // the unknown-prefix message would appear instead.
  keys.press(key::kEsc).then([this] {
    EXPECT_EQ(ts.text(21, 7, 69), "Ricerca interrotta. Effettua una scelta usando i tasti sottoelencati.");
  });
  // ESC at the mode question leaves the loop unchanged.
  keys.press('N').press(key::kEsc).then([this] { EXPECT_EQ(listed(4), 0); });
  keys.press(key::kEsc);
  country_award_screen(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(DiplomiCountryTest, NothingFoundAndNothingToPrint) {
  // Printing and labels need a list. Before the first scan there is none, so both keys answer with
  // the same message and ask nothing further.
  keys.press('S').then([this] { EXPECT_EQ(ts.text(21, 28, 28), "Non ci sono QSO da stampare."); });
  keys.press('E').then([this] { EXPECT_EQ(ts.text(21, 28, 28), "Non ci sono QSO da stampare."); });
  choose('D', "FM");
  keys.then([this] { EXPECT_EQ(ts.text(21, 21, 40), "Modo e/o frequenza di ricerca sbagliata."); });
  choose('5', "CW");  // the CW QSO is on 14 MHz: found
  keys.then([this] { EXPECT_EQ(listed(4), 2); });
  choose('5', "RTY");
  keys.then([this] { const std::string m = "Il modo è sbagliato o non ci sono QSO nelle 5 bande HF.";
    EXPECT_EQ(cells(21, 14, m), m); });
  keys.press(key::kEsc);
  country_award_screen(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_TRUE(ts.printer.data.empty());
}

TEST_F(DiplomiCountryTest, BandChangeEmptiesTheListAndFiltersTheNextScan) {
  choose('D');
  keys.press('F').then([this] { EXPECT_EQ(ts.text(10, 37, 6), " DXCC "); });
  // A new band makes the old list stale, so it is emptied and the opening prompt returns; no scan
  // runs until an award is chosen again.
  keys.type("14").press(key::kEnter).then([this] {
    EXPECT_EQ(st.current_band, "14");
    EXPECT_EQ(ts.text(21, 17, 49), "Effettua una scelta usando i tasti sottoelencati.");
  });
  choose('D');
  keys.then([this] {
    // Without 21 MHz, Italy falls back from the confirmed QSO 3 to QSO 1.
    EXPECT_EQ(listed(4), 2);
    EXPECT_EQ(listed(5), 1);  // the 21 MHz QSO 3 is left out
    EXPECT_EQ(listed(6), 0);
    EXPECT_EQ(ts.text(19, 35, 12), "DXCC 14 MHz ");
  });
  keys.press(key::kEsc);
  country_award_screen(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(DiplomiCountryTest, LabelsMoveMarkedQsosToAwaiting) {
  choose('D');
  // Not for QSOs already sent, mark them, no comment.
  keys.press('E').press('N').press('S').press('N').press(key::kEnter).then([this] {
    // Marking turns QSO 4 from not sent into sent, so awaiting goes from 1 to 2 and unsent from 1
    // to 0 without a new scan.
    EXPECT_EQ(ts.text(20, 59, 20), "In attesa di QSL   2");
    EXPECT_EQ(ts.text(21, 59, 20), "QSL non inviate    0");
  });
  keys.press('R').then([this] { EXPECT_EQ(ts.text(20, 59, 20), "In attesa di QSL   2"); });
  keys.press(key::kEsc);
  country_award_screen(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  // One label: the deleted country's QSO 4, the only one listed without a QSL sent.
  size_t labels = 0;
  for (size_t p = ts.printer.data.find("CFM QSO with"); p != std::string::npos;
       p = ts.printer.data.find("CFM QSO with", p + 1))
    ++labels;
  EXPECT_EQ(labels, 1u);
  EXPECT_EQ(ts.read_log()[3].qsl_sent, 'I');
}

TEST_F(DiplomiCountryTest, PagingOverTwentyCountries) {
  std::vector<CountryEntry> many;
  std::vector<QsoRecord> log;
  for (int c = 1; c <= 20; ++c) {
    // Adding 100 and cutting the first digit pads the number to two places: 1 becomes P01, 20
    // becomes P20. Without the zero, P10 would sort before P2 and the rows would no longer match
    // the QSO numbers.
    many.push_back(country_entry("P" + std::to_string(100 + c).substr(1), c, "PAESE"));
    log.push_back(qso(c));
  }
  st.countries.assign(many);
  ts.write_log(log);
  choose('D');
  struct Step {
    int key;
    int first;
  };
  // A page has 14 rows, and first is the QSO number expected in row 4. PgDn goes from 1 to 15 and
  // then to 20, not 29, because the last entry is the limit; PgUp from 20 gives 6, and from there
  // 1 rather than -8.
  const Step steps[] = {{key::kPgDn, 15}, {key::kPgDn, 20}, {key::kUp, 19},  {key::kHome, 1},
                        {key::kDown, 2},  {key::kEnd, 20},  {key::kPgUp, 6}, {key::kPgUp, 1}};
  for (const Step& s : steps)
    keys.press(s.key).then([this, s] {
      EXPECT_EQ(listed(4), s.first) << "key " << s.key;
      // Starting at 15 there are 20 - 15 + 1 = 6 entries, in rows 4 to 9, and row 10 must be
      // blank. A full page is followed by no blank row, hence the condition below.
      const int shown = std::min(14, 20 - s.first + 1);
      EXPECT_EQ(listed(3 + shown), s.first + shown - 1);
      if (shown < 14) {
        EXPECT_EQ(listed(4 + shown), 0);
      }
    });
  keys.press(key::kEsc);
  country_award_screen(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

// A printer whose writes fail from the n-th on.
class PrinterFailingFrom : public Printer {
 public:
  explicit PrinterFailingFrom(int n) : fail_from_(n) {}
  // writes counts the failed attempts too, and from the n-th on every write times out, so a retry
  // would fail as well and show up in the count. data holds just the bytes that were accepted.
  PrinterError write(std::string_view bytes) override {
    if (++writes >= fail_from_) return PrinterError::kTimeout;
    data.append(bytes);
    return PrinterError::kNone;
  }
  int writes = 0;
  std::string data;

 private:
  int fail_from_;
};

TEST_F(DiplomiCountryTest, EscInThePrinterDialogStopsWithoutFurtherQuestions) {
  std::vector<CountryEntry> many;
  std::vector<QsoRecord> log;
  for (int c = 1; c <= 41; ++c) {
    many.push_back(country_entry("P" + std::to_string(100 + c).substr(1), c, "PAESE"));
    log.push_back(qso(c));
  }
  st.countries.assign(many);
  ts.write_log(log);
  // One write goes out per line: six heading lines and the first entry make seven, so the eighth
  // fails.
  PrinterFailingFrom printer(8);  // the second entry line of page 1 of 2
  st.io.printer = &printer;
  choose('D');
  // Single sheets: a second page would ask for a new sheet.
  keys.press('S').press('C').press('N').press(key::kEnter).then([this] {
    EXPECT_EQ(ts.text(12, 28, 26), "La stampante non è pronta!");
  });
  keys.press(key::kEsc).then([this] { EXPECT_EQ(listed(4), 1); });
  keys.press(key::kEsc);
  country_award_screen(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  // Still 8 after ESC: nothing more was sent, not even a form feed, and no question about a new
  // sheet took a key from the script.
  EXPECT_EQ(printer.writes, 8);
  // Heading and the first entry; the rest of the page and page 2 are dropped.
  EXPECT_EQ(std::count(printer.data.begin(), printer.data.end(), '\n'), 7);
  EXPECT_EQ(printer.data.find("\f"), std::string::npos);
  EXPECT_NE(printer.data.find("\r\n01.01.93 1200 14    SSB    I1AAA"), std::string::npos);
}

// --- The awards menu and the help of its screens -------------------------------

TEST_F(DiplomiTest, MenuLeadsToEveryScreenAndItsHelp) {
  ts.write_log({qso(1)});
  struct Case {
    int key;
    int topic;
    const char* heading;  // the table heading after the help
    const char* menu;     // row 25
  };
  const Case cases[] = {
      {'1', 329, "QSOn   DATA   UTC  MHz 2X  NOMINATIVO QSL PREF.        PAESE          STATUS",
       " Riordina       Frequenza        Etichette    Stampa                     ESCi   "},
      {'2', 429, "QSOn   DATA   UTC  MHz 2X  NOMINATIVO QSL     PROVINCIA   PREF.   REGIONE",
       " F1Help     Correggi     WAIP     Frequenza     Etichette      Stampa      ESCi "},
      {'3', 507, "QSOn   DATA   UTC  MHz 2X  NOMINATIVO QSL SIGLA     CONTEA",
       " F1Help     Correggi     Contee     Frequenza     Etichette     Stampa     ESCi "},
      {'4', 559, "QSOn   DATA   UTC  MHz 2X  NOMINATIVO QSL SIGLA     STATO",
       " F1Help      Correggi      WAS      Frequenza     Etichette     Stampa     ESCi "},
  };
  // The help file has records of 80 bytes without line ends, addressed by number: topic 329 begins
  // at byte 329 * 80 = 26320. 600 records leave room for the highest topic, 559, and the record
  // after it.
  std::string hlp(600 * 80, ' ');
  for (const Case& c : cases) {
    hlp.replace(static_cast<size_t>(c.topic) * 80, 80, fixed::pad("ARGOMENTO " + std::to_string(c.topic), 80));
    hlp.replace(static_cast<size_t>(c.topic + 1) * 80, 80, fixed::pad("\xFA", 80));
  }
  ts.write_file("rivanto.hlp", hlp);
  keys.then([this] {
    EXPECT_EQ(ts.text(1, 36, 9), " DIPLOMI ");
    EXPECT_EQ(ts.text(5, 3, 41), " 1  - Gestisce il DXCC (DX Century Club).");
    EXPECT_EQ(ts.screen().attr(5, 3), st.palette.key_label());
    const std::string rsgb = "- Gestisce l' RSGB Counties Award (diploma delle contee britanniche).";
    EXPECT_EQ(cells(12, 7, rsgb), rsgb);
  });
  keys.press('x');  // ignored
  // Each round enters a screen, opens its help and leaves both again. Heading and row 25 are
  // checked after the help closes, so they show that the screen was put back.
  for (const Case& c : cases) {
    keys.press(c.key).press(key::kF1).then([this, c] {
      EXPECT_EQ(ts.text(2, 3, 13), "ARGOMENTO " + std::to_string(c.topic));
    });
    keys.press(key::kEsc).then([this, c] {
      EXPECT_EQ(fixed::rtrim(ts.text(2, 3, 76)), c.heading);
      EXPECT_EQ(ts.row(25), c.menu);
    });
    keys.press(key::kEsc).then([this] { EXPECT_EQ(ts.text(1, 36, 9), " DIPLOMI "); });
  }
  keys.press(key::kEsc);
  awards(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

// --- Regional awards -------------------------------------------------------------

TEST(DiplomiRegions, CodeFollowsTheFirstMarker) {
  // An empty code and no code differ: nullopt means that the marker is missing, an empty string
  // that nothing follows it. width caps the length, so C:KNTX gives KNT. The notes end after 12
  // characters, so ABCDEFGHIJ#R yields the single letter R.
  struct Case {
    const char* notes;
    const char* marker;
    int width;
    std::optional<std::string> code;
  };
  const Case cases[] = {
      {"QSL VIA #RM", "#", 2, "RM"},       {"#RM #MI", "#", 2, "RM"},   {"P=TO", "P=", 2, "TO"},
      {"------------", "#", 2, std::nullopt}, {"C:KNTX", "C:", 3, "KNT"}, {"ABCDEFGHIJ#R", "#", 2, "R"},
      {"ABCDEFGHIJK#", "#", 2, ""},
  };
  for (const Case& c : cases) {
    QsoRecord q = qso(1, "14", "SSB", '-', '-', "I1AAA", c.notes);
    EXPECT_EQ(region_code(q, c.marker, c.width), c.code) << c.notes;
  }
}

TEST(DiplomiRegions, StandingOfTheProvinces) {
  RegionTable t(RegionKind::Province);
  t.add("RM", "ROMA", "LAZIO", "I0");
  t.add("MI", "MILANO", "LOMBARDIA", "I2");
  auto q = [](const std::string& notes, char sent = '-', char rcvd = '-', const std::string& call = "I1AAA",
              const std::string& rst_r = "59", const std::string& band = "14") {
    return make_qso("01.01.93", "1200", band, "SSB", call, "59", rst_r, "------", notes, sent, rcvd, 1);
  };
  RegionRun run;
  run.start(t, "14", "SSB", "#");
  // The four QSOs after the first two must be passed over: 3 is a beacon, 4 has no received
  // report, 5 has no marker and 6 is on another band. Three of them would confirm MI, so an entry
  // for MI would show that a filter failed.
  EXPECT_EQ(run.add(1, q("#RM")), RegionRun::Take::kCounted);
  EXPECT_EQ(run.add(2, q("X #RM", 'S')), RegionRun::Take::kCounted);  // sent beats none
  EXPECT_EQ(run.add(3, q("#MI", '-', 'R', "IW2AAA/B")), RegionRun::Take::kPassed);
  EXPECT_EQ(run.add(4, q("#MI", '-', 'R', "I2AAA", "------")), RegionRun::Take::kPassed);
  EXPECT_EQ(run.add(5, q("MI")), RegionRun::Take::kPassed);
  EXPECT_EQ(run.add(6, q("#MI", '-', 'R', "I2AAA", "59", "7")), RegionRun::Take::kPassed);
  run.finish();
  EXPECT_EQ(run.worked_count, 1);
  // region_qso follows the table order, one element per region; 0 in qso means not worked.
  EXPECT_EQ(run.region_qso[0].qso, 2);
  EXPECT_EQ(run.region_qso[1].qso, 0);
  EXPECT_EQ(run.awaiting_count, 1);
  EXPECT_EQ(run.unsent_count, 0);
  // A marker followed by a code outside the table is reported, not passed over like notes without
  // a marker, since a mistyped code would otherwise cost a region unnoticed.
  EXPECT_EQ(run.add(7, q("#XX")), RegionRun::Take::kUnknownCode);
}

class DiplomiRegionTest : public DiplomiTest {
 protected:
  // Scan key, mode M, marker.
  void scan(int scan_key, const std::string& marker = "#") {
    keys.press(scan_key).type("M").press(key::kEnter).type(marker).press(key::kEnter);
  }
};

TEST_F(DiplomiRegionTest, WaipPageAndSummary) {
  ts.write_log({make_qso("02.01.93", "1300", "14", "SSB", "I0AAA", "59", "59", "------", "#RM", '-', '-', 1),
                make_qso("03.01.93", "1400", "7", "CW", "I1BBB", "599", "599", "------", "DA #TO", 'I', 'R', 1),
                make_qso("04.01.93", "1500", "14", "SSB", "I0CCC", "59", "59", "------", "#RM", 'S', '-', 1)});
  keys.press('W').type("M").press(key::kEnter).then([this] {
    EXPECT_EQ(ts.text(13, 26, 26), "Carattere identificativo ?");
  });
  // An empty marker is refused and the question stays open, so the # typed next still goes into
  // it.
  keys.press(key::kEnter).then([this] { EXPECT_EQ(keys.sounds, 2); });  // empty: a beep
  keys.type("#").press(key::kEnter).then([this] {
    // Regions are listed whether worked or not, in table order: MI keeps a row with empty QSO
    // columns. RM shows QSO 3, whose sent QSL beats QSO 1.
    EXPECT_EQ(ts.row(4), "║    3│04.01.93│1500│14 │SSB│I0CCC     │S -│RM│ROMA         │I0 │LAZIO         ║");
    EXPECT_EQ(ts.row(5), "║     │        │    │   │   │          │   │MI│MILANO       │I2 │LOMBARDIA     ║");
    EXPECT_EQ(ts.row(6), "║    2│03.01.93│1400│7  │CW │I1BBB     │I R│TO│TORINO       │I1 │PIEMONTE      ║");
    EXPECT_EQ(ts.row(7), "║     │        │    │   │   │          │   │  │             │   │              ║");
    EXPECT_EQ(ts.text(20, 29, 23), "Province collegate    2");
    EXPECT_EQ(ts.text(21, 29, 23), "Province confermate   1");
    EXPECT_EQ(ts.text(22, 29, 23), "In attesa di QSL      1");
    EXPECT_EQ(ts.text(23, 29, 23), "QSL non inviate       0");
    EXPECT_EQ(ts.text(20, 4, 12), "WAIP ─── MHz");
    EXPECT_EQ(ts.text(20, 66, 12), "WAIP ─── MHz");
    EXPECT_EQ(ts.text(21, 66, 10), "Modo MISTO");
    EXPECT_EQ(ts.screen().attr(20, 49), st.palette.attr(kBrightWhite, kBlue));
    EXPECT_EQ(ts.screen().attr(20, 4), st.palette.attr(kYellow, kBlue));
  });
  keys.press(key::kEsc);
  region_award_screen(st, RegionKind::Province);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(ts.row(19), "╠═════╧════════╧════╧═══╧═══╧══════════╧═══╧══╧═════════════╧═══╧══════════════╣");
  EXPECT_EQ(ts.row(24), "╚══════════════════════════════════════════════════════════════════════════════╝");
}

TEST_F(DiplomiRegionTest, WaipPrintOutWithCategory) {
  ts.write_log({make_qso("02.01.93", "1300", "14", "SSB", "I0AAA", "59", "59", "------", "#RM", 'S', '-', 1),
                make_qso("03.01.93", "1400", "14", "CW", "I1BBB", "599", "599", "------", "DA #TO", 'I', 'R', 1),
                make_qso("04.01.93", "1500", "7", "SSB", "I2CCC", "59", "59", "------", "#MI", '-', '-', 1)});
  keys.press('F').type("14").press(key::kEnter);
  scan('W');
  keys.press('S').press('C').then([this] { EXPECT_EQ(ts.text(13, 28, 25), "Fisso o Portatile (F/P) ?"); });
  // x is no answer to the category question and leaves it open; N to the next one prints
  // unconfirmed regions too.
  keys.press('x').press('F').then([this] { EXPECT_EQ(ts.text(12, 26, 30), "Stampo solo i QSO confermati ?"); });
  keys.press('N').press('S').press(key::kEnter).then([] {});
  keys.press(key::kEsc);
  region_award_screen(st, RegionKind::Province);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(ts.printer.data,
            printed({"",
                     title("WAIP", 35, 1, 1),
                     "",
                     "Frequenza 14 MHz    Modo MISTO    Categoria FISSO",
                     kRule,
                     " N.    DATA   UTC  MHz   MODO   NOMINATIVO QSL  PROVINCIA         REGIONE",
                     kRule,
                     "  1  02.01.93 1300 14    SSB    I0AAA      S-   RM ROMA           LAZIO         ",
                     "  2  03.01.93 1400 14    CW     I1BBB      IR   TO TORINO         PIEMONTE      ",
                     kRule,
                     "                          Province collegate  n. 2 ",
                     "                          Province confermate n. 1 ",
                     "                          In attesa della QSL n. 1 ",
                     "                          QSL non richieste   n. 0 ",
                     kRule,
                     "I0ABC MARIO ROSSI                                                Data 22.12.2026",
                     "VIA ROMA 1",
                     "00100 ROMA",
                     "ITALIA                                              Firma ......................"}));
}

TEST_F(DiplomiRegionTest, OnlyConfirmedAreNumberedOnPagesOfTheWorked) {
  st.provinces = RegionTable(RegionKind::Province);
  std::vector<QsoRecord> log;
  for (int i = 0; i < 45; ++i) {
    // i = 0 gives A0, 37 gives D7 and 44 gives E4. The casts are needed because adding to a char
    // yields an int, which braces refuse to narrow. A last digit of 9 means confirmed: A9, B9, C9
    // and D9, four regions.
    const std::string code{static_cast<char>('A' + i / 10), static_cast<char>('0' + i % 10)};
    st.provinces.add(code, "PROV " + code, "REG", "I0");
    // Regions 10, 20, 30 confirmed.
    log.push_back(make_qso("01.01.93", "1200", "14", "SSB", "I0AAA", "59", "59", "------", "#" + code, 'I',
                           i % 10 == 9 ? 'R' : '-', 1));
  }
  ts.write_log(log);
  scan('W');
  keys.then([this] {
    EXPECT_EQ(ts.text(20, 29, 23), "Province collegate   45");
    // End: the last 14 regions and one empty row.
    EXPECT_EQ(ts.text(4, 45, 2), "A0");
  });
  // The page has 15 rows, 4 to 18. The last 14 of the 45 regions run from D1 to E4, and PgUp moves
  // back 15 from D1 to B6.
  keys.press(key::kEnd).then([this] {
    EXPECT_EQ(ts.text(4, 45, 2), "D1");
    EXPECT_EQ(ts.text(17, 45, 2), "E4");
    EXPECT_EQ(ts.text(18, 45, 2), "  ");
  });
  keys.press(key::kPgUp).then([this] { EXPECT_EQ(ts.text(4, 45, 2), "B6"); });
  keys.press('S').press('C').press('P').press('S').press('S').press(key::kEnter).then([] {});
  keys.press(key::kEsc);
  region_award_screen(st, RegionKind::Province);
  EXPECT_EQ(keys.keys_left(), 0u);
  const std::string& out = ts.printer.data;
  // The page total counts the 45 worked regions, although just four lines are printed.
  EXPECT_NE(out.find(title("WAIP", 35, 1, 2)), std::string::npos);
  EXPECT_NE(out.find(title("WAIP", 35, 2, 2)), std::string::npos);
  EXPECT_NE(out.find("Categoria PORTATILE\r\n"), std::string::npos);
  EXPECT_NE(out.find("\r\n  1  01.01.93 1200 14    SSB    I0AAA      IR   A9 PROV A9"), std::string::npos);
  EXPECT_NE(out.find("\r\n  3  01.01.93 1200 14    SSB    I0AAA      IR   C9 PROV C9"), std::string::npos);
  EXPECT_NE(out.find("\r\n  4  01.01.93 1200 14    SSB    I0AAA      IR   D9 PROV D9"), std::string::npos);
  EXPECT_EQ(out.find("\r\n  5  "), std::string::npos);
  // With only confirmed regions printed, the summary shrinks to this one line between the rules.
  EXPECT_NE(out.find(kRule + "\r\n\r\n                          Province confermate n. 4 \r\n\r\n" + kRule),
            std::string::npos);
}

TEST_F(DiplomiRegionTest, CountiesAndStatesReadTheirCodes) {
  struct Case {
    RegionKind kind;
    int scan_key;
    const char* notes;
    const char* found_row;   // row 5 after the scan
    const char* unknown;     // row 20 for a bad code
    const char* summary;     // row 20 from column 31
  };
  const Case cases[] = {
      {RegionKind::County, 'O', "C=ESX", "║    1│01.01.93│1200│14 │SSB│I1AAA     │- -│ ESX │ ESSEX                       ║",
       "Il QSO n. 2 contiene la sigla di una contea sconosciuta.", "Contee collegate   1"},
      {RegionKind::State, 'W', "C=NY", "║    1│01.01.93│1200│14 │SSB│I1AAA     │- -│ NY  │ NEW YORK                    ║",
       "Il QSO n. 2 contiene la sigla di uno stato sconosciuto.", "Stati collegati   1"},
  };
  for (const Case& c : cases) {
    // Each case gets a station of its own, so log and key script do not carry over. The tables are
    // copied, as the new station does not go through the DiplomiTest constructor.
    TestStation fresh;
    fresh.st.counties = st.counties;
    fresh.st.states = st.states;
    fresh.write_log({qso(1, "14", "SSB", '-', '-', "I1AAA", c.notes), qso(1, "14", "SSB", '-', '-', "I1AAA", "C=XYZ")});
    HeadlessConsole& k = fresh.console;
    // c= typed in small letters must find C= in the notes. Neither XYZ nor its first two letters
    // are a code in the tables, so the scan stops at QSO 2.
    k.press(c.scan_key).type("M").press(key::kEnter).type("c=").press(key::kEnter).then([&fresh, &c] {
      EXPECT_EQ(fresh.text(20, 12, static_cast<int>(std::string(c.unknown).size())), c.unknown);
      EXPECT_EQ(fresh.text(21, 12, 54), "Verifica che il carattere identificativo sia corretto.");
    });
    // Only the first QSO left: correct the notes of QSO 2 by hand.
    k.then([&fresh] {
      auto log = fresh.read_log();
      log.resize(1);
      fresh.write_log(log);
    });
    k.press(c.scan_key).type("M").press(key::kEnter).type("C=").press(key::kEnter).then([&fresh, &c] {
      // Row 5, not 4: ESX and NY were added second to their tables, and row 4 belongs to KNT or
      // CA, which are not worked.
      EXPECT_EQ(fresh.row(5), c.found_row);
      EXPECT_EQ(fresh.text(20, 31, static_cast<int>(std::string(c.summary).size())), c.summary);
    });
    k.press(key::kEsc);
    region_award_screen(fresh.st, c.kind);
    EXPECT_EQ(k.keys_left(), 0u);
  }
}

TEST_F(DiplomiRegionTest, NothingFoundNamesBandAndModeAndLabelsCoverEveryRegion) {
  ts.write_log({qso(1, "14", "SSB", '-', '-', "I1TTT", "#TO"), qso(1, "14", "SSB", '-', '-', "I0RRR", "#RM"),
                qso(1, "14", "SSB", 'I', '-', "I2MMM", "#MI")});
  keys.press('W').type("CW").press(key::kEnter).type("#").press(key::kEnter).then([this] {
    EXPECT_EQ(ts.text(21, 10, 61), "Non ho trovato nessuna provincia in banda ─── MHz in modo CW.");
    EXPECT_EQ(ts.text(22, 10, 61), "Verifica il carattere identificativo, la frequenza e il modo.");
  });
  scan('W');
  // Labels also for QSOs whose QSL was sent, marked, no comment.
  keys.press('E').press('S').press('S').press('N').press(key::kEnter).then([this] {
    // QSO 3 was sent before and gets a label too, but marking changes only the other two: awaiting
    // goes from 1 to 3.
    EXPECT_EQ(ts.text(22, 29, 23), "In attesa di QSL      3");
    EXPECT_EQ(ts.text(23, 29, 23), "QSL non inviate       0");
  });
  keys.press(key::kEsc);
  region_award_screen(st, RegionKind::Province);
  EXPECT_EQ(keys.keys_left(), 0u);
  // One label per worked region, in table order: RM, MI, TO.
  const std::string& out = ts.printer.data;
  // The log order is TO, RM, MI, so the label order cannot come from the log.
  const size_t rm = out.find("I0RRR"), mi = out.find("I2MMM"), to = out.find("I1TTT");
  // Checking to alone is enough: find returns npos, the largest size_t, for a missing call, and
  // then one of the comparisons below fails.
  ASSERT_NE(to, std::string::npos);
  EXPECT_LT(rm, mi);
  EXPECT_LT(mi, to);
  for (const QsoRecord& q : ts.read_log()) EXPECT_EQ(q.qsl_sent, 'I');
}

}  // namespace
