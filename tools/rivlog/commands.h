// The subcommands of rivlog, the exchange of a station's log with other
// programs. Each takes the arguments after its own name, works in the current
// directory (the station directory), prints one-line errors on standard error
// and returns the exit status: 0 only on success.
#pragma once
#include <string>
#include <vector>

namespace rivlog {

using Args = std::vector<std::string>;

int run_export(const Args& args);    // ADIF out
int run_import(const Args& args);    // ADIF in
int run_cabrillo(const Args& args);  // Cabrillo 3.0 out
int run_confirm(const Args& args);   // QSL confirmations of the online logbooks in
int run_listen(const Args& args);    // QSOs from the digital-mode programs over UDP
int run_zones(const Args& args);     // WAZ, 5BWAZ, ITU standing on standard output

}  // namespace rivlog
