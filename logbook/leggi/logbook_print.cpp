/*
 * Puts a range of QSOs on numbered pages. The questions come first, and only when all are answered
 * does the page loop start, printing the heading, reading that page's records from the log and
 * writing them out. The counter next carries the position from page to page and ends the loop once
 * it passes last.
 */
#include "logbook/leggi/logbook_print.h"

#include <algorithm>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/ui.h"
#include "logbook/core/number_field.h"

namespace {
constexpr int kLinesPerPage = 40;

const std::string kRule(80, '=');
constexpr std::string_view kColumnHeader =
    " QSOn   DATA   UTC  MHz   MODO   NOMINATIVO RSTi   RSTr   LOCATOR    NOTE    QSL";
const std::string kSignature = std::string(52, ' ') + "Firma ......................";

// "Numero della prima pagina ?": 1 to 999; false on ESC.
bool ask_first_page(AppState& st, int* page) {
  clear_window(st, 10, 22, 16, 59);
  put(st, 13, 25, "Numero della prima pagina ?");
  return ask_number(st, 13, 53, 3, 1, 999, page);
}

// The QSOs first..first+count-1, read in one go.
std::vector<QsoRecord> read_page(AppState& st, int first, int count) {
  LogFile log(st.dir, st.log_name);
  std::vector<QsoRecord> records = log.read_range(first, count);
  // Any short read is fatal here, even at the end of the log, as the range promised these QSOs.
  // Without an error text the log's path is reported.
  if (static_cast<int>(records.size()) != count)
    throw FatalError(kErrDiskRead, log.error().empty() ? log.path().string() : log.error());
  return records;
}
}  // namespace

std::string logbook_title_line(const AppState& st, int page) {
  // The callsign goes in raw between printer codes, so the line has to be sent with
  // print_line_cp437.
  return "Quaderno di stazione di " + std::string(kDoubleWidthOn) + fixed::raw(st.config.own_call) +
         std::string(kDoubleWidthOff) + std::string(26, ' ') + "Pag. " + std::to_string(page);
}

void print_logbook(AppState& st, int first, int last, const Selection& range) {
  if (choose_output(st, range)) return;
  int page = 0;
  if (!ask_first_page(st, &page)) return;
  bool continuous = false;
  if (prepare_printer(st, &continuous)) return;

  st.device_aborted = false;
  PrintRun run(st);
  int next = first;
  while (next <= last) {
    print_line(st, "");
    if (st.device_aborted) break;
    print_line_cp437(st, logbook_title_line(st, page));
    print_line(st, "");
    print_line(st, kRule);
    print_line(st, kColumnHeader);
    print_line(st, kRule);
    ++page;
    // QSOs 1 to 95 give pages of 40, 40 and 15: on the third, next is 81 and 95 - 81 + 1 = 15.
    const int count = std::min(kLinesPerPage, last - next + 1);
    // The QSO line has the layout of the ASCII export line, CR LF included.
    for (const QsoRecord& q : read_page(st, next, count)) printer_write(st, export_line(next++, q));
    print_line(st, kRule);
    print_line(st, "");
    print_line(st, "");
    print_line(st, kSignature);
    print_line_cp437(st, kFormFeed);
    if (next <= last) new_sheet(st, continuous);
  }
  run.end();
}
