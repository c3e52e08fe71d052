// The window's command line, read by Qt's parser: never an error; an exit code comes with an
// answer or a refusal and nothing else does; a password given on it is never repeated.

#include "app/qt/command_line.h"
#include "fuzz/fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using namespace quenlor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::string> arguments{"quenlor"};
    // Options that the parser knows, so that the fuzzer meets them early; then any text.
    static const char* const kKnown[] = {"-S", "-U", "-P", "--server", "--login", "--password", "-h", "--help",
                                         "-v", "--version", "--", "-SU", "--server=", "-"};
    const std::string secret = "Zq7secret";
    bool secretGiven = false;
    while (input.remaining_bytes() > 0 && arguments.size() < 12) {
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: arguments.push_back(input.PickValueInArray(kKnown)); break;
        case 1:
            arguments.push_back(input.ConsumeBool() ? "-P" : "--password");
            arguments.push_back(secret);
            secretGiven = true;
            break;
        default: arguments.push_back(input.ConsumeRandomLengthString(24)); break;
        }
    }
    std::ostringstream out, errors;
    CommandLine line;
    try {
        line = ReadCommandLine(arguments, out, errors);
    } catch (...) {
        QUENLOR_FUZZ_CHECK(!"the command line's reader threw");
    }
    QUENLOR_FUZZ_CHECK(!line.exitCode || *line.exitCode == 0 || *line.exitCode == 2);
    if (!line.exitCode) QUENLOR_FUZZ_CHECK(out.str().empty() && errors.str().empty());
    if (line.exitCode == 0) QUENLOR_FUZZ_CHECK(!out.str().empty() && errors.str().empty());
    if (line.exitCode == 2) QUENLOR_FUZZ_CHECK(out.str().empty() && !errors.str().empty());
    if (line.exitCode) QUENLOR_FUZZ_CHECK(line.server.empty() && line.login.empty());
    if (secretGiven) {
        QUENLOR_FUZZ_CHECK(out.str().find(secret) == std::string::npos);
        QUENLOR_FUZZ_CHECK(errors.str().find(secret) == std::string::npos);
    }
    // Without any option the window opens with nothing filled in.
    bool anyOption = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) anyOption = anyOption || arguments[i].starts_with('-');
    if (!anyOption) QUENLOR_FUZZ_CHECK(!line.exitCode && line.server.empty() && line.login.empty());
    return 0;
}
