#pragma once

#include <string>
#include <vector>

namespace quenlor::cli {

// `quenlor repair [options] DATAFILE`: the window's repair on a terminal, without a display.
// Takes the arguments after "repair"; gives the exit status (repair_options.h), or ends the
// process as by a termination (a signal, a console's control event) that came during the run,
// once the run has ended. Its texts are in the run's language, which the program sets first.
int RunRepairCommand(const std::vector<std::string>& arguments);

}  // namespace quenlor::cli
