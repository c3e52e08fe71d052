// This computer's name on Windows: GetComputerNameW.

#include "platform/machine_name.h"

#include "platform/text/utf16.h"

#include <windows.h>

namespace quenlor {

std::string MachineName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &length)) return {};
    return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(name), length));
}

}  // namespace quenlor
