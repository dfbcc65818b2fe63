// MASTER.SCP, the list of active contest calls used by super check
// partial: one call a line, "#" lines are comments, and a line "VER" plus
// the release date stamps the file. Debian ships it in hamradio-files.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Where Debian's hamradio-files puts it.
inline constexpr const char* kDebianScpPath = "/usr/share/hamradio-files/MASTER.SCP";
// A real file is about half a megabyte; a bigger one is not read.
inline constexpr size_t kMaxScpBytes = size_t{16} << 20;

// The calls of the file's bytes, in file order, upper-cased: those a
// callsign field can take (2 to 10 characters, letters, digits and "/").
// Other lines are skipped, whatever bytes they hold; CR LF and blanks
// around a call are allowed.
std::vector<std::string> parse_scp(std::string_view bytes);

struct ScpFile {
  enum class State { kLoaded, kMissing, kUnreadable, kTooLarge };
  State state = State::kMissing;
  std::vector<std::string> calls;
  std::string error;  // why it could not be read (kUnreadable)
};
// Reads and parses the file at path.
ScpFile read_scp_file(const std::filesystem::path& path);
