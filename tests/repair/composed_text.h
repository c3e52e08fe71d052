#pragma once

#include <string>
#include <vector>

namespace quenlor::testing {

// The ASCII letters of a message that lie outside the given words (the names, SQL and
// product names that a Chinese message may quote); empty when there are none.
inline std::string LettersOutside(std::string text, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        for (std::size_t at = text.find(word); !word.empty() && at != std::string::npos; at = text.find(word, at))
            text.erase(at, word.size());
    }
    std::string letters;
    for (const char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letters.push_back(c);
    return letters;
}

}  // namespace quenlor::testing
