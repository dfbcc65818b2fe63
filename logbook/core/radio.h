// The radio as the screens use it: the starting values of the band and mode
// fields of QSO entry, tuning to a spot, and the report on the top row when
// the radio stops answering.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "logbook/core/app_state.h"

// Band code of the radio's frequency; empty without a radio, when it does
// not answer or when the frequency is outside every band of the log.
std::string radio_band(AppState& st);
// Mode code of the radio's mode; empty as for radio_band.
std::string radio_mode(AppState& st);
// The starting band and mode of a new QSO: the radio's when it gives one,
// else those of the digital-mode program's last Status over UDP; empty when
// neither does.
std::string station_band(AppState& st);
std::string station_mode(AppState& st);
// Tunes the radio to a frequency given as kHz text ("14025.0",
// "10368887.0"); false without a radio, for a text that is not a positive
// number or when the radio does not take it.
bool tune_radio(AppState& st, std::string_view khz_text);
