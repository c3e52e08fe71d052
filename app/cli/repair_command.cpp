// `quenlor repair`: the options become a run's request, the terminal its front.

#include "app/cli/repair_command.h"

#include "app/cli/repair_options.h"
#include "app/cli/terminal_front.h"
#include "app/start/command_line_texts.h"
#include "platform/errors.h"
#include "platform/odbc/odbc_query.h"
#include "platform/posix/owner_matching_file_system.h"
#include "platform/posix/posix_file_system.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/termination_watch.h"
#include "platform/text/secret_wipe.h"
#include "repair/data_file_choice.h"
#include "repair/repair_journal.h"
#include "repair/repair_procedure.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace quenlor::cli {

namespace {

// This computer's name, by which a server on it may be named; empty when it cannot be had.
std::string MachineName() {
#ifdef _WIN32
    return {};
#else
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
#endif
}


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

int ExitStatusOf(RunOutcome outcome, bool dryRunPlanShown) {
    if (dryRunPlanShown) return kExitProven;
    switch (outcome) {
    case RunOutcome::Proven: return kExitProven;
    case RunOutcome::Unproven: return kExitUnproven;
    case RunOutcome::Untouched: return kExitUntouched;
    }
    return kExitUnproven;
}

// The questions the options answer yes before the run.
std::vector<Question> AnsweredYes(const RepairOptions& options) {
    std::vector<Question> answered;
    if (options.allowUpgrade) answered.push_back(Question::UpgradeFile);
    if (options.allowUnrecognisedHeader) answered.push_back(Question::UnrecognisedHeader);
    if (options.inPlace) answered.push_back(Question::ContinueInPlace);
    // Either answer puts back, at the choice of the file, the files of a run cut short before the server acted.
    if (options.finishCutShort == "continue") answered.push_back(Question::FinishCutShortRun);
    if (options.finishCutShort == "undo") answered.push_back(Question::UndoCutShortRun);
    return answered;
}

PlanReview PlanReviewOf(const RepairOptions& options) {
    if (options.dryRun) return PlanReview::ShownOnly;
    return options.yes ? PlanReview::Confirmed : PlanReview::Asked;
}

// The end of a run that the command line stops itself: the error, and nothing touched.
RunEnd EndWithError(const std::string& message, RunOutcome outcome = RunOutcome::Untouched) {
    return RunEnd{outcome, {EndNotice{EndNotice::Kind::Error, message, {}, {}, true}}, false};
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
            Say(STDERR_FILENO, CommandLineText::kRepairProgram + CommandLineText::kNoPasswordOnInput);
            return EndWith(watch, kExitUsage);
        }
    } else if (const char* fromEnvironment = std::getenv("SQLCMDPASSWORD")) {
        password = fromEnvironment;
    } else if (terminal.Available()) {
        password = terminal.ReadLine(CommandLineText::kPasswordPrompt, false, {watch.HeldDescriptor()});
        if (!password) {
            Say(STDERR_FILENO, CommandLineText::kRepairProgram + CommandLineText::kNoPasswordTyped);
            return EndWith(watch, kExitUsage);
        }
    } else {
        Say(STDERR_FILENO, CommandLineText::kRepairProgram + CommandLineText::kNoPasswordSource);
        return EndWith(watch, kExitUsage);
    }

    // The server is given absolute paths; symbolic links stay as the user named them.
    std::error_code noCurrentFolder;
    const std::filesystem::path absolute = std::filesystem::absolute(options.dataFile, noCurrentFolder);
    const std::string dataFile = noCurrentFolder ? options.dataFile : absolute.lexically_normal().string();
    RunRequest request;
    request.dataFilePath = dataFile;
    request.serverName = options.server;
    request.login = options.login;
    request.password = SecretText(*password);
    WipeSecret(*password);
    request.safetyCopy = options.safetyCopy;
    if (options.countBudget) request.countBudget = std::chrono::seconds(std::stoi(*options.countBudget));
    request.plan = PlanReviewOf(options);
    request.requireEncryption = options.encrypt;
    if (options.trustServerCertificate) request.trustServerCertificate = true;
    if (options.caFile) request.certificateAuthorities = *options.caFile;
    request.machineName = MachineName();
    request.answeredYes = AnsweredYes(options);

    const SteadyFrontClock clock;
    TerminalFront front(terminal, watch.HeldDescriptor(), {options.safetyCopy, request.plan},
                        {STDOUT_FILENO, STDERR_FILENO, ::isatty(STDERR_FILENO) == 1}, clock);
    watch.SetHandler([&front](int signal) { return signal == SIGINT && front.StopRequested(); });

    int status = kExitUnproven;
    try {
        std::unique_ptr<FileSystem> files = std::make_unique<PosixFileSystem>();
        // A dry run touches nothing, not even the journal of an earlier run.
        const bool journalBefore = files->Exists(JournalPathFor(dataFile));
        const DataFileChoice choice =
            ChooseDataFile(front, *files, dataFile, !options.dryRun, options.finishCutShort.has_value());
        request.databaseName = options.database ? *options.database : choice.proposedName;
        // A run cut short before the server acted is undone by putting its files back, which the
        // choice did: nothing is left for the server.
        if (options.finishCutShort == "undo" && journalBefore && !files->Exists(JournalPathFor(dataFile))) {
            front.RunEnded({RunOutcome::Unproven, {}, false});
            watch.SetHandler(nullptr);
            return EndWith(watch, kExitUnproven);
        }

        if (!files->Exists(dataFile)) {
            front.RunEnded(EndWithError(CommandLineText::kNoDataFile + dataFile));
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
                front.RunEnded(EndWithError(error.what()));
                watch.SetHandler(nullptr);
                return EndWith(watch, kExitUsage);
            }
            const RunEnd end = RunRepair(request, front, *query, *files);
            status = ExitStatusOf(end.outcome, end.planShownOnly);
        }
    } catch (const Exception& error) {
        // The run may have been anywhere: its journal says where the files are.
        front.RunEnded(EndWithError(error.what(), RunOutcome::Unproven));
    }
    watch.SetHandler(nullptr);
    return EndWith(watch, status);
}

}  // namespace quenlor::cli
