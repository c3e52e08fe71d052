#include "app/qt/display_check.h"

namespace quenlor {

bool DisplayAvailable(const std::function<std::optional<std::string>(const std::string&)>& environment) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const std::optional<std::string> value = environment(name);
        if (value && !value->empty()) return true;
    }
    return false;
}

}  // namespace quenlor
