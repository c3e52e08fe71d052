#pragma once

// The checks before anything is touched: the login, the server's version and databases, the files
// it has registered, whether the database is one to repair where the server keeps it, and what the
// data file's first pages make of it. They give a RunSetup, or stop the run with nothing touched.

#include "platform/file_system.h"
#include "platform/query.h"
#include "repair/setup/database_files.h"
#include "repair/setup/data_file_header.h"
#include "repair/files/repair_journal.h"
#include "repair/telling/repair_report.h"
#include "repair/server/repair_statements.h"
#include "repair/run/run_front.h"
#include "repair/setup/run_paths.h"
#include "repair/run/step_runner.h"
#include "repair/run/stop_notice.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// Whether a server name ("host", "host,port", "host\\instance") names this computer: the loopback
// names and addresses, or the machine's own name (compared ignoring ASCII case).
bool IsServersOwnMachine(std::string_view serverName, std::string_view machineName);
// The connection's security as the request asks, with the default of IsServersOwnMachine.
ConnectionSecurity SecurityOf(const RunRequest& request);
// The connection string of every login of the run.
std::string RunConnectionString(const RunRequest& request);

// The one state in which a database is in service, as both generations name it.
inline constexpr std::string_view kOnline = "ONLINE";

// Bits of a 2000-generation database's catalogue status: opened in bypass (emergency) mode when the
// server starts it, and not recovered (suspect).
inline constexpr long kEmergencyStatusBit = 32768;
inline constexpr long kSuspectStatusBit = 256;
// Bits of a database's catalogue status that mean it is not in service.
inline constexpr long kStatusNotInService = 32 | 64 | 128 | 256 | 512 | 32768;

// A file the server has registered for a database.
struct RegisteredFile {
    // Container: a FILESTREAM or memory-optimized data container (servers from 2005 on).
    enum class Kind { Data, Log, Container, Other };
    std::string database;
    std::string path;  // as the server gives it, without padding
    Kind kind = Kind::Other;
};

enum class Procedure { Server2000, LaterServer };

// The procedure a product version such as "8.00.2039" takes; none for a version that cannot be
// read or a server newer than the tool knows.
struct ServerGeneration {
    std::optional<Procedure> procedure;
    bool tooNew = false;
};
ServerGeneration GenerationOf(std::string_view version);

// One line per file of the database for the report; one line saying the list is unknown when it is.
std::vector<std::string> LayoutLines(const DatabaseLayout& layout);

// A database the server keeps registered on the data file, out of service without its log.
struct InPlaceFacts {
    std::string state;              // as the question names it
    std::string registeredLogPath;  // the log's path as the server registered it
    // What the server's views say may keep it from rebuilding the log, where its version has them.
    bool mirrored = false;
    bool inGroup = false;
    bool encrypted = false;
    std::vector<std::string> containers = {};  // paths of its FILESTREAM or memory-optimized data containers
};

// What stops the repair in place before anything is changed (a database in a mirroring session or
// an availability group, which the server will not put in emergency mode); none when nothing does.
std::optional<std::string> InPlaceStop(const InPlaceFacts& facts, std::string_view databaseName);
// What may still keep the server from the rebuild, said with the question.
std::vector<std::string> InPlaceCautions(const InPlaceFacts& facts, std::string_view databaseName);

// The registered files of the chosen database: its data file is the chosen one and its log is
// registered (returned) but missing; none otherwise.
std::optional<std::string> MissingRegisteredLog(const std::vector<RegisteredFile>& registered,
                                                std::string_view databaseName, std::string_view dataFilePath,
                                                const FileSystem& files);

// A run cut short after the server created its stub, found by its journal beside the chosen data
// file: the stub still holds the data file's path while the real data file is parked, or the real
// data file is back under the stub's registration.
struct CutShortRun {
    RepairJournal journal;
    bool dataFileBack = false;
    bool undo = false;  // the user chose to take the database off the server and put the files back
};

// What every later step of a run reads, worked out once before anything is touched.
struct RunSetup {
    Procedure procedure = Procedure::Server2000;
    std::string serverVersion;
    std::vector<RegisteredFile> registered;
    std::optional<InPlaceFacts> inPlace;  // the database is repaired where the server keeps it
    std::optional<CutShortRun> cutShort;  // the run finishes one cut short
    DataFileHeader header;                // the data file's first pages, as read at the run's start
    DatabaseLayout layout;                // the database's files, where the server could say
    bool copyRequired = false;            // the server would upgrade the file: the safety copy is compulsory
    bool safetyCopy = true;               // the copy is made: wished for or required
    RunPaths paths;
};

// The database's secondary data files as the stub takes them and as the attach names them: each
// keeps its recorded logical name, unless that would clash with the stub's own names.
std::vector<StubFile> StubSecondariesOf(const RunSetup& setup, std::string_view databaseName);

// Connects the query component to the request's server with its login; throws what the client says.
void LogIn(Query& query, const RunRequest& request);

class Preflight {
public:
    // review: the front that reviews the run, when it is one; only it takes answers given in advance.
    Preflight(const RunRequest& request, RunFront& front, ReviewFront* review, StepRunner& steps,
              const FileSystem& files, StopNotice& notice, RepairReport& report)
        : request_(request), front_(front), review_(review), steps_(steps), files_(files), notice_(notice),
          report_(report) {}

    // The checks in order; none when the run stops (the notice says why).
    std::optional<RunSetup> Run();
    // The server would upgrade the file and the user said yes: the front was told the safety copy
    // is compulsory, and the run releases that when it ends.
    bool CopyRequired() const { return copyRequired_; }

private:
    void TellConnectionFailure(const std::string& error);
    bool SessionIsEncrypted();
    bool ReadServer(RunSetup& setup, bool& nameTaken);
    bool LoginHasTheRights(const RunSetup& setup);
    bool ReadRegisteredFiles(RunSetup& setup);
    std::optional<InPlaceFacts> InPlace(const RunSetup& setup);
    std::optional<RepairJournal> JournalToFinish() const;
    std::optional<CutShortRun> CutShort(const RepairJournal& journal, const RunSetup& setup, bool nameTaken);
    bool NoDatabaseUsesTheFiles(const RunSetup& setup);
    DatabaseLayout LayoutOf(const RunSetup& setup) const;
    bool EveryDataFileInReach(const RunSetup& setup);
    void SayLayout(const DatabaseLayout& layout);
    bool DataFileFitsTheServer(RunSetup& setup);
    bool Answer(Question about, const std::string& text);
    bool AnsweredInAdvance(Question about) const;
    // Continue or undo the run cut short: the user's choice, false when neither.
    bool ChooseHowToFinish(CutShortRun& cutShort, const std::string& journalPath);
    void FreeNames(RunSetup& setup) const;

    const RunRequest& request_;
    RunFront& front_;
    ReviewFront* review_;
    StepRunner& steps_;
    const FileSystem& files_;
    StopNotice& notice_;
    RepairReport& report_;
    bool copyRequired_ = false;
    std::optional<std::vector<DatabaseFile>> listed_;  // the primary file's own list, as the server read it
};

}  // namespace quenlor
