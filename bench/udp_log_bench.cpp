// Speed of a QSO received from a digital-mode program: from the datagram on
// the socket to the record on disk (decoding, the duplicate test over the
// whole log, the append with its flush and the .dx merge), against the
// plain append of a typed QSO through the same path. Logs of 1000 and
// 30000 QSOs.
#include <benchmark/benchmark.h>

#include <string>

#include "common/log_file.h"
#include "exchange/wsjtx_message.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/udp_log.h"
#include "platform/udp_socket.h"
#include "support/station.h"

namespace {

QsoRecord old_qso(int k) {
  return make_qso("22.12.26", "1200", "14", "SSB", "I" + std::to_string(k), "59", "59", "JN45AA", "------------", '-',
                  '-', 1);
}

// A station with a log of n QSOs; a new callsign for every QSO written.
// Every 1000 QSOs the log is cut back to its n QSOs (outside the timing), so
// it stays near its size and below the QSO limit.
struct BenchStation {
  explicit BenchStation(int n) : n(n) {
    s.use_tiny_tables();
    write_generated_log(s.dir(), "PROVA", n, old_qso, true);
  }
  std::string call(benchmark::State& state) {
    if (++k % 1000 == 0) {
      state.PauseTiming();
      std::filesystem::resize_file(log_path(s.dir(), "PROVA"), static_cast<uintmax_t>(n) * kQsoRecordSize);
      state.ResumeTiming();
    }
    return "DL" + std::to_string(k) + "X";
  }
  TestStation s;
  int n, k = 0;
};

void BM_PlainAppend(benchmark::State& state) {
  BenchStation b(static_cast<int>(state.range(0)));
  AppState& st = b.s.st;
  for (auto _ : state) {
    st.current_qso = make_qso("04.01.27", "0312", "14", "FT8", b.call(state), "-12", "+05", "JO62", "------------", '-',
                              '-', 2);
    st.qso_count = LogFile(st.dir, st.log_name).qso_count();
    benchmark::DoNotOptimize(write_qso(st, st.qso_count + 1));
    update_dx_status(st);
  }
}
BENCHMARK(BM_PlainAppend)->Arg(1000)->Arg(kMaxQsos - 2000)->Unit(benchmark::kMicrosecond);

void BM_DatagramToDisk(benchmark::State& state) {
  BenchStation b(static_cast<int>(state.range(0)));
  AppState& st = b.s.st;
  std::string why;
  auto listener = UdpListener::open("127.0.0.1:0", &why);
  const UdpEndpoint to{"127.0.0.1", listener->port()};
  exchange::WsjtxMessage m;
  m.type = exchange::WsjtxType::kQsoLogged;
  m.time_on = m.time_off = exchange::wsjtx_time(2027, 1, 4, 3, 12, 15);
  m.tx_hz = 14'075'512;
  m.mode = "FT8";
  m.report_sent = "-12";
  m.report_rcvd = "+05";
  m.dx_grid = "JO62";
  int written = 0;
  for (auto _ : state) {
    m.dx_call = b.call(state);
    state.PauseTiming();
    const std::string bytes = exchange::encode_wsjtx(m);
    state.ResumeTiming();
    udp_send(to, bytes);
    listener->wait(1000);
    for (const UdpQsoResult& r : listener->poll(st)) written += r.kind == UdpQsoResult::Kind::kWritten;
  }
  if (written != state.iterations()) state.SkipWithError("a QSO was not written");
}
BENCHMARK(BM_DatagramToDisk)->Arg(1000)->Arg(kMaxQsos - 2000)->Unit(benchmark::kMicrosecond);

}  // namespace
