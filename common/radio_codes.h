// The log's band and mode codes of what a radio reports: a frequency in Hz
// gives the band code by the ADIF band limits (edges included), a hamlib
// mode name gives the mode code.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The mode code of the radio's data modes (PKTUSB, PKTLSB, PKTFM): the
// digital-mode code, since a data mode carries FT8, PSK and the like, which
// the radio cannot tell apart.
inline constexpr std::string_view kRadioDataMode = "DIG";

// Band code without trailing blanks ("14", "1K3" ...); empty when the
// frequency lies outside every band the log has a code for.
std::string band_code_for_hz(int64_t hz);
// Mode code ("SSB", "CW", "FM", "AM", "RTY", kRadioDataMode); empty for a
// mode the log has no code for.
std::string mode_code_for_radio(std::string_view hamlib_mode);
// Hz of a frequency in kHz as a DX cluster writes it (digits and at most
// one point, "14025.0", "10368887.0"; decimals past the third are dropped);
// 0 when the text is not one.
int64_t khz_text_to_hz(std::string_view khz_text);
