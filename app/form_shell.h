#pragma once

// The shell of the main window TForm1, written once for both toolkits: its outside parts and
// their defaults, its controls by the names of the form's table, the waits and the run's front
// wired to them, and the two click handlers. Each toolkit's TForm1 makes the controls and its
// front, and says what only it must (Toolkit: the controls' types, its file system, the focus
// after a run).

#include "app/form_controls_table.h"
#include "app/front_clock.h"
#include "platform/file_system.h"
#include "platform/handler_boundary.h"
#include "platform/odbc/odbc_query.h"
#include "platform/query.h"
#include "platform/responsive_file_system.h"
#include "platform/responsive_query.h"
#include "repair/setup/data_file_choice.h"

#include <memory>
#include <string_view>
#include <utility>

namespace quenlor {

// The main window's outside pieces. A part left empty takes its default.
template <typename Toolkit>
struct BasicFormParts {
    std::unique_ptr<typename Toolkit::OpenFileDialog> openDialog;
    std::unique_ptr<typename Toolkit::InformationDialog> information;
    std::unique_ptr<typename Toolkit::ErrorDisplay> errors;
    std::unique_ptr<Query> query;
    std::unique_ptr<FileSystem> fileSystem;
    std::unique_ptr<FrontClock> clock;

    // Each part left empty takes the one the program runs with; creating the query component
    // throws Exception when no usable database client is installed.
    void CompleteWithDefaults() {
        if (!openDialog) openDialog = std::make_unique<typename Toolkit::OpenFileDialog>();
        if (!information) information = std::make_unique<typename Toolkit::InformationDialog>();
        if (!errors) errors = std::make_unique<typename Toolkit::ErrorDisplay>();
        if (!query) query = std::make_unique<ResponsiveQuery>(std::make_unique<OdbcQuery>());
        if (!fileSystem) fileSystem = std::make_unique<typename Toolkit::FileSystem>();
        if (!clock) clock = std::make_unique<SteadyFrontClock>();
    }
};

// What TForm1 is on either toolkit but its controls' making and what only the toolkit does.
template <typename Toolkit>
class FormShell : public FormControls<Toolkit> {
public:
    using Front = typename Toolkit::Front;

    virtual ~FormShell() = default;
    FormShell(const FormShell&) = delete;
    FormShell& operator=(const FormShell&) = delete;

    std::unique_ptr<typename Toolkit::OpenFileDialog> OpenDialogFile;
    std::unique_ptr<Query> ADOQuery1;

    void Button1Click(typename Toolkit::Sender) {
        HandleClick([this] {
            if (OpenDialogFile->Execute()) ChooseDataFile(*front_, *fileSystem_, OpenDialogFile->FileName(), true);
        });
    }
    void Button2Click(typename Toolkit::Sender) {
        // During a run, Button2 is clickable only while it offers to stop the repair checks.
        if (repairRunning_) {
            HandleClick([this] { front_->RequestStop(); });
            return;
        }
        repairRunning_ = true;
        HandleClick([this] { front_->Run(OpenDialogFile->FileName(), *ADOQuery1, *fileSystem_); });
        repairRunning_ = false;
        AfterRun();
    }

    // A close request that a running repair discarded: the status line says so for a while.
    void CloseRefused() { front_->CloseRefused(); }
    bool RepairRunning() const { return repairRunning_; }

    Front& front() { return *front_; }

protected:
    explicit FormShell(BasicFormParts<Toolkit>& parts) {
        parts.CompleteWithDefaults();
        OpenDialogFile = std::move(parts.openDialog);
        information_ = std::move(parts.information);
        errors_ = std::move(parts.errors);
        ADOQuery1 = std::move(parts.query);
        fileSystem_ = std::move(parts.fileSystem);
        clock_ = std::move(parts.clock);
    }

    // Once the controls are made: the runs' waits for the server and for the safety copy let clicks
    // through to Button2 while it offers the stop and say why a close request goes unanswered, and
    // the run's front takes the controls, the dialogs and the waits (makeFront(wait, clock)).
    template <typename MakeFront>
    void WireFront(MakeFront&& makeFront) {
        waitPolicy_ = std::make_shared<WaitPolicy>();
        waitPolicy_->closeRefused = [this] { CloseRefused(); };
        if (auto* responsive = dynamic_cast<ResponsiveQuery*>(ADOQuery1.get())) responsive->SetWaitPolicy(waitPolicy_);
        fileSystem_ = std::make_unique<ResponsiveFileSystem>(std::move(fileSystem_), waitPolicy_);
        front_ = makeFront(waitPolicy_, *clock_);
    }
    // The front goes before the controls it reaches.
    void ReleaseFront() { front_.reset(); }
    bool HasFront() const { return front_ != nullptr; }

    // After a run, however it ended, on the window's thread: what the toolkit does with the focus.
    virtual void AfterRun() = 0;

    template <typename Work>
    void HandleClick(Work&& work) {
        RunAtHandlerBoundary(*errors_, std::forward<Work>(work));
    }

    std::unique_ptr<typename Toolkit::InformationDialog> information_;
    std::unique_ptr<typename Toolkit::ErrorDisplay> errors_;

private:
    bool repairRunning_ = false;
    std::unique_ptr<FileSystem> fileSystem_;
    std::unique_ptr<FrontClock> clock_;
    std::shared_ptr<WaitPolicy> waitPolicy_;
    std::unique_ptr<Front> front_;
};

}  // namespace quenlor
