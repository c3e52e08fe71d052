#include "app/cli/repair_command.h"
#include "app/cli/repair_options.h"
#include "app/qt/command_line.h"
#include "app/qt/display_check.h"
#include "app/qt/main_window.h"
#include "app/qt/start_up.h"
#include "platform/qt/termination_signals.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv, argv + argc);
    // The command line needs no display: it runs before any part of Qt's GUI exists.
    if (arguments.size() > 1 && arguments[1] == "repair")
        return quenlor::cli::RunRepairCommand({arguments.begin() + 2, arguments.end()});

    const quenlor::CommandLine line = quenlor::ReadCommandLine(arguments, std::cout, std::cerr);
    if (line.exitCode) return *line.exitCode;
    if (!quenlor::DisplayAvailable([](const std::string& name) -> std::optional<std::string> {
            const char* value = std::getenv(name.c_str());
            return value ? std::optional<std::string>(value) : std::nullopt;
        })) {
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
