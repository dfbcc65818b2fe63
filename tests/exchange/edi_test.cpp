/*
 * Checks the EDI contest log at two levels: first the conversions that turn stored log fields into
 * EDI values, then the text built from a complete EdiLog. The two levels are not chained here. The
 * QSOs given to edi_text already hold converted values, such as mode "2" and date "240907", so a
 * failure points either to a conversion or to the layout. The tests touch no files and share no
 * state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "exchange/edi.h"
#include "exchange/qso_time.h"

namespace {

TEST(EdiFormat, ReportsBandsModesAndDates) {
  struct Split {
    const char* stored;
    const char* mode;
    const char* rst;
    const char* serial;
  };
  // The mode decides how many characters are the report: three for CW and RTY, two for SSB and FM.
  // So "599042" in CW is 599 and 042, while "591234" in FM is 59 and 1234. Short serials are
  // filled to three digits ("5991" gives 001), and a report without a serial leaves it empty.
  const Split splits[] = {
      {"59042 ", "SSB", "59", "042"},  {"599042", "CW ", "599", "042"}, {"591234", "FM ", "59", "1234"},
      {"599123", "RTY", "599", "123"},  // a cut "599" + four digits: what is stored
      {"59    ", "SSB", "59", ""},      {"599   ", "CW ", "599", ""},      {"5991", "CW", "599", "001"},
      {"5NN   ", "CW ", "5NN", ""},     {"------", "SSB", "---", ""},
  };
  for (const Split& s : splits) {
    SCOPED_TRACE(s.stored);
    const exchange::SplitReport r = exchange::split_report(s.stored, s.mode);
    EXPECT_EQ(r.rst, s.rst);
    EXPECT_EQ(r.serial, s.serial);
  }
  EXPECT_EQ(exchange::edi_band("144"), "144 MHz");
  EXPECT_EQ(exchange::edi_band("432"), "432 MHz");
  EXPECT_EQ(exchange::edi_band("1K3"), "1,3 GHz");
  EXPECT_EQ(exchange::edi_band("5K7"), "5,7 GHz");
  EXPECT_EQ(exchange::edi_band("10K"), "10 GHz");
  EXPECT_EQ(exchange::edi_band("50 "), "50 MHz");
  // An empty string marks a band without an EDI name; both the HF band here and 220 below give
  // one.
  EXPECT_EQ(exchange::edi_band("14 "), "");
  EXPECT_EQ(exchange::edi_band("220"), "");
  EXPECT_EQ(exchange::edi_mode("SSB"), "1");
  EXPECT_EQ(exchange::edi_mode("CW "), "2");
  EXPECT_EQ(exchange::edi_mode("AM "), "5");
  EXPECT_EQ(exchange::edi_mode("FM "), "6");
  EXPECT_EQ(exchange::edi_mode("RTY"), "7");
  EXPECT_EQ(exchange::edi_mode("STV"), "8");
  EXPECT_EQ(exchange::edi_mode("PKT"), "0");
  EXPECT_EQ(exchange::edi_mode("FT8"), "0");
  struct When {
    const char* date;
    const char* time;
    const char* expected;  // "YYYY-MM-DD HHMM", "" when refused
  };
  // Two-digit years up to 49 fall in 2000 and from 50 in 1900. 2400 moves to 0000 of the next day,
  // across a year end and into 29 February of a leap year. Impossible dates, minute 60, 2401 and
  // an incomplete time are refused.
  const When whens[] = {
      {"07.09.24", "1402", "2024-09-07 1402"}, {"31.12.49", "0001", "2049-12-31 0001"},
      {"01.01.50", "2359", "1950-01-01 2359"}, {"31.12.26", "2400", "2027-01-01 0000"},
      {"28.02.24", "2400", "2024-02-29 0000"}, {"*7.09.24", "1402", ""},
      {"31.02.24", "1200", ""},                {"07.09.24", "1260", ""},
      {"07.09.24", "2401", ""},                {"07.09.24", "12 ", ""},
  };
  for (const When& w : whens) {
    SCOPED_TRACE(std::string(w.date) + " " + w.time);
    const auto t = exchange::utc_date_time(w.date, w.time);
    // A refused date gives an empty result, which must not be dereferenced; it is compared as "".
    EXPECT_EQ(t ? t->yyyy + "-" + t->mm + "-" + t->dd + " " + t->hhmm : "", w.expected);
  }
}

// The three QSO lines of the format note's example.
TEST(EdiFormat, QsoLinesOfTheExample) {
  exchange::EdiLog log;
  log.header.odx_call = "OK1KIR";
  log.header.odx_locator = "JO70VA";
  log.header.odx_km = 709;
  log.remarks = {"Thanks for the QSOs"};
  log.created_by = "example";
  auto qso = [](const char* time, const char* call, const char* mode, const char* rst, const char* nr,
                const char* rnr, const char* wwl, long long points, bool new_wwl, bool new_dxcc, bool dupe) {
    exchange::EdiQso q;
    q.date = "240907";
    q.time = time;
    q.call = call;
    q.mode = mode;
    q.sent_rst = q.rcvd_rst = rst;
    q.sent_nr = nr;
    q.rcvd_nr = rnr;
    q.rcvd_locator = wwl;
    q.points = points;
    q.new_square = new_wwl;
    q.new_country = new_dxcc;
    q.dupe = dupe;
    return q;
  };
  // The third QSO repeats the first and still carries 709 points. The expected line shows 0 and a
  // D, so edi_text itself drops the points of a duplicate.
  log.qsos = {qso("1402", "OK1KIR", "2", "599", "001", "014", "JO70VA", 709, true, true, false),
              qso("1410", "IK2AAA", "1", "59", "002", "055", "JN45OL", 6, true, false, false),
              qso("1420", "OK1KIR", "2", "599", "003", "017", "JO70VA", 709, false, false, true)};
  const std::string text = exchange::edi_text(log);
  EXPECT_EQ(text.substr(0, 14), "[REG1TEST;1]\r\n");
  // Matching one unbroken block also fixes the order of the sections and leaves no room for extra
  // lines. After the points come an empty field, N for a new square, N for a new country and D for
  // a duplicate; the second QSO, with only a new square, ends in ";;N;;".
  EXPECT_NE(text.find("\r\nCODXC=OK1KIR;JO70VA;709\r\n[Remarks]\r\nThanks for the QSOs\r\n[QSORecords;3]\r\n"
                      "240907;1402;OK1KIR;2;599;001;599;014;;JO70VA;709;;N;N;\r\n"
                      "240907;1410;IK2AAA;1;59;002;59;055;;JN45OL;6;;N;;\r\n"
                      "240907;1420;OK1KIR;2;599;003;599;017;;JO70VA;0;;;;D\r\n"
                      "[END;example]\r\n"),
            std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 15), "[END;example]\r\n");
}

TEST(EdiFormat, TextIsAsciiAndSeparatorsCannotSplitAField) {
  exchange::EdiLog log;
  log.header.contest_name = "GARA \x85 SUD";  // CP437 a-grave
  log.header.city = "FORL\x8D";               // CP437 i-grave
  exchange::EdiQso q;
  // A semicolon inside a value would add a field to the line. It becomes a blank, so the record
  // keeps its 14 separators even with nearly every field empty.
  q.call = "I0A;B";
  log.qsos = {q};
  const std::string text = exchange::edi_text(log);
  EXPECT_NE(text.find("TName=GARA a SUD\r\n"), std::string::npos);
  EXPECT_NE(text.find("RCity=FORLi\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n;;I0A B;;;;;;;;0;;;;\r\n"), std::string::npos);
}

}  // namespace
