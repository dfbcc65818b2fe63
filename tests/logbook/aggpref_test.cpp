/*
 * Drives the prefix and country table editor on a headless console and checks the screen, the
 * bytes of the two table files and the lookups that follow. Each editor test first queues keys
 * with callbacks among them, then calls the editor, which works through the queue; the callbacks
 * see the screen and files as they stand at that moment. Edits reach the files at once, while
 * lookups change only after a re-sort, either on command or on leaving. The later tests replace
 * the file system object to count writes, refuse them or kill the process part way through a
 * re-sort.
 */
#include "logbook/aggpref/prefix_editor.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "common/prefix_table.h"
#include "logbook/core/tables.h"
#include "support/station.h"

namespace fs = std::filesystem;

namespace {

// Joins the serialized records with nothing between them, which is the exact layout of a table
// file, so a whole file or a slice of it can be compared with a list of entries.
template <class Entry>
std::string bytes_of(const std::vector<Entry>& entries) {
  std::string s;
  for (const Entry& e : entries) {
    auto b = e.to_bytes();
    s.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return s;
}

// What a deleted or renamed-away prefix leaves in its record: ten dashes and country 0. It holds
// its place in the file until a re-sort drops it.
PrefixEntry freed() { return prefix_entry("----------", 0); }

// 4U1ITU is the one entry with a second country: 5 applies up to the date 911231 (year, month,
// day) and 4 after it. The records are already in order of country number, so a re-sort leaves
// them as they are.
std::vector<PrefixEntry> fixture_prefixes() {
  return {prefix_entry("I", 1), prefix_entry("IS0", 2), prefix_entry("DL", 3), prefix_entry("4U1ITU", 4, 5, 911231)};
}

// Deliberately not in order of prefix, so a re-sort is visible in the file. Each record's number
// equals its position here, and Y2 is the only one with status D.
std::vector<CountryEntry> fixture_countries() {
  return {country_entry("I", 1, "ITALIA"), country_entry("IS0", 2, "SARDEGNA"), country_entry("DL", 3, "GERMANIA"),
          country_entry("4U", 4, "ITU GINEVRA"), country_entry("Y2", 5, "GERMANIA EST", "EU", 'D')};
}

class AggprefTest : public ::testing::Test {
 protected:
  // The files must exist before the load, which fills the tables in st that lookup() searches.
  void SetUp() override {
    write_tables(fixture_prefixes(), fixture_countries());
    load_prefix_tables(st);
  }
  void write_tables(const std::vector<PrefixEntry>& p, const std::vector<CountryEntry>& c) {
    ts.write_file("prefissi.dat", bytes_of(p));
    ts.write_file("paesi.dat", bytes_of(c));
  }
  std::string prefixes() { return ts.read_file("prefissi.dat"); }
  std::string countries() { return ts.read_file("paesi.dat"); }
  // Searches the tables held in memory, not the files, so it shows whether the editor has reloaded
  // them. The tests expect -1 for a call that no prefix matches, distinct from the -2 passed in.
  int lookup(const char* call, const char* date = "01.01.26") { return find_country(st, call, date, -2); }
  // The prefix shown in the first row of the prefix panel.
  std::string first_prefix() { return fixed::trim(ts.text(7, 2, 10)); }
  std::string first_country() { return fixed::trim(ts.text(7, 42, 4)); }
  // A name containing '$' marks a leftover working file of the table rewrite.
  void expect_no_temporary_files() {
    for (const auto& e : fs::directory_iterator(ts.dir()))
      EXPECT_EQ(e.path().filename().string().find('$'), std::string::npos) << e.path();
  }

  TestStation ts;
  AppState& st = ts.st;
  HeadlessConsole& keys = ts.console;
};

// --- Screen ---------------------------------------------------------------------

TEST_F(AggprefTest, ScreenShowsBothTablesTheActivePanelAndTheHelp) {
  // The 357 blank lines of 80 bytes put the title on the line where the editor's help topic is
  // expected to start; F1 below must show it.
  std::string hlp(357 * 80, ' ');
  hlp += fixed::pad("AGGIORNAMENTO PREFISSI E PAESI (aiuto)", 80) + fixed::pad("\xFA", 80);
  ts.write_file("rivanto.hlp", hlp);
  const std::string before_p = prefixes(), before_c = countries();
  // Nothing is checked here yet: the callback runs inside prefix_editor, once the queue reaches it
  // and the first screen is drawn.
  keys.then([&] {
    // Row 1 around the date and the clock of the status line.
    EXPECT_EQ(ts.text(1, 1, 5), "╔════");
    EXPECT_EQ(ts.text(1, 18, 48), "════════════════════════════════════════════════");
    EXPECT_EQ(ts.text(1, 76, 5), "════╗");
    EXPECT_EQ(ts.text(2, 27, 30), "AGGIORNAMENTO PREFISSI E PAESI");
    EXPECT_EQ(ts.row(4), "╔══════════════════════════════╗        ╔══════════════════════════════════════╗");
    EXPECT_EQ(ts.row(6), "╠═══════════╤════╤════╤════════╣        ╠═════╤═══╤═════════════════════╤═══╤══╣");
    EXPECT_EQ(ts.row(17), "╚═══════════╧════╧════╧════════╝        ╚═════╧═══╧═════════════════════╧═══╧══╝");
    EXPECT_EQ(ts.text(5, 3, 29), "Prefisso   1°N. 2°N.  Fino al");
    EXPECT_EQ(ts.text(5, 42, 38), "Pref. Num.   Nome del paese    Con. St");
    EXPECT_EQ(ts.screen().attr(5, 3), st.palette.attr(kLightGreen, kBlue));
    EXPECT_EQ(ts.text(5, 33, 8), "◄  F2   ");
    EXPECT_EQ(ts.screen().attr(5, 33), st.palette.alert_on(kBlue));
    EXPECT_EQ(ts.screen().attr(5, 36), st.palette.attr(kLightCyan, kBlue));
    // A prefix with no second country, one with a change dated 31.12.91,
    // the empty rows after the last record.
    EXPECT_EQ(ts.text(7, 1, 32), "║I          │  1 │  0 │--.--.--║");
    EXPECT_EQ(ts.text(10, 1, 32), "║4U1ITU     │  4 │  5 │31.12.91║");
    EXPECT_EQ(ts.screen().attr(10, 2), st.palette.attr(kLightCyan, kBlue));
    EXPECT_EQ(ts.text(11, 1, 32), "║           │    │    │        ║");
    EXPECT_EQ(ts.text(7, 41, 40), "║I    │  1│ITALIA               │EU │V ║");
    EXPECT_EQ(ts.text(11, 41, 40), "║Y2   │  5│GERMANIA EST         │EU │D ║");
    // Status D turns the country name red; the same column in row 7, with status V, stays cyan.
    EXPECT_EQ(ts.screen().attr(11, 52), st.palette.attr(kLightRed, kBlue));
    EXPECT_EQ(ts.screen().attr(7, 52), st.palette.attr(kLightCyan, kBlue));
    EXPECT_EQ(ts.text(16, 41, 40), "║     │   │                     │   │  ║");
    EXPECT_EQ(ts.row(24), " F1Help         NuovoPrefisso         CorreggiPrefisso         CancellaPrefisso ");
    EXPECT_EQ(ts.row(25), " Riordino       NuovoPaese            CorreggiPaese            ESCi             ");
    // The highlighted letters are the command keys, not always the first of a word: column 65 is
    // the A of CancellaPrefisso, while its C in column 64 keeps the plain menu colour. Below,
    // column 18 is the U of NuovoPaese and column 40 the O of CorreggiPaese.
    for (int col : {2, 17, 39, 65}) EXPECT_EQ(ts.screen().attr(24, col), st.palette.key_label()) << col;
    for (int col : {2, 18, 40, 65}) EXPECT_EQ(ts.screen().attr(25, col), st.palette.key_label()) << col;
    EXPECT_EQ(ts.screen().attr(24, 64), st.palette.menu_text());
  });
  keys.press(key::kF2).then([&] {
    EXPECT_EQ(ts.text(5, 33, 8), "   F2  ►");
    EXPECT_EQ(ts.screen().attr(5, 40), st.palette.alert_on(kBlue));
  });
  keys.press(key::kF1).then([&] { EXPECT_EQ(ts.text(2, 3, 38), "AGGIORNAMENTO PREFISSI E PAESI (aiuto)"); });
  keys.press(key::kEsc).then([&] {
    EXPECT_EQ(ts.text(2, 27, 30), "AGGIORNAMENTO PREFISSI E PAESI");
    EXPECT_EQ(ts.text(5, 33, 8), "   F2  ►");  // still the country panel
    EXPECT_EQ(ts.text(7, 1, 32), "║I          │  1 │  0 │--.--.--║");
  });
  keys.press(key::kEsc);
  prefix_editor(st);
  // An empty queue proves that the editor reached every callback; with keys left over, checks
  // placed among them could have been skipped silently.
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(prefixes(), before_p);
  EXPECT_EQ(countries(), before_c);
}

TEST_F(AggprefTest, ScrollKeysMoveOnlyTheActivePanel) {
  std::vector<PrefixEntry> many;
  for (int n = 1; n <= 25; ++n) many.push_back(prefix_entry("P" + std::string(n < 10 ? "0" : "") + std::to_string(n), 1));
  // SetUp has already loaded the fixture into st, so seeing these 25 prefixes on screen means that
  // the panel is filled from the file.
  write_tables(many, fixture_countries());
  struct Step {
    int key;
    const char* prefix;
    const char* country;
  };
  // The second and third columns are the records expected at the top of each panel after the key.
  // A page is ten rows and the top stops at the first and last record: from P25 PgUp gives P15,
  // and from the first of five countries PgDn stops at Y2 instead of passing the end.
  const Step steps[] = {{key::kDown, "P02", "I"},  {key::kEnd, "P25", "I"},  {key::kDown, "P25", "I"},
                        {key::kPgUp, "P15", "I"},  {key::kHome, "P01", "I"}, {key::kUp, "P01", "I"},
                        {key::kPgDn, "P11", "I"},  {key::kF2, "P11", "I"},   {key::kEnd, "P11", "Y2"},
                        {key::kUp, "P11", "4U"},   {key::kHome, "P11", "I"}, {key::kPgDn, "P11", "Y2"}};
  // The step is captured by value because the callback runs only after this loop has ended, when
  // its reference no longer exists.
  for (const Step& s : steps)
    keys.press(s.key).then([this, s] {
      EXPECT_EQ(first_prefix(), s.prefix) << "key " << s.key;
      EXPECT_EQ(first_country(), s.country) << "key " << s.key;
    });
  // With the last record at the top, the rows below it must be blank and hold nothing of the
  // previous page.
  keys.press(key::kF2).press(key::kEnd).then([&] { EXPECT_EQ(ts.text(8, 1, 32), "║           │    │    │        ║"); });
  keys.press(key::kEsc);
  prefix_editor(st);
  EXPECT_EQ(keys.keys_left(), 0u);
}

// --- Editing ------------------------------------------------------------------------

TEST_F(AggprefTest, NewCountryAndItsPrefixAreFoundAfterLeaving) {
  keys.press('U').then([&] {
    EXPECT_EQ(ts.text(19, 41, 40), "╔═════════════ Nuovo paese ════════════╗");
    EXPECT_EQ(ts.text(20, 42, 38), "Pref. Num.   Nome del paese    Con. St");
    // The number is not typed: the form offers the next free one, 6 after five countries.
    EXPECT_EQ(ts.text(22, 41, 12), "║■    │  6│ ");
    EXPECT_EQ(ts.screen().attr(22, 42), st.palette.alert_on(kBlue));  // the cursor
  });
  // Typed in lower case but stored in capitals, as the file comparison below shows.
  ts.fields({"ZZ", "nuova terra", "OC", "V"});
  keys.press('N').then([&] { EXPECT_EQ(ts.text(19, 9, 16), " Nuovo prefisso "); });
  ts.fields({"ZZ9", "6", ""});
  keys.then([&] {
    // New records are appended, so the country starts after five records of 29 bytes and the
    // prefix after four of 18.
    EXPECT_EQ(countries().substr(5 * 29), bytes_of<CountryEntry>({country_entry("ZZ", 6, "NUOVA TERRA", "OC")}));
    EXPECT_EQ(prefixes().substr(4 * 18), bytes_of<PrefixEntry>({prefix_entry("ZZ9", 6)}));
    EXPECT_EQ(ts.text(11, 1, 32), "║ZZ9        │  6 │  0 │--.--.--║");
    EXPECT_EQ(lookup("ZZ9AB"), -1);  // the lookup waits for the re-sort
  });
  keys.press(key::kEsc);
  prefix_editor(st);
  EXPECT_EQ(keys.keys_left(), 0u);

  std::vector<PrefixEntry> p = fixture_prefixes();
  p.push_back(prefix_entry("ZZ9", 6));
  EXPECT_EQ(prefixes(), bytes_of(p));
  std::vector<CountryEntry> c = fixture_countries();
  c.push_back(country_entry("ZZ", 6, "NUOVA TERRA", "OC"));
  // Leaving has sorted the countries by prefix, digits before letters: 4U, DL, I, IS0, Y2, ZZ. The
  // prefixes go by country number, so ZZ9 with country 6 simply stays last.
  EXPECT_EQ(countries(), bytes_of<CountryEntry>({c[3], c[2], c[0], c[1], c[4], c[5]}));
  EXPECT_EQ(lookup("ZZ9AB"), 6);
  EXPECT_EQ(st.countries.name(6), "NUOVA TERRA");
  expect_no_temporary_files();
}

TEST_F(AggprefTest, NewPrefixChecksEveryFieldAndRefusesADuplicate) {
  keys.press('N').press(key::kEnter);  // no prefix: beep
  ts.fields({"IT9", "0", "6"});        // country 0 and beyond the 5 countries
  // Left goes back one field, and in a new entry it blanks the cell it leaves. The prefix already
  // typed stays.
  keys.press(key::kLeft).then([&] {
    EXPECT_EQ(ts.text(22, 14, 4), "    ");  // the country cell is blanked
    EXPECT_EQ(ts.text(22, 2, 4), "IT9■");
  });
  // The empty string accepts IT9 again and the first 1 is a valid country. The second 1 and the 6
  // are refused with a beep each, then 5 is taken.
  ts.fields({"", "1", "1", "6", "5"});  // second country equal to the first, then beyond the table
  // Day 32, month 13 and a date of five digits: three more refusals.
  ts.fields({"320193", "011393", "31029"});
  keys.press(key::kLeft).then([&] {
    EXPECT_EQ(ts.text(22, 24, 7), "       ");
    EXPECT_EQ(ts.text(22, 19, 2), "5■");
  });
  ts.fields({"", "310293"});  // only the ranges of day and month are checked
  keys.then([&] {
    // One beep for the empty prefix, two for the first country, two for the second and three for
    // the dates.
    EXPECT_EQ(ts.beeps(), 8);
    EXPECT_EQ(prefixes().substr(4 * 18), bytes_of<PrefixEntry>({prefix_entry("IT9", 1, 5, 930231)}));
  });
  keys.press('N');
  // The duplicate is reported only after the whole form is filled in, and the file must still hold
  // five records.
  ts.fields({"I", "2", ""});
  keys.then([&] {
    EXPECT_EQ(ts.text(18, 33, 16), " Nuovo prefisso ");
    EXPECT_EQ(ts.text(20, 29, 25), "Il prefisso I già esiste!");
    EXPECT_EQ(ts.beeps(), 9);
  });
  keys.press(key::kEsc).then([&] { EXPECT_EQ(prefixes().size(), 5u * 18); });
  keys.press(key::kEsc);
  prefix_editor(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  // The second country holds up to the typed date, here 930231, and the first one after it: a
  // contact of 31.12.92 gives 5, one of 01.03.93 gives 1.
  EXPECT_EQ(lookup("IT9AA", "31.12.92"), 5);
  EXPECT_EQ(lookup("IT9AA", "01.03.93"), 1);
}

TEST_F(AggprefTest, CorrectedPrefixIsRewrittenOrMovedOntoItsNewName) {
  // Unknown name.
  keys.press('C').then([&] {
    EXPECT_EQ(ts.text(18, 31, 21), " Correzione prefisso ");
    EXPECT_EQ(ts.text(20, 26, 19), "Nome del prefisso ?");
  });
  ts.fields({"XX"});
  keys.then([&] { EXPECT_EQ(ts.text(20, 24, 34), "    Il prefisso XX non esiste!    "); }).press(key::kEsc);
  // Same name: the record is rewritten in place; Left keeps the cells.
  keys.press('C');
  // The name is found although typed in lower case.
  ts.fields({"4u1itu"});
  keys.then([&] {
    EXPECT_EQ(ts.text(19, 6, 21), " Correzione prefisso ");
    EXPECT_EQ(ts.text(22, 1, 32), "║4U1ITU■    │4   │5   │311291  ║");
  });
  // Unlike in a new entry, going back with Left leaves the country cell filled.
  keys.press(key::kEnter).press(key::kLeft).then([&] { EXPECT_EQ(ts.text(22, 14, 2), "4 "); });
  // Three times Enter accepts the prefix and both countries and reaches the date, which six
  // backspaces then empty.
  keys.press(key::kEnter).press(key::kEnter).press(key::kEnter);
  for (int i = 0; i < 6; ++i) keys.press(key::kBackspace);
  ts.fields({"010192"});
  keys.then([&] { EXPECT_EQ(prefixes().substr(3 * 18), bytes_of<PrefixEntry>({prefix_entry("4U1ITU", 4, 5, 920101)})); });
  // Renamed onto an existing prefix: that one takes the values, the old record is freed.
  keys.press('C');
  ts.fields({"DL"});
  // The two backspaces erase DL. The empty fields after IS0 keep the country 3 of the record being
  // corrected, so IS0 changes from country 2 to 3.
  keys.press(key::kBackspace).press(key::kBackspace);
  ts.fields({"IS0", "", ""});
  keys.then([&] {
    EXPECT_EQ(prefixes(), bytes_of<PrefixEntry>({prefix_entry("I", 1), prefix_entry("IS0", 3), freed(),
                                                 prefix_entry("4U1ITU", 4, 5, 920101)}));
    EXPECT_EQ(ts.text(9, 1, 32), "║---------- │  0 │  0 │--.--.--║");
  });
  // The re-sort command drops the freed record and also reloads the tables in memory, so the
  // lookups change without leaving the editor.
  keys.type("R").then([&] {
    EXPECT_EQ(prefixes(), bytes_of<PrefixEntry>({prefix_entry("I", 1), prefix_entry("IS0", 3),
                                                 prefix_entry("4U1ITU", 4, 5, 920101)}));
    EXPECT_EQ(lookup("IS0ABC"), 3);
    EXPECT_EQ(lookup("DL1ABC"), -1);
  });
  keys.press(key::kEsc);
  const std::string resorted = bytes_of<PrefixEntry>(
      {prefix_entry("I", 1), prefix_entry("IS0", 3), prefix_entry("4U1ITU", 4, 5, 920101)});
  prefix_editor(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(prefixes(), resorted);
  EXPECT_EQ(ts.beeps(), 1);
}

TEST_F(AggprefTest, DeletedPrefixKeepsItsSlotUntilTheResort) {
  keys.press('A').then([&] { EXPECT_EQ(ts.text(18, 29, 24), " Cancellazione prefisso "); });
  ts.fields({"IS0"});
  keys.then([&] {
    EXPECT_EQ(ts.text(20, 24, 34), "         Sicuro (S/N) ? ■         ");
    EXPECT_EQ(ts.screen().attr(20, 48), st.palette.attr(kBlinkBlack, kWhite));
    EXPECT_EQ(ts.text(22, 33, 16), "════════════════");
  });
  keys.type("N").then([&] { EXPECT_EQ(prefixes(), bytes_of(fixture_prefixes())); });
  keys.press('A');
  ts.fields({"XX"});
  // The question comes before the search: a prefix that does not exist is reported only after the
  // S.
  keys.type("S").then([&] {
    EXPECT_EQ(ts.text(20, 28, 26), "Il prefisso XX non esiste!");
    EXPECT_EQ(ts.text(22, 33, 16), " ESC per uscire ");
    EXPECT_EQ(ts.beeps(), 1);
  });
  keys.press(key::kEsc).press('A');
  ts.fields({"IS0"});
  keys.type("S").then([&] {
    EXPECT_EQ(prefixes(), bytes_of<PrefixEntry>({prefix_entry("I", 1), freed(), prefix_entry("DL", 3),
                                                 prefix_entry("4U1ITU", 4, 5, 911231)}));
    EXPECT_EQ(lookup("IS0AB"), 2);
  });
  keys.press(key::kEsc);
  prefix_editor(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(prefixes(),
            bytes_of<PrefixEntry>({prefix_entry("I", 1), prefix_entry("DL", 3), prefix_entry("4U1ITU", 4, 5, 911231)}));
  EXPECT_EQ(lookup("IS0AB"), 1);
}

TEST_F(AggprefTest, CorrectedCountryIsWrittenBackInPlace) {
  keys.press('O').then([&] {
    EXPECT_EQ(ts.text(18, 32, 18), " Correzione paese ");
    EXPECT_EQ(ts.text(20, 27, 18), "Numero del paese ?");
  });
  // Numbers 0 and 6 lie outside the five countries and beep; 5 opens the form.
  ts.fields({"0", "6", "5"});
  keys.then([&] {
    EXPECT_EQ(ts.text(19, 52, 18), " Correzione paese ");
    EXPECT_EQ(ts.text(22, 41, 40), "║Y2■  │  5│GERMANIA EST         │EU │D ║");
    EXPECT_EQ(ts.screen().attr(22, 52), st.palette.attr(kLightRed, kBlue));
  });
  // Three times Enter passes the prefix, the name and the continent; the number is not a field.
  // Backspace then clears the D.
  keys.press(key::kEnter).press(key::kEnter).press(key::kEnter).press(key::kBackspace);
  // E and an empty status are refused, which makes four beeps with the two refused numbers. The
  // small v is stored as V.
  ts.fields({"E", "", "v"});  // only V or D
  keys.then([&] {
    EXPECT_EQ(ts.beeps(), 4);
    EXPECT_EQ(countries().substr(4 * 29), bytes_of<CountryEntry>({country_entry("Y2", 5, "GERMANIA EST")}));
    EXPECT_EQ(ts.screen().attr(11, 52), st.palette.attr(kLightCyan, kBlue));
  });
  keys.press(key::kEsc);
  prefix_editor(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(st.countries.status(5), 'V');
}

TEST_F(AggprefTest, NoCountryBeyondFourHundred) {
  std::vector<CountryEntry> full;
  // The largest table allowed, so the command must stop with a message before any form opens.
  for (int n = 1; n <= 400; ++n) full.push_back(country_entry("P" + std::to_string(n), n, "PAESE"));
  write_tables(fixture_prefixes(), full);
  keys.press('U').then([&] {
    EXPECT_EQ(ts.text(20, 27, 28), "Sono già presenti 400 paesi!");
    EXPECT_EQ(ts.beeps(), 1);
  });
  keys.press(key::kEsc).press(key::kEsc);
  prefix_editor(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(countries(), bytes_of(full));
}

// Counts the calls that would change a file.
class WriteCounter : public FileSystem {
 public:
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) override {
    // Counted before the call is passed on, so a write that fails counts too.
    ++writes;
    return FileSystem::pwrite(fd, buf, n, offset);
  }
  int rename(const char* a, const char* b) override {
    ++writes;
    return FileSystem::rename(a, b);
  }
  int unlink(const char* p) override {
    ++writes;
    return FileSystem::unlink(p);
  }
  int writes = 0;
};

TEST_F(AggprefTest, AbandonedEditsAndLeavingWithoutChangesWriteNothing) {
  WriteCounter counter;
  ScopedFileSystem guard(&counter);
  // Moving through the panels and switching between them must not touch the files either.
  keys.press(key::kDown).press(key::kF2).press(key::kPgDn);
  keys.press('N').type("AB").press(key::kEnter).press(key::kEsc);  // ESC in the country field
  keys.press('U').type("ZZ").press(key::kEnter).press(key::kEsc);
  keys.press('A').type("I").press(key::kEnter).type("N");
  keys.press('C').press(key::kEsc).press('O').press(key::kEsc);
  // Opens an existing record, accepts one field unchanged and gives up.
  keys.press('C').type("I").press(key::kEnter).press(key::kEnter).press(key::kEsc);
  keys.press(key::kEsc);
  prefix_editor(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  // Stricter than comparing the bytes, since rewriting a file with the same content would also
  // count.
  EXPECT_EQ(counter.writes, 0);
  EXPECT_EQ(prefixes(), bytes_of(fixture_prefixes()));
  EXPECT_EQ(countries(), bytes_of(fixture_countries()));
}

// --- Re-sort ------------------------------------------------------------------------

TEST_F(AggprefTest, ResortDropsFreedPrefixesAndOrdersWithTheShellSort) {
  // Gap 2 moves A past B although both give country 2.
  const PrefixEntry a = prefix_entry("A", 2), b = prefix_entry("B", 2), c = prefix_entry("C", 1),
                    d = prefix_entry("D", 2, 1, 10101);
  const CountryEntry i = country_entry("I", 1, "ITALIA"), u = country_entry("4U", 2, "ITU"),
                     dl = country_entry("DL", 3, "GERMANIA"), is = country_entry("IS0", 4, "SARDEGNA");
  // Without the freed record the countries are 2, 2, 1, 2 for A, B, C, D. Gap 2 swaps A with C,
  // giving C, B, A, D, and gap 1 finds nothing to move. A stable sort would give C, A, B, D, so
  // this pins the order of equal countries.
  write_tables({a, freed(), b, c, d}, {i, u, dl, is});
  ASSERT_FALSE(resort_table_files(ts.dir()));
  EXPECT_EQ(prefixes(), bytes_of<PrefixEntry>({c, b, a, d}));
  EXPECT_EQ(countries(), bytes_of<CountryEntry>({u, dl, i, is}));
  expect_no_temporary_files();
}

TEST(AggprefDates, PanelTextAndTypedDates) {
  EXPECT_EQ(until_date_text(911231), "31.12.91");
  // The number is year, month, day without its leading zero: 10203 stands for 01 02 03 and shows
  // as 03.02.01.
  EXPECT_EQ(until_date_text(10203), "03.02.01");
  EXPECT_EQ(until_date_text(0), "--.--.--");
  EXPECT_EQ(until_date_text(-1), "--.--.--");
  struct Case {
    const char* typed;
    int32_t value;  // -1: refused
  };
  // Typed as day, month, year and stored in reverse: 310293 gives 930231, and 010100 gives 000101,
  // which is 101. Refused are day 0 or 32, month 0 or 13, any length other than six, and a blank
  // among the digits.
  const Case cases[] = {{"310293", 930231}, {"010100", 101}, {"311299", 991231}, {"000193", -1},
                        {"320193", -1},     {"011393", -1},  {"010093", -1},     {"31029", -1},
                        {"3102931", -1},    {"31 293", -1}};
  for (const Case& c : cases) EXPECT_EQ(parse_until_date(c.typed).value_or(-1), c.value) << c.typed;
}

// Kills the process at the k-th call that changes a file (a write is cut in
// half first).
class KillAtCall : public FileSystem {
 public:
  explicit KillAtCall(int k) : k_(k) {}
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) override {
    if (hit()) {
      // Leaves half of the data on disk, as an interrupted write would, before the process dies.
      FileSystem::pwrite(fd, buf, n / 2, offset);
      raise(SIGKILL);
    }
    return FileSystem::pwrite(fd, buf, n, offset);
  }
  int fsync(int fd) override { return hit() ? raise(SIGKILL) : FileSystem::fsync(fd); }
  int rename(const char* a, const char* b) override { return hit() ? raise(SIGKILL) : FileSystem::rename(a, b); }
  int unlink(const char* p) override { return hit() ? raise(SIGKILL) : FileSystem::unlink(p); }

 private:
  // Counts from 0 across all four kinds of call, so k_ = 0 stops at the very first one. It is true
  // for one call only.
  bool hit() { return calls_++ == k_; }
  int k_;
  int calls_ = 0;
};

TEST(AggprefCrash, KilledResortLeavesEachTableOldOrNew) {
  const std::vector<PrefixEntry> old_p = {prefix_entry("DL", 3), freed(), prefix_entry("I", 1)};
  const std::vector<CountryEntry> old_c = {country_entry("I", 1, "ITALIA"), country_entry("DL", 3, "GERMANIA")};
  const std::string new_p = bytes_of<PrefixEntry>({old_p[2], old_p[0]});
  const std::string new_c = bytes_of<CountryEntry>({old_c[1], old_c[0]});
  bool finished = false;
  int killed = 0;
  // Each round kills one call later, starting from fresh tables, until the re-sort gets through
  // untouched. The limit of 30 ends the loop should that never happen.
  for (int k = 0; !finished && k < 30; ++k) {
    SCOPED_TRACE(k);
    TestStation t;
    t.write_file("prefissi.dat", bytes_of(old_p));
    t.write_file("paesi.dat", bytes_of(old_c));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KillAtCall killer(k);
      ScopedFileSystem guard(&killer);
      // _exit runs no destructors, so the child does not clean up the station directory that the
      // parent still has to read.
      _exit(resort_table_files(t.dir()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!finished) {
      // A child that ended in another way, for instance with an error from the re-sort, would not
      // test a crash.
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      ++killed;
    }
    const std::string p = t.read_file("prefissi.dat"), c = t.read_file("paesi.dat");
    // The tables are judged separately, since a kill between them may leave one new and the other
    // old. After a complete run only the new content is accepted.
    EXPECT_TRUE(p == new_p || (!finished && p == bytes_of(old_p))) << p.size();
    EXPECT_TRUE(c == new_c || (!finished && c == bytes_of(old_c))) << c.size();
  }
  EXPECT_TRUE(finished);
  EXPECT_EQ(killed, 8);  // write, flush and two renames for each table
}

}  // namespace

namespace {

// The correction of country 5 (Y2): its status D becomes V.
void correct_country_status(HeadlessConsole& keys, TestStation& ts, const std::function<void()>& meanwhile) {
  keys.press('O');
  ts.fields({"5"});
  // The callback runs with the form open and the status cleared, just before the new status is
  // typed and the record written.
  keys.press(key::kEnter).press(key::kEnter).press(key::kEnter).press(key::kBackspace).then(meanwhile);
  ts.fields({"V"});
}

// The records of a country table in name order: the editor re-sorts the
// table on leaving, so the tests compare them in any order.
std::vector<std::string> country_records(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t i = 0; i + CountryEntry::kSize <= bytes.size(); i += CountryEntry::kSize)
    out.push_back(bytes.substr(i, CountryEntry::kSize));
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<CountryEntry> corrected_countries() {
  std::vector<CountryEntry> c = fixture_countries();
  // The default status of country_entry is V, the only difference from the fixture.
  c[4] = country_entry("Y2", 5, "GERMANIA EST");
  return c;
}

TEST_F(AggprefTest, CorrectionAfterAResortByAnotherProgramLandsOnItsCountry) {
  std::vector<CountryEntry> resorted = fixture_countries();
  // Y2 moves from fifth place to first and 4U becomes the last. A correction written at the old
  // position would overwrite 4U, so the record has to be located again by its country.
  std::rotate(resorted.begin(), resorted.begin() + 4, resorted.end());  // Y2 now first
  correct_country_status(keys, ts, [&] { ts.write_file("paesi.dat", bytes_of(resorted)); });
  keys.press(key::kEsc);
  prefix_editor(st);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(country_records(countries()), country_records(bytes_of(corrected_countries())));
}

TEST_F(AggprefTest, ACorrectionTheDiskRefusesKeepsTheTableAndIsDoneOnceAfter) {
  for (int err : {ENOSPC, EROFS, EIO}) {
    SCOPED_TRACE(err);
    // Every round needs the uncorrected tables again, because the previous one ended with a
    // successful correction.
    write_tables(fixture_prefixes(), fixture_countries());
    DiskFault disk(err);
    ScopedFileSystem guard(&disk);
    correct_country_status(keys, ts, [] {});
    // The first ESC closes the message and the second leaves the editor.
    keys.then([&] { EXPECT_EQ(ts.text(15, 12, 40), "Non riesco a scrivere il file PAESI.DAT:"); }).press(key::kEsc);
    keys.press(key::kEsc);
    prefix_editor(st);
    EXPECT_EQ(keys.keys_left(), 0u);
    EXPECT_EQ(countries(), bytes_of(fixture_countries()));
    expect_no_temporary_files();
    // The fault gone, the same correction is written once.
    disk.armed = false;
    // Starts again from the form, showing that the failed attempt left nothing behind that would
    // block the correction or apply it twice.
    correct_country_status(keys, ts, [] {});
    keys.press(key::kEsc);
    prefix_editor(st);
    EXPECT_EQ(keys.keys_left(), 0u);
    EXPECT_EQ(country_records(countries()), country_records(bytes_of(corrected_countries())));
  }
}

}  // namespace
