#include "platform/text/secret_wipe.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <string.h>
#endif

namespace quenlor {

void WipeBytes(void* bytes, std::size_t size) {
    if (size == 0) return;
#ifdef _WIN32
    SecureZeroMemory(bytes, size);
#else
    explicit_bzero(bytes, size);
#endif
}

void WipeSecret(std::string& text) {
    WipeBytes(text.data(), text.size());
    text.clear();
}

void WipeSecret(std::u16string& text) {
    WipeBytes(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

}  // namespace quenlor
