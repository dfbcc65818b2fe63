// Helpers shared by the libFuzzer harnesses: a station directory of their
// own for the whole run, files written from the fuzzer's bytes, and a check
// that aborts (so libFuzzer reports the input) when a property fails.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/fixed_text.h"
#include "common/prefix_table.h"

namespace fuzz {

// A property that must hold for every input.
#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

// A prefix table of one entry, built at the first call (one harness, one
// table): enough for a conversion of a QSO to find a country for calls of
// that prefix.
inline const PrefixTable& one_prefix_table(const char* prefix, int country_no) {
  static const PrefixTable* table = [&] {
    auto* t = new PrefixTable;
    PrefixEntry e;
    fixed::set(e.prefix, prefix);
    e.country_no = country_no;
    t->add(e);
    return t;
  }();
  return *table;
}

// A fresh directory under the temporary directory, made once per process
// and removed at exit.
inline const std::filesystem::path& station_dir() {
  static const std::filesystem::path dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "rivfuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(station_dir(), ec);
    });
    return std::filesystem::path(tmpl);
  }();
  return dir;
}

// Empties the station directory.
inline void clear_station() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(station_dir(), ec))
    std::filesystem::remove_all(e.path(), ec);
}

inline void write_file(const std::string& name, std::string_view bytes) {
  std::ofstream out(station_dir() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::string& name) {
  std::ifstream in(station_dir() / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splits the input at the first occurrence of sep (the dictionaries hold
// it), so one input can fill two files; no sep: all in the first.
inline std::pair<std::string_view, std::string_view> split(std::string_view in, std::string_view sep = "|||") {
  const size_t p = in.find(sep);
  if (p == std::string_view::npos) return {in, {}};
  return {in.substr(0, p), in.substr(p + sep.size())};
}

}  // namespace fuzz
