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

[[noreturn]] void fatal(int code, const std::string& message) { throw FatalError(code, message); }

// The .dx cell no longer says what the log holds: without it the next
// opening of the log builds it again (best effort: a write-protected disk
// keeps the old file, which only the log's own faults could have made stale).
void drop_dx_file(AppState& st) { remove_file(dx_path(st.dir, st.log_name)); }

std::string dx_file_name(const AppState& st) { return st.log_name + ".DX"; }

// A .dx pass: a storage fault is reported and the program goes on; a cell
// that may have been left stale drops the file, to be built again.
void check(AppState& st, const DxResult& r, bool stale_on_failure) {
  if (r.ok || r.aborted) return;
  if (!r.fault || !r.fault->storage_fault()) fatal(kErrDiskWrite, r.error);
  storage_fault_window(st, *r.fault, "Il file sarà ricostruito dal log alla prossima apertura.", false,
                       dx_file_name(st));
  if (stale_on_failure) drop_dx_file(st);
}

const char* const kLogKept = "Il file è rimasto com'era.";
}  // namespace

bool open_log(AppState& st) {
  LogOpenInfo info = open_log_files(st.dir, st.log_name);
  if (info.error) {
    // A short log on a write-protected disk cannot be removed: it is still no log.
    if (!info.error->storage_fault()) fatal(kErrDiskWrite, *info.error);
  }
  switch (info.format) {
    case LogFormat::Missing:
    case LogFormat::TooShort:
      show_missing(st);
      return false;
    case LogFormat::Old:
      show_old_version(st);
      return false;
    case LogFormat::Current:
      break;
  }
  st.qso_count = info.qso_count;
  if (info.dx_needs_build) create_dx_file(st);
  return true;
}

bool read_qso(AppState& st, int n) {
  LogFile log(st.dir, st.log_name);
  auto rec = log.read(n);
  if (!rec) {
    if (!log.error().empty()) throw FatalError(kErrDiskRead, log.error());
    return false;
  }
  st.current_qso = *rec;
  st.qso_read_number = n;
  st.qso_as_read = *rec;
  return true;
}

namespace {
int append_qso(AppState& st) {
  LogFile log(st.dir, st.log_name);
  for (;;) {
    // An append lands at the file's real end: another terminal may have
    // added QSOs since this one counted.
    const int landed = log.append(st.current_qso);
    if (landed != 0) {
      st.qso_count = landed;
      return landed;
    }
    if (!log.fault() || !log.fault()->storage_fault()) fatal(kErrDiskWrite, log.error());
    if (!storage_fault_window(st, *log.fault(), "Il QSO resta sullo schermo, il log è com'era.", true,
                              st.log_name + ".LOG"))
      return 0;
  }
}
}  // namespace

int write_qso(AppState& st, int n) {
  if (n > st.qso_count) return append_qso(st);
  if (st.qso_read_number == n) return write_qso(st, n, st.qso_as_read);
  // Not read through read_qso: the record as it stands now is the one replaced.
  auto now = LogFile(st.dir, st.log_name).read(n);
  if (!now) return write_qso(st, n, st.current_qso);
  return write_qso(st, n, *now);
}

int write_qso(AppState& st, int n, const QsoRecord& as_read) {
  if (n > st.qso_count) return append_qso(st);
  LogFile log(st.dir, st.log_name);
  int where = 0;
  switch (log.rewrite(n, as_read, st.current_qso, &where)) {
    case LogFile::Rewrite::kWritten:
    case LogFile::Rewrite::kMoved:
      st.qso_read_number = where;
      st.qso_as_read = st.current_qso;
      return where;
    case LogFile::Rewrite::kGone:
      record_gone_window(st, "Il QSO n." + spaced(n) + "non è più nel file " + st.log_name + ".LOG:");
      return 0;
    case LogFile::Rewrite::kFailed:
      break;
  }
  if (!log.fault() || !log.fault()->storage_fault()) fatal(kErrDiskWrite, log.error());
  storage_fault_window(st, *log.fault(), kLogKept, false, st.log_name + ".LOG");
  return 0;
}

void create_dx_file(AppState& st) {
  open_window(st, 13, 19, 19, 62);
  put(st, 15, 33, "Attendere prego.");
  put(st, 17, 29 - half_len(st.log_name), "Sto creando il file " + st.log_name + ".DX");
  put(st, 19, 33, "════════════════");
  hide_clock(st);
  check(st, create_dx_file(st.dir, st.log_name, progress(st)), false);
}

void update_dx_status(AppState& st) {
  for (;;) {
    const DxResult r = update_dx_status(st.dir, st.log_name, st.current_qso);
    if (r.ok) return;
    if (!r.fault || !r.fault->storage_fault()) fatal(kErrDiskWrite, r.error);
    if (!storage_fault_window(st, *r.fault, "ESC: il file sarà ricostruito dal log.", true, dx_file_name(st))) {
      drop_dx_file(st);
      return;
    }
  }
}

void rebuild_dx_entry(AppState& st, int country, int slot) {
  if (country < 1 || slot < 1) return;
  open_window(st, 14, 19, 20, 62);
  put(st, 16, 33, "Attendere prego.");
  put(st, 18, 27 - half_len(st.log_name), "Sto aggiornando il file " + st.log_name + ".DX");
  put(st, 20, 33, "════════════════");
  hide_clock(st);
  check(st, rebuild_dx_entry(st.dir, st.log_name, country, slot, progress(st)), true);
}
