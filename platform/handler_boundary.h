#pragma once

// Where an error leaves a click handler: shown by the default error display, and the program goes on.

#include "platform/errors.h"
#include "platform/platform_texts.h"

#include <exception>
#include <utility>

namespace quenlor {

// Runs a click handler's work so that no exception reaches the window system's event loop: an
// error that leaves it is shown by the default error display (anything with Show(std::string)),
// and the program goes on.
template <typename ErrorDisplay, typename Work>
void RunAtHandlerBoundary(ErrorDisplay& errors, Work&& work) noexcept {
    try {
        try {
            std::forward<Work>(work)();
        } catch (const Exception& error) {
            errors.Show(error.what());
        } catch (const std::exception& error) {
            errors.Show(error.what());
        } catch (...) {
            errors.Show(PlatformText::kUnknownError.str());
        }
    } catch (...) {
        // The error display itself failed (out of memory): nothing is left to show it with.
    }
}

}  // namespace quenlor
