/*
 * Shows a DX spot over the packet terminal together with the state of its country in the current
 * log and, where a radio is present, lets the operator tune to it. The line is split into callsign
 * and frequency, their joined key is stored in the session, and the terminal's screen is saved
 * before drawing starts. A polling loop then keeps the status line fresh until ESC or the timeout,
 * and both ways out lead to the restore.
 */
#include "logbook/packet/spot_check.h"

#include "logbook/core/radio.h"
#include "logbook/core/tables.h"
#include "logbook/core/ui.h"
#include "logbook/packet/packet_session.h"

namespace {
constexpr int kShowMs = 60000;
constexpr int kPollMs = 100;
constexpr int kTuneRow = 10;
constexpr std::string_view kTuneHint = "Premi INVIO per sintonizzare la radio su questo spot.";
}  // namespace

void verify_spot(AppState& st, PacketSession& session, std::string_view line) {
  const SpotFields spot = parse_spot(line);
  // Set without checking the line: one lacking "DX de " gives empty fields and so an empty key.
  session.last_spot = spot.key();
  session.save_terminal_screen();
  draw_esc_frame(st);
  put(st, 1, 35 - static_cast<int>(st.log_name.size()) / 2, " File " + st.log_name + ".LOG ", kYellow, kBlue);
  put(st, 12, 11, "Nominativo dello spot");
  put(st, 12, 52, "Frequenza");
  set_colour(st, kLightCyan, kBlue);
  put(st, 3, 4, "I dati che compaiono nella finestra sottostante sono tratti dal file  .LOG");
  put(st, 4, 4, "indicato al centro della prima riga e sono relativi al paese  DXCC  e  non");
  put(st, 5, 4, "al nominativo specifico.  In caso di stazione portatile  il  prefisso  del");
  put(st, 6, 4, "paese ospitante deve precedere quello personale. Se lo spot non è conforme");
  put(st, 7, 4, "a  questa  regola  i  dati mostrati nella finestra non saranno esatti.  In");
  put(st, 8, 4, "questo caso premi ESCAPE e poi F7 per verificare manualmente lo spot.");
  put_raw(st, 12, 33, spot.callsign);
  put_raw(st, 12, 62, spot.frequency);
  // An empty callsign matches no prefix: the panel shows the unknown-prefix warning.
  show_country_panel(st, find_country(st, spot.callsign, today_qso_date(st), -1));

  // With a radio, row 10 (free between the text and the spot) names the
  // key that tunes it to the spot.
  if (st.io.radio) put(st, kTuneRow, 11, std::string(kTuneHint), kYellow, kBlue);

  // The time is counted from here and no key restarts it, so tuning does not prolong the display.
  const int64_t shown_at = st.clock().monotonic_ms();
  while (st.clock().monotonic_ms() - shown_at <= kShowMs) {
    refresh_status_line(st);
    const int k = st.console().read_key(kPollMs);
    if (k == key::kEsc) break;
    if (k == kTuneKey && st.io.radio) {
      const bool tuned = tune_radio(st, spot.frequency);
      if (!tuned) beep(st);
      // Blanks columns 11 to 72 first, because the 53-character hint is longer than either answer
      // and its tail would stay visible.
      put(st, kTuneRow, 11, std::string(62, ' '), kYellow, kBlue);
      put(st, kTuneRow, 11,
          tuned ? "Radio sintonizzata su " + spot.frequency + " kHz." : std::string("La radio non ha accettato la frequenza."));
    }
  }
  session.restore_terminal_screen();
}
