#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QMessageBox;

namespace quenlor {

// A modal yes-or-no question: the application title as caption, the question icon, the buttons
// PlatformText::kYes and kNo with no the default, so that Enter alone never says yes.
class QuestionDialog {
public:
    // True when the user answered yes.
    static bool Ask(const std::string& question);

    // The box as Ask runs it, built but not shown.
    static std::unique_ptr<QMessageBox> Create(const QString& question, const QString& title);

    // Test hook: while answering, Ask records the question and gives the answer set here.
    struct TestHook {
        bool answering = false;
        bool answer = false;
        std::vector<std::string> asked;
    };
    static TestHook& testHook();
};

}  // namespace quenlor
