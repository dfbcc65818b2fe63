// The conversion of one log of the old 60-byte record format (version 2.9)
// into 64-byte QsoRecords: the record rules (band "2K4" to "2K3", the
// converter's slot rule, the country from the prefix table), the list of
// logs of a directory and the crash-safe replacement of a log.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "common/prefix_table.h"
#include "common/qso_record.h"
#include "common/station_files.h"

constexpr int kOldRecordSize = 60;

// Slot of an old band and mode code (trailing blanks ignored): the 13 slot
// bands times SSB, CW, RTY, where AM and FM count as SSB (the phone column);
// 0 for every other combination. The logbook's own slot_for gives AM and FM
// slot 0: the two rules differ on purpose.
int converter_slot(std::string_view band_code, std::string_view mode_code);

// The new record of one 60-byte old record: the same 60 bytes, band "2K4"
// written as "2K3", country by find_country on the QSO's own date (-1 for an
// empty callsign), slot by converter_slot on the old codes.
QsoRecord convert_record(const uint8_t* old_record, const PrefixTable& prefixes);


// The ".old" copy of a log: the log's name with the extension replaced,
// ".OLD" when the log's extension is ".LOG", ".old" otherwise.
std::filesystem::path old_copy_path(const std::filesystem::path& log);

// Progress of convert_log. started(n) once the old log is read (n records),
// converted(w) after each record w, before_replace() once the ".old" copy
// is complete and just before the new log replaces the old one.
struct ConvertHooks {
  std::function<void(int n)> started;
  std::function<void(int w)> converted;
  std::function<void()> before_replace;
};

struct ConvertResult {
  int qsos = 0;
  IoError error;  // the log is then as it was
};

// No old log was ever larger: the logbook's 30000 QSOs ten times over. A
// larger file is refused (it is no old log, and would take hours).
constexpr uint64_t kMaxOldLogBytes = 10ull * kMaxQsos * kOldRecordSize;

// Converts the old log at `log` (n = length / 60 records; a partial last
// record stays only in the copy). The log is locked (FileLock) for the whole
// run and read a block at a time: the original bytes stream into
// old_copy_path(log) (replacing an earlier one) and the new records into a
// temporary file, so memory stays bounded. The copy is renamed into place
// first, then, when the log's length is still the one read, the new log
// replaces the old one. At every moment the log's name holds either the
// untouched old log or the complete new one, so an interrupted run is
// completed by running again. A log held by another program, or larger
// than kMaxOldLogBytes, is left alone with a message.
ConvertResult convert_log(const std::filesystem::path& log, const PrefixTable& prefixes,
                          const ConvertHooks& hooks = {});
