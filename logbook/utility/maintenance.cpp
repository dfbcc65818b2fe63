#include "logbook/utility/maintenance.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "common/log_file.h"
#include "logbook/core/log_ops.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/tables.h"
#include "logbook/core/ui.h"
#include "logbook/core/number_field.h"

namespace fs = std::filesystem;

// --- File layer ----------------------------------------------------------------

namespace {

// The value of the leading digits of s (blanks before them skipped, an
// optional sign), as BASIC's VAL gives it for these fields.
int leading_value(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int v = 0;
  // Stops at the first non-digit without reporting it: " 7." gives 7, "1x" gives 1, and blanks
  // alone give 0.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

// Empty (so nothing is written) for a name the name rule refuses.
fs::path temp_log_path(const fs::path& dir, std::string_view name) {
  if (!valid_log_name(name)) return {};
  return dir / (std::string(name) + ".tmp");
}

// The whole records of a log file (a partial last record is left out).
struct LogBytes {
  std::string bytes;
  IoError error;
  size_t count() const { return bytes.size() / kQsoRecordSize; }
};

// An error leaves bytes empty, so callers must test error before using count(), or a failed read
// would look like an empty log.
LogBytes read_log_bytes(const fs::path& path) {
  LogBytes log;
  ReadResult r = read_file(path);
  if (r.error) {
    log.error = r.error;
    return log;
  }
  log.bytes = std::move(r.bytes);
  // Cuts the tail so that records appended later start on a record boundary: with 64-byte records,
  // 130 bytes become 128.
  log.bytes.resize(log.count() * kQsoRecordSize);
  return log;
}

// The view points into bytes, which must outlive it and stay unchanged while it is used.
std::string_view record_at(const std::string& bytes, size_t i) {
  return std::string_view(bytes).substr(i * kQsoRecordSize, kQsoRecordSize);
}

// The date is the first 8 bytes of a record; padding after the "*" is ignored.
bool marked_for_deletion(std::string_view record) { return fixed::rtrim(record.substr(0, 8)) == "*"; }

}  // namespace

// A month counts as 31 days (44640 minutes) and a year as 365 such months, so for valid dates and
// times a lower part never outweighs a higher one. 25.12.99 at 1830 gives 1613066400 + 535680 +
// 36000 + 1110 = 1613639190; year 99 still fits in 32 bits.
int32_t qso_sort_key(std::string_view qso_date, std::string_view utc_time) {
  auto part = [](std::string_view s, size_t at) { return at < s.size() ? leading_value(s.substr(at, 2)) : 0; };
  return part(qso_date, 6) * 16293600 + part(qso_date, 3) * 44640 + part(qso_date, 0) * 1440 +
         part(utc_time, 0) * 60 + part(utc_time, 2);
}

IoError rename_over(const fs::path& from, const fs::path& to) {
  if (file_system().rename(from.c_str(), to.c_str()) != 0) return io_failure("Impossibile sostituire", to, errno);
  const fs::path dir = to.parent_path().empty() ? fs::path(".") : to.parent_path();
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return std::nullopt;
}

IoError replace_via_temp(const fs::path& temp, const fs::path& target, std::string_view bytes,
                         const std::function<IoError()>& before_rename) {
  if (IoError e = write_file_atomic(temp, bytes)) return for_target(*e, temp, target);
  if (IoError e = before_rename ? before_rename() : std::nullopt) {
    remove_file(temp);
    return e;
  }
  if (IoError e = rename_over(temp, target)) {
    remove_file(temp);
    return e;
  }
  return std::nullopt;
}

IoError copy_qso_range(const fs::path& dir, std::string_view from, int first, int last, std::string_view to) {
  const size_t wanted = static_cast<size_t>(last - first + 1) * kQsoRecordSize;
  ReadResult source = read_at(log_path(dir, from), static_cast<uint64_t>(first - 1) * kQsoRecordSize, wanted);
  if (source.error) return source.error;
  if (source.bytes.size() != wanted)
    return "Il file " + std::string(from) + ".LOG non contiene i QSO da " + std::to_string(first) + " a " +
           std::to_string(last);
  const fs::path target = log_path(dir, to);
  std::optional<FileLock> lock;
  if (IoError e = lock_for_replace(target, lock)) return e;
  LogBytes dest = read_log_bytes(target);
  if (dest.error) return dest.error;
  dest.bytes += source.bytes;
  // The .dx goes (to be built from the new log) only once the new log is
  // safely written: a full disk leaves both files as they were.
  AtomicWriter out(target);
  if (IoError e = out.append(dest.bytes)) return e;
  if (IoError e = remove_file(dx_path(dir, to))) return e;
  return out.commit();
}

CompactResult compact_log(const fs::path& dir, std::string_view name, const std::vector<QsoRange>& ranges) {
  CompactResult result;
  const fs::path path = log_path(dir, name);
  // Held until the new log is in place: QSOs appended by another program
  // wait for it, then go to the new log.
  std::optional<FileLock> lock;
  if ((result.error = lock_for_replace(path, lock))) return result;
  LogBytes log = read_log_bytes(path);
  if (log.error) {
    result.error = log.error;
    return result;
  }
  std::vector<bool> drop(log.count(), false);
  for (const QsoRange& r : ranges)
    for (int n = std::max(r.first, 1); n <= r.last && n <= static_cast<int>(drop.size()); ++n)
      drop[static_cast<size_t>(n - 1)] = true;
  std::string kept;
  kept.reserve(log.bytes.size());
  for (size_t i = 0; i < log.count(); ++i) {
    std::string_view rec = record_at(log.bytes, i);
    if (!drop[i] && !marked_for_deletion(rec)) kept += rec;
  }
  // The .dx goes (to be built from the new log) only once the new log is
  // safely written: a full disk leaves both files as they were.
  const fs::path dx = dx_path(dir, name);
  if ((result.error = replace_via_temp(temp_log_path(dir, name), path, kept, [&] { return remove_file(dx); })))
    return result;
  result.qso_count = static_cast<int>(kept.size() / kQsoRecordSize);
  return result;
}

IoError sort_log_file(const fs::path& dir, std::string_view name) {
  const fs::path path = log_path(dir, name);
  std::optional<FileLock> lock;
  if (IoError e = lock_for_replace(path, lock)) return e;
  LogBytes log = read_log_bytes(path);
  if (log.error) return log.error;
  struct Entry {
    int32_t key;
    int32_t index;  // record number - 1
  };
  // Only pairs of key and index move during the sort; the records are copied once, afterwards, in
  // table order.
  std::vector<Entry> table(log.count());
  for (size_t i = 0; i < table.size(); ++i) {
    std::string_view rec = record_at(log.bytes, i);
    table[i] = {qso_sort_key(rec.substr(0, 8), rec.substr(8, 4)), static_cast<int32_t>(i)};
  }
  // Strictly greater, so two equal keys are never swapped with each other; gaps above 1 can still
  // carry one past the other, so records of the same minute may change order.
  shell_sort(table, [](const Entry& a, const Entry& b) { return a.key > b.key; });
  std::string sorted;
  sorted.reserve(log.bytes.size());
  for (const Entry& e : table) sorted += record_at(log.bytes, static_cast<size_t>(e.index));
  return replace_via_temp(temp_log_path(dir, name), path, sorted);
}

IoError delete_log_files(const fs::path& dir, std::string_view name) {
  // Held until the function returns, so it covers both removals.
  std::optional<FileLock> lock;
  if (IoError e = lock_for_replace(log_path(dir, name), lock)) return e;
  if (IoError e = remove_file(dx_path(dir, name))) return e;
  return remove_file(log_path(dir, name));
}

// --- Screens -------------------------------------------------------------------

namespace {

constexpr std::string_view kEqualsRun = "════════════════";  // 16, covers " ESC per uscire "
// Shared by the ESC label and the run that covers it, which must start at the same column.
constexpr int kLabelCol = 33;

int half_len(const std::string& s) { return static_cast<int>(s.size()) / 2; }

// Any other failure of a rewrite ends the program with the fatal message.
void check(const IoError& e) {
  if (e) throw FatalError(kErrDiskWrite, *e);
}

// The help text of one tool: lines from row 3 at column 3, then
// "ATTENZIONE" and two lines of warning at warn_col.
struct HelpText {
  std::vector<std::string_view> lines;
  int warn_col;
  const char* warn1;
  const char* warn2;
};

const HelpText kCopyHelp = {
    {"Questa  funzione  permette di copiare tutti o parte dei QSO del file .LOG in",
     "esame in un altro file .LOG.  Nel caso in cui il file  di  destinazione  non",
     "esiste il programma provvede a crearlo.  Devi indicare il nome del  file  di",
     "destinazione e da quale a quale QSO (compresi) intendi copiare.",
     "Per questa operazione è necessario uno spazio libero su disco  pari a quello",
     "occupato dai QSO da copiare (1 QSO = 64 bytes).  Per ragioni di  velocità  è",
     "raccomandato  l'uso del disco rigido.  Si consiglia di effettuare  una copia",
     "di riserva del file di destinazione prima di procedere."},
    3,
    "La copia provoca la completa rinumerazione dei QSO del file di destinazione.",
    "Tienilo presente nel caso di successive cancellazioni o copie."};

const HelpText kDeleteHelp = {
    {"Questa funzione permette di cancellare uno o piú QSO dal file .LOG in esame.",
     "Devi indicare al programma da quale a quale QSO  (compresi)  vuoi eliminare.",
     "Se devi cancellare un solo QSO digita lo stesso numero alle  due  richieste.",
     "E' necessario avere sul disco uno spazio libero pari a quello  occupato  dal",
     "file .LOG. Per ragioni di velocità è raccomandato l'uso del disco rigido. Si",
     "consiglia di fare una copia di riserva del file prima di procedere."},
    5,
    "La cancellazione provoca la completa rinumerazione dei rimanenti QSO.",
    "Tienilo presente nel caso di successive cancellazioni o copie."};

const HelpText kSortHelp = {
    {"Questa funzione permette di ordinare per data e ora il file .LOG  in esame.",
     "E'necessario avere sul disco uno spazio pari a quello del file da ordinare.",
     "Per ragioni di velocità è raccomandato l'uso del disco rigido. Si consiglia",
     "di effettuare una copia di riserva del file da ordinare prima di procedere."},
    5,
    "Il riordino provoca la completa rinumerazione di tutti i QSO.  Tienilo",
    "presente nel caso di successive cancellazioni o copie."};

// The frame with the log's name, the help text of the tool and, in the
// dialog window, the tool's questions.
class Dialog {
 public:
  // The rows follow from the number of help lines: eight lines fill rows 3 to 10, the heading
  // takes 11 and the warnings 12 and 13. More than nine lines would run into the window at row 15.
  Dialog(AppState& st, const HelpText& help, int left, int right) : st_(st), left_(left), right_(right) {
    draw_esc_frame(st);
    put(st, 25, kLabelCol, kEqualsRun, kYellow, kBlue);
    // Centred on column 40: with an 8-letter name the text starts at 31 and its 19 characters end
    // at 49.
    put(st, 1, 35 - half_len(st.log_name), " File " + st.log_name + ".LOG ", kYellow, kBlue);
    set_colour(st, kLightCyan, kBlue);
    int row = 3;
    for (std::string_view line : help.lines) put(st, row++, 3, line);
    st.colour = st.palette.alert_on(kBlue);
    put(st, row, 36, "ATTENZIONE");
    set_colour(st, kLightCyan, kBlue);
    put(st, row + 1, help.warn_col, help.warn1);
    put(st, row + 2, help.warn_col, help.warn2);
    open_window(st, kTop, left_, kBottom, right_);
  }

  void clear() { clear_window(st_, kTop, left_, kBottom, right_); }
  // Window text in black on grey.
  void text(int row, int col, std::string_view s) { put(st_, row, col, s, kBlack, kWhite); }
  void size_line() {
    text(21, 25 - (static_cast<int>(st_.log_name.size()) + 2) / 2,
         "(il file " + st_.log_name + ".LOG contiene" + spaced(st_.qso_count) + "QSO)");
  }
  // A single-key question: the window's ESC label is covered, the blinking
  // mark shown.
  YesNo ask(int row, int col, std::string_view question, int mark_col) {
    cover_label();
    text(row, col, question);
    answer_marker(st_, row, mark_col);
    return ask_yes_no(st_);
  }
  void cover_label() { text(kBottom, kLabelCol, kEqualsRun); }
  // ask() leaves the label covered, so a loop that goes back to an input field calls this first.
  void restore_label() {
    st_.colour = st_.palette.key_label();
    put(st_, kBottom, kLabelCol, " ESC per uscire ");
  }
  void wait_esc() {
    restore_label();
    wait_for_esc(st_);
  }
  // "Attendere prego." before a pass over the files.
  void please_wait() {
    text(19, 33, "Attendere prego.");
    hide_clock(st_);
    // Pushes the text out before the file pass, during which nothing else is drawn.
    st_.console().present();
  }

  // Another program (a second terminal) holds the log, or the disk refused
  // the write: nothing was changed, and the operator is told so here
  // instead of the fatal end. False when e is neither.
  bool refused(const IoError& e) {
    if (e && e->storage_fault()) {
      storage_fault_window(st_, *e, "Il file non è stato modificato.", false);
      return true;
    }
    if (!is_file_busy(e)) return false;
    beep(st_);
    clear();
    const int middle = (left_ + right_) / 2;
    const int len = static_cast<int>(cp437::from_utf8(*e).size());
    text(17, middle - len / 2, *e);
    text(19, middle - 15, "Il file non è stato modificato.");
    wait_esc();
    return true;
  }

 private:
  static constexpr int kTop = 15, kBottom = 23;
  AppState& st_;
  int left_, right_;
};

// The destination's name: not empty and accepted by check_file_name;
// false on ESC.
bool ask_destination(AppState& st, std::string* name) {
  FieldSettings f = field_settings(18, 56, 8, 33, 126);
  for (;;) {
    if (!read_field(st, f, name)) return false;
    // A refused name comes back as the field's starting text, to be corrected rather than typed
    // again.
    f.initial = *name;
    if (name->empty()) {
      beep(st);
      continue;
    }
    if (check_file_name(st, *name, &f)) return true;
  }
}

// The destination is the current log: the same name, or a name whose file
// is the log's own (a log name in small letters finds the file in capitals).
bool is_current_log(const AppState& st, const std::string& dest) {
  if (dest == st.log_name) return true;
  std::error_code ec;
  // With ec no exception is thrown: a destination that does not exist yet compares as false.
  return fs::equivalent(log_path(st.dir, dest), log_path(st.dir, st.log_name), ec);
}

}  // namespace

void copy_qsos(AppState& st) {
  if (!open_log(st)) return;
  Dialog d(st, kCopyHelp, 14, 67);
  d.text(15, 37, " Copia ");
  d.text(17, 26, "Copio dal QSO numero ?");
  d.text(19, 33, "al QSO numero ?");
  d.size_line();
  int first = 0, last = 0;
  if (!ask_number(st, 17, 49, 5, 1, st.qso_count, &first)) return;
  if (!ask_number(st, 19, 49, 5, first, st.qso_count, &last)) return;

  std::string dest;
  int dest_count = 0;
  for (;;) {
    d.clear();
    d.text(18, 18, "Nome del file in cui scrivere i QSO ?");
    d.text(20, 29, "(senza l'estensione .LOG)");
    if (!ask_destination(st, &dest)) return;
    if (is_current_log(st, dest)) {
      beep(st);
      d.clear();
      d.text(18, 18, "Non è possibile copiare un file su se stesso!");
      d.text(20, 16, "Scegli un altro nome per il file di destinazione.");
      d.wait_esc();
      continue;
    }
    const fs::path dest_log = log_path(st.dir, dest);
    if (classify_log(dest_log) == LogFormat::Old) {
      // Records of 64 bytes after 60-byte ones would spoil the old log.
      beep(st);
      d.clear();
      d.text(18, 18, "Il file " + dest + ".LOG è di una vecchia versione:");
      d.text(20, 18, "convertilo prima con il programma RIVAMIG.EXE.");
      d.wait_esc();
      continue;
    }
    dest_count = LogFile(st.dir, dest).qso_count();
    if (dest_count > 0) {
      if (static_cast<long long>(dest_count) + (last - first + 1) > kMaxQsos) {
        beep(st);
        d.clear();
        d.text(18, 15, "La somma dei QSO da copiare con quelli presenti nel");
        d.text(19, 15, "file di destinazione supera il limite di 30000 QSO.");
        d.text(20, 15, "La copia richiesta non può essere effettuata.");
        d.wait_esc();
        return;
      }
      break;
    }
    const IoError removed = remove_file(dest_log);  // empty or too short to hold a QSO
    if (d.refused(removed)) return;
    check(removed);
    d.clear();
    d.text(18, 27, "Il file " + dest + ".LOG non esiste.");
    if (d.ask(20, 27, "Lo vuoi creare (S/N) ?", 50) == YesNo::kYes) break;
    d.restore_label();
  }

  d.clear();
  if (d.ask(19, 33, "Procedo (S/N) ?", 49) != YesNo::kYes) return;
  d.please_wait();
  const IoError copied = copy_qso_range(st.dir, st.log_name, first, last, dest);
  if (d.refused(copied)) return;
  check(copied);
  beep(st);
  d.text(19, 33, "Copia effettuata. ");
  d.wait_esc();
}

void delete_qsos(AppState& st) {
  if (!open_log(st)) return;
  Dialog d(st, kDeleteHelp, 10, 70);
  std::vector<QsoRange> marks;
  bool whole = false;
  for (;;) {
    d.clear();
    d.text(15, 33, " Cancellazione ");
    d.text(17, 25, "Cancello dal QSO numero ?");
    d.text(19, 35, "al QSO numero ?");
    d.size_line();
    int first = 0, last = 0;
    if (!ask_number(st, 17, 51, 5, 1, st.qso_count, &first)) break;
    if (!ask_number(st, 19, 51, 5, first, st.qso_count, &last)) break;
    if (last - first + 1 == st.qso_count) {
      d.clear();
      d.text(18, 18 - half_len(st.log_name), "Il file " + st.log_name + ".LOG verrà completamente cancellato!");
      if (d.ask(20, 33, "Procedo (S/N) ?", 49) == YesNo::kYes) {
        whole = true;
        break;
      }
      d.restore_label();
      continue;
    }
    d.text(19, 12, std::string(57, ' '));  // the second question gives way
    if (d.ask(19, 33, "Sicuro (S/N) ?", 48) != YesNo::kYes) {
      d.restore_label();
      continue;
    }
    // The ranges are kept here and dropped by the one compaction below, so
    // the log on disk is never half marked.
    marks.push_back({first, last});
    d.clear();
    d.text(20, 18, "(la numerazione dei QSO non è ancora cambiata)");
    if (d.ask(18, 26, "Altre cancellazioni (S/N) ?", 54) != YesNo::kYes) break;
    d.restore_label();
  }
  if (!whole && marks.empty()) return;

  if (whole) {
    const IoError e = delete_log_files(st.dir, st.log_name);
    if (d.refused(e)) return;
    check(e);
    st.qso_count = 0;
  } else {
    d.clear();
    d.please_wait();
    CompactResult r = compact_log(st.dir, st.log_name, marks);
    if (d.refused(r.error)) return;
    check(r.error);
    st.qso_count = r.qso_count;
  }
  beep(st);
  d.clear();
  if (whole) {
    d.text(18, 18 - half_len(st.log_name), "Il file " + st.log_name + ".LOG è stato completamente cancellato.");
    d.text(20, 21, "Imposta un nuovo file dal menú principale.");
  } else {
    d.text(18, 28, "Cancellazione effettuata.");
    d.text(20, 20, "(adesso la numerazione dei QSO è cambiata)");
  }
  d.wait_esc();
}

void sort_log(AppState& st) {
  if (!open_log(st)) return;
  Dialog d(st, kSortHelp, 14, 67);
  d.text(15, 36, " Riordino ");
  d.size_line();
  if (d.ask(18, 33, "Procedo (S/N) ?", 49) != YesNo::kYes) return;
  d.please_wait();
  // The tables are released while the log is sorted and read again after.
  st.prefixes.clear();
  st.countries = CountryTable();
  st.provinces = RegionTable(RegionKind::Province);
  st.counties = RegionTable(RegionKind::County);
  st.states = RegionTable(RegionKind::State);
  const IoError e = sort_log_file(st.dir, st.log_name);
  load_prefix_tables(st);
  load_award_tables(st);
  if (d.refused(e)) return;
  check(e);
  beep(st);
  d.clear();
  d.text(19, 31, "Riordino effettuato.");
  d.wait_esc();
}
