// The journal of a repair run, and the offer to put back the files of a run cut short.

#include "repair/files/repair_journal.h"

#include "repair/setup/run_paths.h"
#include "repair/telling/repair_texts.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace quenlor {

using namespace RepairText;

namespace {

constexpr std::string_view kFirstLine = "Quenlor repair journal 1";

// The journal's keys, in the order written.
constexpr std::string_view kDataFileKey = "data file";
constexpr std::string_view kParkedKey = "parked data file";
constexpr std::string_view kLogKey = "log";
constexpr std::string_view kLogBackupKey = "log backup";
constexpr std::string_view kDatabaseKey = "database";
constexpr std::string_view kServerKey = "server";
constexpr std::string_view kStartedKey = "started";
constexpr std::string_view kDeclinedKey = "put-back declined once";
constexpr std::string_view kSecondaryKey = "secondary data file";
constexpr std::string_view kOtherLogKey = "other log";
constexpr std::string_view kStepKey = "step";

std::string StepLine(const JournalStep& step);

std::string Escape(std::string_view value) {
    std::string escaped;
    for (char c : value) {
        if (c == '%') {
            escaped += "%25";
        } else if (c == '\t') {
            escaped += "%09";
        } else if (c == '\r') {
            escaped += "%0D";
        } else if (c == '\n') {
            escaped += "%0A";
        } else {
            escaped.push_back(c);
        }
    }
    return escaped;
}

std::string Unescape(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string_view code = value.substr(i, 3);
        if (code == "%25" || code == "%09" || code == "%0D" || code == "%0A") {
            text.push_back(code == "%25" ? '%' : code == "%09" ? '\t' : code == "%0D" ? '\r' : '\n');
            i += 2;
        } else {
            text.push_back(value[i]);
        }
    }
    return text;
}

std::string PlaceLine(std::string_view key, const FilePlace& place) {
    return std::string(key) + ": " + Escape(place.path) + "\t" + Escape(place.aside) + "\n";
}

std::optional<FilePlace> PlaceOf(std::string_view value) {
    const std::size_t tab = value.find('\t');
    if (tab == std::string_view::npos || tab == 0 || tab + 1 == value.size()) return std::nullopt;
    return FilePlace{Unescape(value.substr(0, tab)), Unescape(value.substr(tab + 1))};
}

std::string StepLine(const JournalStep& step) {
    return std::string(kStepKey) + ": " + Escape(step.time) + " " + Escape(step.name) + "\n";
}

std::string Where(const FileSystem& files, std::string_view label, const std::string& path) {
    return std::string(label) + path + std::string(files.Exists(path) ? kFileThere : kNoFileThere);
}

// Puts one moved file back where the source is; false when a file stays at the source.
bool PutBack(FileSystem& files, const std::string& from, const std::string& to, std::vector<std::string>& notBack) {
    if (!files.Exists(from) || files.Rename(from, to)) return true;
    notBack.push_back(NotPutBack(from, to));
    return false;
}

// answeredBy: the front that answered the put-back yes in advance; none: the front is asked.
void OfferPutBack(RunFront& front, ReviewFront* answeredBy, FileSystem& files, const std::string& journalPath) {
    const std::optional<std::string> text = files.ReadText(journalPath);
    std::optional<RepairJournal> journal = text ? ParseJournal(*text) : std::nullopt;
    if (!journal) {
        front.Tell(std::string(kJournalUnreadable) + journalPath);
        return;
    }
    const bool serverActed = ServerActedOn(*journal, files);
    std::vector<std::string> lines = {
        std::string(kJournalFound) + journalPath,
        std::string(kJournalDatabase) + journal->databaseName,
        std::string(kJournalServer) + journal->serverName,
        std::string(kJournalStarted) + journal->started,
    };
    if (!journal->steps.empty()) lines.push_back(JournalStepsText(*journal));
    for (const std::string& line :
         {Where(files, kJournalDataFile, journal->dataFilePath), Where(files, kJournalParked, journal->parkedPath),
          Where(files, kJournalLog, journal->logPath), Where(files, kJournalLogBackup, journal->logBackupPath)})
        lines.push_back(line);
    for (const FilePlace& secondary : journal->secondaries) {
        lines.push_back(Where(files, kJournalDataFile, secondary.path));
        lines.push_back(Where(files, kJournalParked, secondary.aside));
    }
    for (const FilePlace& log : journal->otherLogs) {
        lines.push_back(Where(files, kJournalLog, log.path));
        lines.push_back(Where(files, kJournalLogBackup, log.aside));
    }
    lines.emplace_back(serverActed ? kCutShortAfterStub : kAskPutBack);
    std::string question;
    for (const std::string& line : lines) question += (question.empty() ? "" : "\n") + line;
    if (serverActed) {
        front.Tell(question);
        return;
    }

    if (answeredBy) answeredBy->TakeAnswer(Question::PutFilesBack, question);
    if (answeredBy || front.Ask(Question::PutFilesBack, question)) {
        std::vector<std::string> notBack;
        bool everyFileBack = PutBack(files, journal->parkedPath, journal->dataFilePath, notBack);
        everyFileBack = PutBack(files, journal->logBackupPath, journal->logPath, notBack) && everyFileBack;
        for (const std::vector<FilePlace>* places : {&journal->secondaries, &journal->otherLogs}) {
            for (const FilePlace& place : *places) everyFileBack = PutBack(files, place.aside, place.path, notBack) && everyFileBack;
        }
        if (everyFileBack && files.Delete(journalPath)) {
            front.Tell(std::string(kCutShortFilesBack));
            return;
        }
        // One dialog: each file that stayed, then where the journal is.
        std::string told;
        for (const std::string& line : notBack) told += line + "\n";
        front.Tell(told + std::string(kJournalKept) + journalPath);
        return;
    }
    if (journal->declinedOnce) {
        if (files.Delete(journalPath)) {
            front.Tell(std::string(kJournalRemovedAfterNo) + journalPath);
        } else {
            front.Tell(std::string(kJournalKept) + journalPath);
        }
        return;
    }
    journal->declinedOnce = true;
    if (!WriteJournal(files, journalPath, *journal, true)) {
        front.Tell(std::string(kJournalNotUpdated) + journalPath);
    }
}

}  // namespace

bool ServerActedOn(const RepairJournal& journal, const FileSystem& files) {
    const bool dataFileParked = files.Exists(journal.parkedPath) && !files.Exists(journal.dataFilePath);
    return journal.Reached(RunStep::Stub) && !dataFileParked;
}

std::string JournalPathFor(std::string_view dataFilePath) {
    return std::string(dataFilePath) + std::string(kJournalSuffix);
}

std::string FormatJournal(const RepairJournal& journal) {
    const std::vector<std::pair<std::string_view, const std::string*>> values = {
        {kDataFileKey, &journal.dataFilePath}, {kParkedKey, &journal.parkedPath},
        {kLogKey, &journal.logPath},           {kLogBackupKey, &journal.logBackupPath},
        {kDatabaseKey, &journal.databaseName}, {kServerKey, &journal.serverName},
        {kStartedKey, &journal.started},
    };
    std::string text(kFirstLine);
    text += "\n";
    for (const auto& [key, value] : values) text += std::string(key) + ": " + Escape(*value) + "\n";
    for (const FilePlace& secondary : journal.secondaries) text += PlaceLine(kSecondaryKey, secondary);
    for (const FilePlace& log : journal.otherLogs) text += PlaceLine(kOtherLogKey, log);
    if (journal.declinedOnce) text += std::string(kDeclinedKey) + ": yes\n";
    for (const JournalStep& step : journal.steps) text += StepLine(step);
    return text;
}

std::string JournalStepsText(const RepairJournal& journal) {
    std::string text(kJournalStepsDone);
    for (const JournalStep& step : journal.steps) {
        // A name no step has any more stays as the journal wrote it.
        const std::optional<RunStep> known = StepOfJournalName(step.name);
        text += "\n  " + step.time + " " + (known ? StepName(*known) : step.name);
    }
    return text;
}

namespace {

std::string CutShortRunText(const std::string& journalPath, const RepairJournal& journal) {
    return std::string(kJournalFound) + journalPath + "\n" + std::string(kJournalDatabase) + journal.databaseName +
           "\n" + std::string(kJournalStarted) + journal.started + "\n" + JournalStepsText(journal) + "\n";
}

}  // namespace

std::string FinishCutShortQuestion(const std::string& journalPath, const RepairJournal& journal, bool dataFileBack) {
    return CutShortRunText(journalPath, journal) + std::string(dataFileBack ? kFinishDataFileBack : kFinishStubThere) +
           "\n" + std::string(kAskFinishCutShort);
}

std::string UndoCutShortQuestion(const std::string& journalPath, const RepairJournal& journal, bool dataFileBack) {
    return CutShortRunText(journalPath, journal) + std::string(dataFileBack ? kUndoDataFileBack : kUndoStubThere) +
           "\n" + std::string(kAskUndoCutShort);
}

bool RepairJournal::Reached(RunStep step) const {
    const std::string journalName = JournalName(step);
    return std::any_of(steps.begin(), steps.end(), [&](const JournalStep& begun) { return begun.name == journalName; });
}

bool AppendJournalStep(FileSystem& files, const std::string& path, const JournalStep& step, bool flushed) {
    return flushed ? files.AppendDurably(path, StepLine(step)) : files.Append(path, StepLine(step));
}

std::optional<RepairJournal> ParseJournal(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty() || lines.front() != kFirstLine) return std::nullopt;
    RepairJournal journal;
    const std::vector<std::pair<std::string_view, std::string*>> fields = {
        {kDataFileKey, &journal.dataFilePath}, {kParkedKey, &journal.parkedPath},
        {kLogKey, &journal.logPath},           {kLogBackupKey, &journal.logBackupPath},
        {kDatabaseKey, &journal.databaseName}, {kServerKey, &journal.serverName},
        {kStartedKey, &journal.started},
    };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t colon = lines[i].find(": ");
        if (colon == std::string_view::npos) continue;
        const std::string_view key = lines[i].substr(0, colon);
        const std::string_view value = lines[i].substr(colon + 2);
        if (key == kDeclinedKey) journal.declinedOnce = value == "yes";
        if (key == kSecondaryKey || key == kOtherLogKey) {
            const std::optional<FilePlace> place = PlaceOf(value);
            if (!place) return std::nullopt;
            (key == kSecondaryKey ? journal.secondaries : journal.otherLogs).push_back(*place);
        }
        if (key == kStepKey) {
            const std::size_t space = value.find(' ');
            if (space != std::string_view::npos)
                journal.steps.push_back({Unescape(value.substr(0, space)), Unescape(value.substr(space + 1))});
        }
        for (const auto& [name, field] : fields) {
            if (key == name) *field = Unescape(value);
        }
    }
    for (const std::string* path : {&journal.dataFilePath, &journal.parkedPath, &journal.logPath, &journal.logBackupPath}) {
        if (path->empty()) return std::nullopt;
    }
    return journal;
}

bool WriteJournal(FileSystem& files, const std::string& path, const RepairJournal& journal, bool replace) {
    const std::string temporary = path + ".new";
    // A temporary file left by a write cut short holds nothing anyone needs.
    files.Delete(temporary);
    if (!files.WriteNew(temporary, FormatJournal(journal))) return false;
    if (replace && files.Exists(path) && !files.Delete(path)) {
        files.Delete(temporary);
        return false;
    }
    if (files.Rename(temporary, path)) return true;
    files.Delete(temporary);
    return false;
}

namespace {

void OfferPutBackInFolderOf(RunFront& front, ReviewFront* answeredBy, FileSystem& files, std::string_view chosenPath) {
    const std::string folder(FolderOf(chosenPath));
    std::vector<std::string> names = files.FileNames(folder);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name.ends_with(kJournalSuffix)) OfferPutBack(front, answeredBy, files, folder + name);
    }
}

}  // namespace

void OfferPutBackOfCutShortRuns(RunFront& front, FileSystem& files, std::string_view chosenPath) {
    OfferPutBackInFolderOf(front, nullptr, files, chosenPath);
}

void OfferPutBackOfCutShortRuns(ReviewFront& front, FileSystem& files, std::string_view chosenPath, bool answeredYes) {
    OfferPutBackInFolderOf(front, answeredYes ? &front : nullptr, files, chosenPath);
}

}  // namespace quenlor
