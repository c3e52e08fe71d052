#pragma once

// The identities of console_program_texts (both languages' wordings are in texts/zh/ and texts/en/).

#include "platform/text/text.h"
#include "texts/en/console_program_texts.h"
#include "texts/zh/console_program_texts.h"

namespace quenlor::ConsoleProgramText {

QUENLOR_TEXT(ConsoleProgramText, kConsoleHelp);
QUENLOR_TEXT(ConsoleProgramText, kUnknownCommand);
QUENLOR_TEXT(ConsoleProgramText, kLanguageRefused);
QUENLOR_TEXT(ConsoleProgramText, kTrustedWithLogin);
QUENLOR_TEXT(ConsoleProgramText, kTrustedWithPassword);

}  // namespace quenlor::ConsoleProgramText
