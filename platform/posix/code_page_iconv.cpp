// 8-bit text in a Windows code page turned into UTF-8 by iconv (glibc's CP936, CP950 ... tables).
#include "platform/code_page.h"

#include <cerrno>
#include <iconv.h>

namespace quenlor {

std::optional<std::string> SystemCodePageToUtf8(unsigned codePage, std::string_view text) {
    const std::string name = "CP" + std::to_string(codePage);
    const iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &to, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace quenlor
