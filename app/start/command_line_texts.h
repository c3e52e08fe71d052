#pragma once

// The identities of command_line_texts (both languages' wordings are in texts/zh/ and texts/en/).

#include "texts/zh/command_line_texts.h"
#include "texts/en/command_line_texts.h"
#include "platform/text/text.h"

namespace quenlor::CommandLineText {

QUENLOR_TEXT(CommandLineText, kRepairHelp);
QUENLOR_COMPOSED_TEXT(CommandLineText, RepairRefused)
QUENLOR_TEXT(CommandLineText, kPasswordOnCommandLine);
QUENLOR_TEXT(CommandLineText, kPasswordValueMissing);
QUENLOR_COMPOSED_TEXT(CommandLineText, ValueMissing)
QUENLOR_COMPOSED_TEXT(CommandLineText, ValueEmpty)
QUENLOR_COMPOSED_TEXT(CommandLineText, UnknownOption)
QUENLOR_TEXT(CommandLineText, kFinishCutShortValue);
QUENLOR_TEXT(CommandLineText, kTrustAndCaFile);
QUENLOR_TEXT(CommandLineText, kCountBudgetValue);
QUENLOR_TEXT(CommandLineText, kRepairLanguageValue);
QUENLOR_TEXT(CommandLineText, kNoDataFileGiven);
QUENLOR_COMPOSED_TEXT(CommandLineText, TooManyDataFiles)

QUENLOR_TEXT(CommandLineText, kRepairProgram);
QUENLOR_TEXT(CommandLineText, kPasswordPrompt);
QUENLOR_TEXT(CommandLineText, kNoPasswordSource);
QUENLOR_TEXT(CommandLineText, kNoPasswordOnInput);
QUENLOR_TEXT(CommandLineText, kNoPasswordTyped);
QUENLOR_TEXT(CommandLineText, kNoDataFile);

QUENLOR_TEXT(CommandLineText, kConfirmPlan);
QUENLOR_TEXT(CommandLineText, kConfirmStop);
QUENLOR_TEXT(CommandLineText, kPlanNotConfirmed);
QUENLOR_TEXT(CommandLineText, kNoTerminalForPlan);
QUENLOR_TEXT(CommandLineText, kCopyRequired);
QUENLOR_COMPOSED_TEXT(CommandLineText, NoTerminalToAnswer)
QUENLOR_COMPOSED_TEXT(CommandLineText, AnsweredBy)

QUENLOR_TEXT(CommandLineText, kWindowHelp);
QUENLOR_TEXT(CommandLineText, kWindowPasswordRefused);
QUENLOR_TEXT(CommandLineText, kWindowCommandLineWrong);
QUENLOR_TEXT(CommandLineText, kWindowCommandLineWrongEnd);
QUENLOR_TEXT(CommandLineText, kWindowLanguageRefused);
QUENLOR_TEXT(CommandLineText, kNoDisplay);
QUENLOR_COMPOSED_TEXT(CommandLineText, WindowProgramNotInstalled)
QUENLOR_COMPOSED_TEXT(CommandLineText, WindowProgramNotStarted)

}  // namespace quenlor::CommandLineText
