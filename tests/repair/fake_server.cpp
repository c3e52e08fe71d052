// The server of the repair's unit tests: how it recognises statements, answers reads and changes
// its files and state.

#include "tests/repair/fake_server.h"

#include "platform/errors.h"
#include "repair/server/repair_statements.h"
#include "tests/repair/statement_shapes.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace quenlor {

namespace {

using testing::kAnyDataPath;
using testing::kAnyLogPath;
using testing::kAnyName;
using testing::StatementShapes;

// A 2000-generation server's repair batches, recognised whole.
const StatementShapes& Batches() {
    static const StatementShapes shapes = [] {
        std::vector<std::pair<std::string, std::vector<std::string>>> batches;
        for (int batch = kFirstBatch; batch <= kLastBatch; ++batch)
            batches.emplace_back(std::to_string(batch), BuildBatch(batch, kAnyName, kAnyDataPath, kAnyLogPath));
        batches.emplace_back("1", BuildStubWithoutSize(kAnyName, kAnyDataPath));
        return StatementShapes(std::move(batches));
    }();
    return shapes;
}

// Every other statement of either generation, one at a time; the batches' "USE MASTER" is "use".
const StatementShapes& Statements() {
    static const StatementShapes shapes = [] {
        const std::vector<std::string> attach = BuildAttachRebuildLog(kAnyName, kAnyDataPath);
        const std::vector<std::string> stub = BuildStubWithLog(kAnyName, kAnyDataPath, kAnyLogPath);
        const auto step = [](LogRebuildStep s) { return BuildLogRebuildStep(s, kAnyName, kAnyLogPath); };
        std::vector<std::pair<std::string, std::vector<std::string>>> lines = {
            {"use", {attach.front()}},
            {"version", {BuildVersionRead()}},
            {"row", {BuildDatabaseRowRead(kAnyName)}},
            {"users", {BuildRegisteredFilesRead2000()}},
            {"users", {BuildRegisteredFilesReadLater()}},
            {"list", {BuildPrimaryFileListRead(kAnyDataPath)}},
            // 2000 generation: the reads of a run's end, and batch 2's and 7's statements sent alone.
            {"recovery", {BuildRecoveryModelRead(kAnyName)}},
            {"status", {BuildStatusRead(kAnyName)}},
            {"state", {BuildLiveStateRead(kAnyName)}},
            {"files", {BuildFileListRead(kAnyName)}},
            {"running", {BuildRunningUpdatesRead()}},
            {"configured", {BuildConfiguredUpdatesRead()}},
            {"updates on", {step(LogRebuildStep::UpdatesOn)}},
            {"emergency status", {step(LogRebuildStep::EmergencyStatus)}},
            {"online", {step(LogRebuildStep::Online)}},
            {"rebuild log", {step(LogRebuildStep::RebuildLog)}},
            {"updates off", {BuildUpdatesOff()}},
            // Either generation.
            {"offline", {BuildSetOffline(kAnyName)}},
            {"detach", {BuildDetachDatabase(kAnyName)}},
            // From 2005 on: the emergency repair and the catalogue views.
            {"online", {BuildSetOnline(kAnyName)}},
            {"emergency", {BuildSetEmergency(kAnyName)}},
            {"single", {BuildSetSingleUser(kAnyName)}},
            {"multi", {BuildSetMultiUser(kAnyName)}},
            {"check", {BuildEmergencyRepairCheck(kAnyName)}},
            {"verify", {BuildVerifyingCheck(kAnyName)}},
            {"catalogue", {BuildCatalogueRowRead(kAnyName)}},
            {"state", {BuildStateRead(kAnyName)}},
            {"access", {BuildUserAccessRead(kAnyName)}},
            {"logs", {BuildLogFilesRead(kAnyName)}},
            {"files", {BuildDatabaseFilesRead(kAnyName)}},
            {"mirroring", {BuildMirroringRead(kAnyName)}},
            {"tables", {BuildTablesRead2000(kAnyName)}},
            {"tables", {BuildTablesReadLater(kAnyName)}},
            {"count", {BuildRowCount(kAnyName, kAnyName, kAnyName)}},
            {"encryption", {BuildEncryptionRead(kAnyName, true)}},
            {"encryption", {BuildEncryptionRead(kAnyName, false)}},
        };
        for (std::size_t i = 1; i < attach.size(); ++i) lines.push_back({"attach", {attach[i]}});
        for (std::size_t i = 1; i < stub.size(); ++i) lines.push_back({"stub", {stub[i]}});
        return StatementShapes(std::move(lines));
    }();
    return shapes;
}

bool IsRead(const std::string& label) {
    static const std::set<std::string> reads = {"version",   "row",    "users",     "recovery", "status",
                                                "state",     "files",  "running",   "configured", "catalogue",
                                                "access",    "logs",   "mirroring", "encryption", "list",
                                                "tables",    "count"};
    return reads.count(label) > 0;
}

// What a 2000-generation server answers at the end of a successful repair.
const std::map<std::string, Answer>& Server2000AfterRepair() {
    static const std::map<std::string, Answer> answers = {
        {"status", {"28"}}, {"state", {"ONLINE"}},    {"files", {"2"}},
        {"running", {"0"}}, {"configured", {"0"}}, {"recovery", {"SIMPLE"}},
    };
    return answers;
}

}  // namespace

std::size_t FakeServer::Count(const std::string& execution) const {
    return static_cast<std::size_t>(std::count(executed.begin(), executed.end(), execution));
}

std::string FakeServer::TextOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// As the version read answers it now; a version that cannot be read is taken as 2000's.
bool FakeServer::Later() const {
    const auto read = reads.find("version");
    const Answer answer = read != reads.end() ? read->second : Answer{version};
    if (answer.error || answer.rows.empty()) return false;
    const std::string& text = answer.rows.front();
    const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    if (digits == 0) return false;
    return digits > 2 || std::stoi(text.substr(0, digits)) >= 9;
}

// The number of a 2000-generation server's repair batch; empty for anything else.
std::string FakeServer::BatchLabel() {
    if (Later()) return {};
    std::string label = Batches().LabelOf(lines_);
    if (label == "1") checks_ = 0;
    if (label == "5" || label == "6") label = checks_++ % 2 == 0 ? "5" : "6";
    return label;
}

void FakeServer::Run(bool withoutTimeout) {
    results_.clear();
    messages_.clear();
    // The login's rights and the connection's encryption, read by every run with its first reads:
    // answered as a sysadmin's over an encrypted session, and left out of the sequences compared.
    const auto firstRead = [](const std::string& line) {
        return line == BuildLoginRightsRead(true) || line == BuildLoginRightsRead(false) ||
               line == BuildSessionEncryptionRead();
    };
    if (!lines_.empty() && std::all_of(lines_.begin(), lines_.end(), firstRead)) {
        for (const std::string& line : lines_) {
            results_.push_back(line == BuildSessionEncryptionRead() ? ResultSet{{"encrypt_option"}, {{"TRUE"}}}
                                                                    : ResultSet{{"", ""}, {{"1", "1"}}});
        }
        return;
    }
    unlimited.push_back(withoutTimeout);
    texts.push_back(Text());

    // Each statement to perform with its label: a batch is performed as one.
    std::vector<std::pair<std::string, std::string>> statements;
    if (const std::string batch = BatchLabel(); !batch.empty()) {
        statements.emplace_back(batch, Text());
    } else {
        for (const std::string& line : lines_) {
            const std::string label = Statements().LabelOf({line});
            if (label == "use") continue;
            statements.emplace_back(label.empty() ? "unknown: " + line : label, line);
        }
    }
    std::string labels;
    for (const auto& [label, statement] : statements) labels += (labels.empty() ? "" : "+") + label;
    executed.push_back(labels);
    files_->operations.push_back("execute " + labels);

    std::optional<std::string> firstError;
    for (const auto& [label, statement] : statements) {
        try {
            Perform(label, statement);
        } catch (const DatabaseError& error) {
            if (!firstError) firstError = error.what();
        }
    }
    if (firstError) throw DatabaseError(*firstError);
}

// A test's failure or replacement comes first; the messages a test gives replace the server's own,
// whether the statement succeeds or fails.
void FakeServer::Perform(const std::string& label, const std::string& statement) {
    std::vector<ServerMessage> said;
    const auto say = [&] {
        const auto given = messagesFor.find(label);
        const std::vector<ServerMessage>& messages = given != messagesFor.end() ? given->second : said;
        messages_.insert(messages_.end(), messages.begin(), messages.end());
    };
    try {
        if (const auto failure = failures.find(label); failure != failures.end()) throw DatabaseError(failure->second);
        if (const auto replaced = on.find(label); replaced != on.end()) {
            replaced->second();
        } else {
            Behave(label, statement, said);
        }
    } catch (...) {
        say();
        throw;
    }
    say();
}

void FakeServer::Behave(const std::string& label, const std::string& statement, std::vector<ServerMessage>& said) {
    if (label.rfind("unknown: ", 0) == 0) throw DatabaseError("unknown statement: " + statement);
    if (IsRead(label)) {
        const auto given = reads.find(label);
        const Answer answer = given != reads.end() ? given->second : OwnAnswer(label, statement);
        if (answer.error) throw DatabaseError(*answer.error);
        results_.push_back(AnswerSet(answer));
        return;
    }
    if (Later()) return BehaveLikeLaterServer(label, said);
    BehaveLikeServer2000(label);
}

void FakeServer::BehaveLikeServer2000(const std::string& label) {
    if (label == "1") {
        files_->files[stubData] = "stub";
        files_->files[stubLog] = "stub log";
        for (const std::string& path : stubSecondaries) files_->files[path] = "stub";
    } else if (label == "2" || label == "rebuild log") {
        files_->files[stubLog] = "new log";
    } else if (label == "5") {
        RemoveRowsInTheCheck();
    }
}

void FakeServer::BehaveLikeLaterServer(const std::string& label, std::vector<ServerMessage>& said) {
    if (label == "attach") {
        if (!cleanlyShutDown) {
            registered = attachLeavesDatabase;
            state = "RECOVERY_PENDING";
            throw DatabaseError("Could not open new database 'sales'. CREATE DATABASE is aborted.");
        }
        files_->files[attachLog] = "new log";
        if (attachSaysNewLog) said.push_back({5182, 1, 10, 1, "New log file was created."});
        registered = true;
        state = "ONLINE";
        logFiles = {attachLog};
    } else if (label == "stub") {
        if (files_->Exists(stubData) || files_->Exists(stubLog)) throw DatabaseError("File already exists.");
        files_->files[stubData] = "stub";
        files_->files[stubLog] = "stub log";
        for (const std::string& path : stubSecondaries) files_->files[path] = "stub";
        registered = true;
        state = "ONLINE";
        logFiles = {stubLog};
    } else if (label == "offline") {
        state = "OFFLINE";
    } else if (label == "detach") {
        registered = false;
        state.clear();
    } else if (label == "online") {
        if (!files_->Exists(stubLog)) {
            state = "RECOVERY_PENDING";
            throw DatabaseError("Unable to open the physical file.");
        }
        state = "ONLINE";
    } else if (label == "emergency") {
        state = "EMERGENCY";
    } else if (label == "single" || label == "multi") {
        access = label == "single" ? "SINGLE_USER" : "MULTI_USER";
    } else if (label == "check") {
        if ((state != "EMERGENCY" && state != "ONLINE") || access != "SINGLE_USER")
            throw DatabaseError("Repair statement not processed.");
        files_->files[stubLog] = "new log";
        RemoveRowsInTheCheck();
        said.push_back({5029, 1, 10, 1, "Warning: The log for database 'sales' has been rebuilt."});
        state = "ONLINE";
        if (!checkError.empty()) throw DatabaseError(checkError);
    } else if (label == "verify") {
        // Each error at severity 16, then the summary; the statement fails when it found any.
        const int errors = verifyFinds.empty() ? 0 : verifyFinds.front();
        if (!verifyFinds.empty()) verifyFinds.erase(verifyFinds.begin());
        for (int i = 0; i < errors; ++i)
            said.push_back({8928, 1, 16, 1, "Object ID 5, index ID 0: Page (1:" + std::to_string(200 + i) + ") could not be processed."});
        said.push_back({8989, 1, 10, 1, "CHECKDB found 0 allocation errors and " + std::to_string(errors) +
                                            " consistency errors in database 'sales'."});
        if (errors > 0) throw DatabaseError(said.front().text);
    } else {
        throw DatabaseError("unknown statement: " + label);
    }
}

void FakeServer::RemoveRowsInTheCheck() {
    for (std::vector<std::string>& table : userTables) {
        const auto removed = checkRemoves.find(table[2]);
        if (removed == checkRemoves.end()) continue;
        table[3] = std::to_string(std::stoll(table[3]) - removed->second);
        checkRemoves.erase(removed);
    }
}

Answer FakeServer::OwnAnswer(const std::string& label, const std::string& statement) const {
    const auto ifRegistered = [this](const std::string& value) {
        return registered ? Answer{value} : Answer{};
    };
    if (label == "version") return {version};
    if (label == "tables") {
        Answer answer;
        answer.columns = 4;
        answer.columnNames = {"id", "schema", "name", "rows"};
        answer.table = userTables;
        return answer;
    }
    if (label == "count") {
        for (const std::vector<std::string>& table : userTables) {
            if (statement.ends_with("[" + table[2] + "]")) return {table[3]};
        }
        return Refused("Invalid object name.");
    }
    if (label == "row") return ifRegistered("sales");
    if (label == "users") return FileRows(registeredFiles);
    if (label == "list") return PrimaryList(primaryList);
    if (!Later()) {
        const auto usual = Server2000AfterRepair().find(label);
        return usual != Server2000AfterRepair().end() ? usual->second : Refused("unknown statement: " + label);
    }
    if (label == "catalogue") return ifRegistered("sales");
    if (label == "state") return ifRegistered(state);
    if (label == "access") return ifRegistered(access);
    if (label == "logs") {
        Answer answer;
        answer.rows = logFiles;
        return answer;
    }
    if (label == "files") {
        if (state != "ONLINE" && state != "EMERGENCY") return Refused("Database 'sales' cannot be opened.");
        return {"2"};
    }
    // Neither mirrored, nor encrypted, nor in an availability group.
    if (label == "mirroring") return ifRegistered("");
    if (label == "encryption") return registered ? RowOf({"0", ""}) : Answer{};
    return Refused("unknown statement: " + label);
}

}  // namespace quenlor
