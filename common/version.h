// Name and version of the suite, as the programs print them for --version and
// write them into the files they export.
#pragma once

namespace suite {
inline constexpr const char* kName = "RIVANTO";
inline constexpr const char* kVersion = "3.11";  // the main screen's " V 3.11"
}  // namespace suite
