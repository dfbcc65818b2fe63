/*
 * Turns the text of cty.dat into entities with their prefixes, exact calls and zones, in one pass
 * over the lines. A header line opens an entity and the indented lines after it fill that entity
 * until a ";" closes the list. Each alias is read twice from its raw text, once for the name
 * without overrides and once for the zones. A malformed line is noted with its number and reading
 * goes on, so the caller must look at errors before using the entities.
 */
#include "tools/lib/cty_dat.h"

#include "common/fixed_text.h"
#include "common/text_lines.h"

namespace {

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Empty pieces are kept, and the loop runs one step past the end to store the last piece: "a:b:"
// gives "a", "b" and "". The header check below counts on that final empty text.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      out.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// A zone number of 1 to 2 digits, 0 for anything else.
int zone_number(std::string_view s) {
  const std::string t = fixed::trim(s);
  if (t.empty() || t.size() > 2) return 0;
  int n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The text between open and close in alias, or "" when there is none.
std::string_view between(std::string_view alias, char open, char close) {
  const size_t a = alias.find(open);
  if (a == std::string_view::npos) return {};
  // An opening bracket without its partner counts as no override, so zone_number gets an empty
  // text and returns 0.
  const size_t b = alias.find(close, a + 1);
  if (b == std::string_view::npos) return {};
  return alias.substr(a + 1, b - a - 1);
}

}  // namespace

CtyZones CtyEntity::zones() const { return {zone_number(cq_zone), zone_number(itu_zone)}; }

CtyZones cty_zone_overrides(std::string_view alias) {
  return {zone_number(between(alias, '(', ')')), zone_number(between(alias, '[', ']'))};
}

std::string strip_cty_overrides(std::string_view alias) {
  std::string out;
  // The character that ends the override being skipped, or 0 outside one. "~" both opens and
  // closes, so this test has to come before the switch. An override that is never closed swallows
  // the rest of the alias.
  char closing = 0;
  for (char c : alias) {
    if (closing) {
      if (c == closing) closing = 0;
      continue;
    }
    switch (c) {
      case '(': closing = ')'; break;
      case '[': closing = ']'; break;
      case '<': closing = '>'; break;
      case '{': closing = '}'; break;
      case '~': closing = '~'; break;
      case ' ': case '\t': case '\r': case '\n': break;
      default: out += c;
    }
  }
  return out;
}

CtyFile parse_cty(std::string_view text) {
  CtyFile file;
  CtyEntity* current = nullptr;
  bool aliases_open = false;
  int line_no = 0;
  auto error = [&](const std::string& what) {
    file.errors.push_back("cty.dat line " + std::to_string(line_no) + ": " + what);
  };
  for (std::string_view rest = text; !rest.empty();) {
    const std::string_view line = text_lines::next_line(rest);
    ++line_no;
    if (fixed::trim(line).empty()) continue;

    // Only the first character tells the two kinds of line apart: headers start at the margin,
    // alias lines with a blank or tab.
    if (line[0] != ' ' && line[0] != '\t') {
      if (aliases_open) error("entity header before the \";\" closing the previous alias list");
      auto fields = split(line, ':');
      // Eight fields and the empty text after the last ":".
      if (fields.size() < 9) {
        error("entity header with fewer than 8 fields");
        // With no current entity the alias lines that follow are reported as well, instead of
        // being added to the entity before.
        current = nullptr;
        aliases_open = false;
        continue;
      }
      CtyEntity e;
      e.name = fixed::trim(fields[0]);
      e.cq_zone = fixed::trim(fields[1]);
      e.itu_zone = fixed::trim(fields[2]);
      e.continent = fixed::trim(fields[3]);
      e.primary = fixed::trim(fields[7]);
      e.starred = !e.primary.empty() && e.primary[0] == '*';
      e.line = line_no;
      file.entities.push_back(std::move(e));
      // push_back may move the entities, so the pointer is taken afresh after each one and none is
      // added while it is in use.
      current = &file.entities.back();
      aliases_open = true;
      continue;
    }

    if (!current || !aliases_open) {
      error("alias line outside an entity");
      continue;
    }
    std::string_view body = line;
    const size_t semicolon = body.find(';');
    if (semicolon != std::string_view::npos) {
      // Text after the ";" is ignored, and a further alias line before the next header is an
      // error.
      body = body.substr(0, semicolon);
      aliases_open = false;
    }
    for (const std::string& raw : split(body, ',')) {
      // The zones are taken from raw below, because this copy has already lost its brackets.
      std::string alias = upper(strip_cty_overrides(raw));
      if (alias.empty()) continue;
      if (alias[0] == '=') {
        // A lone "=" names no call and is dropped. Calls and zones are pushed in pairs, so one
        // index serves both lists.
        if (alias.size() > 1) {
          current->exact_calls.push_back(alias.substr(1));
          current->exact_zones.push_back(cty_zone_overrides(raw));
        }
      } else {
        current->prefixes.push_back(alias);
        current->prefix_zones.push_back(cty_zone_overrides(raw));
      }
    }
  }
  if (aliases_open) {
    // The error is placed on the line after the last one, where the ";" was still expected.
    ++line_no;
    error("file ends before the \";\" of the last alias list");
  }
  return file;
}
