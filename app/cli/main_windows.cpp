// The Windows console program quenlor-cli.exe: `quenlor-cli.exe repair` and `quenlor-cli.exe export`,
// the command lines of `quenlor repair` and `quenlor export`, for sessions without a desktop; the
// window is quenlor.exe.
#include "app/cli/console_program_texts.h"
#include "app/cli/export_command.h"
#include "app/cli/export_options.h"
#include "app/cli/repair_command.h"
#include "app/cli/repair_options.h"
#include "app/start/window_help.h"
#include "platform/terminal/text_stream.h"
#include "platform/text/language_option.h"
#include "platform/text/utf16.h"

#include <string>
#include <vector>

int wmain(int argc, wchar_t* argv[]) {
    using namespace quenlor;
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
    const bool repair = arguments.size() > 1 && arguments[1] == "repair";
    const bool exportTables = arguments.size() > 1 && arguments[1] == "export";
    const std::vector<std::string> rest(arguments.begin() + (repair || exportTables ? 2 : 1), arguments.end());
    // Before any text: --lang, else QUENLOR_LANG, else the user's interface language, as the window chooses.
    const LanguageOption language = ReadLanguageOption(rest, repair         ? cli::RepairOptionTakesValue
                                                             : exportTables ? cli::ExportOptionTakesValue
                                                                            : [](std::string_view) { return false; });
    SetRunLanguage(ChooseLanguage(language, LanguageOfThisEnvironment()));
    if (repair) return cli::RunRepairCommand(rest);
    if (exportTables) return cli::RunExportCommand(rest);

    if (language.value && !LanguageNamed(*language.value)) {
        TextStream::StandardError().Write(ConsoleProgramText::kLanguageRefused.str());
        return cli::kExitUsage;
    }
    const std::vector<std::string>& asked = language.others;
    if (asked.empty() || (asked.size() == 1 && (asked[0] == "-h" || asked[0] == "--help" || asked[0] == "/?"))) {
        TextStream::StandardOutput().Write(ConsoleProgramText::kConsoleHelp.str());
        return 0;
    }
    if (asked.size() == 1 && (asked[0] == "-v" || asked[0] == "--version")) {
        TextStream::StandardOutput().Write(VersionLine(QUENLOR_VERSION));
        return 0;
    }
    TextStream::StandardError().Write(ConsoleProgramText::kUnknownCommand.str());
    return cli::kExitUsage;
}
