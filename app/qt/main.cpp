#include "app/qt/command_line.h"
#include "app/qt/main_window.h"
#include "app/qt/start_up.h"
#include "platform/qt/termination_signals.h"

#include <QApplication>

#include <iostream>

int main(int argc, char* argv[]) {
    const quenlor::CommandLine line =
        quenlor::ReadCommandLine(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
    if (line.exitCode) return *line.exitCode;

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
