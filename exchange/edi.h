// EDI (REG1TEST) contest logs, the file IARU Region 1 VHF/UHF/SHF contest
// committees take: one file per band, a "Key=value" header with the claimed
// totals, one ';'-separated line per QSO. The writer only formats: the
// caller works out every figure (points, flags, totals), so the file says
// what the contest screen shows and prints.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// Header of one band's file. Texts are CP437 as stored by the logbook; the
// writer turns them into ASCII.
struct EdiHeader {
  std::string contest_name;             // TName
  std::string first_date, last_date;    // TDate, YYYYMMDD each
  std::string own_call, own_locator;    // PCall, PWWLo
  std::string section;                  // PSect
  std::string band;                     // PBand, see edi_band()
  std::string name, responsible_call;   // RName, RCall
  std::string address1, address2;       // RAdr1, RAdr2
  std::string city, country;            // RCity, RCoun
  std::string equipment, power;         // STXEq, SPowe
  std::string antenna, antenna_height;  // SAnte, SAntH ("agl;asl" or as given)
  std::string operators;                // MOpe1; empty for a single operator
  // Claimed totals.
  long long qsos = 0;          // CQSOs (band multiplier 1)
  long long qso_points = 0;    // CQSOP, the sum of the points column
  long long squares = 0;       // CWWLs (no bonus, multiplier 1)
  long long countries = 0;     // CDXCs (no bonus, multiplier 1)
  long long total_score = 0;   // CToSc
  std::string odx_call, odx_locator;  // CODXC; empty call = no best DX
  long long odx_km = 0;
};

// One QSO line.
struct EdiQso {
  std::string date;       // YYMMDD
  std::string time;       // HHMM
  std::string call;
  std::string mode;       // one digit, or empty
  std::string sent_rst, sent_nr;
  std::string rcvd_rst, rcvd_nr;
  std::string rcvd_exchange;
  std::string rcvd_locator;  // empty when unknown
  long long points = 0;
  bool new_exchange = false, new_square = false, new_country = false;
  bool dupe = false;
};

struct EdiLog {
  EdiHeader header;
  std::vector<std::string> remarks;  // [Remarks] lines; section left out when empty
  std::vector<EdiQso> qsos;
  std::string created_by;            // text of the closing [END;...] line
};

// The whole file: ASCII, CR LF line ends.
std::string edi_text(const EdiLog& log);

// PBand text of a band code of the logbook ("144" -> "144 MHz", "1K3" ->
// "1,3 GHz"); empty for a band EDI has no text for (HF, 220 MHz).
std::string edi_band(std::string_view band_code);
// Mode digit of a mode code of the logbook ("SSB" 1, "CW" 2, "AM" 5, "FM" 6,
// "RTY" 7, "STV" 8); "0" for any other mode (packet, AMTOR, digital).
std::string edi_mode(std::string_view mode_code);

// A report of contest writing split into RST and serial number: "599" in CW
// and RTTY, "59" in the other modes, then the serial ("59042" -> "59" and
// "042"). Reports longer than 6 characters were cut when stored: a "599"
// with a four-digit serial keeps only three digits of it, and those are
// what is returned; nothing is guessed. A report of digits only up to the
// RST length has no serial. A serial of one or two digits gets leading
// zeros to three.
struct SplitReport {
  std::string rst, serial;
};
SplitReport split_report(std::string_view stored, std::string_view mode_code);

}  // namespace exchange
