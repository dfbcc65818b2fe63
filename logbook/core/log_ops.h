// The log in use as the screens see it: opening it with its messages, the
// record buffer current_qso read and written by QSO number, and the .dx
// status file kept in step, with the progress windows of the long passes.
#pragma once
#include "logbook/core/app_state.h"

// Opens log_name: sets qso_count and makes sure the .dx file exists. On a
// missing, too short or old-format log shows its message and returns false.
bool open_log(AppState& st);
// Reads QSO n into current_qso (false when n is outside the log).
bool read_qso(AppState& st, int n);
// Writes current_qso as QSO n; n above qso_count appends it at the log's
// real end (another program may have appended meanwhile) and qso_count
// becomes the number where it landed. Returns the QSO's number. A disk
// error ends the program with the fatal message.
int write_qso(AppState& st, int n);
// Builds the .dx file from the whole log, with its progress window.
void create_dx_file(AppState& st);
// Merges current_qso into its .dx cell.
void update_dx_status(AppState& st);
// Recomputes one .dx cell from the log, with its progress window.
void rebuild_dx_entry(AppState& st, int country, int slot);
