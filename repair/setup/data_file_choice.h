#pragma once

// The choice of a data file, as the window's open button and the command line make it with a path:
// the database name proposed for it, the line that says what the file is, and the offer to put
// back the files of a run cut short in its folder.

#include "platform/file_system.h"
#include "repair/run/run_front.h"

#include <string>

namespace quenlor {

// The proposed name of a path (name_derivation.h) and the line about the file (data_file_check.h);
// the front is told of it (RunFront::FileChosen) and, with offerPutBack, then offered to put back
// the files of any repair run cut short in that folder (repair_journal.h).
DataFileChoice ChooseDataFile(RunFront& front, FileSystem& files, const std::string& path, bool offerPutBack);
// The same for a front that reviews the run, where putBackAnsweredYes answers that offer in advance.
DataFileChoice ChooseDataFile(ReviewFront& front, FileSystem& files, const std::string& path, bool offerPutBack,
                              bool putBackAnsweredYes);

}  // namespace quenlor
