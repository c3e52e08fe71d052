// One whole repair run without the window: the repair procedure with a scripted front,
// the real query component and real files. Exits 0 when the run ends with "修复完成".
//
//   QUENLOR_BENCH_PASSWORD=... repair_once SERVER LOGIN DATA_FILE [DATABASE]
//   repair_once --print-batches DATABASE DATA_FILE LOG_FILE   (the eight batches, each ended by "go")

#include "platform/errors.h"
#include "platform/odbc/odbc_query.h"
#include "platform/posix/posix_file_system.h"
#include "repair/setup/name_derivation.h"
#include "repair/run/repair_procedure.h"
#include "repair/server/repair_statements.h"
#include "repair/telling/repair_texts.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace quenlor;

// A front that repairs whatever file it is given (yes to the check's questions) and keeps the texts
// of the run's end.
class ScriptedFront : public RunFront {
public:
    void FileChosen(const DataFileChoice&) override {}
    void RunStarted() override {}
    bool Ask(Question, const std::string&) override { return true; }
    void ShowStatus(StatusText) override {}
    void ShowProgress(std::optional<int>) override {}
    void Tell(const std::string& text) override { shown.push_back(text); }
    void RequireSafetyCopy(bool) override {}
    void OfferStop(const std::string&, std::function<void()>) override {}
    void WithdrawStop() override {}
    void RunEnded(const RunEnd& end) override {
        for (const EndNotice& notice : end.notices) shown.push_back(notice.text);
    }

    std::vector<std::string> shown;
};

int PrintBatches(const std::string& database, const std::string& dataFile, const std::string& logFile) {
    for (int batch = kFirstBatch; batch <= kLastBatch; ++batch) {
        for (const auto& statement : BuildBatch(batch, database, dataFile, logFile)) std::cout << statement << "\n";
        std::cout << "go\n";
    }
    return 0;
}

int RepairOnce(const std::string& server, const std::string& login, const std::string& dataFile,
               std::string database) {
    const char* password = std::getenv("QUENLOR_BENCH_PASSWORD");
    if (password == nullptr) {
        std::cerr << "repair_once: QUENLOR_BENCH_PASSWORD is not set\n";
        return 2;
    }
    const SourceNames names = DeriveSourceNames(dataFile);
    if (database.empty()) database = names.SourceBaseName;

    RunRequest request;
    request.dataFilePath = dataFile;
    request.databaseName = database;
    request.serverName = server;
    request.login = login;
    request.password = SecretText(password);
    // The benchmark of whole runs measures the batches; the safety copy has a benchmark of its own.
    request.safetyCopy = false;
    ScriptedFront front;
    OdbcQuery query;
    PosixFileSystem files;
    RunRepair(request, front, query, files);

    const bool done = front.shown == std::vector<std::string>{std::string(RepairText::kRepairDone)};
    if (!done) {
        for (const auto& text : front.shown) std::cerr << "repair_once: " << text << "\n";
    }
    return done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 4 && args[0] == "--print-batches") return PrintBatches(args[1], args[2], args[3]);
        if (args.size() == 3 || args.size() == 4) {
            return RepairOnce(args[0], args[1], args[2], args.size() == 4 ? args[3] : "");
        }
    } catch (const quenlor::Exception& error) {
        std::cerr << "repair_once: " << error.what() << "\n";
        return 1;
    }
    std::cerr << "usage: repair_once SERVER LOGIN DATA_FILE [DATABASE] (password in QUENLOR_BENCH_PASSWORD)\n"
                 "       repair_once --print-batches DATABASE DATA_FILE LOG_FILE\n";
    return 2;
}
