// This computer's name on POSIX: gethostname.

#include "platform/machine_name.h"

#include <unistd.h>

namespace quenlor {

std::string MachineName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace quenlor
