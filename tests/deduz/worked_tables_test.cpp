// WorkedSquareTable and WorkedFieldTable, built from small logs, directly
// and through the Frequenza command.
#include "deduz/worked_tables.h"

#include <gtest/gtest.h>

#include <fstream>

#include "deduz_station.h"

namespace {
QsoRecord qso(const std::string& band, const std::string& call, const std::string& loc, char sent = '-',
              char rcvd = '-', const std::string& rst_s = "59", const std::string& rst_r = "59") {
  return make_qso("01.02.26", "1200", band, "SSB", call, rst_s, rst_r, loc, "------------", sent, rcvd);
}

WorkedTables build(const std::vector<QsoRecord>& log, const std::string& band) {
  WorkedTableBuilder b(band, static_cast<int>(log.size()));
  for (size_t i = 0; i < log.size(); ++i) b.add(static_cast<int>(i + 1), log[i]);
  return b.finish();
}
}  // namespace

TEST(DeduzTables, RepresentativeQsoFollowsTheQslImprovements) {
  // First no QSL, then QSL sent (replaces), then QSL received (replaces),
  // then nothing (replaces nothing).
  WorkedTables t = build({qso("144", "I1AAA", "JN45AB"), qso("144", "I1BBB", "JN45CD", 'S'),
                          qso("144", "I1CCC", "JN45EF", '-', 'R'), qso("144", "I1DDD", "JN45GH")},
                         "144");
  ASSERT_EQ(t.squares.entries.size(), 1u);
  EXPECT_EQ(t.squares.entries[0].qso_number, 3);
  EXPECT_EQ(t.squares.entries[0].qsl_rcvd, 'R');
  // The order of arrival matters: a QSL received is not replaced by a sent one.
  WorkedTables u = build({qso("144", "I1CCC", "JN45EF", '-', 'R'), qso("144", "I1BBB", "JN45CD", 'S')}, "144");
  EXPECT_EQ(u.squares.entries[0].qso_number, 1);
  struct Case {
    char es, er, qs, qr;
    bool improves;
  };
  const Case cases[] = {{'-', '-', 'S', '-', true},  {'-', '-', 'I', '-', true},  {'-', '-', '-', 'R', true},
                        {'S', '-', '-', 'R', true},  {'S', '-', 'I', '-', false}, {'-', 'R', 'S', 'R', false},
                        {'-', '-', '-', '-', false}, {'I', 'R', '-', 'R', false}};
  for (const Case& c : cases)
    EXPECT_EQ(improves_entry(c.es, c.er, c.qs, c.qr), c.improves) << c.es << c.er << " <- " << c.qs << c.qr;
}

TEST(DeduzTables, OnlyCompleteQsosOfTheBandEnter) {
  std::vector<QsoRecord> log = {
      qso("144", "I1AAA", "JN45AB"),                 // 1 counts
      qso("144", "I1BCN/B", "JN46AB"),               // 2 beacon
      qso("432", "I1CCC", "JN47AB"),                 // 3 other band
      qso("144", "I1DDD", "------"),                 // 4 no locator
      qso("144", "I1EEE", "JN48AB", '-', '-', "------"),  // 5 no report sent
      qso("144", "I1FFF", "JN49AB", '-', '-', "59", "------"),  // 6 no report received
      qso("1K3", "I1GGG", "JN50AB"),                 // 7 not on 144
  };
  WorkedTables t = build(log, "144");
  ASSERT_EQ(t.squares.entries.size(), 1u);
  EXPECT_EQ(t.squares.entries[0].square, "JN45");
  // No case folding: "1k3" matches nothing, "1K3" matches the QSO.
  EXPECT_TRUE(build(log, "1k3").squares.entries.empty());
  EXPECT_EQ(build(log, "1K3").squares.entries.size(), 1u);
}

TEST(DeduzTables, SquaresSortedFieldsDerivedAndCounted) {
  WorkedTables t = build({qso("144", "A", "JN61AA", 'S'), qso("144", "B", "IO91AA", '-', 'R'), qso("144", "C", "JN45AA"),
                          qso("144", "D", "JN61BB", '-', 'R'), qso("144", "E", "JN33AA", 'I'), qso("144", "F", "KN00AA")},
                         "144");
  std::vector<std::string> squares;
  for (const auto& e : t.squares.entries) squares.push_back(e.square);
  EXPECT_EQ(squares, (std::vector<std::string>{"IO91", "JN33", "JN45", "JN61", "KN00"}));
  // JN61: A sent its QSL, D confirmed it later: the entry is D's.
  EXPECT_EQ(t.squares.find("JN61")->qso_number, 4);
  EXPECT_EQ(t.squares.find("JN62"), nullptr);
  EXPECT_EQ(t.squares.counts.worked, 5);
  EXPECT_EQ(t.squares.counts.confirmed_count, 2);
  EXPECT_EQ(t.squares.counts.sent_count, 1);
  EXPECT_EQ(t.squares.counts.unrequested_count, 2);
  // Fields: IO, JN, KN; JN gets JN33 (sent), then JN45 cannot improve it,
  // then JN61 (received) does.
  ASSERT_EQ(t.fields.entries.size(), 3u);
  EXPECT_EQ(t.fields.entries[1].field, "JN");
  EXPECT_EQ(t.fields.entries[1].qso_number, 4);
  EXPECT_EQ(t.fields.counts.worked, 3);
  EXPECT_EQ(t.fields.counts.confirmed_count, 2);
  EXPECT_EQ(t.fields.counts.unrequested_count, 1);
  EXPECT_EQ(qsl_colour('S', '-'), 4);
  EXPECT_EQ(qsl_colour('S', 'R'), 0);
  EXPECT_EQ(qsl_colour('-', '-'), 9);
}

TEST(DeduzTables, FrequenzaCommandLoadsTheBandAndReports) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  s.write_log({qso("144", "I1AAA", "JN45AB"), qso("432", "I1BBB", "JN61AB"), qso("144", "I1CCC", "JN61CD", 'S')},
              "PROVA");
  s.device.type("  \r1442\r144\r");  // blank, too long, then right
  load_worked_tables(s.st);
  EXPECT_EQ(s.st.map_band, "144");
  EXPECT_EQ(s.st.tables.squares.entries.size(), 2u);
  EXPECT_EQ(s.text(26, 18, 45), "Effettua una scelta con i tasti sottoelencati");
  EXPECT_EQ(s.screen.text.colour(26, 18), 15);
  EXPECT_EQ(s.device.keys_left(), 0u);
  // A band with nothing complete: empty tables and the warning.
  s.device.type("50\r");
  load_worked_tables(s.st);
  EXPECT_TRUE(s.st.tables.squares.entries.empty());
  EXPECT_EQ(s.text(25, 35, 10), "ATTENZIONE");
  EXPECT_EQ(s.text(27, 4, 71), "Non ci sono QSO completi di locators nel file PROVA.LOG in banda 50 MHz");
}

TEST(DeduzTables, FrequenzaOnAMissingLogKeepsTheTablesAndLeavesNoFile) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "NUOVO");
  s.st.tables.squares.entries = {{"JN45", '-', '-', 1}};
  s.device.type("144\r");
  load_worked_tables(s.st);
  EXPECT_EQ(s.text(25, 25, 29), "Il file NUOVO.LOG non esiste!");
  EXPECT_EQ(s.st.tables.squares.entries.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(s.dir() / "NUOVO.log"));
  // An empty log is removed; a short one with bytes in it is left alone.
  s.write_log({}, "NUOVO");
  s.device.type("144\r");
  load_worked_tables(s.st);
  EXPECT_FALSE(std::filesystem::exists(s.dir() / "NUOVO.log"));
  {
    std::ofstream(s.dir() / "NUOVO.log") << "01.02.26";
  }
  s.device.type("144\r");
  load_worked_tables(s.st);
  EXPECT_TRUE(std::filesystem::exists(s.dir() / "NUOVO.log"));
}

// Squares outside the A-R / 0-9 grid (a locator stored by an old program,
// lower case) are kept apart from grid squares and merged among themselves.
TEST(DeduzTables, SquaresOutsideTheGridAreTheirOwnEntries) {
  WorkedTables t = build({qso("144", "A", "JN45AA"), qso("144", "B", "jn45AA"), qso("144", "C", "ZZ99AA"),
                          qso("144", "D", "jn45BB", '-', 'R'), qso("144", "E", "JN45CC", 'S'), qso("144", "F", "RR99XX")},
                         "144");
  std::vector<std::string> squares;
  for (const auto& e : t.squares.entries) squares.push_back(e.square);
  EXPECT_EQ(squares, (std::vector<std::string>{"JN45", "RR99", "ZZ99", "jn45"}));
  EXPECT_EQ(t.squares.find("jn45")->qso_number, 4);  // D's QSL received took over from B
  EXPECT_EQ(t.squares.find("JN45")->qso_number, 5);  // E's QSL sent took over from A
  EXPECT_EQ(t.squares.counts.worked, 4);
}
