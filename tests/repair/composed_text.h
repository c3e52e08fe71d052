#pragma once

#include "platform/text/language.h"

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

// The first character of a text that a Chinese text has and an English one never does: a Han
// character, or CJK or full-width punctuation; empty when there is none.
inline std::string FirstChineseCharacter(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0xff >> (length + 1));
        for (std::size_t i = 1; i < length && at + i < text.size(); ++i)
            code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
        if ((code >= 0x2e80 && code <= 0x9fff) || (code >= 0xf900 && code <= 0xfaff) || (code >= 0xfe30 && code <= 0xfe4f) ||
            (code >= 0xff00 && code <= 0xffef) || (code >= 0x20000 && code <= 0x3ffff))
            return text.substr(at, length);
        at += length;
    }
    return "";
}

// English for the life of the object, Chinese again after it, however the test ends.
struct EnglishRun {
    EnglishRun() { SetRunLanguage(Language::English); }
    ~EnglishRun() { SetRunLanguage(Language::Chinese); }
    EnglishRun(const EnglishRun&) = delete;
    EnglishRun& operator=(const EnglishRun&) = delete;
};

}  // namespace quenlor::testing
