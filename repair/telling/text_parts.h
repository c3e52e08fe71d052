#pragma once

// Small pieces the repair's texts and reads are made of: joined texts, a fixed status line, and a
// number read from the server's answer.

#include "repair/run/run_front.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

std::string Join(std::string_view a, std::string_view b);
std::string JoinAll(const std::vector<std::string>& texts, std::string_view separator);
void AddDistinct(std::vector<std::string>& texts, const std::string& text);
// A status line that does not change while it is shown.
StatusText Fixed(std::string_view text);
// The whole text as a decimal number, or none.
std::optional<long> Number(std::string_view text);

}  // namespace quenlor
