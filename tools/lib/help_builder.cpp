/*
 * Compiles the help source into an image of fixed-size lines in which a topic's number is also its
 * position. parse_source splits the text into topics and converts each text line, check_layout
 * sorts the topics and makes sure that none runs into the next, and build_help then copies them
 * into a blank image. The order matters, since the image size is taken from the last topic after
 * sorting. Each step stops at its first error and passes the message up through a shared error
 * pointer.
 */
#include "tools/lib/help_builder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "common/cp437.h"
#include "common/station_files.h"

namespace helpfile {
namespace {

// Highest topic line accepted: keeps a typing slip from producing a file of
// gigabytes; the program's topics all lie far below it.
constexpr long kMaxTopicLine = 32767;

struct Topic {
  long line = 0;
  std::size_t width = kFullWidth;
  std::size_t source_line = 0;  // of its @topic directive, for messages
  std::vector<std::string> text;  // CP437 lines
};

std::string at_line(std::size_t n) { return "line " + std::to_string(n) + ": "; }

std::string rtrim_blanks(std::string_view s) {
  // The carriage return is dropped with the blanks, so sources with CRLF line ends parse the same.
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\r')) --n;
  return std::string(s.substr(0, n));
}

// The returned views point into s, which must outlive them.
std::vector<std::string_view> split_words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t b = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > b) words.push_back(s.substr(b, i - b));
  }
  return words;
}

// "@topic N full|window [title]" -> topic header, or false with *error.
bool parse_topic_directive(std::string_view rest, std::size_t source_line, Topic* topic,
                           std::string* error) {
  // Words after the second are not looked at; they are the title.
  auto words = split_words(rest);
  if (words.size() < 2) {
    *error = at_line(source_line) + "expected \"@topic NUMBER full|window [title]\"";
    return false;
  }
  long n = 0;
  for (char c : words[0]) {
    // Testing n before the multiplication bounds it: n is at most 32767 here, so the next value is
    // at most 327679 and a long run of digits cannot overflow.
    if (c < '0' || c > '9' || n > kMaxTopicLine) {
      *error = at_line(source_line) + "topic number \"" + std::string(words[0]) +
               "\" is not a line number from 0 to " + std::to_string(kMaxTopicLine);
      return false;
    }
    n = n * 10 + (c - '0');
  }
  // The test in the loop sees the value before the current digit, so the last digit is checked
  // here. With 40000 the loop ends normally and this test refuses it.
  if (n > kMaxTopicLine) {
    *error = at_line(source_line) + "topic number " + std::string(words[0]) + " is above " +
             std::to_string(kMaxTopicLine);
    return false;
  }
  if (words[1] == "full") {
    topic->width = kFullWidth;
  } else if (words[1] == "window") {
    topic->width = kWindowWidth;
  } else {
    *error = at_line(source_line) + "topic mode \"" + std::string(words[1]) +
             "\" is neither \"full\" nor \"window\"";
    return false;
  }
  topic->line = n;
  topic->source_line = source_line;
  return true;
}

// One text line converted to CP437 and checked against its topic's width.
bool convert_text_line(std::string_view utf8, const Topic& topic, std::size_t source_line,
                       std::string* out, std::string* error) {
  for (unsigned char c : utf8) {
    // Bytes of multi-byte UTF-8 characters are 128 or more, so this test lets them through to the
    // conversion.
    if (c < 32 || c == 127) {
      *error = at_line(source_line) + "control character (code " + std::to_string(c) +
               ") in the text; use blanks instead of tabs";
      return false;
    }
  }
  std::string bytes = cp437::from_utf8(utf8);
  // from_utf8 turns anything it cannot map into '?': more '?' than typed
  // means a character the screen cannot show (or broken UTF-8).
  if (std::count(bytes.begin(), bytes.end(), '?') != std::count(utf8.begin(), utf8.end(), '?')) {
    *error = at_line(source_line) + "a character has no CP437 glyph (or the text is not UTF-8)";
    return false;
  }
  // Tested after the conversion, on the byte that would really stand first in the file line.
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == kEndMark) {
    *error = at_line(source_line) +
             "a text line may not start with \"\xC2\xB7\": the viewer would end the topic there";
    return false;
  }
  // One CP437 byte is one screen column, so the byte count is the width. Both widths are below
  // kLineBytes, which lets build_help copy a line without spilling into the next.
  if (bytes.size() > topic.width) {
    *error = at_line(source_line) + "text is " + std::to_string(bytes.size()) +
             " characters long; topic " + std::to_string(topic.line) + " is shown " +
             (topic.width == kWindowWidth ? "in the window" : "full screen") + " and allows " +
             std::to_string(topic.width);
    return false;
  }
  *out = std::move(bytes);
  return true;
}

void drop_trailing_blank_lines(Topic* t) {
  while (!t->text.empty() && t->text.back().empty()) t->text.pop_back();
}

// Fills topics in source order and returns false at the first error. The numbers are not compared
// with one another here; that is left to check_layout.
bool parse_source(std::string_view source, std::vector<Topic>* topics, std::string* error) {
  std::size_t source_line = 0;
  std::size_t pos = 0;
  if (source.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // UTF-8 byte order mark
  // With <= a source that ends in a newline yields one more, empty line. It does no harm, as blank
  // lines at the end of a topic are dropped.
  while (pos <= source.size()) {
    std::size_t nl = source.find('\n', pos);
    if (nl == std::string_view::npos) nl = source.size();
    std::string line = rtrim_blanks(source.substr(pos, nl - pos));
    pos = nl + 1;
    ++source_line;

    std::string_view text = line;
    if (!line.empty() && line[0] == '@') {
      std::string_view rest = std::string_view(line).substr(1);
      // Comments are skipped before the conversion, so they may hold tabs or characters without a
      // CP437 glyph.
      if (rest.substr(0, 1) == "#") continue;
      if (rest.substr(0, 1) == "@") {
        // For example "@@home" becomes the text "@home".
        text = rest;  // "@@..." stands for a text line beginning with "@"
      } else if (rest.substr(0, 5) == "topic" && (rest.size() == 5 || rest[5] == ' ')) {
        // The previous topic is complete at this point, and its blank tail must go before its
        // length is used in the layout.
        if (!topics->empty()) drop_trailing_blank_lines(&topics->back());
        Topic t;
        if (!parse_topic_directive(rest.substr(5), source_line, &t, error)) return false;
        topics->push_back(std::move(t));
        continue;
      } else {
        *error = at_line(source_line) + "unknown directive \"" + line +
                 "\" (write \"@@\" for a text line that begins with \"@\")";
        return false;
      }
    }
    if (topics->empty()) {
      // Blank lines before the first topic are skipped, as there is no topic to hold them.
      if (text.empty()) continue;
      *error = at_line(source_line) + "text before the first \"@topic\"";
      return false;
    }
    std::string bytes;
    if (!convert_text_line(text, topics->back(), source_line, &bytes, error)) return false;
    topics->back().text.push_back(std::move(bytes));
  }
  if (topics->empty()) {
    *error = "the source holds no \"@topic\"";
    return false;
  }
  drop_trailing_blank_lines(&topics->back());
  return true;
}

// Line count a topic takes, its closing line included.
long span(const Topic& t) { return static_cast<long>(t.text.size()) + 1; }

bool check_layout(std::vector<Topic>* topics, std::string* error) {
  // Stability keeps topics with the same number in source order, so the message below blames the
  // later definition and refers to the earlier one.
  std::stable_sort(topics->begin(), topics->end(),
                   [](const Topic& a, const Topic& b) { return a.line < b.line; });
  // After sorting, comparing neighbours is enough to find every overlap.
  for (std::size_t i = 1; i < topics->size(); ++i) {
    const Topic& prev = (*topics)[i - 1];
    const Topic& next = (*topics)[i];
    if (prev.line == next.line) {
      *error = at_line(next.source_line) + "topic " + std::to_string(next.line) +
               " is already defined at line " + std::to_string(prev.source_line);
      return false;
    }
    long end = prev.line + span(prev);  // first line after the closing line
    if (end > next.line) {
      *error = at_line(prev.source_line) + "topic " + std::to_string(prev.line) + " has " +
               std::to_string(prev.text.size()) + " text lines and needs lines " +
               std::to_string(prev.line) + "-" + std::to_string(end - 1) +
               " with its closing line, but topic " + std::to_string(next.line) +
               " starts at line " + std::to_string(next.line) + ": remove " +
               std::to_string(end - next.line) + " line(s)";
      return false;
    }
  }
  return true;
}

bool read_file(const std::filesystem::path& path, std::string* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file is not a read error: it gives an empty text, which build_help then refuses for
  // having no topic.
  if (in.bad()) {
    *error = "cannot read " + path.string();
    return false;
  }
  *out = ss.str();
  return true;
}

}  // namespace

std::optional<std::string> build_help(std::string_view source, std::string* error) {
  std::string scratch;
  // A caller may pass a null error; the local string lets the helpers write their message without
  // testing the pointer.
  if (!error) error = &scratch;
  std::vector<Topic> topics;
  if (!parse_source(source, &topics, error)) return std::nullopt;
  if (!check_layout(&topics, error)) return std::nullopt;

  const Topic& last = topics.back();
  std::string file(static_cast<std::size_t>(last.line + span(last)) * kLineBytes, ' ');
  for (const Topic& t : topics) {
    std::size_t at = static_cast<std::size_t>(t.line) * kLineBytes;
    for (const std::string& line : t.text) {
      // As many bytes are replaced as are inserted, so the offsets of the other lines do not move.
      file.replace(at, line.size(), line);
      at += kLineBytes;
    }
    // After the loop, at is the start of the line below the text. Only its first byte is set, the
    // rest stays blank.
    file[at] = static_cast<char>(kEndMark);
  }
  return file;
}

bool build_help_file(const std::filesystem::path& source, const std::filesystem::path& out,
                     std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  std::string text;
  if (!read_file(source, &text, error)) return false;
  // The image is built completely in memory before out is touched, so a faulty source cannot
  // damage an existing file.
  auto file = build_help(text, error);
  if (!file) {
    *error = source.string() + ": " + *error;
    return false;
  }
  if (IoError err = write_file_atomic(out, *file)) {
    *error = *err;
    return false;
  }
  return true;
}

}  // namespace helpfile
