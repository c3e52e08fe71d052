// The answer yes to a question of a program without a window, in either language.

#include "platform/terminal/terminal.h"

#include "platform/platform_texts.h"
#include "platform/text/ascii_case.h"

namespace quenlor {

bool IsYes(std::string_view answer) {
    const std::size_t first = answer.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    answer = answer.substr(first, answer.find_last_not_of(" \t") - first + 1);
    return EqualIgnoringCase(answer, "y") || EqualIgnoringCase(answer, "yes") ||
           EqualIgnoringCase(answer, PlatformText::kYesAnswer);
}

}  // namespace quenlor
