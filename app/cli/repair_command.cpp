#include "app/cli/repair_command.h"

#include "app/cli/repair_options.h"
#include "platform/errors.h"
#include "platform/odbc/odbc_query.h"
#include "platform/posix/folder_access.h"
#include "platform/posix/owner_matching_file_system.h"
#include "platform/posix/posix_file_system.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_window_services.h"
#include "platform/terminal/termination_watch.h"
#include "platform/text/secret_wipe.h"
#include "repair/data_file_choice.h"
#include "repair/repair_journal.h"
#include "repair/repair_procedure.h"
#include "repair/repair_texts.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace quenlor::cli {

namespace {

constexpr const char* kProgram = "quenlor repair：";
constexpr const char* kPasswordPrompt = "密码：";
constexpr const char* kNoPasswordSource =
    "没有密码：没有 -P -，没有 SQLCMDPASSWORD，也没有可以输入密码的终端。";
constexpr const char* kNoPasswordOnInput = "-P -：标准输入没有给出密码。";
constexpr const char* kNoPasswordTyped = "没有输入密码。";
const std::string kNoDataFile = "找不到数据文件，修复已停止，未做任何修改：";

void Say(int fd, const std::string& text) {
    WriteAll(fd, text + "\n");
}

std::optional<std::string> Environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// One line of standard input, without its line end (an empty line is an empty password); none
// when the input ends before any byte.
std::optional<std::string> ReadInputLine() {
    std::string line;
    bool any = false;
    for (char c = 0;;) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        line.push_back(c);
    }
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Why the folder does not allow the repair, in the user's words; empty when it does.
std::string FolderProblem(const std::string& folder, const std::string& dataFile) {
    const FolderAccess access = CheckFolderAccess(folder, dataFile);
    if (!access.readable) return "无法读取文件夹 " + folder + " 或其中的数据文件，修复已停止，未做任何修改。";
    if (!access.userMayRename)
        return "当前用户无法在文件夹 " + folder +
               " 中移动和创建文件（需要写入和进入权限），修复已停止，未做任何修改。请以 root 或数据文件的所有者运行"
               "（例如 sudo -u mssql）。";
    if (!access.ownerMayRead)
        return "数据文件的所有者 " + access.ownerName + " 无法读取文件夹 " + folder +
               "，服务器将无法打开数据库，修复已停止，未做任何修改。";
    return {};
}

int ExitStatusOf(RunOutcome outcome, bool dryRunPlanShown) {
    if (dryRunPlanShown) return kExitProven;
    switch (outcome) {
    case RunOutcome::Proven: return kExitProven;
    case RunOutcome::Unproven: return kExitUnproven;
    case RunOutcome::Untouched: return kExitUntouched;
    }
    return kExitUnproven;
}

// Ends the process as by the held signal, if one came; else gives the status.
int EndWith(TerminationWatch& watch, int status) {
    if (const int signal = watch.Finish(); signal != 0) TerminationWatch::EndAsBy(signal);
    return status;
}

}  // namespace

int RunRepairCommand(const std::vector<std::string>& arguments) {
    const RepairCommandLine line = ReadRepairOptions(arguments, Environment);
    if (line.help) {
        WriteAll(STDOUT_FILENO, RepairHelpText());
        return 0;
    }
    if (!line.options) {
        Say(STDERR_FILENO, line.refusal);
        return kExitUsage;
    }
    const RepairOptions& options = *line.options;

    // Before any other thread: the signals are blocked in all of them.
    TerminationWatch watch;
    const Terminal terminal;

    std::optional<std::string> password;
    if (options.passwordFromStandardInput) {
        password = ReadInputLine();
        if (!password) {
            Say(STDERR_FILENO, std::string(kProgram) + kNoPasswordOnInput);
            return EndWith(watch, kExitUsage);
        }
    } else if (const char* fromEnvironment = std::getenv("SQLCMDPASSWORD")) {
        password = fromEnvironment;
    } else if (terminal.Available()) {
        password = terminal.ReadLine(kPasswordPrompt, false, {watch.HeldDescriptor()});
        if (!password) {
            Say(STDERR_FILENO, std::string(kProgram) + kNoPasswordTyped);
            return EndWith(watch, kExitUsage);
        }
    } else {
        Say(STDERR_FILENO, std::string(kProgram) + kNoPasswordSource);
        return EndWith(watch, kExitUsage);
    }

    // The server is given absolute paths; symbolic links stay as the user named them.
    std::error_code noCurrentFolder;
    const std::filesystem::path absolute = std::filesystem::absolute(options.dataFile, noCurrentFolder);
    const std::string dataFile = noCurrentFolder ? options.dataFile : absolute.lexically_normal().string();
    TerminalRunSettings settings{options.server,       options.login,  *password,
                                 dataFile,             options.safetyCopy, options.yes,
                                 options.dryRun,       options.allowUpgrade, options.allowUnrecognisedHeader,
                                 options.inPlace,      std::string(RepairText::kReportNotSaved)};
    WipeSecret(*password);
    TerminalWindowServices services(terminal, watch.HeldDescriptor(), std::move(settings),
                                    {STDOUT_FILENO, STDERR_FILENO, ::isatty(STDERR_FILENO) == 1});
    watch.SetHandler([&services](int signal) { return signal == SIGINT && services.StopRequested(); });

    int status = kExitUnproven;
    try {
        std::unique_ptr<FileSystem> files = std::make_unique<PosixFileSystem>();
        TakeDataFile(services, *files, dataFile);
        // A dry run touches nothing, not even the journal of an earlier run.
        if (!options.dryRun) OfferPutBackOfCutShortRuns(services, *files, dataFile);
        if (options.database) services.SetDatabaseName(*options.database);

        if (!files->Exists(dataFile)) {
            services.ShowError(kNoDataFile + dataFile);
            status = kExitUntouched;
        } else if (const std::string problem = FolderProblem(SourceDir, dataFile); !problem.empty()) {
            services.ShowError(problem);
            status = kExitUntouched;
        } else {
            if (::geteuid() == 0) {
                if (const auto owner = OwnerMatchingFileSystem::OwnerOf(dataFile))
                    files = std::make_unique<OwnerMatchingFileSystem>(std::move(files), *owner);
            }
            std::unique_ptr<OdbcQuery> query;
            try {
                query = std::make_unique<OdbcQuery>();
            } catch (const Exception& error) {
                // No ODBC driver for SQL Server: the machine is not set up for the tool.
                services.ShowError(error.what());
                services.Finish();
                return EndWith(watch, kExitUsage);
            }
            const RunOutcome outcome = RunRepair(services, *query, *files, SourceDir);
            status = ExitStatusOf(outcome, services.PlanShown());
        }
    } catch (const Exception& error) {
        // The run may have been anywhere: its journal says where the files are.
        services.ShowError(error.what());
    }
    services.Finish();
    watch.SetHandler(nullptr);
    return EndWith(watch, status);
}

}  // namespace quenlor::cli
