// The run's front as both windows answer it: status line, notice, stop offer, safety copy, end.

#include "app/window_core.h"

#include "platform/machine_name.h"
#include "repair/run/repair_procedure.h"
#include "repair/telling/repair_texts.h"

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
    // A server on this machine is trusted as the command line trusts it, by its name as by loopback.
    request.machineName = MachineName();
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
