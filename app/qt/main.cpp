// The window program (quenlor-window): reads its command line, checks for a display, and shows
// the window. The program `quenlor` starts it for everything but `quenlor repair`.
#include "app/cli/repair_options.h"
#include "app/qt/command_line.h"
#include "app/qt/main_window.h"
#include "app/qt/start_up.h"
#include "app/start/display_check.h"
#include "platform/qt/termination_signals.h"

#include <QApplication>

#include <iostream>

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv, argv + argc);
    const quenlor::CommandLine line = quenlor::ReadCommandLine(arguments, std::cout, std::cerr);
    if (line.exitCode) return *line.exitCode;
    if (!quenlor::DisplayAvailable()) {
        std::cerr << quenlor::kNoDisplay;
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
