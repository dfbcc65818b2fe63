/*
 * Joins its arguments into one shell command, runs it through popen and drains the pipe to its end
 * before pclose yields the status.
 */
#include "support/program_run.h"

#include <sys/wait.h>

#include <cstdio>

ProgramRun run_program(const std::filesystem::path& dir, const std::string& program, const std::string& args,
                       const std::string& redirect, const std::string& locale) {
  // With && a failed cd skips the program, and status is then the shell's.
  const std::string cmd = "cd '" + dir.string() + "' && LC_ALL='" + locale + "' '" RIV_BINARY_DIR "/" + program +
                          "' " + args + " " + redirect;
  ProgramRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}
