#pragma once

// What a run that stops says at its end: the server's error, if that was the cause, and the tool's
// own texts on what became of the files, in the order they were found.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quenlor {

struct StopNotice {
    std::optional<std::string> serverError;
    std::vector<std::string> texts;
    // Shown in the error display: the server refused, or files may have moved.
    bool errorDisplay = false;

    void Tell(std::string text) { texts.push_back(std::move(text)); }
    void TellServerError(std::string message) {
        serverError = std::move(message);
        errorDisplay = true;
    }
};

}  // namespace quenlor
