/*
 * Keeps the prefix table and the country table of a station: a full-screen editor changes single
 * records, and a re-sort rewrites both files in order. The editor holds no copy of the tables.
 * Each round of its key loop reads one page of each from disk, and a command reads what it needs,
 * runs a form on a copy of the record and writes that one record back. Such writes go to the files
 * alone, so a re-sort, which also reloads the tables held in AppState, has to follow before the
 * rest of the program sees them; the editor runs it on R, or on ESC after a change. The form code
 * relies on fixed screen columns that follow from the cell widths.
 */
#include "logbook/aggpref/prefix_editor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <span>
#include <type_traits>
#include <vector>

#include "common/fixed_text.h"
#include "common/prefix_table.h"
#include "logbook/core/rivanto.h"
#include "logbook/core/tables.h"
#include "logbook/core/ui.h"
#include "logbook/core/number_field.h"
#include "logbook/utility/maintenance.h"

namespace fs = std::filesystem;

// --- File layer ----------------------------------------------------------------

namespace {

// Writes the entries to the temporary name and renames it over the table.
template <class Entry>
IoError replace_table(const fs::path& dir, const char* temp_name, const fs::path& target,
                      const std::vector<Entry>& entries,
                      IoError (*write)(const fs::path&, const std::vector<Entry>&)) {
  // The new table is written whole under the temporary name first, so a write that fails halfway
  // leaves the target as it was.
  const fs::path temp = dir / temp_name;
  if (IoError e = write(temp, entries)) return for_target(*e, temp, target);
  if (IoError e = rename_over(temp, target)) {
    // The temporary file is of no use once the rename has failed; the error handed back is that of
    // the rename, not of this removal.
    remove_file(temp);
    return e;
  }
  return std::nullopt;
}

// Restores the leading zeros a number loses, so that year, month and day sit at fixed places:
// 50331 gives "050331".
std::string six_digits(int32_t v) {
  std::string s = std::to_string(v);
  return s.size() < 6 ? std::string(6 - s.size(), '0') + s : s;
}

}  // namespace

// Rewrites the prefix table, then the country table, each by way of a temporary file. The two
// steps are independent: an error in the first ends the work before the countries are touched,
// while an error in the second leaves the prefixes already re-sorted.
IoError resort_table_files(const fs::path& dir) {
  IoError error;
  // Each table is locked from its read to its rename, so a record written
  // meanwhile by another program is not lost (it waits, or is refused).
  std::optional<FileLock> lock;
  if (IoError e = lock_for_replace(station_file(dir, kPrefixFileName), lock)) return e;
  std::vector<PrefixEntry> prefixes;
  // Records without a positive country number are dropped here, so the file can come out shorter
  // than it went in.
  for (const PrefixEntry& e : read_prefix_file(station_file(dir, kPrefixFileName), nullptr, &error))
    if (e.country_no > 0) prefixes.push_back(e);
  // This check has to stand before the write: a list cut short by a read error would otherwise
  // replace the full table.
  if (error) return error;
  shell_sort(prefixes, [](const PrefixEntry& a, const PrefixEntry& b) { return a.country_no > b.country_no; });
  if (IoError e = replace_table(dir, "prefissi.$$$", station_file(dir, kPrefixFileName), prefixes,
                                &write_prefix_file))
    return e;

  // The one lock variable serves both tables in turn, so the prefix file is free again while the
  // countries are being sorted.
  lock.reset();
  if (IoError e = lock_for_replace(station_file(dir, kCountryFileName), lock)) return e;
  std::vector<CountryEntry> countries = read_country_file(station_file(dir, kCountryFileName), nullptr, &error);
  if (error) return error;
  // Countries are ordered by the bytes of the whole prefix field, not by number. The number
  // travels inside the record, so after a re-sort the place of a record says nothing about its
  // country number.
  shell_sort(countries, [](const CountryEntry& a, const CountryEntry& b) {
    return std::memcmp(a.primary_prefix.data(), b.primary_prefix.data(), a.primary_prefix.size()) > 0;
  });
  return replace_table(dir, "paesi.$$$", station_file(dir, kCountryFileName), countries, &write_country_file);
}

// Turns the stored yymmdd number into dd.mm.yy: 991231 gives "31.12.99" and 50331 gives
// "31.03.05". Zero or less means no date and gives dashes of the same eight columns.
std::string until_date_text(int32_t yymmdd) {
  if (yymmdd <= 0) return "--.--.--";
  const std::string s = six_digits(yymmdd);
  return s.substr(4, 2) + "." + s.substr(2, 2) + "." + s.substr(0, 2);
}

// Reads six digits typed as ddmmyy into the stored yymmdd number: "311299" gives 991231. The
// smallest result is 101, from "010100", so 0 stays free to mean no date.
std::optional<int32_t> parse_until_date(std::string_view t) {
  if (t.size() != 6 || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const std::string_view dd = t.substr(0, 2), mm = t.substr(2, 2);
  // Comparing as text gives the numeric order here, because both sides are two digits long.
  if (dd < "01" || dd > "31" || mm < "01" || mm > "12") return std::nullopt;
  auto num = [&](size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
  return num(4) * 10000 + num(2) * 100 + num(0);
}

// --- Screen --------------------------------------------------------------------

namespace {

constexpr int kHelpTopic = 357;
constexpr int kPanelRows = 10;  // rows 7-16
constexpr int kPrefixCol = 1, kCountryCol = 41;
constexpr int kEditRow = 22;    // the value row of the lower boxes
// Drawn from column 33 over the bottom edge of a window, where the 16-column label " ESC per
// uscire " goes; that label is put back before the code waits for ESC.
constexpr std::string_view kEqualsRun = "════════════════";

// Cell widths of the two tables.
constexpr int kPrefixWidths[] = {11, 4, 4, 8};
// The widths fix every column number used below. The prefix table takes columns 1 to 32, with
// cells starting at 2, 14, 19 and 24; the country table takes 41 to 80, with cells at 42, 48, 52,
// 74 and 78. A changed width moves the later cells, and the literal columns in the panels, boxes
// and forms have to move with it.
constexpr int kCountryWidths[] = {5, 3, 21, 3, 2};
using Cells = std::span<const int>;
constexpr Cells kPrefixCells{kPrefixWidths};
constexpr Cells kCountryCells{kCountryWidths};

// One line of a table: left edge, the cells filled with `fill` and parted
// by `sep`, right edge.
std::string ruled(std::string_view left, std::string_view fill, std::string_view sep, std::string_view right,
                  Cells cells) {
  std::string s(left);
  bool first = true;
  for (int w : cells) {
    if (!first) s += sep;
    first = false;
    // The fill is appended as a string, once per column, because a box character takes several
    // bytes in UTF-8: a width of 4 means four characters, not four bytes.
    for (int k = 0; k < w; ++k) s += fill;
  }
  return s + std::string(right);
}

std::string top_line(Cells c) { return ruled("╔", "═", "═", "╗", c); }
// Has blanks where the cell lines have separators, so that a header text can run across the cell
// borders.
std::string title_line(Cells c) { return ruled("║", " ", " ", "║", c); }
std::string divider_line(Cells c) { return ruled("╠", "═", "╤", "╣", c); }
std::string cell_line(Cells c) { return ruled("║", " ", "│", "║", c); }
std::string bottom_line(Cells c) { return ruled("╚", "═", "╧", "╝", c); }

constexpr std::string_view kPrefixHeader = "Prefisso   1°N. 2°N.  Fino al";
constexpr std::string_view kCountryHeader = "Pref. Num.   Nome del paese    Con. St";

// A number in the picture "###".
std::string pic3(int v) {
  // Right-aligns in three columns: 7 gives two blanks and "7". A longer number is marked with a
  // percent sign in front and is not cut: 1234 gives "%1234".
  std::string s = std::to_string(v);
  if (s.size() > 3) return "%" + s;
  return std::string(3 - s.size(), ' ') + s;
}

// The whole fixed field with its padding, so drawing it also overwrites what stood in the cell.
// The view points into the array and must not outlive the record.
template <size_t N>
std::string_view raw(const std::array<char, N>& f) {
  return {f.data(), N};
}

// A file whose length cannot be had counts as empty, and an incomplete record at the end is not
// counted because the division rounds down.
int count_records(const fs::path& path, int size) {
  return static_cast<int>(file_length(path).value_or(0) / static_cast<uint64_t>(size));
}

// Callers take index i of the result as record i + 1 of the file when they write back, so nothing
// may be filtered or reordered here. A read error ends the program instead of returning a partial
// list.
template <class Entry>
std::vector<Entry> read_all(const fs::path& path) {
  IoError error;
  std::vector<Entry> out;
  if constexpr (std::is_same_v<Entry, PrefixEntry>)
    out = read_prefix_file(path, nullptr, &error);
  else
    out = read_country_file(path, nullptr, &error);
  if (error) throw FatalError(kErrDiskRead, *error);
  return out;
}

// The record as it stands on disk. A correction passes both its old and its new state through
// here, the old one to find the record again.
template <class Entry>
std::string entry_bytes(const Entry& e) {
  const auto b = e.to_bytes();
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// A write of the table the disk refused is told in a window and the editor
// goes on; any other failure ends the program. False when not written.
bool written(AppState& st, const IoError& err, const fs::path& path) {
  if (!err) return true;
  if (!err->storage_fault()) throw FatalError(kErrDiskWrite, *err);
  storage_fault_window(st, *err, "Il file è rimasto com'era.", false, path.filename().string());
  return false;
}

// Adds e as record n (the one after the last).
template <class Entry>
bool write_entry(AppState& st, const fs::path& path, int n, const Entry& e) {
  return written(st, write_record(path, n, Entry::kSize, entry_bytes(e)), path);
}

// Writes e in place of as_read, the record read as number n: if another
// program re-sorted the table meanwhile it lands where as_read now is; if
// as_read is gone, a window says so and nothing is written.
template <class Entry>
bool rewrite_entry(AppState& st, const fs::path& path, int n, const Entry& as_read, const Entry& e) {
  int landed = 0;
  if (!written(st, rewrite_record(path, n, Entry::kSize, entry_bytes(as_read), entry_bytes(e), &landed), path))
    return false;
  // Record numbers start at 1, which leaves 0 to say that the record was not found.
  if (landed != 0) return true;
  record_gone_window(st, "Il record letto non è più nel file " + shown_name(path) + ":");
  return false;
}

// Index of the first prefix record whose text is `name`, -1 when none.
int find_prefix(const std::vector<PrefixEntry>& entries, std::string_view name, int skip = -1) {
  // The result counts from 0, while the record functions count from 1, hence the + 1 at the
  // callers. With skip, a record being corrected does not match itself.
  for (size_t i = 0; i < entries.size(); ++i)
    if (static_cast<int>(i) != skip && fixed::text(entries[i].prefix) == name) return static_cast<int>(i);
  return -1;
}

// A deletion overwrites the record with this one instead of closing the gap, so the other records
// keep their numbers until the next re-sort.
PrefixEntry deleted_prefix() {
  PrefixEntry e;
  fixed::set(e.prefix, "----------");
  return e;
}

// Expects digits only, which the number fields ensure by their character range. An empty text
// gives 0, and the forms use that as "no country".
int digits_value(const std::string& t) {
  int v = 0;
  for (char c : t) v = v * 10 + (c - '0');
  return v;
}

// How one field of a form ended.
enum class Step { kNext, kBack, kAbandon };

// One run of the editor screen. The key loop moves the position of the active panel or calls one
// command; a command opens its box or window in rows 18 to 23, and the next round of the loop
// clears those rows and redraws both panels from disk.
class PrefixEditor {
 public:
  explicit PrefixEditor(AppState& st) : st_(st) {}
  void run();

 private:
  fs::path prefix_path() const { return station_file(st_.dir, kPrefixFileName); }
  fs::path country_path() const { return station_file(st_.dir, kCountryFileName); }
  int prefix_count() const { return count_records(prefix_path(), PrefixEntry::kSize); }
  int country_count() const { return count_records(country_path(), CountryEntry::kSize); }

  void draw_screen();
  void draw_arrow();
  void clear_lower_rows();
  void show_panels();
  void show_prefix_panel();
  void show_country_panel();
  // Top record of a panel from its position (then advanced past the page).
  int panel_top(int panel, int records);

  Step edit(FieldSettings f, std::string& text, const std::function<bool(const std::string&)>& valid);
  std::optional<std::string> ask_name_in_window(const char* title, int title_col);
  void prefix_box(const char* title, int title_col);
  void country_box(const char* title, int title_col);
  void show_prefix_values(const PrefixEntry& e);
  void show_country_values(const CountryEntry& e);
  bool prefix_form(PrefixEntry& e, bool correcting);
  bool country_form(CountryEntry& e, bool correcting);
  void message_window(const char* title, int title_col, const std::string& text, int text_col);

  void new_prefix();
  void correct_prefix();
  void delete_prefix();
  void new_country();
  void correct_country();

  AppState& st_;
  int active_ = 0;              // 0 prefixes, 1 countries
  // One position for each panel, so F2 comes back to the page that was left. 11 stands for record
  // 1.
  int position_[2] = {11, 11};  // first record shown + 10
  // True once a record of either table has been written; it decides whether ESC re-sorts before
  // leaving.
  bool changed_ = false;
};

void PrefixEditor::run() {
  draw_screen();
  for (;;) {
    show_panels();
    const int k = wait_key(st_);
    // Keys queued behind this one are dropped, so they do not run on into the form or question
    // that the command opens.
    st_.console().flush_keys();
    int& pos = position_[active_];
    switch (k) {
      // The movement keys change the position without a range check; panel_top brings it back into
      // range at the next drawing.
      case key::kDown: ++pos; break;
      case key::kUp: --pos; break;
      case key::kPgDn: pos += kPanelRows; break;
      case key::kPgUp: pos -= kPanelRows; break;
      case key::kHome: pos = kPanelRows + 1; break;
      // Puts the last record on the first row of the panel: with 57 records the position becomes
      // 67 and the top record 57.
      case key::kEnd: pos = (active_ == 0 ? prefix_count() : country_count()) + kPanelRows; break;
      case key::kF2:
        active_ = 1 - active_;
        draw_arrow();
        break;
      case key::kF1:
        draw_esc_frame(st_);
        show_help(st_, kHelpTopic, HelpMode::kFullScreen);
        draw_screen();
        break;
      // The command is the highlighted letter of a menu label, not always its first: A for
      // CancellaPrefisso, U for NuovoPaese and O for CorreggiPaese, since N and C serve the
      // prefixes.
      case 'N': new_prefix(); break;
      case 'C': correct_prefix(); break;
      case 'A': delete_prefix(); break;
      case 'U': new_country(); break;
      case 'O': correct_country(); break;
      case 'R':
        resort_tables(st_);
        draw_screen();
        changed_ = false;
        break;
      case key::kEsc:
        // Without this step the tables in AppState would stay as they were before the changes.
        if (changed_) resort_tables(st_);
        return;
      default: break;
    }
  }
}

void PrefixEditor::draw_screen() {
  set_colour(st_, kYellow, kBlue);
  put(st_, 1, 1, top_frame_line());
  put(st_, 2, 1, frame_line("║", " ", "║"));
  put(st_, 3, 1, frame_line("╚", "═", "╝"));
  put(st_, 2, 27, "AGGIORNAMENTO PREFISSI E PAESI");

  const std::string gap(8, ' ');
  put(st_, 4, 1, top_line(kPrefixCells) + gap + top_line(kCountryCells));
  put(st_, 5, 1, title_line(kPrefixCells) + gap + title_line(kCountryCells));
  put(st_, 6, 1, divider_line(kPrefixCells) + gap + divider_line(kCountryCells));
  for (int r = 7; r < 7 + kPanelRows; ++r) put(st_, r, 1, cell_line(kPrefixCells) + gap + cell_line(kCountryCells));
  put(st_, 17, 1, bottom_line(kPrefixCells) + gap + bottom_line(kCountryCells));
  clear_lower_rows();

  put(st_, 5, 3, kPrefixHeader, kLightGreen, kBlue);
  put(st_, 5, 42, kCountryHeader);
  put(st_, 5, 36, "F2", kLightCyan, kBlue);
  draw_arrow();

  ::draw_menu_bar(st_, 24,
                  {{"F1", "Help         "}, {"N", "uovoPrefisso         "}, {"C", "orreggiPrefisso         C"},
                   {"a", "ncellaPrefisso "}});
  ::draw_menu_bar(st_, 25,
                  {{"R", "iordino       N"}, {"u", "ovoPaese            C"}, {"o", "rreggiPaese            "},
                   {"ESC", "i             "}});
}

void PrefixEditor::draw_arrow() {
  // The arrow stands at the end of the gap next to the active panel, column 33 for the prefixes
  // and 40 for the countries; the other end is blanked first. The bytes 0x11 and 0x10 are the left
  // and right triangles of code page 437, hence put_raw.
  const int on = active_ == 0 ? 33 : 40, off = active_ == 0 ? 40 : 33;
  put(st_, 5, off, " ", kYellow, kBlue);
  st_.colour = st_.palette.alert_on(kBlue);
  put_raw(st_, 5, on, active_ == 0 ? "\x11" : "\x10");
}

void PrefixEditor::clear_lower_rows() {
  set_colour(st_, kYellow, kBlue);
  for (int r = 18; r <= 23; ++r) put(st_, r, 1, std::string(80, ' '));
}

int PrefixEditor::panel_top(int panel, int records) {
  // The lower limit is applied last, so an empty table gives top record 1 and the file offset
  // computed from top - 1 cannot go negative. With 57 records a position of 100 gives top 57.
  const int top = std::max(1, std::min(position_[panel] - kPanelRows, records));
  // The corrected position is stored back, so key presses beyond either end do not pile up and
  // have to be undone one by one.
  position_[panel] = top + kPanelRows;
  return top;
}

void PrefixEditor::show_panels() {
  clear_lower_rows();
  show_prefix_panel();
  show_country_panel();
}

void PrefixEditor::show_prefix_panel() {
  const fs::path path = prefix_path();
  const int top = panel_top(0, prefix_count());
  // The page is read from the file at each drawing, so records written meanwhile by another
  // program show up too.
  ReadResult r = read_at(path, static_cast<uint64_t>(top - 1) * PrefixEntry::kSize, kPanelRows * PrefixEntry::kSize);
  if (r.error) throw FatalError(kErrDiskRead, *r.error);
  // Near the end of the file fewer than ten records come back: with 57 records and top 55, three
  // rows are filled.
  const size_t shown = r.bytes.size() / PrefixEntry::kSize;
  for (int k = 0; k < kPanelRows; ++k) {
    const int row = 7 + k;
    // The row is cleared before the test below, so rows past the last record lose what an earlier
    // page left there.
    put(st_, row, kPrefixCol, cell_line(kPrefixCells), kYellow, kBlue);
    if (static_cast<size_t>(k) >= shown) continue;
    const PrefixEntry e =
        PrefixEntry::from_bytes(reinterpret_cast<const uint8_t*>(r.bytes.data()) + k * PrefixEntry::kSize);
    set_colour(st_, kLightCyan, kBlue);
    put_raw(st_, row, 2, raw(e.prefix));
    put(st_, row, 14, pic3(e.country_no));
    put(st_, row, 19, pic3(e.old_country_no));
    put(st_, row, 24, until_date_text(e.old_until_date));
  }
}

void PrefixEditor::show_country_panel() {
  const fs::path path = country_path();
  const int top = panel_top(1, country_count());
  ReadResult r = read_at(path, static_cast<uint64_t>(top - 1) * CountryEntry::kSize, kPanelRows * CountryEntry::kSize);
  if (r.error) throw FatalError(kErrDiskRead, *r.error);
  const size_t shown = r.bytes.size() / CountryEntry::kSize;
  for (int k = 0; k < kPanelRows; ++k) {
    const int row = 7 + k;
    put(st_, row, kCountryCol, cell_line(kCountryCells), kYellow, kBlue);
    if (static_cast<size_t>(k) >= shown) continue;
    const CountryEntry e =
        CountryEntry::from_bytes(reinterpret_cast<const uint8_t*>(r.bytes.data()) + k * CountryEntry::kSize);
    // Status D is set off in red, here and in the correction box.
    set_colour(st_, e.status == 'D' ? kLightRed : kLightCyan, kBlue);
    put_raw(st_, row, 42, raw(e.primary_prefix));
    put(st_, row, 48, pic3(e.country_number));
    put_raw(st_, row, 52, raw(e.country_name));
    put_raw(st_, row, 74, raw(e.continent));
    put_raw(st_, row, 78, std::string_view(&e.status, 1));
  }
}

// Edits one field until ENTER with a valid text (beep and an empty field
// otherwise); F1 and F2 go on with the text typed.
Step PrefixEditor::edit(FieldSettings f, std::string& text, const std::function<bool(const std::string&)>& valid) {
  f.initial = text;
  for (;;) {
    FieldResult r = edit_field(st_, f);
    switch (r.outcome) {
      case FieldOutcome::kEsc: return Step::kAbandon;
      // Left hands back the text unchecked. The forms allow this because the user has to pass the
      // same field again with ENTER before the form can end.
      case FieldOutcome::kLeft: text = r.text; return Step::kBack;
      case FieldOutcome::kF1:
      case FieldOutcome::kF2: f.initial = r.text; break;
      case FieldOutcome::kEnter:
        if (valid(r.text)) {
          text = r.text;
          return Step::kNext;
        }
        beep(st_);
        f.initial.clear();
        break;
    }
  }
}

// A field of the lower boxes: light cyan on blue, blinking white cursor.
FieldSettings box_field(int col, int length, int lowest, int highest) {
  FieldSettings f = field_settings(kEditRow, col, length, lowest, highest);
  f.fg = kLightCyan;
  f.bg = kBlue;
  f.cursor = kAlert;
  return f;
}

// The box repeats the widths and the left column of its panel, so the forms can use the same cell
// columns on the value row.
void PrefixEditor::prefix_box(const char* title, int title_col) {
  clear_lower_rows();
  set_colour(st_, kYellow, kBlue);
  put(st_, 19, kPrefixCol, top_line(kPrefixCells));
  put(st_, 20, kPrefixCol, title_line(kPrefixCells));
  put(st_, 21, kPrefixCol, divider_line(kPrefixCells));
  put(st_, 22, kPrefixCol, cell_line(kPrefixCells));
  put(st_, 23, kPrefixCol, bottom_line(kPrefixCells));
  put(st_, 19, title_col, title);
  put(st_, 20, 3, kPrefixHeader, kLightGreen, kBlue);
}

void PrefixEditor::country_box(const char* title, int title_col) {
  clear_lower_rows();
  set_colour(st_, kYellow, kBlue);
  put(st_, 19, kCountryCol, top_line(kCountryCells));
  put(st_, 20, kCountryCol, title_line(kCountryCells));
  put(st_, 21, kCountryCol, divider_line(kCountryCells));
  put(st_, 22, kCountryCol, cell_line(kCountryCells));
  put(st_, 23, kCountryCol, bottom_line(kCountryCells));
  put(st_, 19, title_col, title);
  put(st_, 20, 42, kCountryHeader, kLightGreen, kBlue);
}

void PrefixEditor::show_prefix_values(const PrefixEntry& e) {
  set_colour(st_, kLightCyan, kBlue);
  put_raw(st_, kEditRow, 2, raw(e.prefix));
  // Numbers start at the left of their cell and the date is shown as six digits without dots,
  // since the edit fields are laid over these same places: "31.12.99" is shown as "311299".
  put(st_, kEditRow, 14, std::to_string(e.country_no));
  put(st_, kEditRow, 19, std::to_string(e.old_country_no));
  const std::string d = until_date_text(e.old_until_date);
  put(st_, kEditRow, 24, e.old_until_date > 0 ? d.substr(0, 2) + d.substr(3, 2) + d.substr(6, 2) : "------");
}

void PrefixEditor::show_country_values(const CountryEntry& e) {
  set_colour(st_, e.status == 'D' ? kLightRed : kLightCyan, kBlue);
  put_raw(st_, kEditRow, 42, raw(e.primary_prefix));
  put(st_, kEditRow, 48, pic3(e.country_number));
  put_raw(st_, kEditRow, 52, raw(e.country_name));
  put_raw(st_, kEditRow, 74, raw(e.continent));
  put_raw(st_, kEditRow, 78, std::string_view(&e.status, 1));
}

// The four fields of a prefix on the box row. A new entry blanks a field's
// cell when Left goes back from it; a correction keeps it.
bool PrefixEditor::prefix_form(PrefixEntry& e, bool correcting) {
  // The number of records is the upper limit for both country numbers, as new_country numbers the
  // countries 1, 2, 3 and so on.
  const int countries = country_count();
  // Prefix, country, earlier country and date stay as text until the last field is accepted, so
  // going back finds what was typed and ESC leaves e untouched. In a correction a zero value
  // starts as an empty field.
  std::string text[4];
  if (correcting) {
    text[0] = fixed::text(e.prefix);
    if (e.country_no != 0) text[1] = std::to_string(e.country_no);
    if (e.old_country_no != 0) text[2] = std::to_string(e.old_country_no);
    if (e.old_until_date > 0) {
      const std::string d = until_date_text(e.old_until_date);
      text[3] = d.substr(0, 2) + d.substr(3, 2) + d.substr(6, 2);
    }
  }
  // The blank for the prefix is empty because Left does not leave that field.
  static constexpr struct {
    int col;
    const char* blank;
  } kCells[4] = {{2, ""}, {14, "    "}, {19, "    "}, {24, "       "}};
  int step = 0;
  int32_t date = 0;
  while (step < 4) {
    Step s = Step::kAbandon;
    switch (step) {
      case 0:
        s = edit(box_field(2, 10, 47, 90), text[0], [](const std::string& t) { return !t.empty(); });
        if (s == Step::kBack) continue;  // nothing before the prefix
        break;
      case 1:
        s = edit(box_field(14, 3, '0', '9'), text[1], [&](const std::string& t) {
          const int v = digits_value(t);
          return v > 0 && v <= countries;
        });
        break;
      case 2:
        s = edit(box_field(19, 3, '0', '9'), text[2], [&](const std::string& t) {
          const int v = digits_value(t);
          // Here 0 or an empty field is accepted and means that the prefix had no earlier country.
          // Otherwise the number must exist and differ from the country just entered.
          return v <= countries && v != digits_value(text[1]);
        });
        // Without an earlier country an until date has no meaning, so the date field is skipped,
        // its cell is filled with dashes and the form ends at once.
        if (s == Step::kNext && digits_value(text[2]) == 0) {
          set_colour(st_, kLightCyan, kBlue);
          put(st_, kEditRow, 19, "0   ");
          put(st_, kEditRow, 24, "------ ");
          date = 0;
          step = 4;
          continue;
        }
        break;
      case 3:
        s = edit(box_field(24, 6, '0', '9'), text[3], [](const std::string& t) { return parse_until_date(t).has_value(); });
        if (s == Step::kNext) date = *parse_until_date(text[3]);
        break;
    }
    if (s == Step::kAbandon) return false;
    if (s == Step::kNext) {
      ++step;
      continue;
    }
    if (!correcting) {
      put(st_, kEditRow, kCells[step].col, kCells[step].blank, kLightCyan, kBlue);
      text[step].clear();
    }
    // Cannot go below 0: the first field handles Left by itself and does not reach this line.
    --step;
  }
  fixed::set(e.prefix, text[0]);
  // The fields take at most three digits, so the value is 999 at most and fits 16 bits.
  e.country_no = static_cast<int16_t>(digits_value(text[1]));
  e.old_country_no = static_cast<int16_t>(digits_value(text[2]));
  e.old_until_date = e.old_country_no == 0 ? 0 : date;
  return true;
}

// The four fields of a country on the box row, as prefix_form.
bool PrefixEditor::country_form(CountryEntry& e, bool correcting) {
  // The country number is not among the fields: new_country sets it after the form, and a
  // correction keeps the one read.
  std::string text[4];
  if (correcting) {
    text[0] = fixed::text(e.primary_prefix);
    text[1] = fixed::text(e.country_name);
    text[2] = std::string(raw(e.continent));
    text[3] = std::string(1, e.status);
  }
  static constexpr struct {
    int col;
    const char* blank;
  } kCells[4] = {{42, ""}, {52, "                     "}, {74, "   "}, {78, "  "}};
  auto not_empty = [](const std::string& t) { return !t.empty(); };
  int step = 0;
  while (step < 4) {
    Step s = Step::kAbandon;
    switch (step) {
      case 0:
        s = edit(box_field(42, 4, 47, 90), text[0], not_empty);
        if (s == Step::kBack) continue;
        break;
      case 1: s = edit(box_field(52, 20, 32, 126), text[1], not_empty); break;
      case 2: s = edit(box_field(74, 2, 32, 126), text[2], not_empty); break;
      case 3:
        // The field lets through the characters from 68 (D) to 86 (V), so the letters in between
        // have to be refused here.
        s = edit(box_field(78, 1, 68, 86), text[3], [](const std::string& t) { return t == "V" || t == "D"; });
        break;
    }
    if (s == Step::kAbandon) return false;
    if (s == Step::kNext) {
      ++step;
      continue;
    }
    if (!correcting) {
      put(st_, kEditRow, kCells[step].col, kCells[step].blank, kLightCyan, kBlue);
      text[step].clear();
    }
    --step;
  }
  fixed::set(e.primary_prefix, text[0]);
  fixed::set(e.country_name, text[1]);
  fixed::set(e.continent, text[2]);
  // The text holds exactly one character at this point, as the last field ends only with V or D.
  e.status = text[3][0];
  return true;
}

// The question of a correction or deletion in its window; nullopt on ESC.
std::optional<std::string> PrefixEditor::ask_name_in_window(const char* title, int title_col) {
  open_window(st_, 18, 22, 22, 59);
  put(st_, 18, title_col, title);
  put(st_, 20, 26, "Nome del prefisso ?");
  // Takes the same characters as the prefix field of the form, 47 (/) to 90 (Z). The dash is 45,
  // so the name of a deleted record cannot be typed.
  FieldSettings f = field_settings(20, 46, 10, 47, 90);
  return read_field(st_, f);
}

void PrefixEditor::message_window(const char* title, int title_col, const std::string& text, int text_col) {
  clear_lower_rows();
  open_window(st_, 18, 22, 22, 59);
  put(st_, 18, title_col, title);
  put(st_, 20, text_col, text);
  wait_for_esc(st_);
}

void PrefixEditor::new_prefix() {
  prefix_box(" Nuovo prefisso ", 9);
  PrefixEntry e;
  if (!prefix_form(e, false)) return;
  // Read after the form, not before, so the duplicate check also sees prefixes that another
  // program added while the user was typing.
  const std::vector<PrefixEntry> entries = read_all<PrefixEntry>(prefix_path());
  const std::string name = fixed::text(e.prefix);
  if (find_prefix(entries, name) >= 0) {
    beep(st_);
    message_window(" Nuovo prefisso ", 33, "Il prefisso " + name + " già esiste!", 29 - static_cast<int>(name.size()) / 2);
    return;
  }
  // One past the last record read, so the new prefix goes to the end and finds its sorted place at
  // the next re-sort.
  if (write_entry(st_, prefix_path(), static_cast<int>(entries.size()) + 1, e)) changed_ = true;
}

void PrefixEditor::correct_prefix() {
  const auto name = ask_name_in_window(" Correzione prefisso ", 31);
  if (!name) return;
  const std::vector<PrefixEntry> entries = read_all<PrefixEntry>(prefix_path());
  const int at = find_prefix(entries, *name);
  if (at < 0) {
    beep(st_);
    set_colour(st_, kBlack, kWhite);
    for (int r = 19; r <= 21; ++r) put(st_, r, 24, std::string(34, ' '));
    // Centres the message in the window: the fixed words take 24 columns, so a name of 10 starts
    // at column 24 and fills the 34 columns cleared above, while a name of 4 starts at 27.
    put(st_, 20, 29 - static_cast<int>(name->size()) / 2, "Il prefisso " + *name + " non esiste!");
    wait_for_esc(st_);
    return;
  }
  prefix_box(" Correzione prefisso ", 6);
  show_prefix_values(entries[static_cast<size_t>(at)]);
  // The form works on a copy; the entry in the list stays as read, because rewrite_entry needs it
  // to find the record again.
  PrefixEntry e = entries[static_cast<size_t>(at)];
  if (!prefix_form(e, true)) return;
  const fs::path path = prefix_path();
  const std::string new_name = fixed::text(e.prefix);
  // An unchanged name needs no search. A changed one may belong to another record: if record 3 is
  // renamed to the name of record 8, record 8 takes the values and record 3 is freed.
  const int other = new_name == *name ? -1 : find_prefix(entries, new_name, at);
  if (other >= 0) {
    // The record already named so takes the values; the corrected one is
    // freed after, so a crash in between loses neither.
    if (!rewrite_entry(st_, path, other + 1, entries[static_cast<size_t>(other)], e)) return;
    // Set before the second write, since the table has already changed even if freeing the old
    // record then fails.
    changed_ = true;
    rewrite_entry(st_, path, at + 1, entries[static_cast<size_t>(at)], deleted_prefix());
  } else if (rewrite_entry(st_, path, at + 1, entries[static_cast<size_t>(at)], e)) {
    changed_ = true;
  }
}

void PrefixEditor::delete_prefix() {
  const auto name = ask_name_in_window(" Cancellazione prefisso ", 29);
  if (!name) return;
  set_colour(st_, kBlack, kWhite);
  for (int r = 19; r <= 21; ++r) put(st_, r, 24, std::string(34, ' '));
  put(st_, 22, 33, kEqualsRun);
  put(st_, 20, 33, "Sicuro (S/N) ?");
  answer_marker(st_, 20, 48);
  // The confirmation comes before the file is read, so a name that does not exist is reported only
  // after a yes.
  if (ask_yes_no(st_) != YesNo::kYes) return;
  const std::vector<PrefixEntry> entries = read_all<PrefixEntry>(prefix_path());
  const int at = find_prefix(entries, *name);
  if (at >= 0) {
    if (rewrite_entry(st_, prefix_path(), at + 1, entries[static_cast<size_t>(at)], deleted_prefix()))
      changed_ = true;
    return;
  }
  beep(st_);
  set_colour(st_, kBlack, kWhite);
  put(st_, 20, 29 - static_cast<int>(name->size()) / 2, "Il prefisso " + *name + " non esiste!");
  st_.colour = st_.palette.key_label();
  put(st_, 22, 33, " ESC per uscire ");
  wait_for_esc(st_);
}

void PrefixEditor::new_country() {
  // The count gives both the number of the new country and its place in the file, n + 1 in each
  // case.
  const int n = country_count();
  if (n >= kMaxCountries) {
    // Country numbers above 400 have no place in the .dx files.
    beep(st_);
    message_window(" Nuovo paese ", 34, "Sono già presenti 400 paesi!", 27);
    return;
  }
  country_box(" Nuovo paese ", 55);
  // The number is assigned, not asked for, so it is shown before the form starts.
  put(st_, kEditRow, 48, pic3(n + 1), kLightCyan, kBlue);
  CountryEntry e;
  if (!country_form(e, false)) return;
  e.country_number = static_cast<int16_t>(n + 1);
  if (write_entry(st_, country_path(), n + 1, e)) changed_ = true;
}

void PrefixEditor::correct_country() {
  open_window(st_, 18, 22, 22, 59);
  put(st_, 18, 32, " Correzione paese ");
  put(st_, 20, 27, "Numero del paese ?");
  int number = 0;
  if (!ask_number(st_, 20, 46, 3, 1, country_count(), &number)) return;
  clear_lower_rows();
  const std::vector<CountryEntry> records = read_all<CountryEntry>(country_path());
  // Searched by number and not taken by position, because the file is ordered by prefix: country 5
  // may well be record 120.
  auto it = std::find_if(records.begin(), records.end(),
                         [&](const CountryEntry& c) { return c.country_number == number; });
  if (it == records.end()) {  // only in a table whose numbers have gaps
    beep(st_);
    return;
  }
  country_box(" Correzione paese ", 52);
  show_country_values(*it);
  CountryEntry e = *it;
  if (!country_form(e, true)) return;
  // The record to rewrite is given by its place in the list just read, not by the country number.
  if (rewrite_entry(st_, country_path(), static_cast<int>(it - records.begin()) + 1, *it, e)) changed_ = true;
}

}  // namespace

// Each call builds a new editor, so the positions and the changed flag start afresh.
void prefix_editor(AppState& st) { PrefixEditor(st).run(); }

// Empties the tables in memory, re-sorts the files and loads the tables again. A busy file or a
// storage fault is told in a window and the caller goes on; other errors end the program.
void resort_tables(AppState& st) {
  st.prefixes.clear();
  st.countries = CountryTable();
  open_window(st, 18, 22, 22, 59);
  put(st, 18, 36, " Riordino ");
  put(st, 20, 33, "Attendere prego");
  put(st, 22, 33, kEqualsRun);
  hide_clock(st);
  // Brings the waiting window to the screen before the file work starts.
  st.console().present();
  const IoError e = resort_table_files(st.dir);
  // Has to come before the error checks: the tables were emptied above, and the early returns
  // below would otherwise leave the program without them.
  load_prefix_tables(st);
  if (is_file_busy(e)) {
    // Another program holds the table: nothing was changed.
    beep(st);
    clear_window(st, 18, 22, 22, 59);
    // The message is cut to the 34 columns from 24 to 57 inside the window.
    put(st, 20, 24, e->substr(0, 34));
    st.colour = st.palette.key_label();
    put(st, 22, 33, " ESC per uscire ");
    wait_for_esc(st);
    return;
  }
  if (e && e->storage_fault()) {
    storage_fault_window(st, *e, "Il file non è stato modificato.", false);
    return;
  }
  if (e) throw FatalError(kErrDiskWrite, *e);
}
