#include "repair/data_file_choice.h"

#include "repair/data_file_check.h"
#include "repair/name_derivation.h"
#include "repair/repair_journal.h"

namespace quenlor {

std::string SourceDir;
std::string SourceBaseName;

void ChooseDataFile(WindowServices& window, FileSystem& files) {
    if (!window.RunOpenDialog()) return;

    const std::string dataFilePath = window.OpenDialogFileName();
    TakeDataFile(window, files, dataFilePath);
    OfferPutBackOfCutShortRuns(window, files, dataFilePath);
}

void TakeDataFile(WindowServices& window, FileSystem& files, const std::string& dataFilePath) {
    window.SetEdit1Text(dataFilePath);
    SourceNames names = DeriveSourceNames(dataFilePath);
    SourceDir = std::move(names.SourceDir);
    SourceBaseName = std::move(names.SourceBaseName);
    window.SetDatabaseName(SourceBaseName);
    window.SetFileLine(FileLineFor(files, dataFilePath, SourceBaseName));
}

}  // namespace quenlor
