#pragma once

// A text of the tool by its identity: both languages' wordings, the run's language picking one
// where the text is used. The wordings live in the catalogues texts/zh/ and texts/en/.

#include "platform/text/language.h"

#include <ostream>
#include <string>
#include <string_view>

namespace quenlor {

class Text {
public:
    constexpr Text(std::string_view chinese, std::string_view english) : chinese_(chinese), english_(english) {}
    // A text that is the same in both languages: a name, a number's format, nothing at all.
    static constexpr Text Same(std::string_view text) { return Text(text, text); }

    std::string_view view() const { return RunLanguage() == Language::English ? english_ : chinese_; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    const char* data() const { return view().data(); }
    bool empty() const { return view().empty(); }
    std::size_t size() const { return view().size(); }

    constexpr std::string_view in(Language language) const {
        return language == Language::English ? english_ : chinese_;
    }

    friend bool operator==(const Text& text, std::string_view other) { return text.view() == other; }
    friend std::string operator+(const Text& text, std::string_view tail) { return text.str() + std::string(tail); }
    friend std::string operator+(std::string head, const Text& text) { return head.append(text.view()); }
    friend std::ostream& operator<<(std::ostream& out, const Text& text) { return out << text.view(); }

private:
    std::string_view chinese_;
    std::string_view english_;
};

}  // namespace quenlor

// A text of the catalogues' namespace `space`, by its name.
#define QUENLOR_TEXT(space, name) \
    inline constexpr ::quenlor::Text name { ::quenlor::zh::space::name, ::quenlor::en::space::name }

// A text that the catalogues compose from values: the run's language's function of that name.
#define QUENLOR_COMPOSED_TEXT(space, name)                                                     \
    template <typename... Values>                                                              \
    std::string name(const Values&... values) {                                                \
        if (::quenlor::RunLanguage() == ::quenlor::Language::English)                          \
            return std::string(::quenlor::en::space::name(values...));                         \
        return std::string(::quenlor::zh::space::name(values...));                             \
    }
