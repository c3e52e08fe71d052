// `quenlor repair`: the options become a run's request, the terminal its front.

#include "app/cli/repair_command.h"

#include "app/cli/repair_options.h"
#include "app/cli/run_file_system.h"
#include "app/cli/terminal_front.h"
#include "app/start/command_line_texts.h"
#include "platform/errors.h"
#include "platform/odbc/odbc_query.h"
#include "platform/machine_name.h"
#include "platform/terminal/process_input.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/text_stream.h"
#include "platform/terminal/termination_watch.h"
#include "platform/text/secret_wipe.h"
#include "repair/setup/data_file_choice.h"
#include "repair/files/repair_journal.h"
#include "repair/run/repair_procedure.h"

#include <memory>

namespace quenlor::cli {

namespace {

void Say(const TextStream& stream, const std::string& text) {
    stream.Write(text + "\n");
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

// Ends the process as by the held termination, if one came; else gives the status.
int EndWith(TerminationWatch& watch, int status) {
    if (watch.Finish()) watch.EndAsHeld();
    return status;
}

}  // namespace

int RunRepairCommand(const std::vector<std::string>& arguments) {
    const TextStream output = TextStream::StandardOutput();
    const TextStream errors = TextStream::StandardError();
    const RepairCommandLine line = ReadRepairOptions(arguments, EnvironmentValue);
    if (line.help) {
        output.Write(RepairHelpText());
        return 0;
    }
    if (!line.options) {
        Say(errors, line.refusal);
        return kExitUsage;
    }
    const RepairOptions& options = *line.options;

    // Before any other thread: on POSIX the signals are blocked in all of them.
    TerminationWatch watch;
    const std::unique_ptr<Terminal> terminalOpened = OpenTerminal();
    const Terminal& terminal = *terminalOpened;

    std::optional<std::string> password;
    if (options.trustedConnection) {
        password = std::string();  // Windows authentication: the driver logs in as this account
    } else if (options.passwordFromStandardInput) {
        password = ReadStandardInputLine();
        if (!password) {
            Say(errors, CommandLineText::kRepairProgram + CommandLineText::kNoPasswordOnInput);
            return EndWith(watch, kExitUsage);
        }
    } else if (std::optional<std::string> fromEnvironment = EnvironmentValue("SQLCMDPASSWORD")) {
        password = std::move(fromEnvironment);
    } else if (terminal.Available()) {
        password = terminal.ReadLine(CommandLineText::kPasswordPrompt, false, {&watch.Held()});
        if (!password) {
            Say(errors, CommandLineText::kRepairProgram + CommandLineText::kNoPasswordTyped);
            return EndWith(watch, kExitUsage);
        }
    } else {
        Say(errors, CommandLineText::kRepairProgram + CommandLineText::kNoPasswordSource);
        return EndWith(watch, kExitUsage);
    }

    // The server is given absolute paths.
    const std::string dataFile = AbsoluteDataFilePath(options.dataFile);
    RunRequest request;
    request.dataFilePath = dataFile;
    request.serverName = options.server;
    request.login = options.trustedConnection ? std::string() : options.login;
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
    TerminalFront front(terminal, watch.Held(), {options.safetyCopy, request.plan},
                        {output, errors, errors.Interactive()}, clock);
    watch.SetHandler([&front](bool interrupt) { return interrupt && front.StopRequested(); });

    int status = kExitUnproven;
    try {
        std::unique_ptr<FileSystem> files = PlatformFileSystem();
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
            files = ForTheDataFilesOwner(std::move(files), dataFile);
            std::unique_ptr<OdbcQuery> query;
            try {
                query = std::make_unique<OdbcQuery>();
                query->UseTrustedConnection(options.trustedConnection);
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
