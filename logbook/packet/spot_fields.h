// The fields of a DX-cluster spot line ("DX de " followed by the spotter,
// the frequency and the spotted callsign): read by fixed columns, and by the
// line's words where the columns would cut them.
#pragma once
#include <string>
#include <string_view>

struct SpotFields {
  std::string callsign;   // 12 characters from 26 after "DX de ", trimmed (see parse_spot)
  std::string frequency;  // 9 characters from 15 after "DX de ", trimmed, kept as text
  // callsign + frequency: the same spot repeated by the cluster has the same key.
  std::string key() const { return callsign + frequency; }
};

// The fields of a line holding "DX de " (its final CR, if any, is not part of
// the fields). A line too short for a field gives it shorter or empty. A
// field whose fixed columns would cut a word of the line (10-digit
// frequencies of 1 GHz and more, spotter calls longer than 8 characters) is
// that word of the line instead, as spot_words reads it.
SpotFields parse_spot(std::string_view line);
// The frequency and callsign as the words of the line: after "DX de ", the
// spotter up to its colon, then the frequency word and the callsign word
// (each cut to a bounded length). Empty fields when the line has no such words.
SpotFields spot_words(std::string_view line);
