// Every program of the suite on its command line: --version answers and
// exits 0; a wrong argument is refused with one line that shows its control
// bytes as glyphs, never as a terminal sequence.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "common/version.h"
#include "support/station.h"

namespace {

struct Outcome {
  int status = -1;
  std::string output;  // standard output and error
};

Outcome run(const std::string& dir, const std::string& program, const std::string& args) {
  const std::string cmd = "cd '" + dir + "' && '" RIV_BINARY_DIR "/" + program + "' " + args + " 2>&1 </dev/null";
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(CommandLine, VersionAndRefusedArgumentsOfEveryProgram) {
  TempDir tmp;
  for (const char* program : {"rivanto", "deduz", "rivamig", "rivtables", "rivlog"}) {
    const Outcome v = run(tmp.path().string(), program, "--version");
    EXPECT_EQ(v.status, 0) << program;
    EXPECT_EQ(v.output, std::string(program) + " (RIVANTO) " + suite::kVersion + "\n") << program;

    const Outcome bad = run(tmp.path().string(), program, "\"$(printf '\\033[2Jx')\"");
    EXPECT_NE(bad.status, 0) << program;
    EXPECT_EQ(bad.output.find('\x1b'), std::string::npos) << program << ": " << bad.output;
    EXPECT_NE(bad.output.find("\xE2\x86\x90[2Jx"), std::string::npos) << program << ": " << bad.output;  // ← glyph
  }
}

}  // namespace
