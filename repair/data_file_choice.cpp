// The choice of a data file: what its path proposes, what its first pages say, and the runs cut
// short in its folder.

#include "repair/data_file_choice.h"

#include "repair/data_file_check.h"
#include "repair/name_derivation.h"
#include "repair/repair_journal.h"

namespace quenlor {

DataFileChoice ChooseDataFile(RunFront& front, FileSystem& files, const std::string& path, bool offerPutBack,
                              bool putBackAnsweredYes) {
    SourceNames names = DeriveSourceNames(path);
    DataFileChoice choice{path, std::move(names.SourceDir), std::move(names.SourceBaseName), {}};
    choice.fileLine = FileLineFor(files, path, choice.proposedName);
    front.FileChosen(choice);
    if (offerPutBack) OfferPutBackOfCutShortRuns(front, files, path, putBackAnsweredYes);
    return choice;
}

}  // namespace quenlor
