#pragma once

// The repair run as the fronts start it.

#include "platform/file_system.h"
#include "platform/query.h"
#include "repair/run_front.h"
#include "repair/run_clock.h"

namespace quenlor {

// One repair run: brings the requested database back into service from the requested data file.
// Returns when the run ends; the front hears of every step and, at the end, of the outcome
// (RunFront::RunEnded). The end of a run that reached the log rebuild carries the run's report,
// which is also written beside the data file.
RunOutcome RunRepair(const RunRequest& request, RunFront& front, Query& query, FileSystem& files,
                     const RunClock& clock = RunClock());

}  // namespace quenlor
