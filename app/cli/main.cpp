// The program `quenlor`: the command line `quenlor repair`, which links no window toolkit, and for
// everything else the start of the window program with the same arguments.
#include "app/cli/repair_command.h"
#include "app/cli/repair_options.h"
#include "app/cli/window_program.h"
#include "app/start/display_check.h"
#include "app/start/window_help.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// Whether any argument is an option. Without one the window program's command line asks for
// nothing but the window.
bool AnyOption(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].starts_with('-')) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace quenlor;
    const std::vector<std::string> arguments(argv, argv + argc);
    if (arguments.size() > 1 && arguments[1] == "repair")
        return cli::RunRepairCommand({arguments.begin() + 2, arguments.end()});

    // The help or the version alone: the window program's answer, given here without starting it.
    if (arguments.size() == 2 && (arguments[1] == "-h" || arguments[1] == "--help")) {
        std::cout << kWindowHelp;
        return 0;
    }
    if (arguments.size() == 2 && (arguments[1] == "-v" || arguments[1] == "--version")) {
        std::cout << VersionLine(QUENLOR_VERSION);
        return 0;
    }
    // Without a display and without options, the window program would only say that there is none.
    const bool display = DisplayAvailable();
    if (!display && !AnyOption(arguments)) {
        std::cerr << kNoDisplay;
        return cli::kExitUsage;
    }

    const std::filesystem::path window = cli::WindowProgramPath();
    const int error = cli::StartWindowProgram(window, argv);
    std::cerr << (display ? cli::WindowProgramMissing(window, error) : kNoDisplay);
    return cli::kExitUsage;
}
