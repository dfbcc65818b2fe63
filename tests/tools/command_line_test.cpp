// Every program of the suite on its command line: --version answers and
// exits 0; a wrong argument is refused with one line that shows its control
// bytes as glyphs, never as a terminal sequence.
#include <gtest/gtest.h>

#include <string>

#include "common/version.h"
#include "support/program_run.h"
#include "support/station.h"

namespace {

TEST(CommandLine, VersionAndRefusedArgumentsOfEveryProgram) {
  TempDir tmp;
  for (const char* program : {"rivanto", "deduz", "rivamig", "rivtables", "rivlog"}) {
    const ProgramRun v = run_program(tmp.path(), program, "--version");
    EXPECT_EQ(v.status, 0) << program;
    EXPECT_EQ(v.output, std::string(program) + " (RIVANTO) " + suite::kVersion + "\n") << program;

    const ProgramRun bad = run_program(tmp.path(), program, "\"$(printf '\\033[2Jx')\"");
    EXPECT_NE(bad.status, 0) << program;
    EXPECT_EQ(bad.output.find('\x1b'), std::string::npos) << program << ": " << bad.output;
    EXPECT_NE(bad.output.find("\xE2\x86\x90[2Jx"), std::string::npos) << program << ": " << bad.output;  // ← glyph
  }
}

}  // namespace
