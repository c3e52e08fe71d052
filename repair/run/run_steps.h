#pragma once

// The steps of a run, each with an identity of its own: the report, the journal, the recognition of
// a run cut short and the rules that single steps out (the repair checks, the reads) use it; its name
// comes from the catalogues, in the run's language for the user and always in Chinese in a journal,
// as every journal has held it.

#include <optional>
#include <string>
#include <string_view>

namespace quenlor {

enum class RunStep {
    ServerCheck,
    Moves,
    MoveLog,
    Copy,
    MoveData,
    Stub,
    StubWithoutSize,
    StubOffline,
    Swap,
    Attach,
    Online,
    Emergency,
    SingleUser,
    CountBefore,
    EmergencyCheck,
    VerifyCheck,
    EmergencyCheckAgain,
    VerifyCheckAgain,
    CountAfter,
    MultiUser,
    UpdatesOnAgain,
    EmergencyStatusAgain,
    OnlineAgain,
    RebuildLogAgain,
    UpdatesOff,
    Offline,
    OfflineForDetach,
    EmergencyForDetach,
    Detach,
    RemoveServerFiles,
    FinalChecks,
    Batch1,
    Batch2,
    Batch3,
    Batch4,
    Batch5,
    Batch6,
    Batch7,
    Batch8,
};

// The step of batch 1 to 8 of a 2000-generation server.
RunStep BatchStep(int batch);

// The step's name in the run's language.
std::string StepName(RunStep step);
// Its name as a journal writes it.
std::string JournalName(RunStep step);
// The step a journal names; none for a name no step has.
std::optional<RunStep> StepOfJournalName(std::string_view name);

// The repair checks with data loss: the two of a 2000-generation server, the emergency ones.
bool IsRepairCheck(RunStep step);
// The steps whose refusal the procedures expect: the start without a log, and the 2000 log
// rebuild's batch, whose pieces go again alone.
bool IsExpectedRefusal(RunStep step);
// The steps that change neither a file nor the server: the rows counted and the final checks.
bool OnlyReads(RunStep step);

}  // namespace quenlor
