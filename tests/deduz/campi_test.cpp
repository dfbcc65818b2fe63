// The fields screen: marks in their QSL colours on the world map, the
// counters, the list and the map drawn again after it.
#include "deduz/campi.h"

#include <gtest/gtest.h>

#include "common/fixed_text.h"
#include "deduz/screens.h"
#include "deduz_station.h"

namespace {
QsoRecord qso(const std::string& call, const std::string& loc, char sent = '-', char rcvd = '-') {
  return make_qso("05.06.26", "1742", "144", "SSB", call, "59", "57", loc, "------------", sent, rcvd);
}

// Colour of the outer rectangle of the mark of a field ("bf1br2r25..."
// from the point (32 F1, 322 - 17 F2)).
int field_mark(const Framebuffer& fb, const std::string& f) {
  Pixel p = fb.map(32.0 * (f[0] - 'A' + 1), 322.0 - 17.0 * (f[1] - 'A' + 1));
  return fb.at(p.x + 10, p.y + 1);
}

// The pixels of the world map's viewport and frame (the texts around it
// differ from screen to screen).
uint64_t map_hash(const Framebuffer& fb) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 15; y <= 339; ++y)
    for (int x = 0; x <= 639; ++x) h = (h ^ fb.at(x, y)) * 1099511628211ull;
  return h;
}
}  // namespace

TEST(DeduzFields, MarksCountersListAndRedraw) {
  DeduzStation s;
  s.write_config("I0ABC", "JN61FV", "PROVA");
  s.write_log({qso("I0AAA", "JN61AB", 'S'), qso("I0BBB", "JN45CD", '-', 'R'), qso("G4CCC", "IO91EF"),
               qso("UA9DDD", "MO06AA", 'I')},
              "PROVA");
  s.device.type("144\r").press(key::kEsc);  // the band, then leave the main menu
  deduz_main(s.st);
  draw_world_map(s.st);
  const uint64_t world = map_hash(s.fb());
  s.device.press('G').then([&] {
    EXPECT_EQ(field_mark(s.fb(), "JN"), 0);  // JN61 sent, then JN45 received
    EXPECT_EQ(field_mark(s.fb(), "IO"), 9);
    EXPECT_EQ(field_mark(s.fb(), "MO"), 4);
    EXPECT_EQ(s.text(23, 27, 27), "FIELDS collegati          3");
    EXPECT_EQ(s.text(24, 27, 27), "---------------------------");
    EXPECT_EQ(s.text(25, 27, 27), "QSL ricevute (nero)       1");
    EXPECT_EQ(s.text(26, 27, 27), "QSL inviate (rosso)       1");
    EXPECT_EQ(s.text(27, 27, 27), "QSL non richieste (blu)   1");
    EXPECT_EQ(s.text(23, 1, 17), "Frequenza 144 MHz");
    EXPECT_EQ(s.text(23, 64, 14), "File PROVA.LOG");
    EXPECT_EQ(s.screen.text.colour(23, 51), 15);
  });
  s.device.press('E').then([&] {
    EXPECT_EQ(s.text(3, 5, 72), "Data      UTC   2x   Nominativo  RSTi    RSTr    FIELD  Note         QSL");
    EXPECT_EQ(s.text(5, 5, 72), "05.06.26  1742  SSB  G4CCC       59      57      IO     ------------ - -");
    EXPECT_EQ(s.text(6, 5, 72), "05.06.26  1742  SSB  I0BBB       59      57      JN     ------------ - R");
    EXPECT_EQ(s.text(7, 5, 72), "05.06.26  1742  SSB  UA9DDD      59      57      MO     ------------ I -");
    EXPECT_EQ(s.text(8, 10, 10), "──────────");
    EXPECT_EQ(s.text(23, 27, 27), "FIELDS collegati          3");
  });
  s.device.press('G').then([&] {
    EXPECT_EQ(fixed::rtrim(s.row(5)), "");  // the list is gone from the map
    EXPECT_EQ(field_mark(s.fb(), "MO"), 4);
  });
  s.device.press('C').then([&] { EXPECT_EQ(map_hash(s.fb()), world); });
  s.device.press(key::kEsc);
  fields_screen(s.st);
  EXPECT_EQ(fixed::rtrim(s.row(30)), "Elenco           Grafico            Frequenza            Cancella           ESCi");
  for (int r = 23; r <= 29; ++r) EXPECT_EQ(fixed::rtrim(s.row(r)), "") << r;
}
