// The window program's options that take a value, for reading --lang ahead of them.
#include "app/cli/language_option.h"

namespace quenlor::cli {

bool WindowOptionTakesValue(std::string_view argument) {
    for (const std::string_view option : {"-S", "-U", "-P", "--server", "--login", "--password"}) {
        if (argument == option) return true;
    }
    return false;
}

}  // namespace quenlor::cli
