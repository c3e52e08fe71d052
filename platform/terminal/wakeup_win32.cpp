// The wakeup on Windows: a manual-reset event.

#include "platform/terminal/wakeup.h"

#include "platform/errors.h"
#include "platform/platform_texts.h"

#include <windows.h>

namespace quenlor {

namespace {

HANDLE EventOf(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}

}  // namespace

Wakeup::Wakeup() {
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr) throw Exception(PlatformText::kNoSignalHandling.str());
    waitable_ = reinterpret_cast<std::intptr_t>(event);
}

Wakeup::~Wakeup() {
    CloseHandle(EventOf(waitable_));
}

void Wakeup::Raise() {
    SetEvent(EventOf(waitable_));
}

void Wakeup::Clear() {
    ResetEvent(EventOf(waitable_));
}

bool Wakeup::Raised() const {
    return WaitForSingleObject(EventOf(waitable_), 0) == WAIT_OBJECT_0;
}

}  // namespace quenlor
