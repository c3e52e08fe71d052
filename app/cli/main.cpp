// The program `quenlor`: the command line `quenlor repair`, which links no window toolkit, and for
// everything else the start of the window program with the same arguments.
#include "app/cli/export_command.h"
#include "app/cli/export_options.h"
#include "app/cli/language_option.h"
#include "app/cli/repair_command.h"
#include "app/cli/repair_options.h"
#include "app/cli/window_program.h"
#include "app/start/command_line_texts.h"
#include "app/start/display_check.h"
#include "app/start/window_help.h"
#include "platform/text/language_option.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// Whether any argument is an option. Without one the window program's command line asks for
// nothing but the window.
bool AnyOption(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument.starts_with('-')) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace quenlor;
    const std::vector<std::string> arguments(argv, argv + argc);
    const bool repair = arguments.size() > 1 && arguments[1] == "repair";
    const bool exportTables = arguments.size() > 1 && arguments[1] == "export";
    const std::vector<std::string> rest(arguments.begin() + (repair || exportTables ? 2 : 1), arguments.end());
    // Before any text: --lang, else the environment (the window program chooses the same way).
    const LanguageOption language =
        ReadLanguageOption(rest, repair         ? cli::RepairOptionTakesValue
                                 : exportTables ? cli::ExportOptionTakesValue
                                                : cli::WindowOptionTakesValue);
    SetRunLanguage(ChooseLanguage(language, LanguageOfThisEnvironment()));
    if (repair) return cli::RunRepairCommand(rest);
    if (exportTables) return cli::RunExportCommand(rest);

    // A --lang that names neither language, refused as the window program refuses it.
    if (language.value && !LanguageNamed(*language.value)) {
        std::cerr << CommandLineText::kWindowLanguageRefused;
        return kExitWindowRefused;
    }
    // The help or the version alone: the window program's answer, given here without starting it.
    const std::vector<std::string>& asked = language.others;
    if (asked.size() == 1 && (asked[0] == "-h" || asked[0] == "--help")) {
        std::cout << CommandLineText::kWindowHelp;
        return 0;
    }
    if (asked.size() == 1 && (asked[0] == "-v" || asked[0] == "--version")) {
        std::cout << VersionLine(QUENLOR_VERSION);
        return 0;
    }
    // Without a display and without options, the window program would only say that there is none.
    const bool display = DisplayAvailable();
    if (!display && !AnyOption(asked)) {
        std::cerr << CommandLineText::kNoDisplay;
        return cli::kExitUsage;
    }

    const std::filesystem::path window = cli::WindowProgramPath();
    const int error = cli::StartWindowProgram(window, argv);
    if (display) {
        std::cerr << cli::WindowProgramMissing(window, error);
    } else {
        std::cerr << CommandLineText::kNoDisplay;
    }
    return cli::kExitUsage;
}
