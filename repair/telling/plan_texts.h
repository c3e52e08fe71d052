#pragma once

// The identities of plan_texts (both languages' wordings are in texts/zh/ and texts/en/).

#include "texts/zh/plan_texts.h"
#include "texts/en/plan_texts.h"
#include "platform/text/text.h"

namespace quenlor::PlanText {

QUENLOR_COMPOSED_TEXT(PlanText, Heading)
QUENLOR_TEXT(PlanText, kServer2000);
QUENLOR_TEXT(PlanText, kLaterServer);
QUENLOR_COMPOSED_TEXT(PlanText, InPlace)
QUENLOR_COMPOSED_TEXT(PlanText, Journal)
QUENLOR_COMPOSED_TEXT(PlanText, FileStep)
QUENLOR_TEXT(PlanText, kMoveOldLogIfThere);
QUENLOR_TEXT(PlanText, kMoveOldLog);
QUENLOR_TEXT(PlanText, kMoveDataFile);
QUENLOR_TEXT(PlanText, kMoveSecondary);
QUENLOR_TEXT(PlanText, kCopyDataFile);
QUENLOR_TEXT(PlanText, kCopySecondary);
QUENLOR_COMPOSED_TEXT(PlanText, SwapBack)
QUENLOR_COMPOSED_TEXT(PlanText, SwapBackSecondary)
QUENLOR_COMPOSED_TEXT(PlanText, StatementsOf)
QUENLOR_TEXT(PlanText, kRebuildLogInPlace);
QUENLOR_TEXT(PlanText, kSentAgainAlone);
QUENLOR_TEXT(PlanText, kEmergencyRepair);
QUENLOR_TEXT(PlanText, kMultiUser);
QUENLOR_TEXT(PlanText, kStub2000);
QUENLOR_TEXT(PlanText, kStub);
QUENLOR_TEXT(PlanText, kAttach);
QUENLOR_TEXT(PlanText, kIfAttachRefused);
QUENLOR_TEXT(PlanText, kOfflineForCopy);
QUENLOR_COMPOSED_TEXT(PlanText, RemoveUnfinishedCopy)
QUENLOR_COMPOSED_TEXT(PlanText, FinishCutShort)
QUENLOR_COMPOSED_TEXT(PlanText, UndoCutShort)
QUENLOR_TEXT(PlanText, kStubOffline);
QUENLOR_TEXT(PlanText, kUpdatesOff);
QUENLOR_TEXT(PlanText, kDetach);
QUENLOR_COMPOSED_TEXT(PlanText, DeleteServerFile)
QUENLOR_TEXT(PlanText, kMoveBack);
QUENLOR_TEXT(PlanText, kWriteReport);
QUENLOR_TEXT(PlanText, kCheckAndReport);
QUENLOR_TEXT(PlanText, kNoCopy);
QUENLOR_TEXT(PlanText, kDataLossWarning);

}  // namespace quenlor::PlanText
