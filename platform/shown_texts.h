#pragma once

#include <string>
#include <vector>

namespace quenlor {

// The test hook of a modal message dialog: while a test has it answering, the dialog
// records its text here and returns at once instead of waiting for a user.
class ShownTexts {
public:
    void setAnswering(bool on) {
        answering_ = on;
        texts_.clear();
    }
    bool answering() const { return answering_; }

    void record(const std::string& text) { texts_.push_back(text); }
    // The texts shown since the test began answering, oldest first.
    const std::vector<std::string>& texts() const { return texts_; }

private:
    bool answering_ = false;
    std::vector<std::string> texts_;
};

}  // namespace quenlor
