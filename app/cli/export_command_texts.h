#pragma once

// The identities of the command line's export texts (both languages' wordings are in
// texts/zh/export_texts.h and texts/en/export_texts.h), with the export's own.

#include "datafile/export_texts.h"
#include "texts/zh/export_texts.h"
#include "texts/en/export_texts.h"
#include "platform/text/text.h"

namespace quenlor::ExportCommandText {

QUENLOR_TEXT(ExportCommandText, kHelp);
QUENLOR_TEXT(ExportCommandText, kSeeHelp);
QUENLOR_COMPOSED_TEXT(ExportCommandText, UnknownOption)
QUENLOR_COMPOSED_TEXT(ExportCommandText, OptionNeedsValue)
QUENLOR_COMPOSED_TEXT(ExportCommandText, OptionTwice)
QUENLOR_TEXT(ExportCommandText, kLanguageRefused);
QUENLOR_TEXT(ExportCommandText, kCodePageRefused);
QUENLOR_TEXT(ExportCommandText, kOneFile);
QUENLOR_TEXT(ExportCommandText, kNoFile);
QUENLOR_TEXT(ExportCommandText, kListWritesNothing);
QUENLOR_TEXT(ExportCommandText, kListHasNoProgress);
QUENLOR_COMPOSED_TEXT(ExportCommandText, ListHeader)
QUENLOR_COMPOSED_TEXT(ExportCommandText, ListTable)
QUENLOR_COMPOSED_TEXT(ExportCommandText, ListKey)
QUENLOR_COMPOSED_TEXT(ExportCommandText, Starting)
QUENLOR_COMPOSED_TEXT(ExportCommandText, TableStarted)
QUENLOR_COMPOSED_TEXT(ExportCommandText, TableProgress)
QUENLOR_COMPOSED_TEXT(ExportCommandText, Written)

}  // namespace quenlor::ExportCommandText
