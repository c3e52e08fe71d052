#pragma once

// The test hook of the modal dialogs: the texts they would have shown, recorded instead of waiting.

#include <string>
#include <vector>

namespace quenlor {

// The test hook of a modal message dialog: while a test has it answering, the dialog
// records its text here and returns at once instead of waiting for a user.
class ShownTexts {
public:
    // A dialog that also carried a note and details.
    struct Result {
        std::string text;
        std::string note;
        std::string details;
    };

    void setAnswering(bool on) {
        answering_ = on;
        texts_.clear();
        results_.clear();
    }
    bool answering() const { return answering_; }

    void record(const std::string& text) { texts_.push_back(text); }
    // The texts shown since the test began answering, oldest first.
    const std::vector<std::string>& texts() const { return texts_; }

    // A dialog with details records its text among the texts, and the whole here.
    void record(const Result& result) {
        texts_.push_back(result.text);
        results_.push_back(result);
    }
    const std::vector<Result>& results() const { return results_; }

private:
    bool answering_ = false;
    std::vector<std::string> texts_;
    std::vector<Result> results_;
};

}  // namespace quenlor
