// Confirmations of LoTW, eQSL and Club Log reports marked in a log: the
// matcher, the record rewrite, and rivlog confirm as the operator runs it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "exchange/adif.h"
#include "exchange/adif_confirm.h"
#include "support/program_run.h"
#include "support/station.h"

namespace {

using namespace exchange;

// Bands, modes, midnight, two QSOs with one station close in time, one
// QSO confirmed already, a portable call.
std::vector<QsoRecord> station_log() {
  // The tests refer to these QSOs by position from 1, so a new one belongs at the end. The two
  // characters near the end of the longer calls are QSL sent and QSL received, and the last number
  // is the country, which selects the row of the .dx file. Only QSO 6 starts with a received QSL,
  // 'R'.
  return {
      make_qso("15.03.24", "2350", "14", "CW", "IK0ABC", "599", "599"),                                  // 1
      make_qso("15.03.24", "1200", "14", "SSB", "DL1ABC", "59", "57", "------", "------------", 'I', '-', 2),  // 2
      make_qso("15.03.24", "1200", "7", "SSB", "DL1ABC", "59", "57", "------", "------------", 'I', '-', 2),   // 3
      make_qso("16.03.24", "0900", "7", "FT8", "OH2BH", "-10", "-12", "KP20  ", "------------", '-', '-', 3),  // 4
      make_qso("16.03.24", "0930", "7", "FT8", "OH2BH", "-08", "-11", "KP20  ", "------------", '-', '-', 3),  // 5
      make_qso("17.03.24", "1000", "14", "CW", "JA1XYZ", "599", "579", "------", "------------", 'I', 'R', 4), // 6
      make_qso("17.03.24", "1100", "21", "RTY", "K1ABC", "599", "599", "------", "------------", '-', '-', 7), // 7
      make_qso("17.03.24", "1200", "28", "CW", "I5ABC/P", "599", "599"),                                 // 8
      make_qso("18.03.24", "2400", "14", "CW", "I1XYZ", "599", "599"),  // 9: 0000 of 19.03.24
  };
}

// LoTW's QSL report: free text and header, one field a line with comments,
// the end tag without a length.
const char* const kLotwReport =
    "ARRL Logbook of the World Status Report\n"
    "Generated at 2024-03-20 04:17:35\n"
    "for ik0xyz\n"
    "Query:\n"
    "    QSL ONLY: NO\n\n"
    "<PROGRAMID:4>LoTW\n"
    "<APP_LoTW_LASTQSL:19>2024-03-19 04:13:11\n\n"
    "<APP_LoTW_NUMREC:1>5\n\n"
    "<eoh>\n\n"
    "<APP_LoTW_OWNCALL:6>IK0XYZ\n<STATION_CALLSIGN:6>IK0XYZ\n<CALL:6>IK0ABC\n<BAND:3>20M\n"
    "<FREQ:8>14.02500\n<MODE:2>CW\n<APP_LoTW_MODEGROUP:2>CW\n<QSO_DATE:8>20240316 // QSO Date\n"
    "<TIME_ON:6>001000 // QSO Start Time\n<QSL_RCVD:1>Y\n<QSLRDATE:8>20240319\n"
    "<APP_LoTW_RXQSO:19>2024-03-19 04:13:11 // QSO record inserted/modified at LoTW\n<eor>\n\n"
    "<CALL:6>JA1XYZ\n<BAND:3>20M\n<MODE:2>CW\n<QSO_DATE:8>20240317\n<TIME_ON:4>1005\n<QSL_RCVD:1>Y\n<eor>\n\n"
    "<CALL:5>K1ABC\n<BAND:3>15M\n<MODE:4>MFSK\n<SUBMODE:3>FT4\n<APP_LoTW_MODEGROUP:4>DATA\n"
    "<QSO_DATE:8>20240317\n<TIME_ON:6>110500\n<QSL_RCVD:1>Y\n<eor>\n\n"
    "<CALL:5>I5ABC\n<BAND:3>10M\n<MODE:2>CW\n<QSO_DATE:8>20240317\n<TIME_ON:4>1200\n<QSL_RCVD:1>Y\n<eor>\n\n"
    "<CALL:6>IK0ABC\n<BAND:3>40M\n<MODE:2>CW\n<QSO_DATE:8>20240316\n<TIME_ON:4>0010\n<QSL_RCVD:1>N\n<eor>\n\n"
    "<APP_LoTW_EOF>\n";

// eQSL's inbox: no QSL_RCVD at all, 4-character grids, HHMM, lower-case tags.
const char* const kEqslInbox =
    "Received eQSLs for IK0XYZ\n"
    "<PROGRAMID:21>eQSL.cc DownloadInBox\n<ADIF_Ver:1>1\n<EOH>\n"
    "<call:6>DL1ABC<qso_date:8>20240315<time_on:4>1215<band:3>20m<mode:3>SSB<submode:3>USB<rst_sent:2>57"
    "<gridsquare:4>JO40<qsl_sent:1>Y<qsl_sent_via:1>E<qslmsg:3>TNX<app_eqsl_ag:1>Y<eor>\n"
    "<call:5>EA1XX<qso_date:8>20240318<time_on:4>1000<band:3>20m<mode:3>SSB<gridsquare:4>IN73<eor>\n";

// Club Log's export of the whole log: LOTW_QSL_RCVD, FREQ without BAND,
// a card requested (R) that confirms nothing, a verified (V) eQSL.
const char* const kClubLogExport =
    "Club Log ADIF export\n<ADIF_VER:5>3.1.4 <PROGRAMID:7>ClubLog <EOH>\n"
    "<CALL:5>OH2BH <QSO_DATE:8>20240316 <TIME_ON:6>092400 <FREQ:5>7.074 <MODE:3>FT8 <QSL_RCVD:1>N "
    "<LOTW_QSL_RCVD:1>Y <EOR>\n"
    "<CALL:6>DL1ABC <QSO_DATE:8>20240315 <TIME_ON:4>1200 <BAND:3>40m <MODE:3>SSB <QSL_RCVD:1>R <EOR>\n"
    "<CALL:7>I5ABC/P <QSO_DATE:8>20240317 <TIME_ON:4>1210 <BAND:3>10m <MODE:2>CW <EQSL_QSL_RCVD:1>V <EOR>\n";

// Keeps the order of the plan, so comparing the result with a list also checks that order.
std::vector<int> planned_qsos(const ConfirmPlan& p) {
  std::vector<int> out;
  for (const ConfirmUpdate& u : p.updates) out.push_back(u.qso);
  return out;
}

TEST(ConfirmPlan, EachLayoutConfirmsExactlyItsQsos) {
  const std::vector<QsoRecord> log = station_log();
  // The four results are kept apart: the QSOs to update, confirmations of QSOs already marked,
  // confirmations that fit no QSO, and records that confirm nothing.
  struct Case {
    const char* name;
    const char* report;
    std::vector<int> qsos;
    int already, unmatched, not_confirmations;
  };
  // In the LoTW report, 0010 on 16 March is 20 minutes after QSO 1 at 2350, and FT4 at 1105 fits
  // the RTY of QSO 7 as a data mode. JA1XYZ is marked already, I5ABC fits nothing, and the last
  // record says N. In the Club Log export, 0924 is 24 minutes from QSO 4 but 6 from QSO 5, so QSO
  // 5 is taken, its band derived from 7.074 MHz.
  const std::vector<Case> cases = {
      {"LoTW", kLotwReport, {1, 7}, 1, 1, 1},
      {"eQSL", kEqslInbox, {2}, 0, 1, 0},
      {"Club Log", kClubLogExport, {5, 8}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AdiFile f = parse_adif(c.report);
    // A parse error ends the test here, before a plan is made from a partly read report.
    ASSERT_TRUE(f.ok()) << f.error;
    const ConfirmPlan p = plan_confirm(f, log);
    EXPECT_EQ(planned_qsos(p), c.qsos);
    EXPECT_EQ(p.already_confirmed, c.already);
    EXPECT_EQ(p.unmatched.size(), static_cast<size_t>(c.unmatched));
    EXPECT_EQ(p.not_confirmations, c.not_confirmations);
    for (const ConfirmUpdate& u : p.updates) {
      // QSO numbers start at 1 and the vector at 0. The copy is compared first as it stands, then
      // with qsl_rcvd set, so a plan that altered another field would fail.
      QsoRecord want = log[static_cast<size_t>(u.qso - 1)];
      EXPECT_EQ(u.before, want);
      want.qsl_rcvd = 'R';
      EXPECT_EQ(u.after, want);
    }
  }
  const ConfirmPlan lotw = plan_confirm(parse_adif(kLotwReport), log);
  ASSERT_EQ(lotw.unmatched.size(), 1u);
  // Report records are counted from 1 after the header, so the header fields do not shift the
  // number.
  EXPECT_EQ(lotw.unmatched[0].record, 4);
  EXPECT_EQ(lotw.unmatched[0].call, "I5ABC");  // the log has I5ABC/P: whole calls compared
}

TEST(ConfirmPlan, TheWindowIsThirtyMinutesAcrossMidnightAndTheNearestWins) {
  const std::vector<QsoRecord> log = station_log();
  // Builds a report of one confirmed QSO and reduces its plan to one number: the QSO matched, 0
  // for none, -1 for one confirmed already. The -1 must be tested first, since such a plan has no
  // updates either and would read as 0.
  auto match = [&](const std::string& call, const std::string& date, const std::string& time,
                   const std::string& band, const std::string& mode) {
    // The lengths are taken from the strings, so a blank after a call is part of the value and
    // reaches the matcher.
    const std::string adi = "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>" + date +
                            "<TIME_ON:" + std::to_string(time.size()) + ">" + time + "<BAND:" +
                            std::to_string(band.size()) + ">" + band + "<MODE:" + std::to_string(mode.size()) + ">" +
                            mode + "<QSL_RCVD:1>Y<EOR>";
    const ConfirmPlan p = plan_confirm(parse_adi(adi), log);
    if (p.already_confirmed) return -1;
    return p.updates.empty() ? 0 : p.updates[0].qso;
  };
  struct Case {
    std::string call, date, time, band, mode;
    int qso;  // 0: no match
  };
  // The limit is inclusive and counts seconds: from 2350 to 0020 is exactly 30 minutes. In the
  // last case 2331 on 18 March is 29 minutes before the stored 2400; if that were taken as the
  // start of 18 March, the two would be more than 23 hours apart.
  const std::vector<Case> cases = {
      {"IK0ABC", "20240316", "0020", "20m", "CW", 1},     // 30 minutes after, over midnight
      {"IK0ABC", "20240316", "002001", "20m", "CW", 0},   // one second more
      {"IK0ABC", "20240315", "2320", "20m", "CW", 1},     // 30 minutes before
      {"IK0ABC", "20240315", "2350", "20m", "SSB", 0},    // another mode group
      {"ik0abc ", "20240315", "2350", "20m", "PCW", 1},   // letter case and blanks of the call
      {"OH2BH", "20240316", "0914", "40m", "FT8", 4},     // 14 minutes from QSO 4, 16 from QSO 5
      {"OH2BH", "20240316", "0916", "40m", "JT65", 5},    // the other way round; any data mode
      {"OH2BH", "20240316", "0915", "40m", "PSK31", 4},   // as near to both: the first
      {"DL1ABC", "20240315", "1200", "40m", "LSB", 3},    // same time on two bands: the band decides
      {"DL1ABC", "20240315", "1200", "20m", "AM", 2},     // SSB and AM are both phone
      {"JA1XYZ", "20240317", "1000", "20m", "CW", -1},    // confirmed already
      {"K1ABC", "20240317", "1100", "15m", "RTTY", 7},
      {"K1ABC", "20240317", "1100", "15m", "SSTV", 0},    // image is not data
      {"I1XYZ", "20240319", "000500", "20m", "CW", 9},    // a stored 2400 is midnight of the next day
      {"I1XYZ", "20240318", "2331", "20m", "CW", 9},
  };
  for (const Case& c : cases) EXPECT_EQ(match(c.call, c.date, c.time, c.band, c.mode), c.qso) << c.call << " " << c.time << " " << c.mode;

  // Two reports of one QSO (LoTW and eQSL in one file) confirm it once.
  const ConfirmPlan twice = plan_confirm(
      parse_adi("<CALL:6>IK0ABC<QSO_DATE:8>20240315<TIME_ON:4>2350<BAND:3>20m<MODE:2>CW<LOTW_QSL_RCVD:1>Y<EOR>"
                "<CALL:6>IK0ABC<QSO_DATE:8>20240315<TIME_ON:4>2351<BAND:3>20m<MODE:2>CW<EQSL_QSL_RCVD:1>Y<EOR>"),
      log);
  // The second report, a minute off, finds QSO 1 already in the plan. It counts as already
  // confirmed and adds no second update, although the log itself is still unmarked.
  EXPECT_EQ(planned_qsos(twice), std::vector<int>{1});
  EXPECT_EQ(twice.already_confirmed, 1);
}

TEST(ConfirmPlan, ConfirmationsWithoutAUsableQsoAreListedWithTheirReason) {
  const std::vector<QsoRecord> log = station_log();
  // Each record says Y, so none can drop out as not being a confirmation; what is wrong with it
  // has to appear among the unmatched.
  const std::string tail = "<QSL_RCVD:1>Y<EOR>\n";
  const ConfirmPlan p = plan_confirm(
      parse_adi("<QSO_DATE:8>20240316<TIME_ON:4>0010<BAND:3>20m<MODE:2>CW" + tail +
                "<CALL:6>IK0ABC<QSO_DATE:8>20240316<TIME_ON:4>0010<BAND:3>60m<MODE:2>CW" + tail +
                "<CALL:6>IK0ABC<QSO_DATE:8>20240316<TIME_ON:4>0010<MODE:2>CW" + tail +
                "<CALL:6>IK0ABC<QSO_DATE:8>20240316<TIME_ON:4>0010<BAND:3>20m" + tail +
                "<CALL:6>IK0ABC<QSO_DATE:8>20240230<TIME_ON:4>0010<BAND:3>20m<MODE:2>CW" + tail +
                "<CALL:6>IK0ABC<QSO_DATE:8>20240316<TIME_ON:4>0130<BAND:3>20m<MODE:2>CW" + tail),
      log);
  ASSERT_EQ(p.unmatched.size(), 6u);
  // The reasons follow the order of the records. 20240230 has eight digits but is no calendar day,
  // so the date is checked and not just its length. 0130 is 100 minutes after QSO 1, outside the
  // window, and that reason names the band and mode searched.
  const std::vector<std::string> reasons = {"no callsign", "band \"60M\" has no code here", "no band", "no mode",
                                            "no valid QSO_DATE and TIME_ON", "no QSO on 14 MHz CW within 30 minutes"};
  for (size_t i = 0; i < reasons.size(); ++i) {
    EXPECT_EQ(p.unmatched[i].record, static_cast<int>(i) + 1);
    EXPECT_EQ(p.unmatched[i].reason, reasons[i]);
  }
  EXPECT_TRUE(p.updates.empty());
}

TEST(ConfirmReader, TakesWhatTheServicesWrite) {
  const AdiFile f = parse_adif(kLotwReport);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.header.get("PROGRAMID").value_or(""), "LoTW");
  // The report ends with a tag that has no length. It must neither become a sixth record nor be
  // taken for an unfinished one.
  ASSERT_EQ(f.records.size(), 5u);
  // A comment after the value is not part of it; the end tag is no record.
  EXPECT_EQ(f.records[0].get("QSO_DATE").value_or(""), "20240316");
  // The report spells the tag APP_LoTW_RXQSO; the lookup in capitals shows that field names ignore
  // case. The value contains blanks and colons and must stop at its 19 characters, before the
  // comment.
  EXPECT_EQ(f.records[0].get("APP_LOTW_RXQSO").value_or(""), "2024-03-19 04:13:11");
  EXPECT_EQ(f.unterminated_record, 0);
  // UTF-8 counted in characters is still recognised before a comment.
  const AdiFile utf8 = parse_adi("<NAME:6>J\xC3\xBCrgen // name\n<CALL:5>I1ABC<EOR>");
  ASSERT_TRUE(utf8.ok());
  // The declared length 6 counts the letters, but the name takes 7 bytes in UTF-8. Cutting at 6
  // bytes would lose the final n.
  EXPECT_EQ(utf8.records[0].get("NAME").value_or(""), "J\xC3\xBCrgen");
  // The inbox carries no QSL_RCVD, so being in it is itself the confirmation. Recognising it
  // matters: a Club Log export must not get the same treatment, as its records may say N or R.
  EXPECT_TRUE(is_eqsl_inbox(parse_adif(kEqslInbox)));
  EXPECT_FALSE(is_eqsl_inbox(parse_adif(kClubLogExport)));
}

// A log is its records end to end, with no header and no separators. log_with_confirmed() relies
// on this to find a record by multiplication.
std::string log_bytes(const std::vector<QsoRecord>& qsos) {
  std::string bytes;
  for (const QsoRecord& q : qsos) {
    const auto b = q.to_bytes();
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return bytes;
}

// A record that another program changed after the plan read it is left alone.
TEST(ConfirmCommit, ARecordChangedSinceItWasReadIsLeftAlone) {
  TempDir dir;
  std::vector<QsoRecord> log = station_log();
  ASSERT_FALSE(write_file_atomic(log_path(dir.path(), "PROVA"), log_bytes(log)));
  // The .dx file is built from the log, so the log has to be written first.
  ASSERT_TRUE(create_dx_file(dir.path(), "PROVA").ok);
  const ConfirmPlan plan = plan_confirm(parse_adif(kLotwReport), log);
  ASSERT_EQ(planned_qsos(plan), (std::vector<int>{1, 7}));
  // QSO 1 is corrected meanwhile (its notes).
  LogFile file(dir.path(), "PROVA");
  // The change is made in memory and on disk alike, so log[0] serves below as the expected content
  // of the record.
  fixed::set(log[0].notes, "CORRETTO");
  ASSERT_TRUE(file.write(1, log[0]));

  // The plan still holds QSO 1 without the notes. The difference is not an error: the record is
  // listed in changed, and the commit goes on to QSO 7.
  const ConfirmCommit c = commit_confirm(dir.path(), "PROVA", plan);
  EXPECT_FALSE(c.error);
  EXPECT_EQ(c.written, 1);
  EXPECT_EQ(c.changed, std::vector<int>{1});
  // Comparing the whole record shows both that the notes survived and that no 'R' was added.
  EXPECT_EQ(*file.read(1), log[0]);
  EXPECT_EQ(file.read(7)->qsl_rcvd, 'R');
  // Slots count from 1, cells from 0. K1ABC is country 7, and its RTY cell on 21 MHz follows the
  // log record.
  EXPECT_EQ(read_dx_cells(dir.path(), "PROVA", 7)[static_cast<size_t>(slot_for("21", "RTY") - 1)], 'R');
  // The .dx cell of a skipped record must stay as it was, or the file would show a confirmation
  // the log does not have.
  EXPECT_EQ(read_dx_cells(dir.path(), "PROVA", 1)[static_cast<size_t>(slot_for("14", "CW") - 1)], '-');
}

// The disk fails after the first record: it stands, the rest is as it was,
// and the failure is reported.
struct FailingSecondWrite : FileSystem {
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) override {
    // Only the second call fails, and later ones pass through again. The test needs that second
    // call to be the write of QSO 8, so another pwrite made earlier in a commit would move the
    // failure elsewhere.
    if (++writes == 2) {
      errno = ENOSPC;
      return -1;
    }
    return FileSystem::pwrite(fd, buf, n, offset);
  }
  int writes = 0;
};

TEST(ConfirmCommit, AFailedWriteStopsAndIsReported) {
  TempDir dir;
  const std::vector<QsoRecord> log = station_log();
  ASSERT_FALSE(write_file_atomic(log_path(dir.path(), "PROVA"), log_bytes(log)));
  const ConfirmPlan plan = plan_confirm(parse_adif(kClubLogExport), log);
  ASSERT_EQ(planned_qsos(plan), (std::vector<int>{5, 8}));
  ConfirmCommit c;
  {
    // The replacement must be declared before the guard that refers to it, so that it is destroyed
    // after the guard. The block ends before the log is read back, so the checks use the normal
    // file system, and c is declared outside to outlive it.
    FailingSecondWrite fs;
    ScopedFileSystem guard(&fs);
    c = commit_confirm(dir.path(), "PROVA", plan);
  }
  // A write that fails midway is reported in write_error, not in error. A caller that looks at
  // error alone would take this commit for a complete one.
  EXPECT_FALSE(c.error);
  EXPECT_EQ(c.written, 1);
  EXPECT_NE(c.write_error.find("PROVA.log: disco pieno"), std::string::npos) << c.write_error;
  LogFile file(dir.path(), "PROVA");
  EXPECT_EQ(file.read(5)->qsl_rcvd, 'R');
  // QSO 8 must equal its original in full, with no part of the failed write in it.
  EXPECT_EQ(*file.read(8), log[7]);
}

class RivlogConfirmTest : public ::testing::Test {
 protected:
  // The order counts for the log and its .dx file, which is built from the log. The three reports
  // lie in the directory where rivlog runs, so the tests can name them without a path.
  void SetUp() override {
    ASSERT_FALSE(write_prefix_file(dir() / kPrefixFileName, {prefix_entry("I", 1), prefix_entry("DL", 2)}));
    ASSERT_FALSE(write_country_file(dir() / kCountryFileName,
                                    {country_entry("DL", 2, "GERMANIA"), country_entry("I", 1, "ITALIA")}));
    ASSERT_FALSE(write_file_atomic(log_path(dir(), "PROVA"), log_bytes(station_log())));
    ASSERT_TRUE(create_dx_file(dir(), "PROVA").ok);
    ASSERT_FALSE(write_file_atomic(dir() / "lotwreport.adi", kLotwReport));
    ASSERT_FALSE(write_file_atomic(dir() / "inbox.adi", kEqslInbox));
    ASSERT_FALSE(write_file_atomic(dir() / "clublog.adi", kClubLogExport));
  }
  const std::filesystem::path& dir() const { return tmp.path(); }
  // Standard error is merged into the output by default, so the exact comparisons cover messages
  // and summary together. A caller that feeds a report through standard input passes its own
  // redirection.
  ProgramRun rivlog(const std::string& args, const std::string& redirect = "2>&1 </dev/null") {
    return run_program(dir(), "rivlog", args, redirect);
  }
  std::string log_now() const { return read_file(log_path(dir(), "PROVA")).bytes; }
  std::string dx_now() const { return read_file(dx_path(dir(), "PROVA")).bytes; }
  // The log as it started with the QSL received field of the given QSOs set.
  static std::string log_with_confirmed(const std::vector<int>& qsos) {
    std::string bytes = log_bytes(station_log());
    // Record n starts at (n - 1) * kQsoRecordSize, and the QSL received field is its byte 59.
    // Patching raw bytes keeps the expected log independent of the code that rewrites records.
    for (int n : qsos) bytes[static_cast<size_t>(n - 1) * kQsoRecordSize + 59] = 'R';
    return bytes;
  }
  char dx_cell(int country, const char* band, const char* mode) const {
    return read_dx_cells(dir(), "PROVA", country)[static_cast<size_t>(slot_for(band, mode) - 1)];
  }
  TempDir tmp;
};

TEST_F(RivlogConfirmTest, ReportsOfTheThreeServicesConfirmTheirQsosAndNothingElse) {
  // Taken before the dry run, which must leave the .dx file as well as the log byte for byte the
  // same.
  const std::string dx_before = dx_now();
  ProgramRun r = rivlog("confirm lotwreport.adi --log PROVA --dry-run");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output,
            "record 4 I5ABC: not matched (no QSO with this callsign)\n"
            "dry run, nothing written: lotwreport.adi: 2 confirmed now, 1 already confirmed, 1 not matched, "
            "1 not confirmations\n");
  EXPECT_EQ(log_now(), log_bytes(station_log()));
  EXPECT_EQ(dx_now(), dx_before);

  r = rivlog("confirm lotwreport.adi --log PROVA");
  EXPECT_EQ(r.status, 0) << r.output;
  // The line on the unmatched record comes before the summary and is cut off here. If the name
  // were missing, find would return npos and substr would throw, which fails the test too.
  EXPECT_EQ(r.output.substr(r.output.find("lotwreport")),
            "lotwreport.adi: 2 confirmed now, 1 already confirmed, 1 not matched, 1 not confirmations\n");
  // The whole file is compared, so a change to a neighbouring record or to any other field would
  // show.
  EXPECT_EQ(log_now(), log_with_confirmed({1, 7}));
  EXPECT_EQ(dx_cell(1, "14", "CW"), 'R');
  EXPECT_EQ(dx_cell(7, "21", "RTY"), 'R');

  // The eQSL inbox from standard input.
  r = rivlog("confirm - --log PROVA", "2>&1 <inbox.adi");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output,
            "record 2 EA1XX: not matched (no QSO with this callsign)\n"
            "standard input: 1 confirmed now, 0 already confirmed, 1 not matched, 0 not confirmations\n");
  EXPECT_EQ(dx_cell(2, "14", "SSB"), 'R');
  EXPECT_EQ(dx_cell(2, "7", "SSB"), 'I');  // QSO 3, the same station on 40 m, is not confirmed

  r = rivlog("confirm clublog.adi --log PROVA");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "clublog.adi: 2 confirmed now, 0 already confirmed, 0 not matched, 1 not confirmations\n");
  // The runs add up: 1 and 7 from LoTW, 2 from eQSL, 5 and 8 from Club Log. QSO 6 is not listed
  // because it carried its 'R' from the start.
  EXPECT_EQ(log_now(), log_with_confirmed({1, 2, 5, 7, 8}));
  // The .dx is what a build from the whole log gives.
  const std::string dx_after = dx_now();
  ASSERT_TRUE(create_dx_file(dir(), "PROVA").ok);
  EXPECT_EQ(dx_now(), dx_after);

  // A second run finds them all confirmed.
  r = rivlog("confirm lotwreport.adi --log PROVA");
  EXPECT_EQ(r.output.substr(r.output.find("lotwreport")),
            "lotwreport.adi: 0 confirmed now, 3 already confirmed, 1 not matched, 1 not confirmations\n");
  EXPECT_EQ(log_now(), log_with_confirmed({1, 2, 5, 7, 8}));
}

TEST_F(RivlogConfirmTest, NothingIsWrittenOnAnErrorOrALockedLog) {
  const std::string log_before = log_now(), dx_before = dx_now();
  // The date field announces 8 characters but only 4 follow, so the length points past the end of
  // the file.
  ASSERT_FALSE(write_file_atomic(dir() / "broken.adi", "<CALL:6>IK0ABC <QSO_DATE:8>2024"));
  struct Case {
    std::string args;
    int status;
    std::string output;
  };
  // Status 1 means the run failed on its input, 2 that the command line was wrong. Neither a.adi
  // nor b.adi exists, yet the complaint is about their number, so the arguments are checked before
  // a file is opened.
  const std::vector<Case> cases = {
      {"confirm broken.adi --log PROVA", 1,
       "rivlog confirm: broken.adi: record 1: field \"QSO_DATE\" runs past the end of the file; nothing confirmed\n"},
      {"confirm none.adi --log PROVA", 1, "rivlog confirm: none.adi: file not found; nothing confirmed\n"},
      {"confirm --log PROVA", 2, "rivlog confirm: no report file named (rivlog confirm --help)\n"},
      {"confirm a.adi b.adi --log PROVA", 2, "rivlog confirm: one report file at a time (rivlog confirm --help)\n"},
      {"confirm lotwreport.adi --log PROVA --bogus", 2, "rivlog confirm: unknown option '--bogus' (rivlog confirm --help)\n"},
      {"confirm lotwreport.adi --log ALTRO", 1, "rivlog confirm: ALTRO.LOG does not exist\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = rivlog(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.output, c.output) << c.args;
  }
  {
    // Another program is replacing the log.
    FileLock other(log_path(dir(), "PROVA"), 0);
    ASSERT_TRUE(other.held());
    const ProgramRun r = rivlog("confirm lotwreport.adi --log PROVA");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("nothing confirmed"), std::string::npos) << r.output;
  }
  // These two checks cover all the cases of the table as well as the locked run.
  EXPECT_EQ(log_now(), log_before);
  EXPECT_EQ(dx_now(), dx_before);
  // Help needs no report file; without --help the same command line would end with status 2.
  EXPECT_EQ(rivlog("confirm --help").status, 0);
}

}  // namespace
