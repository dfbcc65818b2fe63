// The digital-mode programs' UDP messages: what a logger reads of each type,
// the datagrams it drops, older and newer clients, and the QSO of the two
// messages of one logged QSO.
#include <gtest/gtest.h>

#include "common/fixed_text.h"
#include "exchange/wsjtx_message.h"
#include "support/station.h"

namespace {

using namespace exchange;

PrefixTable tiny_prefixes() {
  PrefixTable t;
  t.add(prefix_entry("I", 1));
  t.add(prefix_entry("DL", 2));
  return t;
}

// The type 5 message of one FT8 QSO with DL1ABC on 20 m, 3 January 2027,
// on at 23:58:45, off at 23:59:30.
WsjtxMessage ft8_logged() {
  WsjtxMessage m;
  m.type = WsjtxType::kQsoLogged;
  m.id = "WSJT-X";
  m.time_on = wsjtx_time(2027, 1, 3, 23, 58, 45);
  m.time_off = wsjtx_time(2027, 1, 3, 23, 59, 30);
  m.dx_call = "DL1ABC";
  m.dx_grid = "JO62";
  m.tx_hz = 14'075'512;
  m.mode = "FT8";
  m.report_sent = "-12";
  m.report_rcvd = "+05";
  m.tx_power = "50";
  m.comments = "tnx qso";
  m.name = "Hans";
  m.operator_call = "I1XYZ";
  m.my_call = "I1XYZ";
  m.my_grid = "JN45";
  return m;
}

// The type 12 message of the same QSO, as the clients write it.
WsjtxMessage ft8_adif(std::string_view reports = "<rst_sent:3>-12 <rst_rcvd:3>+05") {
  WsjtxMessage m;
  m.type = WsjtxType::kLoggedAdif;
  m.id = "WSJT-X";
  m.adif = "\nWSJT-X ADIF Export<eoh>\n<call:6>DL1ABC <gridsquare:4>JO62 <mode:3>FT8 " + std::string(reports) +
           " <qso_date:8>20270103 <time_on:6>235845 <qso_date_off:8>20270103 <time_off:6>235930 <band:3>20m "
           "<freq:9>14.075512 <station_callsign:5>I1XYZ <my_gridsquare:4>JN45 <tx_pwr:2>50 "
           "<comment:7>tnx qso <name:4>Hans <eor>";
  return m;
}

std::string datagram(const WsjtxMessage& m) { return encode_wsjtx(m); }

TEST(WsjtxMessage, JulianDaysAndUtcOffsets) {
  EXPECT_EQ(wsjtx_time(2000, 1, 1, 0, 0, 0).julian_day, 2451545);
  int y, mo, d, h, mi, s;
  ASSERT_TRUE(wsjtx_civil(wsjtx_time(2024, 2, 29, 23, 59, 59), &y, &mo, &d, &h, &mi, &s));
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2024, 2, 29, 23, 59, 59}));
  EXPECT_FALSE(wsjtx_civil({2451545, 86'400'000}, &y, &mo, &d, &h, &mi, &s));

  // Time kind 2 (offset from UTC, seconds): 00:30 at UTC+1 is 23:30 UTC of the day before.
  std::string b = datagram(ft8_logged());
  const size_t kind = 4 + 4 + 4 + 4 + 6 + 8 + 4;  // header, id "WSJT-X", day, ms of time off
  ASSERT_EQ(b[kind], 1);
  b[kind] = 2;
  const WsjtxTime half_past = wsjtx_time(2027, 1, 4, 0, 30, 0);
  for (int i = 0; i < 4; ++i) b[kind - 4 + i] = static_cast<char>(half_past.ms >> (24 - 8 * i));
  for (int i = 0; i < 8; ++i) b[kind - 12 + i] = static_cast<char>(half_past.julian_day >> (56 - 8 * i));
  b.insert(kind + 1, std::string("\0\0\x0e\x10", 4));  // +3600 s
  auto m = decode_wsjtx(b);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->time_off, wsjtx_time(2027, 1, 3, 23, 30, 0));
  EXPECT_EQ(m->dx_call, "DL1ABC");

  // West of Greenwich the day moves forward: 23:30 at UTC-1 is 00:30 of the next day.
  const WsjtxTime evening = wsjtx_time(2027, 1, 3, 23, 30, 0);
  for (int i = 0; i < 4; ++i) b[kind - 4 + i] = static_cast<char>(evening.ms >> (24 - 8 * i));
  for (int i = 0; i < 8; ++i) b[kind - 12 + i] = static_cast<char>(evening.julian_day >> (56 - 8 * i));
  b.replace(kind + 1, 4, std::string("\xff\xff\xf1\xf0", 4));  // -3600 s
  m = decode_wsjtx(b);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->time_off, wsjtx_time(2027, 1, 4, 0, 30, 0));

  // Qt's null date (the lowest day) with an offset stays a day no calendar has.
  for (int i = 0; i < 8; ++i) b[kind - 12 + i] = static_cast<char>(i == 0 ? 0x80 : 0);
  m = decode_wsjtx(b);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->time_off.julian_day, INT64_MIN);
  EXPECT_FALSE(wsjtx_civil(m->time_off, &y, &mo, &d, &h, &mi, &s));
}

TEST(WsjtxMessage, TheTwoMessagesOfOneQsoGiveTheSameRecordWithEveryField) {
  const PrefixTable prefixes = tiny_prefixes();
  auto logged = decode_wsjtx(datagram(ft8_logged()));
  auto adif = decode_wsjtx(datagram(ft8_adif()));
  ASSERT_TRUE(logged && adif);
  EXPECT_EQ(logged->id, "WSJT-X");
  EXPECT_EQ(logged->my_grid, "JN45");
  const QsoConversion a = qso_from_wsjtx(*logged, prefixes), b = qso_from_wsjtx(*adif, prefixes);
  ASSERT_TRUE(a.qso) << a.reason;
  ASSERT_TRUE(b.qso) << b.reason;
  const QsoRecord want = make_qso("03.01.27", "2358", "14", "FT8", "DL1ABC", "-12", "+05", "JO62", "TNX QSO", '-',
                                  '-', 2);
  EXPECT_EQ(a.qso->to_bytes(), want.to_bytes());
  EXPECT_EQ(b.qso->to_bytes(), want.to_bytes());
}

TEST(WsjtxMessage, ReportsTimesBandsAndModesOfTheQso) {
  const PrefixTable prefixes = tiny_prefixes();
  // Empty reports (contest modes) are no report, in both messages.
  WsjtxMessage m = ft8_logged();
  m.report_sent = m.report_rcvd = "";
  auto q = qso_from_wsjtx(m, prefixes).qso;
  ASSERT_TRUE(q);
  EXPECT_EQ(fixed::raw(q->rst_sent), "------");
  EXPECT_EQ(fixed::raw(q->rst_rcvd), "------");
  q = qso_from_wsjtx(*decode_wsjtx(datagram(ft8_adif("<rst_sent:0> <rst_rcvd:0>"))), prefixes).qso;
  ASSERT_TRUE(q);
  EXPECT_EQ(fixed::raw(q->rst_sent), "------");
  EXPECT_EQ(fixed::raw(q->rst_rcvd), "------");

  // On at 00:00:40 is 2400 of the day before.
  m = ft8_logged();
  m.time_on = wsjtx_time(2027, 3, 1, 0, 0, 40);
  q = qso_from_wsjtx(m, prefixes).qso;
  ASSERT_TRUE(q);
  EXPECT_EQ(fixed::raw(q->qso_date), "28.02.27");
  EXPECT_EQ(fixed::raw(q->utc_time), "2400");

  const struct {
    uint64_t hz;
    const char* mode;
    const char* band_code;  // empty: refused
    const char* mode_code;
  } kCases[] = {
      {7'047'500, "FT4", "7  ", "FT4"},   {50'313'000, "JT65", "50 ", "JT6"}, {144'360'000, "MSK144", "144", "MSK"},
      {10'136'000, "JS8", "10 ", "DIG"},  {5'357'000, "FT8", "", ""},         {28'074'000, "Q65", "28 ", "DIG"},
      {1'000'000, "FT8", "", ""},
  };
  for (const auto& c : kCases) {
    m = ft8_logged();
    m.tx_hz = c.hz;
    m.mode = c.mode;
    const QsoConversion r = qso_from_wsjtx(m, prefixes);
    if (*c.band_code == 0) {
      EXPECT_FALSE(r.qso) << c.hz;
      EXPECT_FALSE(r.reason.empty());
      continue;
    }
    ASSERT_TRUE(r.qso) << c.hz << " " << r.reason;
    EXPECT_EQ(fixed::raw(r.qso->band_code), c.band_code);
    EXPECT_EQ(fixed::raw(r.qso->mode_code), c.mode_code);
  }
  // A callsign QSO entry refuses.
  m = ft8_logged();
  m.dx_call = "DL1#ABC";
  EXPECT_EQ(qso_from_wsjtx(m, prefixes).reason.substr(0, 8), "callsign");
  // Status and the other types are no QSO.
  m.type = WsjtxType::kStatus;
  EXPECT_FALSE(qso_from_wsjtx(m, prefixes).qso);
}

TEST(WsjtxMessage, SchemasOlderAndNewerClients) {
  for (uint32_t schema : {2u, 3u}) {
    WsjtxMessage m = ft8_logged();
    m.schema = schema;
    auto d = decode_wsjtx(datagram(m));
    ASSERT_TRUE(d) << schema;
    EXPECT_EQ(d->schema, schema);
  }
  const std::string whole = datagram(ft8_logged());
  // A newer client appends fields: ignored.
  auto newer = decode_wsjtx(whole + std::string("\0\0\0\x03xyz\x01", 8));
  ASSERT_TRUE(newer);
  EXPECT_EQ(newer->dx_call, "DL1ABC");
  // An older client ends after "My grid" (no exchange or propagation fields),
  // or even right after the time on.
  const size_t after_my_grid = whole.size() - 3 * 4;
  auto older = decode_wsjtx(whole.substr(0, after_my_grid));
  ASSERT_TRUE(older);
  EXPECT_EQ(older->my_grid, "JN45");
  const size_t after_time_on = after_my_grid - (4 + 5) - (4 + 5) - (4 + 4);
  auto oldest = decode_wsjtx(whole.substr(0, after_time_on));
  ASSERT_TRUE(oldest);
  EXPECT_EQ(oldest->time_on, ft8_logged().time_on);
  EXPECT_EQ(oldest->my_call, "");

  WsjtxMessage status;
  status.type = WsjtxType::kStatus;
  status.dial_hz = 14'074'000;
  status.mode = "FT8";
  auto s = decode_wsjtx(datagram(status));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->dial_hz, 14'074'000u);
  EXPECT_EQ(s->mode, "FT8");
}

TEST(WsjtxMessage, DatagramsThatAreNotValidMessagesAreDropped) {
  const std::string good = datagram(ft8_logged());
  const size_t after_time_on = good.size() - 3 * 4 - (4 + 5) - (4 + 5) - (4 + 4);
  std::string bad_magic = good, bad_schema = good, bad_type = good, long_string = good, bad_utf8 = good;
  bad_magic[0] = 0;
  bad_schema[7] = 4;
  bad_type[11] = 2;                  // Decode: traffic a logger ignores
  long_string[4 + 4 + 4 + 3] = 100;  // the id's length runs past the end
  bad_utf8[4 + 4 + 4 + 4] = '\xff';  // in the id
  WsjtxMessage two = ft8_adif();
  two.adif += two.adif.substr(two.adif.find("<call"));
  WsjtxMessage none = ft8_adif();
  none.adif = "header only <eoh>";
  WsjtxMessage open_record = ft8_adif();
  open_record.adif.resize(open_record.adif.size() - 5);
  const struct {
    const char* what;
    std::string bytes;
  } kCases[] = {
      {"empty", ""},
      {"wrong magic", bad_magic},
      {"unknown schema", bad_schema},
      {"unknown type", bad_type},
      {"length past the end", long_string},
      {"invalid UTF-8", bad_utf8},
      {"cut inside the time on", good.substr(0, after_time_on - 3)},
      {"cut inside My call", good.substr(0, after_time_on + 2)},
      {"oversized", good + std::string(kWsjtxMaxDatagram, '\0')},
      {"two QSOs in one Logged ADIF", datagram(two)},
      {"a Logged ADIF without QSO", datagram(none)},
      {"a Logged ADIF without <EOR>", datagram(open_record)},
  };
  for (const auto& c : kCases) EXPECT_FALSE(decode_wsjtx(c.bytes)) << c.what;
}

}  // namespace
