#pragma once

// The identities of report_texts (both languages' wordings are in texts/zh/ and texts/en/).

#include "texts/zh/report_texts.h"
#include "texts/en/report_texts.h"
#include "platform/text/text.h"

namespace quenlor::ReportText {

QUENLOR_TEXT(ReportText, kTitle);
QUENLOR_TEXT(ReportText, kDatabase);
QUENLOR_TEXT(ReportText, kDataFile);
QUENLOR_COMPOSED_TEXT(ReportText, Server)
QUENLOR_COMPOSED_TEXT(ReportText, Started)
QUENLOR_COMPOSED_TEXT(ReportText, Seconds)
QUENLOR_TEXT(ReportText, kDataFileFacts);
QUENLOR_TEXT(ReportText, kWay);
QUENLOR_TEXT(ReportText, kOutcome);
QUENLOR_TEXT(ReportText, kSteps);
QUENLOR_COMPOSED_TEXT(ReportText, Step)
QUENLOR_TEXT(ReportText, kDone);
QUENLOR_COMPOSED_TEXT(ReportText, Failed)
QUENLOR_TEXT(ReportText, kStopped);
QUENLOR_TEXT(ReportText, kChecks);
QUENLOR_TEXT(ReportText, kSkipped);
QUENLOR_COMPOSED_TEXT(ReportText, BatchStep)
QUENLOR_TEXT(ReportText, kMessages);
QUENLOR_COMPOSED_TEXT(ReportText, MessagesOf)
QUENLOR_COMPOSED_TEXT(ReportText, Message)
QUENLOR_TEXT(ReportText, kNoMessages);
QUENLOR_TEXT(ReportText, kNoOldLog);
QUENLOR_TEXT(ReportText, kOldLogAt);
QUENLOR_TEXT(ReportText, kNoSafetyCopy);
QUENLOR_TEXT(ReportText, kSafetyCopyAt);
QUENLOR_TEXT(ReportText, kUnfinishedCopyRemoved);
QUENLOR_TEXT(ReportText, kChecksStopped);
QUENLOR_COMPOSED_TEXT(ReportText, DataLossWarning)

}  // namespace quenlor::ReportText
