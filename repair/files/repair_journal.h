#pragma once

// The journal of a repair run: written beside the data file before the run's first move and
// removed when the run ends, so that a run cut short (a kill, a crash, a power cut) is found
// again when the user next picks a file in that folder, and its files can be put back.

#include "platform/file_system.h"
#include "repair/run/run_front.h"
#include "repair/setup/run_paths.h"
#include "repair/run/run_steps.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// A step of the run, written before the step begins: its local time ("09:05:07") and its name as
// the report names it.
struct JournalStep {
    std::string time;
    std::string name;
};

struct RepairJournal {
    std::string dataFilePath;   // where the data file was before the run
    std::string parkedPath;     // where the run parks it
    std::string logPath;        // the old log's path
    std::string logBackupPath;  // where the run moves the old log
    std::string databaseName;
    std::string serverName;
    std::string started;        // local time, "2026-12-15 09:05:07"
    bool declinedOnce = false;  // the user has said no to the put-back once
    std::vector<FilePlace> secondaries = {};  // the secondary data files and where the run parks them
    std::vector<FilePlace> otherLogs = {};    // the database's other old logs and where the run moves them
    std::vector<JournalStep> steps = {};  // in the order begun

    // Whether the run began the step of that name.
    bool Reached(RunStep step) const;
};

// The name every journal ends with, so that a folder's journals can be found.
inline constexpr std::string_view kJournalSuffix = ".repair-journal";

// Once the server has made its stub, the stub's file may hold the data file's path, or the data
// file is back under the stub's registration: putting the files back cannot undo that run, the next
// repair of the data file finishes or undoes it. True for a run cut short so.
bool ServerActedOn(const RepairJournal& journal, const FileSystem& files);

// "<data file path>.repair-journal".
std::string JournalPathFor(std::string_view dataFilePath);

// UTF-8 text of "key: value" lines (a moved file of the database's others as its path and where it
// went, separated by a tab), then a "step: time name" line per step; a value's "%", tab, carriage
// return and line feed are written as %25, %09, %0D and %0A, so that any path fits on one line.
// Never holds a password.
std::string FormatJournal(const RepairJournal& journal);
// The journal a text holds; nullopt when it is not one (an unknown first line, a path missing). A
// last line without its line feed was cut short while it was written, and does not count.
std::optional<RepairJournal> ParseJournal(std::string_view text);
// The steps a journal lists, one line each with its time, for the user.
std::string JournalStepsText(const RepairJournal& journal);
// The question before a run cut short after its stub is finished: what it had done, what will
// be done now.
std::string FinishCutShortQuestion(const std::string& journalPath, const RepairJournal& journal, bool dataFileBack);
// The question whether to undo it instead: what will be done, and the warning once the server has
// opened the data file.
std::string UndoCutShortQuestion(const std::string& journalPath, const RepairJournal& journal, bool dataFileBack);

// Adds a step at the end of the journal at the path, on the disk before it returns. False when
// it could not.
// flushed: the line is on the disk before the step begins (a step that changes a file or the server);
// else it reaches the disk with the next flushed one.
bool AppendJournalStep(FileSystem& files, const std::string& path, const JournalStep& step, bool flushed);

// Writes the journal through a temporary name and a rename, so that it is complete or absent.
// With replace, an existing journal at the path gives way to the new text; without, the write
// fails when one is there. True when the journal is in place.
bool WriteJournal(FileSystem& files, const std::string& path, const RepairJournal& journal, bool replace);

// The look for cut-short runs at the choice of a file: every journal in the folder of the chosen file is shown with
// where its files now are, and the user is asked whether to put them back as they were before that
// run (renames that never overwrite: the parked data file to its path, the old log's backup to the
// log path). The journal goes when the files are back or when the user says no a second time.
void OfferPutBackOfCutShortRuns(RunFront& front, FileSystem& files, std::string_view chosenPath);
// The same for a front that reviews the run: with answeredYes the put-back is not asked, and the
// front is told the answer taken.
void OfferPutBackOfCutShortRuns(ReviewFront& front, FileSystem& files, std::string_view chosenPath, bool answeredYes);

}  // namespace quenlor
