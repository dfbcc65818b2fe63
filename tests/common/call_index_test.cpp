/*
 * Checks the substring index over callsigns and the reader of the list file that feeds it. The
 * index tests go through calls_of, which turns the ids from containing back into text, so both the
 * content and the order of a result are compared. The reader tests pass raw bytes to parse_scp and
 * real paths to read_scp_file, whose state tells a missing file from an oversized or a loaded one.
 * One test joins the two halves: it indexes the installed list and compares it with a linear scan,
 * and is skipped where that list cannot be loaded.
 */
#include "common/call_index.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/scp_file.h"
#include "support/station.h"

namespace {

std::vector<std::string> calls_of(const CallIndex& ix, std::string_view fragment) {
  std::vector<std::string> out;
  for (uint32_t id : ix.containing(fragment)) out.emplace_back(ix.call(id));
  return out;
}

using Calls = std::vector<std::string>;

TEST(CallIndex, FragmentsAnywhereInTheCallInCallOrder) {
  // Unsorted, with a duplicate and a call holding its pair twice.
  const CallIndex ix({"IK1ABC", "DL1ABC", "I1ABC", "DL1DL", "F/I1ABC/P", "I1ABC", "W1AW", "9A1A", "OH0/DL1DL"});
  // Nine calls go in and I1ABC is given twice, so eight ids remain.
  EXPECT_EQ(ix.size(), 8u);
  struct Case {
    const char* fragment;
    Calls found;
  } cases[] = {
      {"DL", {"DL1ABC", "DL1DL", "OH0/DL1DL"}},                    // start (and middle), listed once
      {"DL1", {"DL1ABC", "DL1DL", "OH0/DL1DL"}},
      {"1AB", {"DL1ABC", "F/I1ABC/P", "I1ABC", "IK1ABC"}},         // middle
      {"ABC", {"DL1ABC", "F/I1ABC/P", "I1ABC", "IK1ABC"}},         // end
      {"BC/P", {"F/I1ABC/P"}},                                     // with a slash
      {"/", {"F/I1ABC/P", "OH0/DL1DL"}},
      {"0/D", {"OH0/DL1DL"}},
      {"A", {"9A1A", "DL1ABC", "F/I1ABC/P", "I1ABC", "IK1ABC", "W1AW"}},
      {"1A", {"9A1A", "DL1ABC", "F/I1ABC/P", "I1ABC", "IK1ABC", "W1AW"}},
      {"W1AW", {"W1AW"}},                                          // the whole call
      {"W1AWX", {}},                                               // longer than every call
      {"QQ", {}},                                                  // no match
      {"ZZZZ", {}},
      {"1D", {"DL1DL", "OH0/DL1DL"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    EXPECT_EQ(calls_of(ix, c.fragment), c.found);
  }
  EXPECT_EQ(calls_of(ix, "").size(), 8u);
  ASSERT_TRUE(ix.find("I1ABC"));
  EXPECT_EQ(ix.call(*ix.find("I1ABC")), "I1ABC");
  // find wants the whole call: I1AB is a fragment of I1ABC and still yields nothing, while ZZZ
  // sorts after the last call, W1AW.
  EXPECT_FALSE(ix.find("I1AB"));
  EXPECT_FALSE(ix.find("ZZZ"));
}

TEST(CallIndex, EmptyIndexFindsNothing) {
  const CallIndex ix;
  EXPECT_EQ(ix.size(), 0u);
  EXPECT_TRUE(ix.containing("A").empty());
  EXPECT_TRUE(ix.containing("AB").empty());
  EXPECT_TRUE(ix.containing("ABC").empty());
  EXPECT_TRUE(ix.containing("").empty());
  EXPECT_FALSE(ix.find("A"));
}

TEST(CallIndex, AgreesWithAPlainSearchOnTheRealFile) {
  ScpFile f = read_scp_file(kDebianScpPath);
  if (f.state != ScpFile::State::kLoaded) GTEST_SKIP() << kDebianScpPath << " not installed";
  // With only a handful of calls the comparison below would pass without proving much.
  ASSERT_GT(f.calls.size(), 50000u);
  const CallIndex ix(f.calls);
  for (const char* fragment : {"K", "DL", "1A", "/P", "DL1", "W1A", "JA1X", "0/", "XYZQ"}) {
    SCOPED_TRACE(fragment);
    std::vector<std::string> plain;
    // Ids run from 0 to size() - 1 in call order, so the scan collects its matches in the order
    // that containing must return them.
    for (uint32_t id = 0; id < ix.size(); ++id)
      if (ix.call(id).find(fragment) != std::string_view::npos) plain.emplace_back(ix.call(id));
    EXPECT_EQ(calls_of(ix, fragment), plain);
  }
}

TEST(ScpFile, LinesThatAreCallsAndThoseSkipped) {
  const std::string bytes =
      "#\r\n# Release 2023.05.02.00\r\n"
      "I1ABC\r\n"
      "  dl1xyz  \n"          // blanks around, lower case
      "VER20230502\n"         // the release stamp
      "\n\t\n"                // empty lines
      "X\n"                   // too short for a call
      "EA8/DL2DXA/P\n"        // longer than the callsign field
      "I1A-B\n"               // a sign no call holds
      "K1\xE8Z\n"             // a byte outside ASCII
      "F/I1ABC/P\n"
      "VER2023\n"             // not a stamp: a call-like line
      "W1AW";                 // last line without its line end
  // The result keeps the order of the file, I1ABC before DL1XYZ; sorting is left to the index.
  EXPECT_EQ(parse_scp(bytes), (Calls{"I1ABC", "DL1XYZ", "F/I1ABC/P", "VER2023", "W1AW"}));
  EXPECT_TRUE(parse_scp("").empty());
  // The explicit length is needed: built from the literal alone, the string would end at its first
  // zero byte and repeat the empty case above.
  EXPECT_TRUE(parse_scp(std::string("\0\0\n\0", 4)).empty());
}

TEST(ScpFile, MissingTooLargeAndLoaded) {
  TempDir tmp;
  EXPECT_EQ(read_scp_file(tmp.path() / "MASTER.SCP").state, ScpFile::State::kMissing);
  EXPECT_EQ(read_scp_file(tmp.path()).state, ScpFile::State::kMissing);  // a directory is no file
  {
    std::ofstream(tmp.path() / "small.scp") << "I1ABC\nDL1XYZ\n";
    std::ofstream big(tmp.path() / "big.scp", std::ios::binary);
    // Seeking to kMaxScpBytes and putting one byte there gives a file of kMaxScpBytes + 1 bytes
    // without writing the rest. The inner block closes the stream, so the byte is on file before
    // the reads below.
    big.seekp(static_cast<std::streamoff>(kMaxScpBytes));
    big.put('\n');
  }
  ScpFile small = read_scp_file(tmp.path() / "small.scp");
  EXPECT_EQ(small.state, ScpFile::State::kLoaded);
  EXPECT_EQ(small.calls, (Calls{"I1ABC", "DL1XYZ"}));
  ScpFile big = read_scp_file(tmp.path() / "big.scp");
  EXPECT_EQ(big.state, ScpFile::State::kTooLarge);
  EXPECT_TRUE(big.calls.empty());
}

}  // namespace
