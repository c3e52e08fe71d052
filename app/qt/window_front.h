#pragma once

// The run's front on the Qt window: the shared window front (app/window_core.h, app/dialog_front.h)
// over the Qt widgets of TForm1 and a timer of its own for the status line.

#include "app/dialog_front.h"
#include "app/qt/qt_toolkit.h"

#include <memory>

class QTimer;

namespace quenlor {

class QtWindowFront final : public DialogFront<QtToolkit> {
public:
    QtWindowFront(const FormControls<QtToolkit>& controls, InformationDialog& information, ErrorDisplay& errors,
                  std::shared_ptr<WaitPolicy> wait, const FrontClock& clock);
    ~QtWindowFront() override;

private:
    FieldTexts Fields() const override;
    void ShowChoice(const DataFileChoice& choice) override;
    void SetStatusLine(const std::string& text) override;
    void SetStatusTimer(bool running) override;
    void SetProgress(std::optional<int> percent) override;
    void SetButton2(std::string_view caption, bool enabled) override;
    bool CheckBox1Checked() const override;
    void SetCheckBox1(bool checked, bool enabled) override;

    QTimer* statusTimer_ = nullptr;
};

}  // namespace quenlor
