// The window's offer to read the tables out of the safety copy where no repair gets past: the tables
// go into a new folder beside the data file, the progress in the status line.

#include "app/window_core.h"

#include "datafile/export_folder.h"
#include "datafile/table_export.h"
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
    if (!AskYesNo(ReadOutQuestion(folder))) return;
    running_ = true;
    SetButton2(RepairText::kReadingOutCaption, false);
    // The reader's thread leaves its progress here; the status line's timer reads it.
    struct Progress {
        std::mutex mutex;
        datafile::ExportProgress now;
    };
    const auto progress = std::make_shared<Progress>();
    ShowStatus([progress](std::chrono::seconds elapsed) {
        const std::lock_guard lock(progress->mutex);
        const datafile::ExportProgress& now = progress->now;
        return ReadOutStatus(now.table, now.tableNumber, now.tableCount, WithThousands(now.rows), FormatElapsed(elapsed));
    });
    std::optional<datafile::ExportSummary> summary;
    std::string problem;
    try {
        WaitFor([&] {
            summary = datafile::ExportTables(copy, folder, {}, [progress](const datafile::ExportProgress& now) {
                const std::lock_guard lock(progress->mutex);
                progress->now = now;
            });
        });
    } catch (const Exception& error) {
        problem = error.what();
    }
    ClearRun();
    Idle();
    if (!summary) {
        ShowError(std::string(RepairText::kReadOutFailed) + problem);
    } else if (summary->outcome == datafile::ExportSummary::Outcome::NothingRead) {
        ShowInformation(std::string(RepairText::kReadOutNothing) + summary->folder);
    } else {
        std::size_t tables = 0;
        for (const datafile::TableExport& table : summary->tables) tables += table.file.empty() ? 0 : 1;
        ShowInformation(ReadOutDone(tables, WithThousands(summary->rows),
                                    summary->outcome == datafile::ExportSummary::Outcome::AllRead, summary->folder));
    }
}

}  // namespace quenlor
