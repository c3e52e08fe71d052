// The choice of a data file: what its path proposes, what its first pages say, and the runs cut
// short in its folder.

#include "repair/setup/data_file_choice.h"

#include "repair/setup/data_file_check.h"
#include "repair/setup/name_derivation.h"
#include "repair/files/repair_journal.h"

namespace quenlor {

namespace {

DataFileChoice Choose(RunFront& front, FileSystem& files, const std::string& path) {
    DataFileChoice choice{path, DeriveSourceNames(path).SourceBaseName, {}};
    choice.fileLine = FileLineFor(files, path, choice.proposedName);
    front.FileChosen(choice);
    return choice;
}

}  // namespace

DataFileChoice ChooseDataFile(RunFront& front, FileSystem& files, const std::string& path, bool offerPutBack) {
    DataFileChoice choice = Choose(front, files, path);
    if (offerPutBack) OfferPutBackOfCutShortRuns(front, files, path);
    return choice;
}

DataFileChoice ChooseDataFile(ReviewFront& front, FileSystem& files, const std::string& path, bool offerPutBack,
                              bool putBackAnsweredYes) {
    DataFileChoice choice = Choose(front, files, path);
    if (offerPutBack) OfferPutBackOfCutShortRuns(front, files, path, putBackAnsweredYes);
    return choice;
}

}  // namespace quenlor
