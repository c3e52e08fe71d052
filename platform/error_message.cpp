#include "platform/error_message.h"

namespace quenlor {

std::string WithFullStop(std::string_view message) {
    std::string shown(message);
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > static_cast<unsigned char>('.')) {
        shown += '.';
    }
    return shown;
}

}  // namespace quenlor
