#pragma once

// What a run that stops says at its end: the server's error, if that was the cause, and the tool's
// own texts on what became of the files, in the order they were found.

#include "repair/server/server_refusals.h"

#include <algorithm>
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
    // The causes and remedies of the refusals that ended the run or a step that mattered.
    std::vector<std::string> explanations;

    void Tell(std::string text) { texts.push_back(std::move(text)); }
    void TellServerError(std::string message) {
        serverError = std::move(message);
        errorDisplay = true;
    }
    // What the server said when it refused, explained where the cause is known.
    void Explain(const std::vector<ServerMessage>& said) {
        for (std::string& text : ExplainServerMessages(said)) {
            if (std::find(explanations.begin(), explanations.end(), text) == explanations.end())
                explanations.push_back(std::move(text));
        }
        explanations = WithoutFollowUps(std::move(explanations));
    }
};

}  // namespace quenlor
