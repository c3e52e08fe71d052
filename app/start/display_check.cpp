// The display check: the environment variables that let the window start.
#include "app/start/display_check.h"

#include <cstdlib>

namespace quenlor {

bool DisplayAvailable(const std::function<std::optional<std::string>(const std::string&)>& environment) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const std::optional<std::string> value = environment(name);
        // An empty variable counts as unset: with DISPLAY empty and WAYLAND_DISPLAY set to
        // wayland-0, the second name decides.
        if (value && !value->empty()) return true;
    }
    return false;
}

bool DisplayAvailable() {
    return DisplayAvailable([](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        // getenv gives null for an unset variable, and a std::string must not be built from null.
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
}

}  // namespace quenlor
