// PC key codes: a character code 1-255, or an extended key as kExtended plus
// its scan code (the PC's zero byte followed by the scan code).
#pragma once

namespace key {
constexpr int kNone = -1;
constexpr int kExtended = 0x100;
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kF1 = kExtended + 59;
constexpr int kF2 = kExtended + 60;
constexpr int kF3 = kExtended + 61;
constexpr int kF4 = kExtended + 62;
constexpr int kF5 = kExtended + 63;
constexpr int kF6 = kExtended + 64;
constexpr int kF7 = kExtended + 65;
constexpr int kF8 = kExtended + 66;
constexpr int kF9 = kExtended + 67;
constexpr int kF10 = kExtended + 68;
constexpr int kHome = kExtended + 71;
constexpr int kUp = kExtended + 72;
constexpr int kPgUp = kExtended + 73;
constexpr int kLeft = kExtended + 75;
constexpr int kRight = kExtended + 77;
constexpr int kEnd = kExtended + 79;
constexpr int kDown = kExtended + 80;
constexpr int kPgDn = kExtended + 81;
constexpr int kIns = kExtended + 82;
constexpr int kDel = kExtended + 83;

inline bool is_extended(int k) { return k >= kExtended; }
inline int scan_code(int k) { return k - kExtended; }
}  // namespace key
