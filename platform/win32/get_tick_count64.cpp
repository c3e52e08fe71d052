// GetTickCount64 for the exe itself. The static winpthread of the posix thread model imports it,
// and Windows has it only from Vista on; the exe defines the import's pointer, so the linker
// takes this one and the import table keeps nothing newer than XP / Server 2003. Linked as an
// object file into every exe (a library member would come too late for winpthread).

#include "platform/win32/tick_count.h"

#include <windows.h>

#include <atomic>

namespace {

using TickCount64Function = ULONGLONG(WINAPI*)();

ULONGLONG WINAPI CompatibleGetTickCount64() {
    static const auto system = reinterpret_cast<TickCount64Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64")));
    if (system != nullptr) return system();

    static std::atomic<std::uint64_t> last{0};
    std::uint64_t previous = last.load();
    while (true) {
        const std::uint64_t next = quenlor::ExtendTickCount(previous, GetTickCount());
        if (next == previous || last.compare_exchange_weak(previous, next)) return next;
    }
}

}  // namespace

#if defined(__i386__)
#define QUENLOR_TICK_COUNT64_IMPORT "__imp__GetTickCount64@0"
#else
#define QUENLOR_TICK_COUNT64_IMPORT "__imp_GetTickCount64"
#endif

extern "C" {
extern TickCount64Function const quenlorGetTickCount64Import __asm__(QUENLOR_TICK_COUNT64_IMPORT);
__attribute__((used)) TickCount64Function const quenlorGetTickCount64Import = &CompatibleGetTickCount64;
}
