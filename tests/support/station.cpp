/*
 * Builds the fixtures of the screen tests: a temporary station directory, fakes wired into one
 * AppState, logs generated from records, and a file system that refuses writes on demand. The
 * TestStation constructor points st at its own members and directory; the helpers then adjust st,
 * script the console, or write and read files under that directory. A log is its records' bytes
 * laid end to end, a layout that write_log, write_generated_log and read_log share.
 */
#include "support/station.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <utility>

#include "common/fixed_text.h"
#include "common/log_file.h"
#include "common/station_files.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "rivtest-XXXXXX").string();
  char* p = mkdtemp(tmpl.data());
  path_ = p ? fs::path(p) : fs::temp_directory_path();
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// Only these three errors also block opens for writing, renames and removals. With ENOSPC, for
// example, the open succeeds and the pwrite after it is refused.
bool DiskFault::refuses_opening() const {
  return armed && (err_ == EROFS || err_ == EACCES || err_ == EPERM);
}

// Behaves like a failing system call, with -1 returned and the reason in errno, so callers take
// their ordinary error path.
int DiskFault::fail() {
  ++refused;
  errno = err_;
  return -1;
}

int DiskFault::open(const char* path, int flags, mode_t mode) {
  // O_CREAT counts as writing even when the access mode is read-only; a plain read-only open has
  // none of these bits and goes through.
  if (refuses_opening() && (flags & (O_WRONLY | O_RDWR | O_CREAT))) return fail();
  return FileSystem::open(path, flags, mode);
}

ssize_t DiskFault::pwrite(int fd, const void* buf, size_t n, off_t offset) {
  if (armed) return fail();
  ++writes;
  return FileSystem::pwrite(fd, buf, n, offset);
}

int DiskFault::rename(const char* from, const char* to) {
  return refuses_opening() ? fail() : FileSystem::rename(from, to);
}

int DiskFault::unlink(const char* path) { return refuses_opening() ? fail() : FileSystem::unlink(path); }

TestStation::TestStation() {
  clock.set_utc(2026, 12, 22, 10, 30, 0);
  st.dir = tmp.path();
  // The io pointers refer to members of this same object, so st must not be used after the station
  // is gone.
  st.io.console = &console;
  st.io.clock = &clock;
  st.io.printer = &printer;
  st.io.shell = &shell;
  st.io.launcher = &launcher;
  st.io.settings.drive_a = tmp.path() / "driveA";
  st.io.settings.drive_b = tmp.path() / "driveB";
  st.io.settings.scp_file = tmp.path() / "MASTER.SCP";  // absent unless a test writes it
  st.config.video_mode = 'C';
  fixed::set(st.config.own_call, "I0ABC");
  fixed::set(st.config.own_locator, "JN61FV");
  fixed::set(st.config.first_name, "MARIO");
  fixed::set(st.config.surname, "ROSSI");
  fixed::set(st.config.current_file, "PROVA");
  fixed::set(st.config.com_speed, "-----");
  st.config.com_port = '-';
  st.log_name = "PROVA";
  st.palette = Palette::for_mode('C');
  st.home = set_home_position("JN61FV");
  st.current_band = "\xC4\xC4\xC4";
}

void TestStation::save_config() { (void)write_config_file(dir(), st.config); }

void TestStation::write_file(const std::string& name, const std::string& bytes) {
  // Binary mode keeps record bytes unchanged, and trunc replaces an existing file instead of
  // leaving its old tail.
  std::ofstream out(dir() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file reads as an empty string, just like an empty one; exists tells them apart.
std::string TestStation::read_file(const std::string& name) const {
  std::ifstream in(dir() / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TestStation::exists(const std::string& name) const { return fs::exists(dir() / name); }

namespace {

void append_qso(std::string& bytes, const QsoRecord& q) {
  auto b = q.to_bytes();
  bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
}

}  // namespace

void TestStation::write_log(const std::vector<QsoRecord>& qsos, const std::string& name) {
  std::string bytes;
  for (const auto& q : qsos) append_qso(bytes, q);
  write_file(name + ".log", bytes);
}

void write_generated_log(const fs::path& dir, const std::string& name, int count,
                         const std::function<QsoRecord(int i)>& make, bool with_dx) {
  std::string image;
  image.reserve(static_cast<size_t>(count) * kQsoRecordSize);
  for (int i = 0; i < count; ++i) append_qso(image, make(i));
  if (IoError e = write_file_atomic(log_path(dir, name), image)) throw std::runtime_error(*e);
  if (!with_dx) return;
  // create_dx_file receives only the directory and name, not the image, so the log has to be on
  // disk first.
  DxResult dx = create_dx_file(dir, name);
  if (!dx.ok) throw std::runtime_error(dx.error);
}

GeneratedLog::GeneratedLog(std::string log_name, int count, const std::function<QsoRecord(int i)>& make,
                           bool with_dx)
    : name(std::move(log_name)) {
  // tmp is a member, so its directory exists before this body runs. The member name is used
  // because log_name has been moved from.
  write_generated_log(dir(), name, count, make, with_dx);
}

// Only st is redirected: dir() still returns the station's own directory, so read_file, read_log
// and dx_cell do not look at the shared log. The log must outlive this use, since its TempDir
// removes the directory.
void TestStation::use_log(const GeneratedLog& log) {
  st.dir = log.dir();
  st.log_name = log.name;
  fixed::set(st.config.current_file, log.name);
}

std::vector<QsoRecord> TestStation::read_log(const std::string& name) const {
  std::string bytes = read_file(name + ".log");
  std::vector<QsoRecord> out;
  // Only whole records are decoded: a file two and a half records long yields two, and an empty or
  // missing file yields none.
  for (size_t i = 0; i + kQsoRecordSize <= bytes.size(); i += kQsoRecordSize)
    out.push_back(QsoRecord::from_bytes(reinterpret_cast<const uint8_t*>(bytes.data() + i)));
  return out;
}

QsoRecord make_qso(const std::string& date, const std::string& time, const std::string& band,
                   const std::string& mode, const std::string& call, const std::string& rst_s,
                   const std::string& rst_r, const std::string& loc, const std::string& notes, char qsl_s,
                   char qsl_r, int country) {
  QsoRecord q;
  fixed::set(q.qso_date, date);
  fixed::set(q.utc_time, time);
  fixed::set(q.band_code, band);
  fixed::set(q.mode_code, mode);
  fixed::set(q.callsign, call);
  fixed::set(q.rst_sent, rst_s);
  fixed::set(q.rst_rcvd, rst_r);
  fixed::set(q.locator, loc);
  fixed::set(q.notes, notes);
  q.qsl_sent = qsl_s;
  q.qsl_rcvd = qsl_r;
  q.country_no = static_cast<int16_t>(country);
  // Runs after band_code and mode_code are set, because the slot is derived from them.
  slot_for_band_mode(q);
  return q;
}

std::string repeat(std::string_view glyph, int n) {
  std::string s;
  // Appends the whole glyph each time, as one glyph may take several bytes; n of zero or less
  // gives an empty string.
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

PrefixEntry prefix_entry(const std::string& prefix, int country, int old_country, int32_t old_until) {
  PrefixEntry e;
  fixed::set(e.prefix, prefix);
  e.country_no = static_cast<int16_t>(country);
  e.old_country_no = static_cast<int16_t>(old_country);
  e.old_until_date = old_until;
  return e;
}

CountryEntry country_entry(const std::string& prefix, int number, const std::string& name,
                           const std::string& continent, char status) {
  CountryEntry e;
  fixed::set(e.primary_prefix, prefix);
  e.country_number = static_cast<int16_t>(number);
  fixed::set(e.country_name, name);
  fixed::set(e.continent, continent);
  e.status = status;
  return e;
}

// The country numbers link the two tables: prefix DL carries 2, the number of the GERMANIA entry.
// The numbers must be changed together.
void TestStation::use_tiny_tables() {
  st.prefixes.add(prefix_entry("I", 1));
  st.prefixes.add(prefix_entry("DL", 2));
  st.countries.assign({country_entry("I", 1, "ITALIA"), country_entry("DL", 2, "GERMANIA")});
}

void TestStation::fields(std::initializer_list<std::string> texts) {
  for (const std::string& t : texts) console.type(t).press(key::kEnter);
}

int TestStation::beeps() const {
  int n = 0;
  // The comparison adds 1 or 0, so tones of 1000, 800 and 1000 Hz count as two beeps.
  for (const auto& t : console.tones) n += t.hz == 1000;
  return n;
}

std::string TestStation::dx_cell(int country, int slot, const std::string& name) const {
  std::string dx = read_file(name + ".dx");
  // The size is checked before indexing, so a missing .dx file, read as empty, also gives "short".
  return dx.size() == kDxFileSize ? std::string(1, dx[dx_cell_offset(country, slot)]) : "short";
}
