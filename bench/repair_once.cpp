// One whole repair run without the window: the repair procedure with a scripted window,
// the real query component and real files. Exits 0 when the run ends with "修复完成".
//
//   QUENLOR_BENCH_PASSWORD=... repair_once SERVER LOGIN DATA_FILE [DATABASE]
//   repair_once --print-batches DATABASE DATA_FILE LOG_FILE   (the eight batches, each ended by "go")

#include "platform/errors.h"
#include "platform/odbc/odbc_query.h"
#include "platform/posix/posix_file_system.h"
#include "repair/name_derivation.h"
#include "repair/repair_procedure.h"
#include "repair/repair_statements.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace quenlor;

// The window as a user leaves it after choosing the data file and filling in the fields.
class ScriptedWindow : public WindowServices {
public:
    ScriptedWindow(std::string server, std::string login, std::string password, std::string database,
                   std::string dataFile)
        : server_(std::move(server)), login_(std::move(login)), password_(std::move(password)),
          database_(std::move(database)), dataFile_(std::move(dataFile)) {}

    std::string ServerName() const override { return server_; }
    std::string UserName() const override { return login_; }
    std::string Password() const override { return password_; }
    std::string DatabaseName() const override { return database_; }
    void SetEdit1Text(const std::string&) override {}
    void SetDatabaseName(const std::string& text) override { database_ = text; }
    void SetFileLine(const std::string&) override {}
    void SetButton2Caption(const std::string&) override {}
    void SetButton2Enabled(bool) override {}
    bool RunOpenDialog() override { return true; }
    std::string OpenDialogFileName() const override { return dataFile_; }
    void ShowInformation(const std::string& text) override { shown.push_back(text); }
    void ShowError(const std::string& message) override { shown.push_back(message); }
    void ShowStop(const std::string& text) override { shown.push_back(text); }
    // The benchmark repairs whatever file it is given: yes to the check's questions.
    bool Ask(Question, const std::string&) override { return true; }
    bool ConfirmPlan(const std::string&) override { return true; }
    // The benchmark of whole runs measures the batches; the safety copy has a benchmark of its own.
    bool SafetyCopyWanted() const override { return false; }
    void RequireSafetyCopy(bool) override {}
    void ShowStatus(std::function<std::string(std::chrono::seconds)>) override {}
    void ShowProgress(std::optional<int>) override {}
    void OfferStop(const std::string&, std::function<void()>) override {}
    void ShowResult(const std::string& text, const std::string&, const std::string&) override { shown.push_back(text); }

    std::vector<std::string> shown;

private:
    std::string server_, login_, password_, database_, dataFile_;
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

    ScriptedWindow window(server, login, password, database, dataFile);
    OdbcQuery query;
    PosixFileSystem files;
    RunRepair(window, query, files, names.SourceDir);

    const bool done = window.shown == std::vector<std::string>{std::string(RepairText::kRepairDone)};
    if (!done) {
        for (const auto& text : window.shown) std::cerr << "repair_once: " << text << "\n";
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
