// The pieces every report of the logbook shares: the band and mode
// questions, the choice between paper and a file (ASCII list or log-format
// copy), the printer preparation and page change, the progress message of
// the standard print window, the QSL label printer, and the printer-line
// helpers through which every print-out reaches the printer.
//
// All dialogs here talk inside the standard print window (10,22)-(16,59),
// opened by the caller.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logbook/core/app_state.h"

// QSO numbers chosen by a module, in the order to write or print them, with
// the index range [first, last] to use (indices into numbers, from 0).
// Entries of 0 or less are skipped, and so are numbers beyond the log.
struct Selection {
  std::vector<int> numbers;
  int first = 0;
  int last = -1;

  Selection() = default;
  // The whole list.
  explicit Selection(std::vector<int> n)
      : numbers(std::move(n)), first(0), last(static_cast<int>(numbers.size()) - 1) {}
  Selection(std::vector<int> n, int first_index, int last_index)
      : numbers(std::move(n)), first(first_index), last(last_index) {}

  // The QSO numbers of [first, last] that are between 1 and qso_count.
  std::vector<int> used(int qso_count) const;
};

// --- Band and mode questions ------------------------------------------------

// "Frequenza ?" in the window as the caller left it: 3 characters, one of the 20 band codes of entry or "78K"; empty
// means "───" (no band). Sets st.current_band (CP437, no trailing blanks)
// and returns true when it changed. ESC sets *escaped and changes nothing.
bool ask_band(AppState& st, bool* escaped);
// "Modo ?": one of the mode codes (the digital ones included) or "M",
// returned as "MISTO"; other modes without trailing blanks ("CW", "SSB"). ESC sets *escaped and returns "".
std::string ask_mode(AppState& st, bool* escaped);

// --- Output to a file ------------------------------------------------------

// ASCII list (.TXT), log-format copy (.LOG) or ADIF 3.1.4 (.ADI).
enum class ExportFormat { kAscii, kLog, kAdif };

// The third answer of the file question: shown on row 15 below it, "D"
// writes the selection as an ADIF file.
inline constexpr std::string_view kAdifChoiceText = "(D = file ADIF .ADI)";
inline constexpr int kAdifChoiceRow = 15, kAdifChoiceCol = 30;

// One 80-column line of the ASCII export plus CR LF (82 bytes): the number
// left-aligned in 5, date, time, band and mode long forms, call, reports,
// locator, notes, QSL sent and received, separated by one blank.
std::string export_line(int qso_number, const QsoRecord& q);

// "Nome del file ?" for the format's extension: the name must pass
// check_file_name, and a non-empty file of that name is refused with
// "già esiste!" (it is never overwritten). Returns false on ESC.
bool ask_export_name(AppState& st, ExportFormat format, std::string* name);
// Writes the selected QSOs (ASCII lines, records 1, 2, 3 ... of a new log, or
// ADIF records) to name + ".txt" / ".log" / ".adi" through a temporary file
// renamed into place.
// A failure shows a message and returns false.
bool write_export(AppState& st, ExportFormat format, const std::string& name, const Selection& sel);

// "File o Carta": returns true when ESC was pressed or the selection has
// been written to a file, false when the caller is to print on paper now.
bool choose_output(AppState& st, const Selection& sel);

// --- Printing ----------------------------------------------------------------

// "Carta a modulo continuo (S/N) ?" then "Prepara la stampante."; on Enter
// the progress message. *continuous receives the answer for new_sheet.
// Returns true on ESC.
bool prepare_printer(AppState& st, bool* continuous);
// Between pages: unless the paper is continuous, asks for a new sheet
// (Enter only) and shows "Attendere prego." again.
void new_sheet(AppState& st, bool continuous);
// The progress message of the print window: "Attendere prego.", the
// ESC label covered with "═", the clock hidden.
void print_progress(AppState& st);

// One print run. Begins a printer job and ends it with end() (or when it
// goes out of scope), so a CUPS queue receives the whole run as one job.
// A job that cannot be handed over opens the printer-not-ready dialog:
// Enter retries, ESC sets device_aborted.
class PrintRun {
 public:
  explicit PrintRun(AppState& st);
  ~PrintRun();
  PrintRun(const PrintRun&) = delete;
  PrintRun& operator=(const PrintRun&) = delete;
  void end();

 private:
  AppState& st_;
  bool ended_ = false;
};

// Printer codes of the line printer.
inline constexpr std::string_view kDoubleWidthOn{"\x1bW\x01", 3};
inline constexpr std::string_view kDoubleWidthOff{"\x1bW\x00", 3};
inline constexpr std::string_view kFormFeed{"\f", 1};

// One printed line: the text (UTF-8, sent as CP437) and CR LF, in one write
// so that a retry after the printer-not-ready dialog prints it once. False
// when the dialog was left with ESC (device_aborted is then set).
bool print_line(AppState& st, std::string_view utf8_text);
// The same for CP437 bytes (record fields, printer codes).
bool print_line_cp437(AppState& st, std::string_view cp437_bytes);
// A form feed.
bool form_feed(AppState& st);

// --- QSL labels --------------------------------------------------------------

// Asks whether to include QSOs whose QSL was already sent, whether to mark
// the printed QSOs "I", and for an optional comment line; then prints one
// nine-line label per chosen QSO and, when asked, marks it (record and .dx
// cell). ESC in the printer dialog stops the run. Returns how many marked
// QSOs had both QSL fields "-".
int print_qsl_labels(AppState& st, const Selection& sel);
// The nine lines of the QSL label of q, as CP437 bytes without line ends.
std::array<std::string, 9> qsl_label_lines(const AppState& st, const QsoRecord& q, const std::string& comment);
