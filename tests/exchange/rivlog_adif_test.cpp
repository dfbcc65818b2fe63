// rivlog export and import as the operator runs them in a station directory.
#include <gtest/gtest.h>

#include <string>

#include "common/config_record.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "exchange/adif.h"
#include "support/program_run.h"
#include "support/station.h"

namespace {

// Runs the rivlog program as a separate process in a temporary station directory and checks its
// exit status, its exact text and the files it leaves. The fixture installs prefix, country and
// DXCC tables that are linked by country numbers 1 and 2. Tests store QSOs as raw log records, run
// a command, then read the result back through the ADIF parser, the log reader or the DX cells.
// Steps inside a test build on files left by earlier runs, so their order matters. The last test
// skips the fixture because it needs a directory without tables.
class RivlogAdifTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The write calls return a value that tests true on failure, hence ASSERT_FALSE. A fatal
    // failure in SetUp keeps the test body from running.
    ASSERT_FALSE(write_prefix_file(dir() / kPrefixFileName, {prefix_entry("I", 1), prefix_entry("DL", 2)}));
    ASSERT_FALSE(write_country_file(dir() / kCountryFileName,
                                    {country_entry("DL", 2, "GERMANIA"), country_entry("I", 1, "ITALIA")}));
    // Each row ties a country number to its DXCC entity: a DL call resolves to country 2, which
    // exports as 230.
    ASSERT_FALSE(exchange::write_dxcc_file(dir() / exchange::kDxccFileName, {{1, 248, "Italy"}, {2, 230, "Germany"}}));
  }
  const std::filesystem::path& dir() const { return tmp.path(); }
  // By default error text joins the captured output, and standard input is empty so that a run
  // cannot wait for the keyboard.
  ProgramRun rivlog(const std::string& args, const std::string& redirect = "2>&1 </dev/null") {
    return run_program(dir(), "rivlog", args, redirect);
  }
  void write_log(const std::string& name, const std::vector<QsoRecord>& qsos) {
    std::string bytes;
    for (const QsoRecord& q : qsos) {
      auto b = q.to_bytes();
      // A log is its fixed-size records back to back with no header, so the position in the vector
      // gives the QSO number, counted from 1.
      bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    ASSERT_FALSE(write_file_atomic(log_path(dir(), name), bytes));
  }
  // GoogleTest builds a new fixture object for each test, so no files carry over between tests.
  TempDir tmp;
};

TEST_F(RivlogAdifTest, ExportWritesTheRangeAndNeverReplacesAFileUnasked) {
  ProgramRun r = rivlog("export --log PROVA");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "rivlog export: PROVA.LOG does not exist\n");

  write_log("PROVA", {make_qso("01.02.24", "1200", "14", "SSB", "IK1AAA"),
                      make_qso("02.02.24", "0930", "7", "FT8", "DL1BBB", "-10", "-15", "JO40AB", "------------", '-',
                               '-', 2),
                      make_qso("03.02.24", "0930", "7", "CW", "DL1CCC", "599", "599", "------", "------------", '-',
                               '-', 2)});
  // Both ends of the range count, so 2 to 3 selects DL1BBB and DL1CCC. The lower-case name must
  // still find PROVA.
  r = rivlog("export --log prova --from 2 --to 3");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "PROVA: 2 QSOs written to PROVA.adi\n");
  const std::string adi = read_file(dir() / "PROVA.adi").bytes;
  const exchange::AdiFile f = exchange::parse_adi(adi);
  ASSERT_EQ(f.records.size(), 2u);
  EXPECT_EQ(f.records[0].get("DXCC").value_or(""), "230");

  r = rivlog("export --log PROVA");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "rivlog export: PROVA.adi already exists (--force replaces it)\n");
  // The refused run must leave the earlier two-record export byte for byte as it was.
  EXPECT_EQ(read_file(dir() / "PROVA.adi").bytes, adi);
  EXPECT_EQ(rivlog("export --log PROVA --force -o tutto.adi").status, 0);
  EXPECT_EQ(exchange::parse_adi(read_file(dir() / "tutto.adi").bytes).records.size(), 3u);

  // A range starting past the third QSO fails with 1, while a reversed range or an unknown option
  // is a usage error, 2.
  EXPECT_EQ(rivlog("export --log PROVA --from 4").status, 1);
  EXPECT_EQ(rivlog("export --log PROVA --from 3 --to 2").status, 2);
  EXPECT_EQ(rivlog("export --log ../PROVA").status, 1);
  EXPECT_EQ(rivlog("export --bogus").status, 2);
  EXPECT_EQ(rivlog("export --help").status, 0);
}

TEST_F(RivlogAdifTest, ImportReportsDryRunsAndBuildsTheDxFile) {
  // Record 1 is new, 2 has a band without a code, 3 is new, and 4 repeats 1 because 083015 and
  // 0830 are the same minute. That gives 2 imported, 1 duplicate, 1 refused.
  const std::string adi =
      "<call:5>i1abc <qso_date:8>20240315 <time_on:6>083015 <band:3>20m <mode:3>FT8 <rst_sent:3>-15 "
      "<rst_rcvd:3>-09 <qsl_rcvd:1>Y <eor>\n"
      "<call:6>DL1ABC <qso_date:8>20240315 <time_on:4>0900 <band:3>60m <mode:2>CW <eor>\n"
      "<call:6>DL1ABC <qso_date:8>20240315 <time_on:4>0901 <band:3>40m <mode:2>CW <eor>\n"
      "<call:5>i1abc <qso_date:8>20240315 <time_on:4>0830 <band:3>20m <mode:3>FT8 <eor>\n";
  ASSERT_FALSE(write_file_atomic(dir() / "wsjtx_log.adi", adi));

  ProgramRun r = rivlog("import wsjtx_log.adi --log NUOVO --dry-run");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            "record 2 refused: band \"60M\" has no code here\n"
            "dry run, nothing written: wsjtx_log.adi: 2 imported, 1 duplicates, 1 refused\n");
  EXPECT_FALSE(std::filesystem::exists(dir() / "NUOVO.log"));

  r = rivlog("import wsjtx_log.adi --log NUOVO");
  EXPECT_EQ(r.status, 0) << r.output;
  LogFile log(dir(), "NUOVO");
  ASSERT_EQ(log.qso_count(), 2);
  EXPECT_EQ(fixed::raw(log.read(1)->callsign), "I1ABC     ");
  // Slots count from 1 and string indexes from 0, hence the minus 1. The FT8 QSO lands in the RTY
  // slot of band 14, and its QSL_RCVD of Y shows as R.
  EXPECT_EQ(read_dx_cells(dir(), "NUOVO", 1)[static_cast<size_t>(slot_for("14", "RTY") - 1)], 'R');

  r = rivlog("import wsjtx_log.adi --log NUOVO");
  // The refusal of record 2 is printed first, so the comparison starts at the file name. Both
  // stored QSOs and the repeated record now count as duplicates.
  EXPECT_EQ(r.output.substr(r.output.find("wsjtx")), "wsjtx_log.adi: 0 imported, 3 duplicates, 1 refused\n");

  // The field announces 8 characters but only 4 follow.
  ASSERT_FALSE(write_file_atomic(dir() / "broken.adi", "<CALL:5>K1ABC <QSO_DATE:8>2024"));
  r = rivlog("import broken.adi --log NUOVO");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "rivlog import: broken.adi: record 1: field \"QSO_DATE\" runs past the end of the file; nothing imported\n");
  EXPECT_EQ(log.qso_count(), 2);
  EXPECT_EQ(rivlog("import none.adi --log NUOVO").status, 1);
  EXPECT_EQ(rivlog("import --log NUOVO").status, 2);
}

// Log names from the command line and from rivanto.ini pass the rule of typed
// names: nothing outside the station directory is read or written.
TEST_F(RivlogAdifTest, LogNamesThatLeaveTheStationDirectoryAreRefused) {
  write_log("PROVA", {make_qso("01.02.24", "1200", "14", "SSB", "IK1AAA")});
  // TROPPOLUNGO has 11 characters and the limit is 8. No x.adi exists here, so the import must
  // complain about the log name, not the missing input.
  for (const char* args : {"export --log ../PROVA", "export --log /tmp/X", "import x.adi --log A/B",
                           "cabrillo --from 1 --to 1 --contest X --log ..", "export --log TROPPOLUNGO"}) {
    const ProgramRun r = rivlog(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_NE(r.output.find("is not a valid log name"), std::string::npos) << args << ": " << r.output;
  }
  ConfigRecord c;
  fixed::set(c.current_file, "../PROVA");
  ASSERT_FALSE(write_config_file(dir(), c));
  // Without --log the name comes from rivanto.ini, and an unusable one ends with status 2 instead
  // of the 1 given for typed names.
  const ProgramRun r = rivlog("export");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("no usable log set in rivanto.ini"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(dir() / "PROVA.adi"));
}

// "-" names standard input for import and standard output for export;
// --since keeps the QSOs from a date on.
TEST_F(RivlogAdifTest, StandardStreamsAndExportSinceADate) {
  write_log("PROVA", {make_qso("01.02.24", "1200", "14", "SSB", "IK1AAA"),
                      make_qso("01.02.24", "2400", "7", "CW", "DL1BBB", "599", "599", "------", "------------", '-',
                               '-', 2),  // 0000 of 02.02.24
                      make_qso("03.02.24", "0930", "7", "CW", "DL1CCC", "599", "579", "------", "------------", '-',
                               '-', 2)});
  // Dropping standard error leaves only the ADIF text for the parser.
  ProgramRun r = rivlog("export --log PROVA --since 20240202 -o -", "2>/dev/null </dev/null");
  EXPECT_EQ(r.status, 0);
  const exchange::AdiFile f = exchange::parse_adi(r.output);
  ASSERT_EQ(f.records.size(), 2u) << r.output;
  EXPECT_EQ(f.records[0].get("CALL").value_or(""), "DL1BBB");
  EXPECT_EQ(f.records[1].get("CALL").value_or(""), "DL1CCC");
  EXPECT_FALSE(std::filesystem::exists(dir() / "-"));
  // Redirections apply left to right: standard error takes over the captured stream before
  // standard output is discarded, so only the summary remains.
  r = rivlog("export --log PROVA --since 20240203 -o -", "2>&1 >/dev/null </dev/null");
  EXPECT_EQ(r.output, "PROVA: 1 QSOs written to standard output\n");
  // A date after the last QSO is no error; it reports zero QSOs.
  r = rivlog("export --log PROVA --since 20240204 --force");
  EXPECT_EQ(r.output, "PROVA: 0 QSOs written to PROVA.adi\n");
  // The bad dates are one digit short, a 29 February in a common year, absent, and written with
  // dashes.
  for (const char* bad : {"--since 2024020", "--since 20230229", "--since", "--since 2024-02-02"})
    EXPECT_EQ(rivlog(std::string("export --log PROVA ") + bad).status, 2) << bad;

  ASSERT_FALSE(write_file_atomic(dir() / "in.adi", "<CALL:5>I1ABC <QSO_DATE:8>20240315 <TIME_ON:4>0830 <BAND:3>20m "
                                                   "<MODE:2>CW <RST_SENT:3>599 <RST_RCVD:3>589 <EOR>\n"));
  r = rivlog("import - --log PROVA", "2>&1 <in.adi");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "standard input: 1 imported, 0 duplicates, 0 refused\n");
  // Three QSOs written above plus the one from standard input.
  EXPECT_EQ(LogFile(dir(), "PROVA").qso_count(), 4);
}

// A station directory without tables receives the installed ones before the
// import, so the imported QSOs get their countries.
TEST(RivlogDefaults, AnImportIntoABareStationFindsTheCountries) {
  TempDir bare;
  ASSERT_FALSE(write_file_atomic(bare.path() / "in.adi", "<CALL:5>I1ABC <QSO_DATE:8>20240315 <TIME_ON:4>0830 "
                                                         "<BAND:3>20m <MODE:2>CW <EOR>\n"));
  const ProgramRun r = run_program(bare.path(), "rivlog", "import in.adi --log NUOVO");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("rivlog: Copiati i files predefiniti: prefissi e paesi"), std::string::npos) << r.output;
  EXPECT_TRUE(std::filesystem::exists(bare.path() / kPrefixFileName));
  const std::optional<QsoRecord> q = LogFile(bare.path(), "NUOVO").read(1);
  ASSERT_TRUE(q);
  // The number depends on the installed tables, so the test asks only for a country above 0.
  EXPECT_GT(q->country_no, 0);
}

}  // namespace
