// The repair of a database that the server keeps registered on the chosen data file, out of
// service and without its log (left suspect after its log was lost, or a run that waited for the
// server's restart): no stub and no move, the safety copy first, then the generation's own way
// from the log rebuild on, at the log path the server registered.

#include "repair/run/repair_run.h"
#include "repair/server/repair_statements.h"
#include "repair/telling/repair_texts.h"
#include "repair/telling/text_parts.h"

namespace quenlor::repair_run {

using namespace RepairText;

void RepairRun::RunInPlace() {
    report_.way = InPlaceWay(setup_.inPlace->state);
    if (setup_.safetyCopy && !CopyInPlace()) return;
    NoteLogPathBeforeRebuild();
    if (setup_.procedure == Procedure::LaterServer) {
        RunEmergencyRepair();
    } else {
        front_.ShowStatus(Fixed(kStatusLogRebuild));
        FinishOnServer2000();
    }
}

// The copy is taken while the server has let go of the file, when it can be taken offline. A
// copy that fails stops the run with the data file as it was.
bool RepairRun::CopyInPlace() {
    front_.ShowStatus(Fixed(kStatusOffline));
    const bool offline = steps_.RunReported(RunStep::Offline, {BuildSetOffline(Name())});
    if (MakeSafetyCopy(Paths().dataFile, offline ? kInPlaceCopyFailed : kCopyFailed)) return true;
    if (offline) notice_.Tell(DatabaseLeftOffline(Name()));
    return false;
}

}  // namespace quenlor::repair_run
