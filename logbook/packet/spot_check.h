// The DX spot check: a received DX-cluster line ("DX de " followed by the
// spotter, the frequency and the spotted callsign in fixed columns) is shown
// with the worked/confirmed state of the spotted station's DXCC country,
// taken from the current log's .dx cells.
#pragma once
#include <string>
#include <string_view>

#include "logbook/core/app_state.h"
#include "platform/keys.h"
#include "logbook/packet/spot_fields.h"

class PacketSession;

// The key of the spot screen that tunes the radio to the spot's frequency.
constexpr int kTuneKey = key::kEnter;

// Shows the spot screen over the terminal until ESC or for a little more than
// a minute, then restores the terminal's screen. Sets the session's last_spot.
// With a radio, kTuneKey tunes it to the spot.
void verify_spot(AppState& st, PacketSession& session, std::string_view line);
