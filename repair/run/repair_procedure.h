#pragma once

// The repair run as the fronts start it.

#include "platform/file_system.h"
#include "platform/query.h"
#include "repair/run/run_front.h"
#include "repair/run/run_clock.h"

namespace quenlor {

// One repair run: brings the requested database back into service from the requested data file.
// Returns the run's end when it ends, as the front was shown it (RunFront::RunEnded), with its
// outcome. The end of a run that reached the log rebuild carries the run's report, which is also
// written beside the data file. The start of the run is the user's yes: no plan is shown, and
// every question is asked.
RunEnd RunRepair(const RunRequest& request, RunFront& front, Query& query, FileSystem& files,
                 const RunClock& clock = RunClock());
// The same for a front that reviews the run: the plan as the request's PlanReview says, and the
// questions it answered in advance taken without asking.
RunEnd RunRepair(const RunRequest& request, ReviewFront& front, Query& query, FileSystem& files,
                 const RunClock& clock = RunClock());

}  // namespace quenlor
