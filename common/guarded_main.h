// The outermost frame of every program of the suite.
#pragma once
#include <optional>
#include <string_view>

namespace suite {

// Runs run(argc, argv) and returns its status. An exception that escapes it is
// caught here, after unwinding has given the terminal back (the console's
// destructor), and reported as one line "PROGRAM: errore: WHAT" on standard
// error with exit status 1; an uncaught one would abort with the terminal
// left raw.
int guarded_main(const char* program, int (*run)(int, char**), int argc, char** argv);

// The command line of a program that takes no arguments (rivanto, deduz,
// rivamig), answered before the terminal is touched: --help or -h prints
// help, --version the line "PROGRAM (RIVANTO) VERSION", both with status 0;
// any other word is refused with one line on standard error and status 2.
// nullopt when there is no argument: the program runs.
std::optional<int> answer_bare_arguments(const char* program, const char* help, int argc, char** argv);

// A program that cannot run here: the line "PROGRAM: WHY" on standard error
// in the terminal's charset; returns status 2.
int refuse(const char* program, std::string_view why);

}  // namespace suite
