// The window program: found from the running program's own path, started with execv.
#include "app/cli/window_program.h"

#include "app/start/command_line_texts.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace quenlor::cli {

std::filesystem::path WindowProgramPath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (self.parent_path() / QUENLOR_WINDOW_PROGRAM_RELATIVE).lexically_normal();
}

int StartWindowProgram(const std::filesystem::path& program, char* argv[]) {
    if (program.empty()) return ENOENT;
    ::execv(program.c_str(), argv);
    return errno;
}

std::string WindowProgramMissing(const std::filesystem::path& program, int error) {
    const std::string where = program.empty() ? std::string("quenlor-window") : program.string();
    if (error == ENOENT) return CommandLineText::WindowProgramNotInstalled(where);
    return CommandLineText::WindowProgramNotStarted(where, std::string_view(std::strerror(error)));
}

}  // namespace quenlor::cli
