// The log's band and mode codes of what a radio reports: a frequency in Hz
// gives the band code by the ADIF band limits (edges included), a hamlib
// mode name gives the mode code.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A band of the ADIF band enumeration, with the log's band code where it
// has one. The radio and ADIF import (FREQ) both find a frequency's band
// here, and ADIF export writes the band's name from it.
struct AdifBand {
  std::string_view code;    // as stored, blank-padded ("7  "); empty: no code here
  std::string_view adif;    // lower case, as written
  int64_t low_hz, high_hz;  // edges included
};
inline constexpr std::array<AdifBand, 33> kAdifBands = {{
    {"", "2190m", 135'700, 137'800},
    {"", "630m", 472'000, 479'000},
    {"", "560m", 501'000, 504'000},
    {"1.6", "160m", 1'800'000, 2'000'000},
    {"3.5", "80m", 3'500'000, 4'000'000},
    {"", "60m", 5'060'000, 5'450'000},
    {"7  ", "40m", 7'000'000, 7'300'000},
    {"10 ", "30m", 10'100'000, 10'150'000},
    {"14 ", "20m", 14'000'000, 14'350'000},
    {"18 ", "17m", 18'068'000, 18'168'000},
    {"21 ", "15m", 21'000'000, 21'450'000},
    {"24 ", "12m", 24'890'000, 24'990'000},
    {"28 ", "10m", 28'000'000, 29'700'000},
    {"", "8m", 40'000'000, 45'000'000},
    {"50 ", "6m", 50'000'000, 54'000'000},
    {"", "5m", 54'000'001, 69'900'000},
    {"70 ", "4m", 70'000'000, 71'000'000},
    {"144", "2m", 144'000'000, 148'000'000},
    {"220", "1.25m", 222'000'000, 225'000'000},
    {"432", "70cm", 420'000'000, 450'000'000},
    {"", "33cm", 902'000'000, 928'000'000},
    {"1K3", "23cm", 1'240'000'000, 1'300'000'000},
    {"2K3", "13cm", 2'300'000'000, 2'450'000'000},
    {"", "9cm", 3'300'000'000, 3'500'000'000},
    {"5K7", "6cm", 5'650'000'000, 5'925'000'000},
    {"10K", "3cm", 10'000'000'000, 10'500'000'000},
    {"24K", "1.25cm", 24'000'000'000, 24'250'000'000},
    {"47K", "6mm", 47'000'000'000, 47'200'000'000},
    {"", "4mm", 75'500'000'000, 81'000'000'000},
    {"", "2.5mm", 119'980'000'000, 123'000'000'000},
    {"", "2mm", 134'000'000'000, 149'000'000'000},
    {"", "1mm", 241'000'000'000, 250'000'000'000},
    {"", "submm", 300'000'000'000, 7'500'000'000'000},
}};
// The band that holds hz; nullptr when none does.
const AdifBand* adif_band_for_hz(int64_t hz);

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
