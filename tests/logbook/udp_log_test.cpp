// QSOs from the digital-mode programs over UDP: a test client sends the
// messages of logged QSOs to the listener of a headless station; the QSO
// lands once, with every field, from the main menu or with QSO entry open,
// and the refusals are said on the top row.
#include <cerrno>

#include <gtest/gtest.h>

#include "common/config_record.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "exchange/wsjtx_message.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/udp_log.h"
#include "logbook/core/ui.h"
#include "logbook/scrivi/entry.h"
#include "platform/udp_socket.h"
#include "support/station.h"

namespace {

using exchange::WsjtxMessage;
using exchange::WsjtxType;

WsjtxMessage logged(const std::string& call, uint64_t hz = 14'075'512, int minute = 58) {
  WsjtxMessage m;
  m.type = WsjtxType::kQsoLogged;
  m.id = "WSJT-X";
  m.time_on = exchange::wsjtx_time(2027, 1, 3, 23, minute, 45);
  m.time_off = m.time_on;
  m.dx_call = call;
  m.dx_grid = "JO62";
  m.tx_hz = hz;
  m.mode = "FT8";
  m.report_sent = "-12";
  m.report_rcvd = "+05";
  m.comments = "tnx qso";
  return m;
}

WsjtxMessage logged_adif(const std::string& call, int minute = 58) {
  WsjtxMessage m;
  m.type = WsjtxType::kLoggedAdif;
  m.adif = "WSJT-X ADIF Export<eoh>\n<call:" + std::to_string(call.size()) + ">" + call +
           " <gridsquare:4>JO62 <mode:3>FT8 <rst_sent:3>-12 <rst_rcvd:3>+05 <qso_date:8>20270103 <time_on:6>23" +
           std::to_string(minute) + "45 <band:3>20m <freq:9>14.075512 <comment:7>tnx qso <eor>";
  return m;
}

struct UdpStation {
  UdpStation() {
    s.use_tiny_tables();
    std::string why;
    s.st.io.udp = UdpListener::open("127.0.0.1:0", &why);
    EXPECT_TRUE(s.st.io.udp) << why;
  }
  void send(const WsjtxMessage& m) {
    ASSERT_TRUE(udp_send({"127.0.0.1", s.st.io.udp->port()}, exchange::encode_wsjtx(m)));
  }
  void send_pair(const std::string& call) {
    send(logged(call));
    send(logged_adif(call));
  }
  std::string notice() { return s.text(1, 18, kUdpNoticeWidth); }
  TestStation s;
};

TEST(UdpLog, ThePairOfOneQsoGivesOneRecordOnceAndTheNoticeGoes) {
  UdpStation u;
  TestStation& s = u.s;
  s.write_log({make_qso("02.01.27", "1200", "14", "SSB", "I1AAA")});
  u.send_pair("DL1ABC");
  refresh_status_line(s.st);
  auto log = s.read_log();
  ASSERT_EQ(log.size(), 2u);
  const QsoRecord want =
      make_qso("03.01.27", "2358", "14", "FT8", "DL1ABC", "-12", "+05", "JO62", "TNX QSO", '-', '-', 2);
  EXPECT_EQ(log[1].to_bytes(), want.to_bytes());
  EXPECT_EQ(s.dx_cell(2, log[1].slot_no), "-");
  EXPECT_EQ(u.notice(), "DL1ABC 2        ");
  EXPECT_EQ(s.st.qso_count, 0);  // the screens' count is theirs

  // The pair again, and each message alone again: nothing.
  u.send_pair("DL1ABC");
  u.send(logged_adif("DL1ABC"));
  refresh_status_line(s.st);
  EXPECT_EQ(s.read_log().size(), 2u);

  // Either message alone writes its QSO.
  u.send(logged_adif("DL2BBB", 30));
  u.send(logged("DL3CCC", 14'075'512, 31));
  refresh_status_line(s.st);
  log = s.read_log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(fixed::raw(log[2].callsign), "DL2BBB    ");
  EXPECT_EQ(fixed::raw(log[2].utc_time), "2330");
  EXPECT_EQ(fixed::raw(log[3].callsign), "DL3CCC    ");
  EXPECT_EQ(u.notice(), "DL3CCC 4        ");

  // A QSO that another program appended meanwhile is seen too.
  LogFile(s.dir(), "PROVA").append(
      make_qso("03.01.27", "2332", "14", "FT8", "DL4DDD", "-01", "-02", "JO62", "------------", '-', '-', 2));
  u.send(logged("DL4DDD", 14'075'512, 32));
  refresh_status_line(s.st);
  EXPECT_EQ(s.read_log().size(), 5u);

  // A few seconds later the frame line is back.
  s.clock.advance_ms(6000);
  refresh_status_line(s.st);
  EXPECT_EQ(u.notice(), repeat("═", kUdpNoticeWidth));
  EXPECT_EQ(s.beeps(), 0);
}

TEST(UdpLog, QsosTheLogCannotHoldAreRefusedWithTheirCause) {
  UdpStation u;
  TestStation& s = u.s;
  // 60 m has no band code; a callsign QSO entry refuses.
  u.send(logged("DL1ABC", 5'357'000));
  refresh_status_line(s.st);
  EXPECT_EQ(u.notice(), "BANDA ASSENTE   ");
  u.send(logged("DL1#ABC"));
  refresh_status_line(s.st);
  EXPECT_EQ(u.notice(), "NOMINATIVO ERR. ");
  EXPECT_FALSE(s.exists("PROVA.log"));
  // No log chosen.
  s.st.log_name = "";
  u.send(logged("DL1ABC"));
  refresh_status_line(s.st);
  EXPECT_EQ(u.notice(), "NESSUN LOG      ");
  // A log of the old format is never written to.
  s.st.log_name = "VECCHIO";
  s.write_file("VECCHIO.log", std::string(60, 'x'));
  u.send(logged("DL1ABC"));
  refresh_status_line(s.st);
  EXPECT_EQ(u.notice(), "LOG VECCHIO     ");
  EXPECT_EQ(s.read_file("VECCHIO.log"), std::string(60, 'x'));
  EXPECT_EQ(s.beeps(), 4);
}

// A disk that refuses the QSO: no window stops the screen (it would wait for
// a key the script does not hold), the notice says so, the log is as it was;
// the client's next send after the fault goes writes it once.
TEST(UdpLog, ADiskThatRefusesTheQsoIsToldInTheNoticeWithoutAWindow) {
  UdpStation u;
  TestStation& s = u.s;
  s.write_log({make_qso("02.01.27", "1200", "14", "SSB", "I1AAA")});
  const std::string before = s.read_file("PROVA.log");
  {
    DiskFault full(ENOSPC);
    ScopedFileSystem guard(&full);
    u.send(logged("DL1ABC"));
    refresh_status_line(s.st);
  }
  EXPECT_EQ(u.notice(), "QSO NON SCRITTO ");
  EXPECT_EQ(s.read_file("PROVA.log"), before);
  u.send_pair("DL1ABC");
  refresh_status_line(s.st);
  ASSERT_EQ(s.read_log().size(), 2u);
  EXPECT_EQ(u.notice(), "DL1ABC 2        ");
}

TEST(UdpLog, TwoListenersOfOneStationWriteAMulticastQsoOnce) {
  TestStation s;
  s.use_tiny_tables();
  AppState other = s.st;  // a second program on the same log
  std::string why;
  s.st.io.udp = UdpListener::open("239.255.42.98:0", &why);
  ASSERT_TRUE(s.st.io.udp) << why;
  other.io.udp = UdpListener::open("239.255.42.98:" + std::to_string(s.st.io.udp->port()), &why);
  ASSERT_TRUE(other.io.udp) << why;
  ASSERT_TRUE(udp_send({"239.255.42.98", s.st.io.udp->port()}, exchange::encode_wsjtx(logged("DL1ABC"))));
  ASSERT_TRUE(s.st.io.udp->wait(5000));
  ASSERT_TRUE(other.io.udp->wait(5000));
  auto a = s.st.io.udp->poll(s.st);
  auto b = other.io.udp->poll(other);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0].kind, UdpQsoResult::Kind::kWritten);
  EXPECT_EQ(b[0].kind, UdpQsoResult::Kind::kDuplicate);
  EXPECT_EQ(s.read_log().size(), 1u);
}

TEST(UdpLog, AtTheMainMenu) {
  UdpStation u;
  TestStation& s = u.s;
  s.console.then([&] { u.send_pair("DL1ABC"); }).pause(200).then([&] {
    EXPECT_EQ(s.read_log().size(), 1u);
    EXPECT_EQ(u.notice(), "DL1ABC 1        ");
  });
  s.console.press(key::kEsc).type("SN");
  draw_main_screen(s.st);
  main_menu(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  EXPECT_EQ(s.read_log().size(), 1u);
}

TEST(UdpLog, WithQsoEntryOpenTheTypedQsoLandsAfterIt) {
  UdpStation u;
  TestStation& s = u.s;
  s.write_log({make_qso("02.01.27", "1200", "14", "SSB", "I1AAA")});
  // The Status of the program gives the band and mode to start from.
  WsjtxMessage status;
  status.type = WsjtxType::kStatus;
  status.dial_hz = 7'074'000;
  status.mode = "FT4";
  u.send(status);
  s.console.type("1");
  s.fields({"030127"});
  s.console.then([&] { u.send_pair("DL1ABC"); }).pause(200).then([&] {
    EXPECT_EQ(s.text(4, 1, 35), "║    2│03.01.27│2358│14 │FT8│DL1ABC");
    EXPECT_EQ(u.notice(), "DL1ABC 2        ");
  });
  s.fields({"1201"});
  s.console.then([&] { EXPECT_EQ(s.text(10, 16, 3), "7■ "); });
  s.fields({""});
  s.console.then([&] { EXPECT_EQ(s.text(10, 21, 4), "FT4■"); });
  s.fields({"", "I1BBB", "", "", "", "", "", ""});
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  const auto log = s.read_log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(fixed::raw(log[0].callsign), "I1AAA     ");
  EXPECT_EQ(fixed::raw(log[1].callsign), "DL1ABC    ");
  EXPECT_EQ(fixed::raw(log[2].callsign), "I1BBB     ");
  EXPECT_EQ(fixed::raw(log[2].qso_date), "03.01.27");
  EXPECT_EQ(fixed::raw(log[2].band_code), "7  ");
  EXPECT_EQ(fixed::raw(log[2].mode_code), "FT4");
}

TEST(UdpLog, InContestWritingTheSerialNumbersAreNotTouched) {
  UdpStation u;
  TestStation& s = u.s;
  s.st.config.opt_serial_number = to_flag(true);
  s.write_log({make_qso("22.12.26", "0900", "144", "SSB", "I1AAA"), make_qso("22.12.26", "0901", "144", "SSB", "I1CCC")});
  s.console.type("2");
  s.fields({"221226", "1100", "", ""});
  s.console.then([&] { u.send_pair("DL1ABC"); }).pause(200);
  s.fields({"I1BBB", "", "", ""});
  s.fields({"1101", "DL2XYZ", "", "", ""});
  s.console.press(key::kEsc);
  qso_entry(s.st);
  EXPECT_EQ(s.console.keys_left(), 0u);
  const auto log = s.read_log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(fixed::raw(log[2].callsign), "DL1ABC    ");
  EXPECT_EQ(fixed::raw(log[2].rst_sent), "-12   ");
  EXPECT_EQ(fixed::raw(log[3].rst_sent), "59003 ");
  EXPECT_EQ(fixed::raw(log[4].rst_sent), "59004 ");
}

TEST(UdpLog, ASettingThatCannotBeUsedIsSaidOnTheStartScreen) {
  TestStation s;
  s.save_config();
  s.st.io.settings.udp = "nessuna";
  s.console.then([&] { EXPECT_EQ(s.text(24, 2, 56), "RIVANTO_UDP=nessuna non utilizzabile: nessun ascolto UDP"); });
  s.console.type("x").press(key::kEsc).type("SN");
  EXPECT_EQ(run_logbook(s.st), 0);
  EXPECT_FALSE(s.st.io.udp);
}

}  // namespace
