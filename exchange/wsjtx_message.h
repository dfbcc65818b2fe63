// The UDP messages of the digital-mode programs (WSJT-X, JTDX, JS8Call,
// MSHV): one datagram in, one decoded message or nothing out, and the QSO
// of a "QSO Logged" or "Logged ADIF" message as a record of this log.
//
// Entry points:
//   decode_wsjtx       datagram bytes -> message (nullopt: drop it)
//   encode_wsjtx       message -> datagram bytes (test clients, benchmarks)
//   qso_from_wsjtx     a QSO message -> one QsoRecord, or the reason why not
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/prefix_table.h"
#include "exchange/adif.h"

namespace exchange {

inline constexpr uint32_t kWsjtxMagic = 0xadbccbda;
// A sane message is far smaller; anything larger is dropped unread.
inline constexpr size_t kWsjtxMaxDatagram = 16 * 1024;

enum class WsjtxType : uint32_t {
  kHeartbeat = 0,
  kStatus = 1,
  kQsoLogged = 5,
  kClose = 6,
  kLoggedAdif = 12,
};

// A QDateTime as the clients send it, brought to UTC.
struct WsjtxTime {
  int64_t julian_day = 0;  // 2451545 is 2000-01-01
  uint32_t ms = 0;         // since midnight
  bool operator==(const WsjtxTime&) const = default;
};
// Civil date and time of a WsjtxTime; false for a day outside the years
// 1..9999.
bool wsjtx_civil(const WsjtxTime& t, int* year, int* month, int* day, int* hour, int* minute, int* second);
WsjtxTime wsjtx_time(int year, int month, int day, int hour, int minute, int second);

// The fields a logger uses; texts are UTF-8 as received, absent trailing
// fields of an older client are empty.
struct WsjtxMessage {
  uint32_t schema = 2;
  WsjtxType type = WsjtxType::kHeartbeat;
  std::string id;  // the client's name ("WSJT-X - rig2")

  // Status (1).
  uint64_t dial_hz = 0;
  std::string mode;  // also the mode of QSO Logged

  // QSO Logged (5).
  WsjtxTime time_off, time_on;
  std::string dx_call, dx_grid;
  uint64_t tx_hz = 0;
  std::string report_sent, report_rcvd, tx_power, comments, name;
  std::string operator_call, my_call, my_grid;

  // Logged ADIF (12): an ADI file of exactly one QSO.
  std::string adif;
};

// Reads one datagram. nullopt (the datagram is dropped) for a wrong magic,
// a schema other than 2 or 3, a type the logger does not use, a field cut by
// the end of the datagram, a string that is not UTF-8, a datagram above
// kWsjtxMaxDatagram, a QSO Logged that ends before its time on, or a Logged
// ADIF that is not one whole QSO record. Bytes after the known fields (a
// newer client) are ignored.
std::optional<WsjtxMessage> decode_wsjtx(std::string_view datagram);

// The datagram of a message of type 0, 1, 5, 6 or 12 with all the fields
// above (the fields the logger does not read are sent empty).
std::string encode_wsjtx(const WsjtxMessage& m);

// The QSO of a QSO Logged or Logged ADIF message through the rules of ADIF
// import, except the reports: kept as sent ("-12", "+05"), an empty one
// stored as no report. Any other type gives no QSO and an empty reason.
QsoConversion qso_from_wsjtx(const WsjtxMessage& m, const PrefixTable& prefixes);

}  // namespace exchange
