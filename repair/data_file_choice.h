#pragma once

#include "platform/file_system.h"
#include "platform/window_services.h"

#include <string>

namespace quenlor {

// The folder of the chosen data file and the database name proposed for it; empty until
// the first confirmed choice, written together by ChooseDataFile only.
extern std::string SourceDir;
extern std::string SourceBaseName;

// Button1's click: runs the open-file dialog and, on a confirmed choice, shows the path in
// Edit1, derives SourceDir and SourceBaseName from it, proposes the name in db_name and says
// under Edit1 what the file is (data_file_check.h); then
// offers to put back the files of any repair run cut short in that folder (repair_journal.h).
// A cancel changes nothing.
void ChooseDataFile(WindowServices& window, FileSystem& files);

// The part of the choice that follows the dialog, for a front that is given the path: Edit1,
// SourceDir, SourceBaseName, the proposed name and the line about the file. It offers no put-back.
void TakeDataFile(WindowServices& window, FileSystem& files, const std::string& dataFilePath);

}  // namespace quenlor
