// A repair run killed in the middle of its safety copy of a large data file: the real repair
// procedure, the real query component and real files against the stand-in server, in a child
// process that is killed (SIGKILL) while the copy is being written. The front is scripted.

#include "platform/odbc/odbc_query.h"
#include "platform/posix/posix_file_system.h"
#include "repair/files/repair_journal.h"
#include "repair/run/repair_procedure.h"
#include "repair/telling/repair_texts.h"
#include "tests/support/data_file_pages.h"
#include "tests/support/interrupted_work.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quenlor {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMebibyte = std::size_t{1} << 20;
constexpr std::size_t kDataFileMebibytes = 300;

// Byte j of MiB i of the data file.
char DataByte(std::size_t i, std::size_t j) {
    return static_cast<char>((i * 7 + j * 13) % 251);
}

// The data file's bytes, after its first pages when it has them.
void WriteDataFile(const fs::path& path, const std::string& firstPages = {}) {
    std::ofstream out(path, std::ios::binary);
    std::string block(kMebibyte, '\0');
    for (std::size_t i = 0; i < kDataFileMebibytes; ++i) {
        for (std::size_t j = 0; j < kMebibyte; ++j) block[j] = DataByte(i, j);
        if (i == 0) block.replace(0, firstPages.size(), firstPages);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

// True when the file holds the whole data file, byte for byte.
bool HoldsTheWholeDataFile(const fs::path& path, const std::string& firstPages = {}) {
    std::ifstream in(path, std::ios::binary);
    std::string block(kMebibyte, '\0');
    for (std::size_t i = 0; i < kDataFileMebibytes; ++i) {
        if (!in.read(block.data(), static_cast<std::streamsize>(block.size()))) return false;
        if (i == 0 && block.compare(0, firstPages.size(), firstPages) != 0) return false;
        for (std::size_t j = i == 0 ? firstPages.size() : 0; j < kMebibyte; ++j)
            if (block[j] != DataByte(i, j)) return false;
    }
    return in.peek() == std::char_traits<char>::eof();
}

// A front that answers yes to every question and records the questions and what it is told.
class YesFront : public RunFront {
public:
    std::vector<std::string> shown;

    void FileChosen(const DataFileChoice&) override {}
    void RunStarted() override {}
    bool Ask(Question, const std::string& text) override {
        shown.push_back("ask: " + text);
        return true;
    }
    void ShowStatus(StatusText) override {}
    void ShowProgress(std::optional<int>) override {}
    void Tell(const std::string& text) override { shown.push_back("info: " + text); }
    void RequireSafetyCopy(bool) override {}
    void OfferStop(const std::string&, std::function<void()>) override {}
    void WithdrawStop() override {}
    void RunEnded(const RunEnd& end) override {
        for (const EndNotice& notice : end.notices) shown.push_back("end: " + notice.text);
    }
};

// The repair of the database sales from that data file with its safety copy, every question answered yes.
void RepairWithTheCopy(const fs::path& dataFile, const testing::TestServer& server) {
    RunRequest request;
    request.dataFilePath = dataFile.string();
    request.databaseName = "sales";
    request.serverName = server.Address();
    request.login = server.Login();
    request.password = SecretText(server.Password());
    request.safetyCopy = true;
    YesFront front;
    OdbcQuery query;
    query.SetConnectionTimeout(std::chrono::seconds(5));
    PosixFileSystem files;
    RunRepair(request, front, query, files);
}

class InterruptedCopy : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("quenlor-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

// Whichever procedure the server's version picks, the name the report tells the user to keep
// never holds a part of the data file: either there is no file of that name or it is whole. The
// run's journal is left, and choosing the data file again offers to put the files back.
TEST_F(InterruptedCopy, KilledRunLeavesNoCopyOrAWholeOne) {
    struct Case {
        std::string server;
        std::vector<std::string> serverArgs;
    };
    const std::vector<Case> cases = {{"2000", {}}, {"2019", {"--product-version", "15.0.2000.5"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        const fs::path dataFile = folder / c.server / "sales_Data.mdf";
        const fs::path copy = dataFile.string() + ".before-repair";
        const fs::path unfinished = copy.string() + ".partial";
        fs::create_directories(dataFile.parent_path());
        WriteDataFile(dataFile);
        testing::TestServerOptions options;
        options.extraArgs = c.serverArgs;
        testing::TestServer server(options);

        // The data file has no header: the front's yes goes on all the same.
        const testing::Interruption killed =
            testing::KillWhileWriting([&] { RepairWithTheCopy(dataFile, server); }, unfinished.string());

        ASSERT_TRUE(killed.killedWhileWriting);
        EXPECT_TRUE(!fs::exists(copy) || HoldsTheWholeDataFile(copy));
        // Here the kill came before the copy was whole: all of it is under the unfinished name.
        EXPECT_FALSE(fs::exists(copy));
        ASSERT_TRUE(fs::exists(unfinished));
        EXPECT_LE(fs::file_size(unfinished), kDataFileMebibytes * kMebibyte);
        // The data file itself is whole, at its place or parked.
        const fs::path parked = folder / c.server / "sales_Data.mdf1";
        EXPECT_TRUE(HoldsTheWholeDataFile(fs::exists(dataFile) ? dataFile : parked));

        const fs::path journal = JournalPathFor(dataFile.string());
        ASSERT_TRUE(fs::exists(journal));
        YesFront front;
        PosixFileSystem files;
        OfferPutBackOfCutShortRuns(front, files, dataFile.string());
        ASSERT_EQ(front.shown.size(), 2u);
        EXPECT_EQ(front.shown[0].rfind("ask: ", 0), 0u);
        EXPECT_EQ(front.shown[1], "info: " + std::string(RepairText::kCutShortFilesBack));
        EXPECT_TRUE(HoldsTheWholeDataFile(dataFile));
        EXPECT_FALSE(fs::exists(parked));
        EXPECT_FALSE(fs::exists(journal));
    }
}

// A database of two data files, killed while the second one's copy is written (the data files
// already parked, on a 2000-generation server): the journal lists both, and choosing the data file
// again puts every file back, whole.
TEST_F(InterruptedCopy, KilledDuringTheSecondFilesCopyEveryFileComesBack) {
    const fs::path dataFile = folder / "sales_Data.mdf";
    const fs::path secondary = folder / "sales_2.ndf";
    const std::string primary = testing::DataFileBytes(
        {.files = {{1, "sales", dataFile.string(), false}, {2, "sales_log", (folder / "sales_log.ldf").string(), true},
                   {3, "sales_2", secondary.string(), false}}});
    const std::string secondaryPages =
        testing::DataFileBytes({.kind = DataFileKind::SecondaryData, .fileId = 3, .pages = 2, .belongsTo = "sales"});
    std::ofstream(dataFile, std::ios::binary) << primary;
    WriteDataFile(secondary, secondaryPages);
    testing::TestServer server;

    const testing::Interruption killed = testing::KillWhileWriting([&] { RepairWithTheCopy(dataFile, server); },
                                                                   secondary.string() + ".before-repair.partial");
    ASSERT_TRUE(killed.killedWhileWriting);
    ASSERT_TRUE(fs::exists(folder / "sales_2.ndf1"));

    YesFront front;
    PosixFileSystem files;
    OfferPutBackOfCutShortRuns(front, files, dataFile.string());
    ASSERT_EQ(front.shown.size(), 2u);
    EXPECT_EQ(front.shown[1], "info: " + std::string(RepairText::kCutShortFilesBack));
    std::ifstream in(dataFile, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), primary);
    EXPECT_TRUE(HoldsTheWholeDataFile(secondary, secondaryPages));
    EXPECT_FALSE(fs::exists(folder / "sales_2.ndf1") || fs::exists(folder / "sales_Data.mdf1"));
    EXPECT_FALSE(fs::exists(JournalPathFor(dataFile.string())));
}

}  // namespace
}  // namespace quenlor
