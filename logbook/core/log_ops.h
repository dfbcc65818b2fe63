// The log in use as the screens see it: opening it with its messages, the
// record buffer current_qso read and written by QSO number, and the .dx
// status file kept in step, with the progress windows of the long passes.
#pragma once
#include "logbook/core/app_state.h"

// Opens log_name: sets qso_count and makes sure the .dx file exists. On a
// missing, too short or old-format log shows its message and returns false.
bool open_log(AppState& st);
// Reads QSO n into current_qso (false when n is outside the log); it is
// remembered as read, for write_qso.
bool read_qso(AppState& st, int n);
// Writes current_qso as QSO n; n above qso_count appends it at the log's
// real end (another program may have appended meanwhile) and qso_count
// becomes the number where it landed. Returns the QSO's number, 0 when
// nothing was written.
//
// An append the disk refuses (full, write-protected, no permission, device
// error) shows the storage-fault window: ENTER tries again, ESC gives the
// QSO up (0). The log never holds part of a record.
//
// A rewrite (n up to qso_count) replaces the QSO as read_qso read it (or
// as_read): if another program sorted or deleted meanwhile, the QSO is
// rewritten where it now is (its new number is returned); if it is gone, or
// the disk refuses the write, a window says so and the log stays as it was.
// Other disk errors end the program with the fatal message.
int write_qso(AppState& st, int n);
int write_qso(AppState& st, int n, const QsoRecord& as_read);
// Builds the .dx file from the whole log, with its progress window. A disk
// that refuses it is told in the storage-fault window; the log is usable
// without it and the next opening tries again.
void create_dx_file(AppState& st);
// Merges current_qso into its .dx cell. A merge the disk refuses shows the
// storage-fault window (ENTER tries again); given up, the .dx file is
// removed so the next opening of the log builds it again from the log.
void update_dx_status(AppState& st);
// Recomputes one .dx cell from the log, with its progress window; a cell
// the disk refuses is told in the storage-fault window and the .dx file
// is removed, to be built again from the log.
void rebuild_dx_entry(AppState& st, int country, int slot);
