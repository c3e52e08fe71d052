// The window program (quenlor-window): chooses its language, reads its command line, checks for a
// display, and shows the window. The program `quenlor` starts it for everything but `quenlor repair`.
#include "app/cli/repair_options.h"
#include "app/qt/command_line.h"
#include "app/qt/main_window.h"
#include "app/qt/start_up.h"
#include "app/start/command_line_texts.h"
#include "app/start/display_check.h"
#include "platform/qt/termination_signals.h"
#include "platform/text/language.h"

#include <QApplication>

#include <iostream>

int main(int argc, char* argv[]) {
    // The environment's language for the command line's refusals; --lang, which it reads, wins.
    quenlor::SetRunLanguage(quenlor::LanguageOfThisEnvironment());
    const std::vector<std::string> arguments(argv, argv + argc);
    const quenlor::CommandLine line = quenlor::ReadCommandLine(arguments, std::cout, std::cerr);
    if (line.language) quenlor::SetRunLanguage(*line.language);
    if (line.exitCode) return *line.exitCode;
    if (!quenlor::DisplayAvailable()) {
        std::cerr << quenlor::CommandLineText::kNoDisplay;
        return quenlor::cli::kExitUsage;
    }

    int endingSignal = 0;
    int exitCode = 0;
    {
        QApplication application(argc, argv);
        quenlor::PrepareApplication(application);
        exitCode = quenlor::RunMainWindow(
            [&line] {
                auto form = std::make_unique<quenlor::TForm1>(quenlor::DefaultFormParts());
                form->FillConnectionFields(line.server, line.login);
                return form;
            },
            &endingSignal);
    }
    if (endingSignal != 0) quenlor::TerminationSignals::EndAsBy(endingSignal);
    return exitCode;
}
