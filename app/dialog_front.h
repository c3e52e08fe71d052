#pragma once

// The part of the window's front that is the same on both toolkits but for the types: the window's
// dialogs, the controls of the form's table it reaches, and the clicks let through to Button2 while
// a stop is offered. Each toolkit's front adds what its controls and its timer do.

#include "app/form_controls_table.h"
#include "app/window_core.h"
#include "platform/responsive_query.h"

#include <memory>
#include <string>

namespace quenlor {

template <typename Toolkit>
class DialogFront : public WindowFront {
protected:
    // The controls, the dialogs and the waits belong to the window, which outlives its front.
    DialogFront(const FormControls<Toolkit>& controls, typename Toolkit::InformationDialog& information,
                typename Toolkit::ErrorDisplay& errors, std::shared_ptr<WaitPolicy> wait, const FrontClock& clock)
        : WindowFront(clock), controls_(controls), information_(information), errors_(errors), wait_(std::move(wait)) {}
    ~DialogFront() override {
        if (wait_) wait_->inputAllowedTo = nullptr;
    }

    void LetClicksReachButton2(bool allowed) final {
        if (wait_) wait_->inputAllowedTo = allowed ? controls_.Button2 : nullptr;
    }
    bool AskYesNo(const std::string& question) final { return Toolkit::QuestionDialog::Ask(question); }
    void ShowInformation(const std::string& text) final { information_.Show(text); }
    void ShowError(const std::string& message) final { errors_.Show(message); }
    void ShowAsWritten(const std::string& text) final { errors_.ShowAsWritten(text); }
    void ShowResult(const std::string& text, const std::string& note, const std::string& details) final {
        information_.ShowResult(text, note, details);
    }
    void WaitFor(const std::function<void()>& work) final { RunWhileWindowWaits(work, wait_ ? *wait_ : WaitPolicy{}); }

    const FormControls<Toolkit>& controls_;

private:
    typename Toolkit::InformationDialog& information_;
    typename Toolkit::ErrorDisplay& errors_;
    std::shared_ptr<WaitPolicy> wait_;
};

}  // namespace quenlor
