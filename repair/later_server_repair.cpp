// The repair on servers from 2005 on, which have no writable catalogue and no log rebuild of
// their own: first an attach that builds a new log (only a cleanly shut down data file allows
// it, and it changes no data), else the stub swap of the 2000 procedure followed by the
// emergency-mode repair check, which rebuilds the log.

#include "platform/errors.h"
#include "repair/data_file_check.h"
#include "repair/name_derivation.h"
#include "repair/repair_procedure.h"
#include "repair/repair_run.h"
#include "repair/repair_statements.h"
#include "repair/repair_texts.h"
#include "repair/status_texts.h"

#include <algorithm>

namespace quenlor::repair_run {

using namespace RepairText;

namespace {

// The server's information message "New log file '...' was created."
constexpr int kNewLogFileCreated = 5182;

constexpr std::string_view kEveryUser = "MULTI_USER";

constexpr std::string_view kStepMoveLog = "移开原日志文件";
constexpr std::string_view kStepAttach = "附加数据库并重建日志";
constexpr std::string_view kStepMoveData = "移开数据文件";
constexpr std::string_view kStepOnline = "启动数据库";
constexpr std::string_view kStepEmergency = "进入紧急模式";
constexpr std::string_view kStepSingleUser = "设置单用户";
constexpr std::string_view kStepEmergencyCheck = "紧急模式修复检查";
constexpr std::string_view kStepMultiUser = "恢复多用户";

}  // namespace

void RepairRun::RunOnLaterServer() {
    // The file's shutdown state chooses the way: the server refuses to attach a file that was not
    // shut down cleanly, so such a file goes straight to the emergency repair.
    report_.way = std::string(WayOnLaterServer(dataFileHeader_));
    window_.ShowStatus(Fixed(report_.way));

    // The old log moves aside first, so that the attach cannot pick up the damaged one.
    StartStep(kStepMoveLog);
    if (!MoveOldLogAside()) return;
    EndStep();

    // The safety copy is made while no database uses the data file.
    if (window_.SafetyCopyWanted() && !MakeSafetyCopy(dataFilePath_)) {
        PutFilesBack();
        ReportFilesNotBack();
        return;
    }

    // The old log could not be moved: an attach might start from it, so only the repair is left.
    const bool logPathFreeBeforeAttach = !files_.Exists(LogPath());
    if (logPathFreeBeforeAttach && AttachFirst(dataFileHeader_)) {
        if (TryAttachRebuildingLog()) {
            StartFinalChecks();
            ReportOutcomeLater(true, logPathFreeBeforeAttach);
            return;
        }
        if (!NoDatabaseAfterFailedAttach()) return;
    }

    // From here as on a 2000-generation server: the real data file under a stub of the server's
    // own making, whose log is placed beside the data file explicitly.
    StartStep(kStepMoveData);
    if (!ParkDataFile()) {
        ReportCopyKept();
        return;
    }
    EndStep();
    const std::string name = window_.DatabaseName();
    if (!CreateStub(BuildStubWithLog(name, dataFilePath_, LogPath()))) return;
    if (!SwapStubForDataFile()) return;

    RunEmergencyRepair(!files_.Exists(LogPath()));
}

// The start fails without a log; emergency mode opens the data file without one, and the repair
// check in single-user mode rebuilds it.
void RepairRun::RunEmergencyRepair(bool logPathFreeBefore) {
    const std::string name = window_.DatabaseName();
    window_.ShowStatus(Fixed(kStatusEmergency));
    RunReported(kStepOnline, {BuildSetOnline(name)});
    RunReported(kStepEmergency, {BuildSetEmergency(name)});
    RunReported(kStepSingleUser, {BuildSetSingleUser(name)});
    RunStoppableChecks(kConfirmStopEmergency, {{std::string(kStepEmergencyCheck), {BuildEmergencyRepairCheck(name)},
                                                EmergencyCheckStatus}},
                       [this](std::size_t, const std::string& error) { emergencyCheckError_ = error; });
    window_.ShowStatus(Fixed(kStatusReset));
    RunReported(kStepMultiUser, {BuildSetMultiUser(name)});

    StartFinalChecks();
    ReportOutcomeLater(false, logPathFreeBefore);
}

// True when the server attached the data file; its refusal is the usual outcome after a crash.
bool RepairRun::TryAttachRebuildingLog() {
    window_.ShowStatus(Fixed(kStatusAttach));
    StartStep(kStepAttach);
    try {
        Execute(BuildAttachRebuildLog(window_.DatabaseName(), dataFilePath_));
    } catch (const Exception& error) {
        KeepMessages();
        EndStep(ReportStep::Outcome::Failed, error.what());
        return false;
    }
    KeepMessages();
    const std::vector<ServerMessage>& messages = query_.Messages();
    attachReportedNewLog_ = std::any_of(messages.begin(), messages.end(),
                                        [](const ServerMessage& m) { return m.number == kNewLogFileCreated; });
    EndStep();
    return true;
}

// A refused attach registers nothing on the server; the run goes on only when the server
// confirms that.
bool RepairRun::NoDatabaseAfterFailedAttach() {
    const std::string name = window_.DatabaseName();
    std::string problem;
    try {
        if (ReadColumn(BuildCatalogueRowRead(name)).empty()) return true;
    } catch (const Exception& error) {
        problem = error.what();
    }
    Tell(problem.empty() ? DatabaseLeftOnServer(name) : ServerChangeUnknown(name) + problem);
    ReportFilesNotBack();
    ReportCopyKept();
    return false;
}

// Success only when the database is online for every user, can be read, and its log is one
// this run brought about: after the repair, the log at the path the stub registered, new;
// after the attach, the log the server names, present. A repair check that ended in an error
// left errors behind, whatever the state says.
void RepairRun::ReportOutcomeLater(bool attached, bool logPathFreeBefore) {
    const std::string name = window_.DatabaseName();
    const ReadValue state = Read(BuildStateRead(name), "sys.databases 中没有数据库 " + name);
    const ReadValue access = Read(BuildUserAccessRead(name), "sys.databases 中没有数据库 " + name);
    std::optional<std::vector<std::string>> logs;
    std::vector<std::string> problems;
    try {
        logs = ReadColumn(BuildLogFilesRead(name));
    } catch (const Exception& error) {
        AddDistinct(problems, error.what());
    }
    std::optional<std::string> unreadable;
    try {
        Execute({BuildDatabaseFilesRead(name)});
    } catch (const Exception& error) {
        unreadable = error.what();
    }

    std::vector<std::string> notInService;
    for (const auto& [read, wanted] : {std::pair{&state, kOnline}, std::pair{&access, kEveryUser}}) {
        if (!read->value) {
            AddDistinct(problems, read->problem);
        } else if (*read->value != wanted) {
            notInService.push_back(read->value->empty() ? "NULL" : *read->value);
        }
    }

    const std::string logPath = LogPath();
    std::string namedLog = logs && !logs->empty() ? logs->front() : logPath;
    bool logProven = false;
    bool logNew = false;
    if (attached) {
        logProven = logs && !logs->empty() && files_.Exists(namedLog);
        logNew = logProven && ((namedLog == logPath && logPathFreeBefore) || attachReportedNewLog_);
        if (logs && logs->empty()) AddDistinct(problems, "sys.master_files 中没有数据库 " + name + " 的日志文件");
    } else {
        newLog_ = logPathFreeBefore && files_.Exists(logPath);
        namedLog = logPath;
        logProven = newLog_ && (!logs || std::find(logs->begin(), logs->end(), logPath) != logs->end());
    }

    std::vector<std::string>& end = report_.outcome;
    if (report_.checksStopped) end.emplace_back(kEmergencyCheckStopped);
    if (emergencyCheckError_) end.push_back(Join(kEmergencyCheckFailed, *emergencyCheckError_));
    if (!logProven && (logs || !attached)) end.push_back(Join(kLogNotRebuilt, namedLog));
    if (!notInService.empty()) end.push_back(Join(kRepairIncomplete, JoinAll(notInService, "，")));
    if (!problems.empty()) end.push_back(Join(kStatusUnreadable, JoinAll(problems, "；")));
    if (unreadable) end.push_back(Join(kDatabaseUnreadable, *unreadable));
    if (logProven && notInService.empty() && problems.empty() && !unreadable && !emergencyCheckError_) {
        outcome_ = RunOutcome::Proven;
        if (!attached) {
            end.emplace_back(kRepairDone);
        } else if (logNew) {
            end.push_back(Join(kAttachedWithNewLog, Join(kNewLogAt, namedLog)));
        } else {
            end.push_back(Join(kAttachedWithItsLog, Join(kLogAt, namedLog)));
        }
    }
    EndStep();
    WriteReport();
}

}  // namespace quenlor::repair_run
