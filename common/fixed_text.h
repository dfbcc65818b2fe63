// Helpers for the fixed-width, blank-padded CP437 fields and little-endian
// integers of the suite's binary records.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace fixed {

// A stored text without its trailing blanks and NULs, with no copy: the
// scans ask it of fields of every record.
constexpr std::string_view trimmed(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return s.substr(0, n);
}
template <size_t N>
constexpr std::string_view trimmed(const std::array<char, N>& f) {
  return trimmed(std::string_view(f.data(), N));
}

// Text of a fixed field with trailing blanks (and NULs) removed.
template <size_t N>
std::string text(const std::array<char, N>& f) {
  return std::string(trimmed(f));
}

// Stores s left-aligned, blank-padded (cut to the width).
template <size_t N>
void set(std::array<char, N>& f, std::string_view s) {
  f.fill(' ');
  std::memcpy(f.data(), s.data(), s.size() < N ? s.size() : N);
}

// The field as stored, all N bytes.
template <size_t N>
std::string raw(const std::array<char, N>& f) {
  return std::string(f.data(), N);
}

template <size_t N>
bool is_nul(const std::array<char, N>& f) {
  for (char c : f)
    if (c != '\0') return false;
  return true;
}

inline std::string rtrim(std::string_view s) { return std::string(trimmed(s)); }

inline std::string trim(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return rtrim(s.substr(b));
}

inline std::string pad(std::string_view s, size_t n) {
  std::string r(s.substr(0, s.size() < n ? s.size() : n));
  r.resize(n, ' ');
  return r;
}

inline int16_t get_i16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
inline int32_t get_i32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
inline void put_i16(uint8_t* p, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  p[0] = u & 0xFF;
  p[1] = u >> 8;
}
inline void put_i32(uint8_t* p, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = (u >> (8 * i)) & 0xFF;
}

template <size_t N>
void get_field(std::array<char, N>& f, const uint8_t* p) { std::memcpy(f.data(), p, N); }
template <size_t N>
void put_field(uint8_t* p, const std::array<char, N>& f) { std::memcpy(p, f.data(), N); }

}  // namespace fixed
