// The DX spot check: a received DX-cluster line ("DX de " followed by the
// spotter, the frequency and the spotted callsign in fixed columns) is shown
// with the worked/confirmed state of the spotted station's DXCC country,
// taken from the current log's .dx cells.
#pragma once
#include <string>
#include <string_view>

#include "logbook/core/app_state.h"

class PacketSession;

struct SpotFields {
  std::string callsign;   // 12 characters from 26 after "DX de ", trimmed
  std::string frequency;  // 9 characters from 15 after "DX de ", trimmed, kept as text
  // callsign + frequency: the same spot repeated by the cluster has the same key.
  std::string key() const { return callsign + frequency; }
};

// The fields of a line holding "DX de " (its final CR, if any, is not part of
// the fields). A line too short for a field gives it shorter or empty.
SpotFields parse_spot(std::string_view line);

// Shows the spot screen over the terminal until ESC or for a little more than
// a minute, then restores the terminal's screen. Sets the session's last_spot.
void verify_spot(AppState& st, PacketSession& session, std::string_view line);
