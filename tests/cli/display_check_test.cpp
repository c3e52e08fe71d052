#include "app/start/display_check.h"

#include <gtest/gtest.h>

#include <map>

namespace quenlor {
namespace {

TEST(DisplayCheck, AnyDisplayOrAChosenQtPlatformLetsTheWindowStart) {
    struct Row {
        std::map<std::string, std::string> environment;
        bool available;
    };
    const Row rows[] = {
        {{}, false},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
        {{{"DISPLAY", ":0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
    };
    for (const Row& row : rows) {
        const bool available = DisplayAvailable([&](const std::string& name) -> std::optional<std::string> {
            const auto found = row.environment.find(name);
            if (found == row.environment.end()) return std::nullopt;
            return found->second;
        });
        EXPECT_EQ(available, row.available) << ::testing::PrintToString(row.environment);
    }
}

}  // namespace
}  // namespace quenlor
