#pragma once

// The identities of the export's texts (both languages' wordings are in texts/zh/ and texts/en/).

#include "texts/zh/export_texts.h"
#include "texts/en/export_texts.h"
#include "platform/text/text.h"

namespace quenlor::ExportText {

QUENLOR_TEXT(ExportText, kFileUnreadable);
QUENLOR_TEXT(ExportText, kFileTooShort);
QUENLOR_TEXT(ExportText, kNotPrimaryDataFile);
QUENLOR_TEXT(ExportText, kBootPageDamaged);
QUENLOR_COMPOSED_TEXT(ExportText, VersionTooOld)
QUENLOR_TEXT(ExportText, kCatalogueUnreadable);
QUENLOR_TEXT(ExportText, kNoColumns);
QUENLOR_TEXT(ExportText, kNoRowset);
QUENLOR_TEXT(ExportText, kNoLayout);
QUENLOR_COMPOSED_TEXT(ExportText, ColumnWithoutLayout)
QUENLOR_TEXT(ExportText, kColumnsMissing);
QUENLOR_TEXT(ExportText, kCompressed);
QUENLOR_COMPOSED_TEXT(ExportText, TypeNotRead)
QUENLOR_COMPOSED_TEXT(ExportText, LobDamaged)
QUENLOR_COMPOSED_TEXT(ExportText, LobPageUnusable)
QUENLOR_TEXT(ExportText, kPointerDamaged);
QUENLOR_COMPOSED_TEXT(ExportText, ColumnUnreadable)
QUENLOR_COMPOSED_TEXT(ExportText, XmlUnreadable)
QUENLOR_COMPOSED_TEXT(ExportText, CodePageUnknown)
QUENLOR_COMPOSED_TEXT(ExportText, NotInCodePage)
QUENLOR_COMPOSED_TEXT(ExportText, ColumnAddedLater)
QUENLOR_TEXT(ExportText, kFaultOutsideFile);
QUENLOR_TEXT(ExportText, kFaultUnreadable);
QUENLOR_TEXT(ExportText, kFaultChecksum);
QUENLOR_TEXT(ExportText, kFaultTorn);
QUENLOR_TEXT(ExportText, kFaultWrongAddress);
QUENLOR_COMPOSED_TEXT(ExportText, IamUnusable)
QUENLOR_COMPOSED_TEXT(ExportText, PageSkipped)
QUENLOR_COMPOSED_TEXT(ExportText, RecordUnreadable)
QUENLOR_COMPOSED_TEXT(ExportText, RowUnreadable)
QUENLOR_COMPOSED_TEXT(ExportText, CataloguePage)
QUENLOR_COMPOSED_TEXT(ExportText, CannotWrite)
QUENLOR_COMPOSED_TEXT(ExportText, FolderNotCreated)
QUENLOR_COMPOSED_TEXT(ExportText, NoSuchTable)
QUENLOR_TEXT(ExportText, kSchemaHeader);
QUENLOR_COMPOSED_TEXT(ExportText, LoadHeader)
QUENLOR_TEXT(ExportText, kReportTitle);
QUENLOR_TEXT(ExportText, kReportSource);
QUENLOR_TEXT(ExportText, kReportFolder);
QUENLOR_COMPOSED_TEXT(ExportText, ReportDatabase)
QUENLOR_TEXT(ExportText, kOutcomeAllRead);
QUENLOR_TEXT(ExportText, kOutcomeSomeSkipped);
QUENLOR_TEXT(ExportText, kOutcomeNothingRead);
QUENLOR_TEXT(ExportText, kReportTables);
QUENLOR_COMPOSED_TEXT(ExportText, TableNotRead)
QUENLOR_COMPOSED_TEXT(ExportText, TableLine)
QUENLOR_COMPOSED_TEXT(ExportText, RowsSkipped)
QUENLOR_COMPOSED_TEXT(ExportText, PagesSkipped)
QUENLOR_COMPOSED_TEXT(ExportText, ChainBroken)
QUENLOR_TEXT(ExportText, kFoundByScan);
QUENLOR_TEXT(ExportText, kReportCatalogue);
QUENLOR_TEXT(ExportText, kReportLoad);

}  // namespace quenlor::ExportText
