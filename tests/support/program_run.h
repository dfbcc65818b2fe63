// Runs a built program of the suite as the operator would, from a shell in a
// given directory, and gathers what it prints.
#pragma once
#include <filesystem>
#include <string>

struct ProgramRun {
  int status = -1;     // exit status; -1 when it could not run or was killed
  std::string output;  // what the redirection sends to the pipe
};

// Runs RIV_BINARY_DIR/program with args (shell words, quoted by the caller)
// in dir. redirect decides what reaches output: by default standard output
// and error, with no standard input. The program runs in the locale given
// (LC_ALL), so what it prints does not depend on the machine's own.
ProgramRun run_program(const std::filesystem::path& dir, const std::string& program, const std::string& args,
                       const std::string& redirect = "2>&1 </dev/null", const std::string& locale = "C.UTF-8");
