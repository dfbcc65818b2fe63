/*
 * Finds the installed default files and copies into a station directory those it lacks.
 * default_data_dir turns the program's directory into the source, copy_station_defaults sorts its
 * files into one all-or-nothing group and a set of independent singles, and defaults_copy_line
 * words the result. Presence is tested through station_file, so a different letter case counts as
 * present.
 */
#include "common/station_defaults.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

#include "common/prefix_table.h"

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 3> kRegionFiles = {"province.dat", "contee.dat", "stati.dat"};
constexpr const char* kHelpFile = "rivanto.hlp";

bool is_region_file(const std::string& name) {
  const std::string folded = folded_name(name);
  return std::any_of(kRegionFiles.begin(), kRegionFiles.end(), [&](const char* n) { return folded == n; });
}

bool present(const fs::path& dir, std::string_view name) {
  return file_length(station_file(dir, name)).has_value();
}

// The regular files of the defaults directory, in name order; hidden files
// and READMEs are documents of the installation, not station files.
std::vector<std::string> default_files(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || folded_name(name).rfind("readme", 0) == 0) continue;
    if (!it->is_regular_file(ec)) continue;
    names.push_back(std::move(name));
  }
  // Directory order is arbitrary; sorting makes the copy order, and so the first failure reported,
  // repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

// Copies one file through the atomic layer; the station gets the default's name.
IoError copy_one(const fs::path& from_dir, const fs::path& to_dir, const std::string& name) {
  ReadResult r = read_file(from_dir / name);
  // The name came from a directory listing, so a file gone by now is an error here, not a normal
  // absence.
  if (r.missing) return "Impossibile aprire " + (from_dir / name).string();
  if (r.error) return r.error;
  return write_file_atomic(to_dir / name, r.bytes);
}

}  // namespace

fs::path program_dir(const char* argv0) {
  std::error_code ec;
  // The link names the real binary, whatever argv0 or the current directory say.
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path();
  return fs::absolute(argv0 ? argv0 : "", ec).parent_path();
}

fs::path default_data_dir(const fs::path& program_dir) {
  if (program_dir.empty()) return {};
  std::error_code ec;
  // For programs in /usr/bin this tries /usr/bin/share/rivanto first, then /usr/share/rivanto.
  for (const fs::path& p : {program_dir / "share" / "rivanto", program_dir.parent_path() / "share" / "rivanto"})
    if (fs::is_directory(p, ec)) return p;
  return {};
}

DefaultsCopy copy_station_defaults(const fs::path& defaults_dir, const fs::path& station_dir) {
  DefaultsCopy out;
  if (defaults_dir.empty()) return out;
  const std::vector<std::string> names = default_files(defaults_dir);
  std::vector<std::string> country_group, singles;
  for (const auto& n : names)
    (is_region_file(n) || folded_name(n) == kHelpFile ? singles : country_group).push_back(n);

  auto offers = [&](const char* name) {
    return std::any_of(country_group.begin(), country_group.end(),
                       [&](const std::string& n) { return folded_name(n) == name; });
  };
  const bool has_pair = offers(kPrefixFileName) && offers(kCountryFileName);
  // One of the two tables in the station is enough to hold back the whole group, and so is a
  // defaults directory that offers only one.
  if (has_pair && !present(station_dir, kPrefixFileName) && !present(station_dir, kCountryFileName)) {
    std::vector<std::string> written;
    for (const auto& n : country_group) {
      // A group file the station already has is kept and stays out of written, so the rollback
      // below cannot delete it.
      if (present(station_dir, n)) continue;
      if (IoError e = copy_one(defaults_dir, station_dir, n)) {
        for (const auto& w : written) (void)remove_file(station_dir / w);
        out.error = e;
        return out;
      }
      written.push_back(n);
    }
    out.files.insert(out.files.end(), written.begin(), written.end());
    if (!written.empty()) out.kinds.push_back("prefissi e paesi");
  }

  bool regions = false, help = false;
  for (const auto& n : singles) {
    if (present(station_dir, n)) continue;
    // A failure ends the loop but undoes nothing: singles copied before it remain and are still
    // listed in files and kinds.
    if (IoError e = copy_one(defaults_dir, station_dir, n)) {
      out.error = e;
      break;
    }
    out.files.push_back(n);
    (is_region_file(n) ? regions : help) = true;
  }
  if (regions) out.kinds.push_back("regioni");
  if (help) out.kinds.push_back("help");
  return out;
}

std::string defaults_copy_line(const DefaultsCopy& copy) {
  // The error goes first, since files may hold names even when a later copy failed.
  if (copy.error) return "Files predefiniti non copiati: " + *copy.error;
  if (!copy.copied_anything()) return "";
  std::string line = "Copiati i files predefiniti: ";
  for (size_t i = 0; i < copy.kinds.size(); ++i) line += (i ? ", " : "") + copy.kinds[i];
  return line + ".";
}
