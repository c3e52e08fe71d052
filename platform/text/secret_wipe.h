#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace quenlor {

// Overwrites bytes that held a secret with zeros, in a way the compiler may not leave out.
void WipeBytes(void* bytes, std::size_t size);

// Overwrites a text that held a secret with zeros, in a way the compiler may not leave out, and
// empties it.
void WipeSecret(std::string& text);
void WipeSecret(std::u16string& text);

// A password held for as long as it is needed and wiped when it goes. Its text is read only where
// it is used (the connection string); it is never printed.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string text) : text_(std::move(text)) {}
    SecretText(const SecretText& other) : text_(other.text_) {}
    SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { WipeSecret(other.text_); }
    SecretText& operator=(SecretText other) noexcept {
        WipeSecret(text_);
        text_.swap(other.text_);
        return *this;
    }
    ~SecretText() { WipeSecret(text_); }

    const std::string& Reveal() const { return text_; }

private:
    std::string text_;
};

}  // namespace quenlor
