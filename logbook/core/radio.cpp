#include "logbook/core/radio.h"

#include "common/radio_codes.h"
#include "logbook/core/udp_log.h"
#include "logbook/core/ui.h"
#include "platform/rig.h"

namespace {

// Top row, between a screen's title and the clock.
constexpr int kReportCol = 53;
constexpr std::string_view kSilentText = " RADIO MUTA ";

// Once when the radio stops answering: the text on the top row; once when it
// answers again: the border comes back if the text is still there.
void report_change(AppState& st) {
  QuietRadio* r = st.io.radio;
  if (!r->take_change()) return;
  if (r->silent()) {
    beep(st);
    put(st, 1, kReportCol, std::string(kSilentText), kBrightWhite, kBlue);
  } else if (st.screen().text(1, kReportCol, static_cast<int>(kSilentText.size())) == kSilentText) {
    set_colour(st, kYellow, kBlue);
    put_repeat(st, 1, kReportCol, "═", static_cast<int>(kSilentText.size()));
  }
}

}  // namespace

std::string radio_band(AppState& st) {
  if (!st.io.radio) return {};
  auto hz = st.io.radio->frequency_hz();
  report_change(st);
  return hz ? band_code_for_hz(*hz) : std::string();
}

std::string radio_mode(AppState& st) {
  if (!st.io.radio) return {};
  auto m = st.io.radio->mode();
  report_change(st);
  return m ? mode_code_for_radio(*m) : std::string();
}

std::string station_band(AppState& st) {
  std::string b = radio_band(st);
  if (b.empty() && st.io.udp) b = st.io.udp->band();
  return b;
}

std::string station_mode(AppState& st) {
  std::string m = radio_mode(st);
  if (m.empty() && st.io.udp) m = st.io.udp->mode();
  return m;
}

bool tune_radio(AppState& st, std::string_view khz_text) {
  if (!st.io.radio) return false;
  const int64_t hz = khz_text_to_hz(khz_text);
  if (hz <= 0) return false;
  const bool ok = st.io.radio->set_frequency_hz(hz);
  report_change(st);
  return ok;
}
