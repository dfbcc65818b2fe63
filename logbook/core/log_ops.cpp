/*
 * Stands between the screens and the log and .dx files, with current_qso as the one record buffer.
 * Each call names the files through st.dir and st.log_name, and no file object is kept between
 * calls. qso_count, set by open_log, is what write_qso uses to tell an overwrite from an append. A
 * log that cannot be used gives a message and false, while a disk error is thrown as FatalError.
 */
#include "logbook/core/log_ops.h"

#include "common/log_file.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/ui.h"

namespace {
// Half the name's length is taken off the start column, so a message stays centred as the name
// grows: 8 characters move it 4 columns left.
int half_len(const std::string& s) { return static_cast<int>(s.size()) / 2; }

void show_missing(AppState& st) {
  open_window(st, 11, 4, 21, 77);
  set_colour(st, kBlack, kWhite);
  beep(st);
  put(st, 11, 35, " ATTENZIONE ");
  put(st, 13, 28 - half_len(st.log_name), "Il file " + st.log_name + ".LOG non esiste!");
  put(st, 15, 8, "Accertati che si trovi nello stesso direttorio di RIVANTO.EXE.  Se");
  put(st, 16, 8, "vuoi creare un nuovo file devi scrivere almeno  un  QSO  prima  di");
  put(st, 17, 8, "accedere ai vari menú.  Questo è possibile con la funzione SCRIVI,");
  put(st, 18, 8, "dopo avere impostato il nome del nuovo file  tramite  la  funzione");
  put(st, 19, 8, "FILE, dal menú principale.");
  wait_for_esc(st, false);
}

void show_old_version(AppState& st) {
  open_window(st, 11, 4, 19, 77);
  set_colour(st, kBlack, kWhite);
  beep(st);
  put(st, 11, 35, " ATTENZIONE ");
  put(st, 13, 15 - half_len(st.log_name),
      "Il file " + st.log_name + ".LOG è di una vecchia versione di RIVANTO!");
  put(st, 15, 8, "Devi convertirlo nel formato adatto alla versione 3.0 o successive");
  put(st, 16, 8, "tramite il programma RIVAMIG.EXE  distribuito  insieme  a  RIVANTO.");
  put(st, 17, 8, "Leggi il file LEGGIMI.TXT per ulteriori informazioni.");
  wait_for_esc(st, false);
}

// Progress of a pass: the screen is updated for every record, the terminal
// at most a few dozen times a second by the console.
ProgressFn progress(AppState& st) {
  // The callback holds st by reference, so it may be used only while the pass it was made for is
  // running.
  return [&st](int) {
    st.console().present();
    return true;
  };
}

// Every failed .dx operation becomes a FatalError under kErrDiskWrite, with r.error as its text,
// so callers need no test of their own.
void check(AppState& st, const DxResult& r) {
  if (!r.ok) throw FatalError(kErrDiskWrite, r.error);
}
}  // namespace

bool open_log(AppState& st) {
  LogOpenInfo info = open_log_files(st.dir, st.log_name);
  if (info.error) throw FatalError(kErrDiskWrite, *info.error);
  switch (info.format) {
    case LogFormat::Missing:
    // A log too short to use gets the same message as an absent one.
    case LogFormat::TooShort:
      show_missing(st);
      return false;
    case LogFormat::Old:
      show_old_version(st);
      return false;
    case LogFormat::Current:
      break;
  }
  // Reached only for a log in the current format; after a false return qso_count still holds its
  // previous value.
  st.qso_count = info.qso_count;
  if (info.dx_needs_build) create_dx_file(st);
  return true;
}

bool read_qso(AppState& st, int n) {
  LogFile log(st.dir, st.log_name);
  auto rec = log.read(n);
  if (!rec) {
    // No record and no error text means that n is outside the log, which is an ordinary false.
    // With an error text the read itself failed and the program cannot go on. In both cases
    // current_qso is left as it was.
    if (!log.error().empty()) throw FatalError(kErrDiskRead, log.error());
    return false;
  }
  st.current_qso = *rec;
  return true;
}

int write_qso(AppState& st, int n) {
  LogFile log(st.dir, st.log_name);
  // Any n above qso_count means append, and n itself is then not used. With qso_count 120 and n
  // 121, two QSOs added elsewhere meanwhile make the record land at 123, which becomes both the
  // count and the result. Callers must therefore go on with the returned number.
  if (n > st.qso_count) {
    // An append lands at the file's real end: another terminal may have
    // added QSOs since this one counted.
    const int landed = log.append(st.current_qso);
    if (landed == 0) throw FatalError(kErrDiskWrite, log.error());
    st.qso_count = landed;
    return landed;
  }
  if (!log.write(n, st.current_qso)) throw FatalError(kErrDiskWrite, log.error());
  return n;
}

void create_dx_file(AppState& st) {
  open_window(st, 13, 19, 19, 62);
  put(st, 15, 33, "Attendere prego.");
  put(st, 17, 29 - half_len(st.log_name), "Sto creando il file " + st.log_name + ".DX");
  put(st, 19, 33, "════════════════");
  hide_clock(st);
  // The arguments select the function that works on a directory and a log name, so this is not a
  // recursive call.
  check(st, create_dx_file(st.dir, st.log_name, progress(st)));
}

void update_dx_status(AppState& st) { check(st, update_dx_status(st.dir, st.log_name, st.current_qso)); }

void rebuild_dx_entry(AppState& st, int country, int slot) {
  // A country or slot below 1 has no cell to rebuild, so this returns before the window opens.
  // correct_qso relies on it when the old QSO had no country or slot.
  if (country < 1 || slot < 1) return;
  open_window(st, 14, 19, 20, 62);
  put(st, 16, 33, "Attendere prego.");
  put(st, 18, 27 - half_len(st.log_name), "Sto aggiornando il file " + st.log_name + ".DX");
  put(st, 20, 33, "════════════════");
  hide_clock(st);
  check(st, rebuild_dx_entry(st.dir, st.log_name, country, slot, progress(st)));
}
