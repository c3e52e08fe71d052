// The repair of a database that the server keeps registered on the chosen data file, out of
// service and without its log (left suspect after its log was lost, or a run that waited for the
// server's restart): no stub and no move, the safety copy first, then the generation's own way
// from the log rebuild on, at the log path the server registered.

#include "repair/name_derivation.h"
#include "repair/repair_procedure.h"
#include "repair/repair_run.h"
#include "repair/repair_statements.h"
#include "repair/repair_texts.h"

namespace quenlor::repair_run {

using namespace RepairText;

namespace {

constexpr std::string_view kStepOffline = "使数据库脱机以复制数据文件";

// The live states, from 2005 on, of a database whose start could not recover it.
bool OutOfServiceLater(std::string_view state) {
    return state == "RECOVERY_PENDING" || state == "SUSPECT" || state == "EMERGENCY";
}

}  // namespace

// The database of the chosen name is a candidate when its primary file is the chosen data file, its
// log is missing at the registered path, and it is out of service: from 2005 on by its state; on
// a 2000-generation server by its stored status (emergency or suspect) while the server does not
// call it ONLINE. Anything else stops the run as a name already taken.
bool RepairRun::FitsRepairInPlace(const std::vector<RegisteredFile>& registered) {
    const std::string name = window_.DatabaseName();
    bool dataFileIsItsOwn = false;
    std::string logPath;
    for (const RegisteredFile& file : registered) {
        if (!EqualIgnoringLetterCase(file.database, name)) continue;
        if (file.kind == RegisteredFile::Kind::Data && SameServerPath(file.path, dataFilePath_)) dataFileIsItsOwn = true;
        if (file.kind == RegisteredFile::Kind::Log) logPath = file.path;
    }
    if (!dataFileIsItsOwn || logPath.empty() || files_.Exists(logPath)) return false;

    std::string state;
    if (procedure_ == Procedure::LaterServer) {
        const ReadValue live = Read(BuildStateRead(name), "");
        if (!live.value || !OutOfServiceLater(*live.value)) return false;
        state = *live.value;
    } else {
        const ReadValue status = Read(BuildStatusRead(name), "");
        const ReadValue live = Read(BuildLiveStateRead(name), "");
        const std::optional<long> bits = NumberIn(status);
        if (!bits || !live.value || *live.value == kOnline) return false;
        if ((*bits & kEmergencyStatusBit) != 0 && *live.value != "OFFLINE") {
            state = "EMERGENCY";
        } else if ((*bits & (kEmergencyStatusBit | kSuspectStatusBit)) != 0 || *live.value == "SUSPECT") {
            state = *live.value;
        } else {
            return false;
        }
    }
    inPlace_ = true;
    inPlaceState_ = state;
    registeredLogPath_ = logPath;
    return true;
}

void RepairRun::RunInPlace() {
    report_.way = "就地修复服务器上已登记的数据库（状态：" + inPlaceState_ + "）";
    if (window_.SafetyCopyWanted() && !CopyInPlace()) return;
    const bool logPathFreeBefore = !files_.Exists(LogPath());
    if (procedure_ == Procedure::LaterServer) {
        RunEmergencyRepair(logPathFreeBefore);
    } else {
        window_.ShowStatus(Fixed(kStatusLogRebuild));
        FinishOnServer2000(logPathFreeBefore);
    }
}

// The copy is taken while the server has let go of the file, when it can be taken offline. A
// copy that fails stops the run with the data file as it was.
bool RepairRun::CopyInPlace() {
    const std::string name = window_.DatabaseName();
    window_.ShowStatus(Fixed(kStatusOffline));
    RunReported(kStepOffline, {BuildSetOffline(name)});
    const bool offline = report_.steps.back().outcome == ReportStep::Outcome::Done;
    if (MakeSafetyCopy(dataFilePath_, offline ? kInPlaceCopyFailed : kCopyFailed)) return true;
    if (offline) Tell(DatabaseLeftOffline(name));
    return false;
}

}  // namespace quenlor::repair_run
