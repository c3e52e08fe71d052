#include "platform/application_title.h"

namespace quenlor {

namespace {

// The length of the UTF-8 character that begins the text (a stray byte counts alone).
std::size_t FirstCharacterLength(std::string_view text) {
    std::size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
    return length;
}

}  // namespace

std::string ApplicationTitleFromPath(std::string_view programPath, char separator,
                                     const std::function<std::string(std::string_view)>& toLower) {
    std::string_view title = programPath;
    if (const auto last = title.rfind(separator); last != std::string_view::npos) title.remove_prefix(last + 1);
    if (const auto dot = title.find('.'); dot != std::string_view::npos) title = title.substr(0, dot);
    if (title.empty()) return {};
    const std::size_t first = FirstCharacterLength(title);
    return std::string(title.substr(0, first)) + toLower(title.substr(first));
}

}  // namespace quenlor
