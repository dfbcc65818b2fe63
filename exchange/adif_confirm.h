// QSL confirmations from the online logbooks (LoTW QSL reports, eQSL
// inboxes, Club Log and QRZ exports, any ADIF with QSL_RCVD fields) marked
// in the QSOs of a log: the matcher and the rewrite of the matched records.
// Shared by rivlog confirm and any screen that offers the same job.
//
// Entry points:
//   adif_confirms / is_eqsl_inbox
//                       does an ADIF record confirm a QSO
//   mode_group_of_code / mode_group_of_adif
//                       the mode groups the services match by
//   plan_confirm        the records of a report against the QSOs of a log
//   commit_confirm      the planned records rewritten, the .dx raised
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/qso_record.h"
#include "common/station_files.h"
#include "exchange/adif.h"

namespace exchange {

// The groups LoTW matches modes by.
enum class ModeGroup { None, Cw, Phone, Image, Data };

// Group of a stored mode code: CW; phone SSB, AM, FM; image STV; data RTY,
// AMT, PKT and the digital codes. None for an unknown code.
ModeGroup mode_group_of_code(std::string_view mode_code);
// Group of an ADIF record: APP_LoTW_MODEGROUP when present, else MODE (and
// SUBMODE): CW; phone SSB USB LSB AM FM DIGITALVOICE; image SSTV ATV FAX;
// data any other mode. None when the record has no mode.
ModeGroup mode_group_of_adif(const AdifRecord& r);

// True when QSL_RCVD, LOTW_QSL_RCVD or EQSL_QSL_RCVD is Y or V (any case).
bool adif_confirms(const AdifRecord& r);

// An eQSL inbox download (PROGRAMID "eQSL.cc DownloadInBox"): each of its
// records is a confirmation, with or without a QSL_RCVD field.
bool is_eqsl_inbox(const AdiFile& file);

// Two QSOs are the same when their times are at most this far apart.
inline constexpr int kConfirmWindowSeconds = 30 * 60;

struct ConfirmUpdate {
  int qso = 0;            // QSO number in the log, from 1
  int record = 0;         // the ADIF record that confirms it
  QsoRecord before;       // the record as read
  QsoRecord after;        // the same with qsl_rcvd "R"
};

struct ConfirmMiss {
  int record = 0;        // ADIF record number, from 1
  std::string call;      // as in the report (printable ASCII, upper case)
  std::string reason;    // why no QSO matches (English, one line)
};

struct ConfirmPlan {
  std::vector<ConfirmUpdate> updates;   // in order of QSO number, one per QSO
  int already_confirmed = 0;            // matched a QSO whose QSL was received
  std::vector<ConfirmMiss> unmatched;   // confirmations without a QSO here
  int not_confirmations = 0;            // records that confirm nothing
};

// Each confirming record (every record of an eQSL inbox) is matched to the QSO of the log with the same
// callsign (whole, upper case), band (BAND, else FREQ) and mode group whose
// date and time lie within kConfirmWindowSeconds of the record's, across
// midnight; of several, the nearest in time (the first in the log when two
// are as near). The callsigns of the log are hashed once, so each record
// looks only at the QSOs of its own callsign. A QSO matched by two records
// is confirmed once; the second counts as already confirmed.
ConfirmPlan plan_confirm(const AdiFile& file, const std::vector<QsoRecord>& log);

struct ConfirmCommit {
  IoError error;                 // set: nothing was written (the log is busy or unreadable)
  int written = 0;               // QSOs rewritten
  std::vector<int> changed;      // QSOs no record holds any more as read (corrected or deleted meanwhile): left alone
  std::string write_error;       // a rewrite failed part-way: the ones before it stand
  std::string dx_error;          // the .dx could not be raised (it is removed, to be built anew)
};

// Rewrites each planned QSO as one whole record, only when the record still
// holds the bytes the plan read, then raises its .dx cell (a received QSL
// can only raise it). The log's lock is held from the first rewrite to the
// last; a log that another program holds is refused before anything is
// written.
ConfirmCommit commit_confirm(const std::filesystem::path& dir, std::string_view name, const ConfirmPlan& plan);

}  // namespace exchange
