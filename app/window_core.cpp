// The run's front as both windows answer it: status line, notice, stop offer, safety copy, end, and
// the offer to read the tables out of the safety copy where no repair gets past.

#include "app/window_core.h"

#include "datafile/table_export.h"
#include "platform/errors.h"
#include "repair/repair_cost.h"
#include "repair/repair_procedure.h"
#include "repair/repair_texts.h"
#include "repair/status_texts.h"

#include <memory>
#include <mutex>
#include <utility>

namespace quenlor {

using namespace RepairText;

void WindowFront::FileChosen(const DataFileChoice& choice) {
    ShowChoice(choice);
}

void WindowFront::RunStarted() {
    running_ = true;
    SetButton2(RepairText::kRunningCaption, false);
}

bool WindowFront::Ask(Question, const std::string& text) {
    return AskYesNo(text);
}

void WindowFront::ShowStatus(StatusText text) {
    status_ = std::move(text);
    statusSince_ = clock_.Now();
    const bool empty = !status_ || status_(std::chrono::seconds(0)).empty();
    // A notice is about the running repair: an empty status ends it with the rest.
    if (empty) noticeUntil_ = {};
    Tick();
    SetStatusTimer(!empty);
}

void WindowFront::ShowProgress(std::optional<int> percent) {
    SetProgress(percent);
}

void WindowFront::Tell(const std::string& text) {
    ShowInformation(text);
}

void WindowFront::RequireSafetyCopy(bool required) {
    if (required) {
        if (!choiceBeforeRequired_) choiceBeforeRequired_ = CheckBox1Checked();
        SetCheckBox1(true, false);
    } else if (choiceBeforeRequired_) {
        SetCheckBox1(*choiceBeforeRequired_, true);
        choiceBeforeRequired_.reset();
    }
}

void WindowFront::OfferStop(const std::string& question, std::function<void()> stop) {
    stopQuestion_ = question;
    stop_ = std::move(stop);
    SetButton2(RepairText::kStopCaption, true);
    LetClicksReachButton2(true);
}

void WindowFront::WithdrawStop() {
    stop_ = nullptr;
    stopQuestion_.clear();
    LetClicksReachButton2(false);
    SetButton2(RepairText::kRunningCaption, false);
}

void WindowFront::RunEnded(const RunEnd& end) {
    ClearRun();
    try {
        for (const EndNotice& notice : end.notices) {
            switch (notice.kind) {
            case EndNotice::Kind::Information: ShowInformation(notice.text); break;
            case EndNotice::Kind::Error: ShowError(notice.text); break;
            case EndNotice::Kind::Stop: ShowAsWritten(notice.text); break;
            // What the checks found and what they cost go right under the result, above the note on
            // the report.
            case EndNotice::Kind::Result: {
                std::string note;
                for (const std::string* part : {&notice.checks, &notice.cost, &notice.note}) {
                    if (!part->empty()) note += (note.empty() ? "" : "\n") + *part;
                }
                ShowResult(notice.text, note, notice.details);
                break;
            }
            }
        }
    } catch (...) {
        Idle();
        throw;
    }
    Idle();
}

bool WindowFront::RequestStop() {
    if (!stop_) return false;
    // The offer may be withdrawn while the question waits for its answer.
    if (AskYesNo(stopQuestion_) && stop_) stop_();
    return true;
}

void WindowFront::CloseRefused() {
    noticeUntil_ = clock_.Now() + kCloseNoticeTime;
    SetStatusLine(std::string(RepairText::kStatusCloseRefused));
    SetStatusTimer(true);
}

void WindowFront::Tick() {
    const FrontClock::TimePoint now = clock_.Now();
    if (now < noticeUntil_) return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - statusSince_);
    const std::string text = status_ ? status_(elapsed) : std::string();
    SetStatusLine(text);
    // A notice that outlived its status leaves nothing to refresh.
    if (text.empty()) SetStatusTimer(false);
}

RunRequest WindowFront::Request(const std::string& dataFile) const {
    FieldTexts fields = Fields();
    RunRequest request;
    request.dataFilePath = dataFile;
    request.databaseName = std::move(fields.database);
    request.serverName = std::move(fields.server);
    request.login = std::move(fields.login);
    request.password = std::move(fields.password);
    request.safetyCopy = SafetyCopyWanted();
    return request;
}

void WindowFront::Run(const std::string& dataFile, Query& query, FileSystem& files) {
    RunEnd end;
    try {
        end = RunRepair(Request(dataFile), *this, query, files);
    } catch (...) {
        RunReturned();
        throw;
    }
    RunReturned();
    if (!end.readOutFrom.empty()) OfferReadOut(end.readOutFrom, dataFile);
}

void WindowFront::OfferReadOut(const std::string& copy, const std::string& dataFile) {
    const std::string folder = datafile::DefaultExportFolder(dataFile);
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

void WindowFront::RunReturned() {
    if (!running_) return;
    ClearRun();
    Idle();
}

void WindowFront::ClearRun() {
    status_ = nullptr;
    noticeUntil_ = {};
    SetStatusLine({});
    SetStatusTimer(false);
    SetProgress(std::nullopt);
    // The end's dialogs find Button2 as the running check left it when it offered no stop.
    if (stop_) WithdrawStop();
    RequireSafetyCopy(false);
}

void WindowFront::Idle() {
    running_ = false;
    SetButton2(RepairText::kIdleCaption, true);
}

}  // namespace quenlor
