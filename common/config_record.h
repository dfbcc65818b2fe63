// The station configuration: record 1 (184 bytes) of rivanto.ini, read by
// the logbook and the map program.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/station_files.h"

constexpr int kConfigRecordSize = 184;

struct ConfigRecord {
  std::array<char, 10> own_call{};
  std::array<char, 6> own_locator{};
  std::array<char, 15> first_name{};
  std::array<char, 15> surname{};
  std::array<char, 30> address{};
  std::array<char, 30> city{};
  std::array<char, 20> nation{};
  std::array<char, 8> current_file{};
  char com_port = 0;                  // "1", "2" or "-"
  std::array<char, 5> com_speed{};    // "1200" ... "19200" or "-----"
  char start_tnc = 0;                 // "S" / "N"
  char stop_tnc = 0;
  char auto_reconnect = 0;
  char video_mode = 0;                // "C" colour, anything else monochrome
  // Contest writing options: -1 yes, 0 no.
  int16_t opt_dupe_check = 0;
  int16_t opt_accept_dupe = 0;
  int16_t opt_compute_qrb = 0;
  int16_t opt_serial_number = 0;
  int16_t opt_real_time = 0;
  int16_t opt_set_clock = 0;
  std::array<char, 2> contest_loc{};
  std::array<char, 12> contest_notes{};
  std::array<char, 2> default_loc{};
  std::array<char, 12> default_notes{};

  using Bytes = std::array<uint8_t, kConfigRecordSize>;
  Bytes to_bytes() const;
  // Reads a record; bytes beyond `size` (a short file) read as zeros.
  static ConfigRecord from_bytes(const uint8_t* p, size_t size = kConfigRecordSize);
  bool operator==(const ConfigRecord&) const = default;
};

inline bool flag(int16_t v) { return v != 0; }
inline int16_t to_flag(bool b) { return b ? -1 : 0; }

// Reads record 1 of rivanto.ini in dir. A missing or short file reads as
// zeros (the file itself is not changed by reading).
ConfigRecord read_config_file(const std::filesystem::path& dir);
// Writes record 1, keeping any later records; error text on failure.
IoError write_config_file(const std::filesystem::path& dir, const ConfigRecord& c);
