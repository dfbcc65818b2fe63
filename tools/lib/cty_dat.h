// Reader of cty.dat, the amateur-radio country file: one header line per
// entity ("Name: CQ: ITU: Cont: Lat: Lon: TZ: Primary:") followed by its
// comma-separated aliases ending with ";". An alias starting with "=" is an
// exact callsign; of the overrides (nn) [nn] <lat/lon> {cont} ~tz~ the CQ
// zone (nn) and the ITU zone [nn] are kept, the others dropped.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The zone overrides of one alias; 0 where the alias has none (the
// entity's zone applies).
struct CtyZones {
  int cq = 0;
  int itu = 0;
  bool operator==(const CtyZones&) const = default;
};

struct CtyEntity {
  std::string name;
  std::string cq_zone;
  std::string itu_zone;
  std::string continent;
  std::string primary;         // as written, e.g. "VP2E", "3D2/c", "*IT9"
  bool starred = false;        // primary began with "*": not a DXCC entity (WAE and others)
  int line = 0;                // line of the header, from 1
  std::vector<std::string> prefixes;     // in file order, overrides dropped
  std::vector<std::string> exact_calls;  // without the "="
  std::vector<CtyZones> prefix_zones;    // beside prefixes
  std::vector<CtyZones> exact_zones;     // beside exact_calls
  // The zones of the entity header (0 when not a number).
  CtyZones zones() const;
};

struct CtyFile {
  std::vector<CtyEntity> entities;
  std::vector<std::string> errors;  // malformed lines, with line numbers
};

CtyFile parse_cty(std::string_view text);

// An alias without its overrides and blanks ("AA0(4)[7]" -> "AA0").
std::string strip_cty_overrides(std::string_view alias);
// The (nn) and [nn] overrides of an alias ("W6(3)[6]" -> 3, 6).
CtyZones cty_zone_overrides(std::string_view alias);
