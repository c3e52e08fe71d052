// The Windows window's offer to read the tables out of the safety copy where no repair gets past:
// the console program beside it (quenlor-cli.exe) does the reading as a child process, into a new
// folder beside the data file, its progress lines shown in the status line; the window carries no
// reader of its own and stays within its size.

#include "app/window_core.h"

#include "app/win32/console_export.h"
#include "datafile/export_folder.h"
#include "platform/errors.h"
#include "repair/telling/repair_cost.h"
#include "repair/telling/repair_texts.h"
#include "repair/telling/status_texts.h"

#include <memory>
#include <mutex>
#include <optional>

namespace quenlor {

using namespace RepairText;

void WindowFront::OfferReadOut(const std::string& copy, const std::string& dataFile) {
    const std::string folder = datafile::ExportFolderBeside(dataFile);
    const std::string program = ConsoleProgramBesideThisProgram();
    // No question whose yes could not be done: without the program, the way by hand (as written: no
    // full stop after the command).
    if (!ConsoleProgramExists(program)) {
        ShowAsWritten(ReadOutProgramMissing(program, ConsoleExportCommand(copy, folder)));
        return;
    }
    if (!AskYesNo(ReadOutQuestion(folder))) return;
    running_ = true;
    SetButton2(RepairText::kReadingOutCaption, false);
    // The reading thread leaves the child's last progress line here; the status line's timer reads it.
    struct Progress {
        std::mutex mutex;
        cli::ExportProgressLine now;
    };
    const auto progress = std::make_shared<Progress>();
    ShowStatus([progress](std::chrono::seconds elapsed) {
        const std::lock_guard lock(progress->mutex);
        const cli::ExportProgressLine& now = progress->now;
        return ReadOutStatus(now.name, now.tableNumber, now.tableCount, WithThousands(now.rows), FormatElapsed(elapsed));
    });
    // The window waits for the child as for the repair: it keeps painting, and a close request is
    // refused with a notice until the child has ended, so that no export goes on unseen.
    std::optional<ConsoleExportEnd> end;
    std::string problem;
    bool missing = false;
    try {
        WaitFor([&] {
            end = RunConsoleExport(program, copy, folder, [progress](const cli::ExportProgressLine& line) {
                const std::lock_guard lock(progress->mutex);
                progress->now = line;
            });
        });
    } catch (const ConsoleProgramMissing&) {
        missing = true;
    } catch (const Exception& error) {
        problem = error.what();
    }
    ClearRun();
    Idle();
    if (missing) {
        ShowAsWritten(ReadOutProgramMissing(program, ConsoleExportCommand(copy, folder)));
        return;
    }
    if (!end) {
        ShowError(std::string(RepairText::kReadOutFailed) + problem);
        return;
    }
    // The exit status decides; the end's line gives the counts and the folder.
    const int status = end->exitStatus;
    if ((status == 0 || status == 1) && end->done) {
        ShowInformation(ReadOutDone(end->done->tables, WithThousands(end->done->rows), status == 0, end->done->name));
    } else if (status == 2 && end->done) {
        ShowInformation(std::string(RepairText::kReadOutNothing) + end->done->name);
    } else {
        ShowError(std::string(RepairText::kReadOutFailed) +
                  (end->messages.empty() ? ReadOutProgramEnded(static_cast<unsigned>(status)) : end->messages));
    }
}

}  // namespace quenlor
