// Small pieces the repair's texts and reads are made of.

#include "repair/telling/text_parts.h"

#include <algorithm>
#include <charconv>

namespace quenlor {

std::string Join(std::string_view a, std::string_view b) {
    std::string result(a);
    result.append(b);
    return result;
}

std::string JoinAll(const std::vector<std::string>& texts, std::string_view separator) {
    std::string joined;
    for (const std::string& text : texts) {
        if (!joined.empty()) joined.append(separator);
        joined.append(text);
    }
    return joined;
}

void AddDistinct(std::vector<std::string>& texts, const std::string& text) {
    if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
}

StatusText Fixed(std::string_view text) {
    return [text = std::string(text)](std::chrono::seconds) { return text; };
}

std::optional<long> Number(std::string_view text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace quenlor
