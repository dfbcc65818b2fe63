// The EDI (REG1TEST) file of a contest list, for the contest committees of
// IARU Region 1: the header from the configuration and the answers of the
// print-out questions, one record per list entry in list order, the claimed
// totals those of the contest screen. Also the screen steps around it: the
// band check, the file name question and the atomic write of NAME.edi.
#pragma once
#include <string>
#include <vector>

#include "exchange/edi.h"
#include "logbook/contest/contest_score.h"
#include "logbook/core/app_state.h"

// What the operator answered for the header.
struct EdiAnswers {
  std::string contest_name;
  std::string category;  // PSect
  std::string equipment, power, antenna, height;
  std::string operators;  // other operators of a multi-operator station
};

// The EDI log of a V-U-SHF list (points: the distance in km that
// compute_qrb gives, as the print-out shows it) and of a MARATHONA list
// (points: its points by distance; total score the final score). recs are
// the records of the list entries, in list order (read_list_records). A
// duplicate scores 0 with the D flag; a QSO without locator is written
// without locator and with 0 points.
exchange::EdiLog vushf_edi(const AppState& st, const ContestRun& run, const std::vector<QsoRecord>& recs,
                           const EdiAnswers& answers);
exchange::EdiLog marathona_edi(const AppState& st, const MarathonaRun& run, const std::vector<QsoRecord>& recs,
                               const EdiAnswers& answers);

// In the open print window. False, after a message dismissed with ESC,
// when current_band has no EDI band text (the HF bands, 220 MHz).
bool check_edi_band(AppState& st);
// "Nome del file ?" for NAME.EDI, refused as the other export names are
// when it breaks the name rule or a non-empty file of that name exists.
// False on ESC.
bool ask_edi_name(AppState& st, std::string* name);
// Writes NAME.edi through a temporary file renamed into place; a failure
// shows a message (dismissed with ESC) and returns false.
bool write_edi_file(AppState& st, const std::string& name, const exchange::EdiLog& log);
