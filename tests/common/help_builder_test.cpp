// Help file builder: topic placement, closing lines, CP437 text, the faults
// it must refuse, the file it writes, and the real help source.
#include "tools/lib/help_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/fixed_text.h"

namespace {

namespace fs = std::filesystem;
using helpfile::build_help;
using helpfile::kLineBytes;

// Lines count from 0 and have no line ends, so line n is found by its offset alone. A start beyond
// the end of the file makes substr throw, which is why tests that look at later lines check the
// size first.
std::string line_at(const std::string& file, std::size_t n) {
  return file.substr(n * kLineBytes, kLineBytes);
}
// Expects text already in CP437, one byte per character; a UTF-8 accented letter would take two of
// the line's bytes.
std::string text_line(std::string_view cp437_text) { return fixed::pad(cp437_text, kLineBytes); }
std::string blank_line() { return std::string(kLineBytes, ' '); }
// The mark is written as a literal byte, so a change of mark in the builder fails these tests.
std::string closing_line() { return "\xFA" + std::string(kLineBytes - 1, ' '); }

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Binary mode keeps each \n as given. The stream closes on return, so the builder can read the
// complete file straight away.
void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fresh directory under the system's temporary directory, removed afterwards.
class HelpBuilderFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "rivhelp-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the template must be a writable string; afterwards
    // it holds the name of the new directory.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST(HelpBuilder, PlacesEachTopicAtItsLineFollowedByItsClosingLine) {
  const std::string source =
      "@# comment lines and blank lines before the first topic are skipped\n"
      "\n"
      "@topic 2 full Primo\n"
      "Uno   \n"
      "@@ posta\n"
      "\n"
      "@topic 6 window Secondo\n"
      "   Tre\n"
      "\n"
      "\n";
  std::string err;
  auto file = build_help(source, &err);
  ASSERT_TRUE(file) << err;
  ASSERT_EQ(file->size(), 8 * kLineBytes);  // ends with topic 6's closing line (line 7)
  EXPECT_EQ(line_at(*file, 0), blank_line());
  EXPECT_EQ(line_at(*file, 1), blank_line());
  EXPECT_EQ(file->substr(2 * kLineBytes, 3), "Uno");  // topic 2 starts at byte 80 x 2
  EXPECT_EQ(line_at(*file, 2), text_line("Uno"));
  // A doubled @ stands for one literal @, so a text line can open with that sign without being
  // read as a directive.
  EXPECT_EQ(line_at(*file, 3), text_line("@ posta"));
  EXPECT_EQ(line_at(*file, 4), closing_line());  // the blank line before @topic is dropped
  EXPECT_EQ(line_at(*file, 5), blank_line());
  EXPECT_EQ(line_at(*file, 6), text_line("   Tre"));  // leading blanks are kept
  EXPECT_EQ(line_at(*file, 7), closing_line());

  // The order of the topics in the source does not matter.
  auto reversed = build_help("@topic 6 window\n   Tre\n@topic 2 full\nUno\n@@ posta\n", &err);
  ASSERT_TRUE(reversed) << err;
  // This source also lacks the blank lines and the blanks after Uno, so equality shows that
  // neither leaves a trace in the output.
  EXPECT_EQ(*reversed, *file);
}

TEST(HelpBuilder, WritesAccentedLettersAsCp437AndCountsThemAsOneCharacter) {
  std::string err;
  auto file = build_help("@topic 0 window\nè ú à ò ù ì é ───\n", &err);
  ASSERT_TRUE(file) << err;
  // The 30 UTF-8 bytes of the source text become 17 characters of one byte each, and the rest of
  // the line is blank.
  EXPECT_EQ(line_at(*file, 0),
            text_line("\x8A \xA3 \x85 \x95 \x97 \x8D \x82 \xC4\xC4\xC4"));  // è 138, ú 163
  std::string widest;
  // 68 characters is the most the window allows, so a builder that counted bytes would refuse this
  // line.
  for (int i = 0; i < 68; ++i) widest += "è";  // 136 bytes of UTF-8, 68 characters
  EXPECT_TRUE(build_help("@topic 0 window\n" + widest + "\n", &err)) << err;
}

TEST(HelpBuilder, TopicAndItsClosingLineMustEndBeforeTheNextTopic) {
  // Lines 8..12 hold four text lines and the closing line: topic 13 may follow.
  std::string err;
  const std::string four = "@topic 8 window\na\nb\nc\nd\n@topic 13 window\ne\n";
  EXPECT_TRUE(build_help(four, &err)) << err;

  // The fifth text line moves the closing line from 12 to 13, where the next topic starts: one
  // line too many.
  const std::string five = "@topic 8 window\na\nb\nc\nd\ne\n@topic 13 window\nf\n";
  EXPECT_FALSE(build_help(five, &err));
  // The error names the source line of the @topic directive, not the line where the text runs
  // over.
  EXPECT_NE(err.find("line 1: topic 8 has 5 text lines"), std::string::npos) << err;
  EXPECT_NE(err.find("topic 13 starts at line 13: remove 1 line(s)"), std::string::npos) << err;
}

TEST(HelpBuilder, RefusesFaultySourceNamingTheLine) {
  struct Case {
    const char* what;
    std::string source;
    // Part of the expected error, looked up as a substring. Line numbers in it count from 1 and
    // include the directive lines.
    const char* message;
  };
  const std::vector<Case> cases = {
      {"full-screen line of 77", "@topic 0 full\n" + std::string(77, 'x') + "\n",
       "line 2: text is 77 characters long; topic 0 is shown full screen and allows 76"},
      {"window line of 69", "@topic 0 window\n" + std::string(69, 'x') + "\n",
       "line 2: text is 69 characters long; topic 0 is shown in the window and allows 68"},
      {"text line opening with the end mark", "@topic 0 full\nuno\n\xC2\xB7 due\n",
       "line 3: a text line may not start with"},
      {"capital U with acute (no CP437 glyph)", "@topic 0 full\nMEN\xC3\x9A\n",
       "line 2: a character has no CP437 glyph"},
      {"euro sign", "@topic 0 full\n\xE2\x82\xAC 5\n", "line 2: a character has no CP437 glyph"},
      {"broken UTF-8", "@topic 0 full\ncitt\xE0\n", "line 2: a character has no CP437 glyph"},
      {"tab", "@topic 0 full\n\tuno\n", "line 2: control character (code 9)"},
      {"repeated topic", "@topic 5 full\na\n@topic 5 full\nb\n",
       "line 3: topic 5 is already defined at line 1"},
      {"unknown directive", "@topic 0 full\na\n@topc 3 full\n", "line 3: unknown directive"},
      {"text before any topic", "testo\n@topic 0 full\n", "line 1: text before the first"},
      {"unknown mode", "@topic 3 schermo\n", "line 1: topic mode \"schermo\""},
      {"number that is not a line", "@topic 3a full\n", "line 1: topic number \"3a\""},
      {"number far beyond any topic", "@topic 99999999999 full\n", "line 1: topic number"},
      {"missing mode", "@topic 3\n", "line 1: expected"},
      {"no topic at all", "@# nothing\n\n", "no \"@topic\""},
  };
  for (const Case& c : cases) {
    // Declared afresh for each case, so a message left by the case before cannot satisfy the
    // search.
    std::string err;
    EXPECT_FALSE(build_help(c.source, &err)) << c.what;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
  }
}

TEST_F(HelpBuilderFile, WritesTheFileAndKeepsTheOldOneWhenTheSourceIsBad) {
  const fs::path source = dir_ / "help.txt";
  const fs::path out = dir_ / "rivanto.hlp";
  std::string err;

  write_bytes(source, "@topic 1 full\nciao\n");
  ASSERT_TRUE(helpfile::build_help_file(source, out, &err)) << err;
  const std::string good = read_bytes(out);
  EXPECT_EQ(good, blank_line() + text_line("ciao") + closing_line());

  write_bytes(source, "@topic 1 full\n" + std::string(80, 'x') + "\n");
  EXPECT_FALSE(helpfile::build_help_file(source, out, &err));
  EXPECT_NE(err.find("help.txt: line 2: text is 80 characters"), std::string::npos) << err;
  // A refused source must leave the earlier output byte for byte as it was; the unreadable source
  // below is held to the same rule.
  EXPECT_EQ(read_bytes(out), good);

  EXPECT_FALSE(helpfile::build_help_file(dir_ / "missing.txt", out, &err));
  EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
  EXPECT_EQ(read_bytes(out), good);

  // The two entries are help.txt and rivanto.hlp; missing.txt was never created.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2)
      << "a temporary file was left behind";
}

// Every topic line that the logbook's screens pass to the help viewer, with
// the width of the viewer mode they use.
struct UsedTopic {
  // Line in the built file, counted from 0: the same number that follows @topic in the source.
  std::size_t line;
  std::size_t width;
  const char* caller;
};
constexpr std::size_t W = helpfile::kWindowWidth;
constexpr std::size_t F = helpfile::kFullWidth;
const UsedTopic kUsedTopics[] = {
    {8, W, "entry/correction: date"},       {13, W, "entry/correction: time"},
    {18, W, "entry/correction: band"},      {37, W, "entry/correction: mode"},
    {48, W, "entry/correction: callsign"},  {62, W, "entry/correction: report sent"},
    {69, W, "entry/correction: report received"},
    {77, W, "entry/correction: locator"},   {94, W, "entry/correction: notes"},
    {211, W, "entry/correction/QSL update: QSL sent"},
    {216, W, "entry/correction/QSL update: QSL received"},
    {220, F, "main menu"},                  {265, F, "log reader"},
    {287, F, "searches"},                   {329, F, "country awards"},
    {357, F, "prefix and country editor"},  {429, F, "WAIP"},
    {507, F, "British counties"},           {559, F, "WAS"},
    {602, F, "MARATHONA"},                  {625, F, "V-U-SHF contest"},
    {650, F, "packet terminal"},
};

TEST(HelpBuilder, RealHelpSourceHasATopicAtEveryLineTheProgramUses) {
  const fs::path source = fs::path(RIV_SOURCE_DIR) / "data/help/rivanto_help.txt";
  std::ifstream in(source, std::ios::binary);
  // The help source belongs to the source tree, so its absence is a failure and not a reason to
  // skip.
  ASSERT_TRUE(in) << source;
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string err;
  auto file = build_help(ss.str(), &err);
  ASSERT_TRUE(file) << err;
  ASSERT_EQ(file->size() % kLineBytes, 0u);
  const std::size_t lines = file->size() / kLineBytes;
  // Looking at the first byte is enough, since the builder refuses a text line that opens with the
  // end mark. The cast matters where char is signed: byte 0xFA would read as -6 there.
  const auto is_closing = [&](std::size_t n) {
    return static_cast<unsigned char>((*file)[n * kLineBytes]) == helpfile::kEndMark;
  };

  for (std::size_t i = 0; i < std::size(kUsedTopics); ++i) {
    const UsedTopic& t = kUsedTopics[i];
    // The last topic has no successor, so the end of the file is its limit.
    const std::size_t next = i + 1 < std::size(kUsedTopics) ? kUsedTopics[i + 1].line : lines;
    // Must stop the test, because the lookups below would reach past the end of the file.
    ASSERT_LT(t.line, lines) << t.caller;
    // The topic starts exactly here: the line before is padding or a closing
    // line, and the topic opens with text.
    if (t.line > 0) {
      EXPECT_TRUE(line_at(*file, t.line - 1) == blank_line() || is_closing(t.line - 1))
          << t.caller << ": line " << t.line << " lies inside another topic";
    }
    EXPECT_NE(line_at(*file, t.line), blank_line()) << t.caller << ": topic opens blank";
    // Declared outside the loop because the place where the walk stops decides the two checks
    // after it.
    std::size_t n = t.line;
    for (; n < next && !is_closing(n); ++n) {
      // last is a column counted from 0, so a full window line of 68 characters gives 67 and
      // passes. npos means a blank line, which is allowed inside a topic.
      const std::size_t last = line_at(*file, n).find_last_not_of(' ');
      EXPECT_TRUE(last == std::string::npos || last < t.width)
          << t.caller << ": line " << n << " is wider than the viewer shows";
    }
    // Stopping at next means that the walk met the following topic, or the end of the file, before
    // any closing line.
    EXPECT_LT(n, next) << t.caller << ": topic " << t.line << " has no closing line of its own";
    // If n has not moved, the topic's first line is already a closing line.
    EXPECT_GT(n, t.line) << t.caller << ": topic " << t.line << " is empty";
  }
}

}  // namespace
