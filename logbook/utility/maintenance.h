// Log maintenance of the utilities menu: copying a range of QSOs of the
// current log into another log, deleting ranges of QSOs, sorting the log by
// date and time. A log that is rewritten is written whole to a temporary
// file, flushed and renamed over the old one, so a crash leaves the old or
// the new log, never a part of either. A .dx file that no longer matches its
// log is deleted before the log changes and built again by the next open_log.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/station_files.h"
#include "logbook/core/app_state.h"

// --- Screens (entries 6, 7 and 8 of the utilities menu) ---------------------
// Each starts with open_log and returns at once when the log cannot be used.

// Appends a range of QSOs of the current log to another log, created when
// the operator agrees; the destination's .dx is deleted.
void copy_qsos(AppState& st);
// Deletes one or more ranges of QSOs (numbers as they were on entry) in one
// compaction, or the whole log; the .dx is deleted; qso_count follows.
void delete_qsos(AppState& st);
// Orders the log by date and time; the .dx stays (the order does not matter
// to it); the prefix, country and region tables are reloaded.
void sort_log(AppState& st);

// --- File layer ----------------------------------------------------------------

struct QsoRange {
  int first = 0, last = 0;  // QSO numbers, inclusive
};

// Sort key of a QSO: YY x 16293600 + MM x 44640 + DD x 1440 + hh x 60 + mm,
// each part the value of its digits in DD.MM.YY and HHMM (leading digits
// only, as BASIC's VAL reads them; no digits is 0).
int32_t qso_sort_key(std::string_view qso_date, std::string_view utc_time);

// The logbook's Shell sort (gap halved from count / 2, insertion passes that
// stop at the first pair in order). out_of_order(a, b) is true when a must
// move after b. Equal elements end up as this sort leaves them, which the
// files it orders keep.
template <class T, class OutOfOrder>
void shell_sort(std::vector<T>& v, OutOfOrder out_of_order) {
  const size_t n = v.size();
  for (size_t gap = n / 2; gap > 0; gap /= 2)
    for (size_t i = gap; i < n; ++i)
      for (size_t j = i - gap + 1; j >= 1; j -= gap) {
        // j counts from 1: elements j and j + gap are v[j - 1], v[j + gap - 1].
        if (!out_of_order(v[j - 1], v[j + gap - 1])) break;
        std::swap(v[j - 1], v[j + gap - 1]);
        if (j <= gap) break;
      }
}

// Renames from over to and makes the rename durable (the directory is
// flushed), so after a crash to is the old file or the new one.
IoError rename_over(const std::filesystem::path& from, const std::filesystem::path& to);
// Writes bytes to temp (replacing any old one), flushes it, runs
// before_rename (when given; its failure stops the replacement) and renames
// temp over target. On failure target is untouched, temp is gone and the
// message names target.
IoError replace_via_temp(const std::filesystem::path& temp, const std::filesystem::path& target,
                         std::string_view bytes, const std::function<IoError()>& before_rename = {});

// Appends QSOs first..last of log `from` to log `to` (created when missing;
// a partial last record of `to` is dropped). The destination is replaced as
// a whole; its .dx is deleted first.
IoError copy_qso_range(const std::filesystem::path& dir, std::string_view from, int first, int last,
                       std::string_view to);

struct CompactResult {
  IoError error;
  int qso_count = 0;  // QSOs left
};
// Drops the QSOs of the ranges, and any record already marked for deletion
// ("*" as date), keeping the others in order; the .dx is deleted first; the
// new log goes through name + ".tmp".
CompactResult compact_log(const std::filesystem::path& dir, std::string_view name,
                          const std::vector<QsoRange>& ranges);

// Orders the log by qso_sort_key with shell_sort in one read and one write,
// through name + ".tmp". The .dx is not touched.
IoError sort_log_file(const std::filesystem::path& dir, std::string_view name);

// Deletes the .dx and then the log.
IoError delete_log_files(const std::filesystem::path& dir, std::string_view name);
