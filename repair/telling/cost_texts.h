#pragma once

// The identities of cost_texts (both languages' wordings are in texts/zh/ and texts/en/).

#include "texts/zh/cost_texts.h"
#include "texts/en/cost_texts.h"
#include "platform/text/text.h"

namespace quenlor::CostText {

QUENLOR_TEXT(CostText, kSameRows);
QUENLOR_TEXT(CostText, kNoTables);
QUENLOR_COMPOSED_TEXT(CostText, TablesLostRows)
QUENLOR_COMPOSED_TEXT(CostText, IndexesRebuilt)
QUENLOR_TEXT(CostText, kSameRowsAs);
QUENLOR_COMPOSED_TEXT(CostText, ApproximateTables)
QUENLOR_TEXT(CostText, kListSeparator);
QUENLOR_TEXT(CostText, kEnd);
QUENLOR_TEXT(CostText, kApproximate);
QUENLOR_TEXT(CostText, kUnreadableBefore);
QUENLOR_TEXT(CostText, kUnknown);
QUENLOR_TEXT(CostText, kNothingDone);
QUENLOR_COMPOSED_TEXT(CostText, ErrorsFound)
QUENLOR_COMPOSED_TEXT(CostText, StillFound)
QUENLOR_TEXT(CostText, kTableColumn);
QUENLOR_TEXT(CostText, kBeforeColumn);
QUENLOR_TEXT(CostText, kAfterColumn);
QUENLOR_TEXT(CostText, kLostColumn);
QUENLOR_TEXT(CostText, kDoneColumn);
QUENLOR_TEXT(CostText, kReportHeading);
QUENLOR_TEXT(CostText, kStepCountBefore);
QUENLOR_TEXT(CostText, kStepCountAfter);
QUENLOR_COMPOSED_TEXT(CostText, CountStatus)
QUENLOR_TEXT(CostText, kConfirmStopCount);
QUENLOR_TEXT(CostText, kCountStopped);
QUENLOR_TEXT(CostText, kCountOutOfTime);
QUENLOR_TEXT(CostText, kNotCounted);
QUENLOR_TEXT(CostText, kCsvSaved);

}  // namespace quenlor::CostText
