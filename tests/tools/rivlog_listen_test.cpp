// rivlog listen in a station directory: a test client's QSOs written with
// RIVANTO closed, one line each, SIGTERM ending it with status 0, and the
// refusals at start.
#include <signal.h>

#include <gtest/gtest.h>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/prefix_table.h"
#include "exchange/wsjtx_message.h"
#include "platform/udp_socket.h"
#include "support/child_process.h"
#include "support/program_run.h"
#include "support/station.h"

namespace {

constexpr int kWaitMs = 20000;  // generous: a loaded CI machine

const std::string kRivlog = std::string(RIV_BINARY_DIR) + "/rivlog";

// The fields set here are traced through to the log: 7'075'900 Hz comes out as "7" in the printed
// line, 03:12:15 as "0312", and the two reports follow in the order sent, received. Only the call
// varies, so two messages with the same call are equal and the second is a repeat.
exchange::WsjtxMessage ft8(const std::string& call) {
  exchange::WsjtxMessage m;
  m.type = exchange::WsjtxType::kQsoLogged;
  m.id = "JTDX";
  m.time_on = exchange::wsjtx_time(2027, 1, 4, 3, 12, 15);
  m.time_off = m.time_on;
  m.dx_call = call;
  m.dx_grid = "JO62QM";
  m.tx_hz = 7'075'900;
  m.mode = "FT8";
  m.report_sent = "-07";
  m.report_rcvd = "-15";
  return m;
}

// The port from the first line on standard error.
uint16_t listening_port(ChildProcess& p) {
  // Lines before the one with "listening" are read and dropped. An empty result from err_line ends
  // the loop, so a program that says nothing more fails the test here and the caller gets port 0.
  auto l = p.err_line(kWaitMs);
  while (l && l->find("listening") == std::string::npos) l = p.err_line(kWaitMs);
  EXPECT_TRUE(l);
  if (!l) return 0;
  const size_t at = l->find("port ");
  EXPECT_NE(at, std::string::npos) << *l;
  // std::stoi stops at the first character that is not a digit, so other text may follow the port
  // number.
  return at == std::string::npos ? 0 : static_cast<uint16_t>(std::stoi(l->substr(at + 5)));
}

TEST(RivlogListen, WritesEachQsoOnceAndEndsOnSigterm) {
  TempDir tmp;
  // Written before the program starts: the number 2 given to DL here is what country_no must show
  // at the end.
  ASSERT_FALSE(write_prefix_file(tmp.path() / kPrefixFileName, {prefix_entry("I", 1), prefix_entry("DL", 2)}));
  ASSERT_FALSE(write_country_file(tmp.path() / kCountryFileName,
                                  {country_entry("DL", 2, "GERMANIA"), country_entry("I", 1, "ITALIA")}));
  // Port 0 lets the system pick a free port, so parallel runs do not collide; the number is then
  // read back from standard error.
  ChildProcess p(tmp.path(), {kRivlog, "listen", "--log", "ft8", "--udp", "127.0.0.1:0"});
  ASSERT_TRUE(p.started());
  const uint16_t port = listening_port(p);
  ASSERT_NE(port, 0);
  // DL1ABC goes out twice. The repeat must print nothing, which shows when the second line read is
  // already number 2 with DL2XYZ.
  for (const char* call : {"DL1ABC", "DL1ABC", "DL2XYZ"})
    ASSERT_TRUE(udp_send({"127.0.0.1", port}, exchange::encode_wsjtx(ft8(call))));
  EXPECT_EQ(p.out_line(kWaitMs).value_or("none"), "1 DL1ABC 04.01.27 0312 7 FT8 -07 -15");
  EXPECT_EQ(p.out_line(kWaitMs).value_or("none"), "2 DL2XYZ 04.01.27 0312 7 FT8 -07 -15");
  // Both lines have been read by now, so the signal cannot overtake a QSO that still waits in the
  // socket.
  p.signal(SIGTERM);
  EXPECT_EQ(p.wait(kWaitMs), 0);
  const auto log = LogFile(tmp.path(), "FT8").read_range(1, 10);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].country_no, 2);
  EXPECT_EQ(fixed::raw(log[0].locator), "JO62QM");
  // slot_no counts from 1, the cells from 0.
  EXPECT_EQ(read_dx_cells(tmp.path(), "FT8", 2)[log[0].slot_no - 1], '-');
}

// In a station directory without tables the installed ones are copied
// first, so a received QSO finds its country.
TEST(RivlogListen, ABareStationGetsTheInstalledTablesFirst) {
  TempDir bare;
  ChildProcess p(bare.path(), {kRivlog, "listen", "--log", "ft8", "--udp", "127.0.0.1:0"});
  ASSERT_TRUE(p.started());
  const uint16_t port = listening_port(p);
  ASSERT_NE(port, 0);
  ASSERT_TRUE(udp_send({"127.0.0.1", port}, exchange::encode_wsjtx(ft8("DL1ABC"))));
  EXPECT_TRUE(p.out_line(kWaitMs));
  p.signal(SIGTERM);
  EXPECT_EQ(p.wait(kWaitMs), 0);
  EXPECT_TRUE(std::filesystem::exists(bare.path() / kPrefixFileName));
  const std::optional<QsoRecord> q = LogFile(bare.path(), "FT8").read(1);
  ASSERT_TRUE(q);
  // The number depends on the installed tables, so the test asks only that a country was found.
  EXPECT_GT(q->country_no, 0);
}

TEST(RivlogListen, RefusesWithoutAUsableLogOrPort) {
  TempDir tmp;
  ProgramRun r = run_program(tmp.path(), "rivlog", "listen --udp 127.0.0.1:0");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "rivlog listen: no usable log set in rivanto.ini: name one with --log (rivlog listen --help)\n");
  ASSERT_FALSE(write_file_atomic(log_path(tmp.path(), "OLD"), std::string(60, ' ')));
  r = run_program(tmp.path(), "rivlog", "listen --log OLD --udp 127.0.0.1:0");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("old 2.9 format"), std::string::npos) << r.output;
  // 99999 has the form of a number but lies above 65535, the highest port there is.
  r = run_program(tmp.path(), "rivlog", "listen --log NEW --udp 127.0.0.1:99999");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "rivlog listen: cannot listen on 127.0.0.1:99999: '99999' is not a port number\n");
}

}  // namespace
