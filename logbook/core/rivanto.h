// The program shell: start-up, the main screen and main menu, the choice and
// listing of logs, the shell escape, the hand-over to DEROV, the clock-reset
// offer, the way out and the fatal error handler.
#pragma once
#include <stdexcept>
#include <string>

#include "logbook/core/app_state.h"

// A run-time error that ends the program with the fatal message.
class FatalError : public std::runtime_error {
 public:
  FatalError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};
// Error codes of the fatal message.
enum FatalCode {
  kErrFileNotFound = 2, kErrDiskRead = 100, kErrDiskWrite = 101, kErrTable = 201,
  kErrRuntime = 255  // any other run-time error (the exception's text follows the message)
};

// Start-up and the main menu; returns the exit code once the program ends.
// The lines to show on the terminal afterwards are in st.final_lines.
int run_logbook(AppState& st);

void startup(AppState& st);
void draw_main_screen(AppState& st);
void draw_main_menu_bar(AppState& st);
// The menu loop; returns when the program is to end.
void main_menu(AppState& st);
void choose_log_file(AppState& st);
void list_log_files(AppState& st);
void dos_shell(AppState& st);
void launch_deduz(AppState& st);
void offer_clock_reset(AppState& st);
// Returns true when the program is to end (false: the user cancelled).
bool exit_program(AppState& st);
// The fatal message for a run-time error other than the printer's.
void fatal_error_handler(AppState& st, int code, const std::string& detail);
