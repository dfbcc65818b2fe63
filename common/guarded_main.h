// The outermost frame of every program of the suite.
#pragma once

namespace suite {

// Runs run(argc, argv) and returns its status. An exception that escapes it is
// caught here, after unwinding has given the terminal back (the console's
// destructor), and reported as one line "PROGRAM: errore: WHAT" on standard
// error with exit status 1; an uncaught one would abort with the terminal
// left raw.
int guarded_main(const char* program, int (*run)(int, char**), int argc, char** argv);

}  // namespace suite
