#include "platform/posix/posix_file_system.h"

#include "repair/run/repair_procedure.h"
#include "repair/files/safety_copy.h"
#include "tests/support/interrupted_work.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace quenlor {
namespace {

namespace fs = std::filesystem;

class PosixFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quenlor-fs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& content) {
        const fs::path path = dir / name;
        std::ofstream(path) << content;
        return path.string();
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir;
    PosixFileSystem files;
};

TEST_F(PosixFileSystemTest, ExistsOnlyForRegularFiles) {
    const std::string file = Write("a.mdf", "data");
    fs::create_directory(dir / "folder.mdf");
    fs::create_symlink(file, dir / "link.mdf");
    EXPECT_TRUE(files.Exists(file));
    EXPECT_TRUE(files.Exists((dir / "link.mdf").string()));
    EXPECT_FALSE(files.Exists((dir / "folder.mdf").string()));
    EXPECT_FALSE(files.Exists((dir / "missing.mdf").string()));
    EXPECT_FALSE(files.Exists(""));
}

TEST_F(PosixFileSystemTest, RenameNeverOverwrites) {
    const std::string from = Write("a.mdf", "real data");
    const std::string taken = Write("taken.mdf1", "leftover");
    const std::string to = (dir / "a.mdf1").string();

    EXPECT_FALSE(files.Rename(from, taken));
    EXPECT_EQ(Read(from), "real data");
    EXPECT_EQ(Read(taken), "leftover");

    EXPECT_TRUE(files.Rename(from, to));
    EXPECT_FALSE(files.Exists(from));
    EXPECT_EQ(Read(to), "real data");

    EXPECT_FALSE(files.Rename(from, (dir / "b.mdf").string()));  // source missing
    EXPECT_FALSE(files.Rename(to, (dir / "no-such-folder" / "a.mdf").string()));
    EXPECT_FALSE(files.Rename("", to));
    EXPECT_EQ(Read(to), "real data");
}

TEST_F(PosixFileSystemTest, DeleteReportsWhetherAFileWent) {
    const std::string file = Write("stub.mdf", "stub");
    EXPECT_TRUE(files.Delete(file));
    EXPECT_FALSE(files.Exists(file));
    EXPECT_FALSE(files.Delete(file));
    EXPECT_FALSE(files.Delete(""));
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(files.Delete((dir / "folder").string()));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

TEST_F(PosixFileSystemTest, CopyToNewIsByteIdenticalAndReportsProgress) {
    // More than one copy step, with bytes of every value.
    std::string content(std::size_t{65} << 20, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 131 % 256);
    const std::string from = Write("big.mdf", content);
    const std::string to = (dir / "big.mdf.before-repair").string();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    ASSERT_TRUE(files.CopyToNew(from, to, [&](std::uint64_t done, std::uint64_t total) {
        progress.emplace_back(done, total);
    }));
    std::ifstream copied(to, std::ios::binary);
    std::ostringstream copiedContent;
    copiedContent << copied.rdbuf();
    EXPECT_TRUE(copiedContent.str() == content);
    EXPECT_EQ(files.FileSize(to), content.size());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(std::uint64_t{content.size()}, std::uint64_t{content.size()}));
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LT(progress[i - 1].first, progress[i].first);
}

TEST_F(PosixFileSystemTest, CopyToNewNeverOverwritesAndLeavesNothingWhenItFails) {
    const std::string from = Write("a.mdf", "data");
    const std::string taken = Write("a.mdf.before-repair", "earlier copy");
    const auto ignore = [](std::uint64_t, std::uint64_t) {};
    EXPECT_FALSE(files.CopyToNew(from, taken, ignore));
    EXPECT_EQ(Read(taken), "earlier copy");

    const struct {
        std::string what, from, to;
    } failures[] = {
        {"missing source", (dir / "missing.mdf").string(), (dir / "x1").string()},
        {"a folder as source", dir.string(), (dir / "x2").string()},
        {"target in a missing folder", from, (dir / "no" / "x3").string()},
        {"empty target", from, ""},
    };
    for (const auto& f : failures) {
        EXPECT_FALSE(files.CopyToNew(f.from, f.to, ignore)) << f.what;
        if (!f.to.empty()) {
            EXPECT_FALSE(fs::exists(f.to)) << f.what;
        }
    }
    const std::string empty = Write("empty.mdf", "");
    EXPECT_TRUE(files.CopyToNew(empty, (dir / "empty.copy").string(), ignore));
    EXPECT_EQ(files.FileSize((dir / "empty.copy").string()), 0u);
}

TEST_F(PosixFileSystemTest, FlushTakesFilesAndFolders) {
    const std::string file = Write("a.mdf", "data");
    const struct {
        std::string path;
        bool flushed;
    } cases[] = {
        {file, true},
        {dir.string(), true},
        {dir.string() + "/", true},
        {(dir / "missing.mdf").string(), false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(files.Flush(c.path), c.flushed) << c.path;
    EXPECT_EQ(Read(file), "data");
}

// A file of whole MiB, each filled with its own number, so that a misplaced step shows.
std::string WriteNumberedMebibytes(const fs::path& path, std::size_t mebibytes) {
    std::ofstream out(path, std::ios::binary);
    std::string block(std::size_t{1} << 20, '\0');
    for (std::size_t i = 0; i < mebibytes; ++i) {
        for (std::size_t j = 0; j < block.size(); ++j) block[j] = static_cast<char>((i * 7 + j * 13) % 251);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return path.string();
}

bool SameContent(const std::string& a, const std::string& b) {
    std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
    std::vector<char> x(std::size_t{1} << 20), y(std::size_t{1} << 20);
    while (left && right) {
        left.read(x.data(), static_cast<std::streamsize>(x.size()));
        right.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (left.gcount() != right.gcount() || !std::equal(x.begin(), x.begin() + left.gcount(), y.begin())) return false;
    }
    return !left && !right;
}

// The durable copy on this file system: the copy under its final name, whole, nothing left
// under its unfinished name; a taken name is never replaced.
TEST_F(PosixFileSystemTest, DurableCopyLandsUnderItsNameWithNothingUnfinishedLeft) {
    const std::string from = WriteNumberedMebibytes(dir / "sales_Data.mdf", 3);
    const std::string copy = (dir / "sales_Data.mdf.before-repair").string();
    std::uint64_t last = 0;
    ASSERT_TRUE(CopyDurably(files, from, copy, [&](std::uint64_t done, std::uint64_t) { last = done; }));
    EXPECT_TRUE(SameContent(from, copy));
    EXPECT_EQ(last, std::uint64_t{3} << 20);
    EXPECT_FALSE(fs::exists(copy + ".partial"));

    const std::string taken = Write("taken.before-repair", "earlier copy");
    EXPECT_FALSE(CopyDurably(files, from, taken, [](std::uint64_t, std::uint64_t) {}));
    EXPECT_EQ(Read(taken), "earlier copy");
    EXPECT_FALSE(fs::exists(taken + ".partial"));
}

// A kill in the middle of the copy leaves nothing under the name the report tells the user to
// keep; the next run removes what was left under the unfinished name and copies afresh.
TEST_F(PosixFileSystemTest, KilledCopyLeavesNothingUnderTheTrustedName) {
    const std::string from = WriteNumberedMebibytes(dir / "sales_Data.mdf", 192);
    const std::string copy = (dir / "sales_Data.mdf.before-repair").string();
    const testing::Interruption killed = testing::KillWhileWriting(
        [&] { CopyDurably(files, from, copy, [](std::uint64_t, std::uint64_t) {}); }, copy + ".partial");
    ASSERT_TRUE(killed.killedWhileWriting);
    EXPECT_FALSE(fs::exists(copy));
    ASSERT_TRUE(fs::exists(copy + ".partial"));

    const CopyPlace place = SafetyCopyPlaceFor(from, files);
    EXPECT_EQ(place.copy, copy);
    EXPECT_EQ(RemoveUnfinishedCopies(place.unfinished, files), std::vector<std::string>{copy + ".partial"});
    EXPECT_FALSE(fs::exists(copy + ".partial"));
    ASSERT_TRUE(CopyDurably(files, from, copy, [](std::uint64_t, std::uint64_t) {}));
    EXPECT_TRUE(SameContent(from, copy));
}

TEST_F(PosixFileSystemTest, SizesAndFreeSpace) {
    EXPECT_EQ(files.FileSize(Write("a.mdf", "12345")), 5u);
    EXPECT_EQ(files.FileSize((dir / "missing").string()), std::nullopt);
    EXPECT_EQ(files.FileSize(dir.string()), std::nullopt);
    // What an unprivileged writer may use, read between two readings of the standard library's: the
    // tests running beside this one write and remove files on the same disk meanwhile.
    const std::uintmax_t before = fs::space(dir).available;
    const std::optional<std::uint64_t> free = files.FreeSpace(dir.string());
    const std::uintmax_t after = fs::space(dir).available;
    ASSERT_TRUE(free.has_value());
    constexpr std::uintmax_t kBesideThisTest = std::uintmax_t{256} << 20;
    EXPECT_GE(*free + kBesideThisTest, std::min(before, after));
    EXPECT_LE(*free, std::max(before, after) + kBesideThisTest);
    EXPECT_EQ(files.FreeSpace((dir / "missing").string()), std::nullopt);
}

TEST_F(PosixFileSystemTest, WriteNewNeverOverwrites) {
    const std::string path = (dir / "sales_repair_20261215-090507.txt").string();
    EXPECT_TRUE(files.WriteNew(path, "报告\n"));
    EXPECT_EQ(Read(path), "报告\n");
    EXPECT_FALSE(files.WriteNew(path, "other"));
    EXPECT_EQ(Read(path), "报告\n");
    EXPECT_FALSE(files.WriteNew((dir / "no" / "r.txt").string(), "x"));

    // A journal's steps go at the end of an existing file only.
    EXPECT_TRUE(files.AppendDurably(path, "step: 09:05:07 移开\n"));
    EXPECT_EQ(Read(path), "报告\nstep: 09:05:07 移开\n");
    EXPECT_FALSE(files.AppendDurably((dir / "missing.txt").string(), "x"));
    EXPECT_FALSE(fs::exists(dir / "missing.txt"));
}

TEST_F(PosixFileSystemTest, ReadsTextAndNamesTheRegularFilesOfAFolder) {
    const std::string content = std::string("journal\0\n", 9) + std::string(10000, 'j');
    const std::string path = (dir / "销售_Data.mdf.repair-journal").string();
    ASSERT_TRUE(files.WriteNew(path, content));
    EXPECT_EQ(files.ReadText(path), content);
    EXPECT_EQ(files.ReadText((dir / "missing").string()), std::nullopt);
    EXPECT_EQ(files.ReadText(dir.string()), std::nullopt);
    Write("a.mdf", "a");
    fs::create_directories(dir / "sub.repair-journal");
    for (const std::string& folder : {dir.string(), dir.string() + "/"}) {
        std::vector<std::string> names = files.FileNames(folder);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a.mdf", "销售_Data.mdf.repair-journal"})) << folder;
    }
    EXPECT_TRUE(files.FileNames((dir / "missing").string()).empty());
}

// The first pages of a data file: at most the bytes asked for, fewer from a shorter file, all
// bytes as they stand (zeros included); nothing from a missing file or a folder.
TEST_F(PosixFileSystemTest, ReadsUpToTheGivenNumberOfBytesFromAFilesStart) {
    std::string pages(10 * 8192 + 100, '\0');
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = static_cast<char>(i * 7 % 251);
    const std::string big = Write("big.mdf", pages);
    const std::string small = Write("small.mdf", pages.substr(0, 3000));
    const std::string empty = Write("empty.mdf", "");
    fs::create_directory(dir / "folder.mdf");
    const struct {
        std::string path;
        std::size_t maxBytes;
        std::optional<std::string> expected;
    } cases[] = {
        {big, 10 * 8192, pages.substr(0, 10 * 8192)},
        {big, 0, std::string()},
        {small, 10 * 8192, pages.substr(0, 3000)},
        {empty, 10 * 8192, std::string()},
        {(dir / "missing.mdf").string(), 10, std::nullopt},
        {(dir / "folder.mdf").string(), 10, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(files.ReadStart(c.path, c.maxBytes), c.expected) << c.path << " " << c.maxBytes;
}

// The obstacles to a repair come from the permission bits as each account's uid and groups are: the
// running user's on the folder, the data file's owner's, and the server's account's where the system
// knows it (here nobody stands for mssql).
TEST_F(PosixFileSystemTest, ObstaclesComeFromEachAccountsPermissionBits) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the files are given to another user (CI runs as root)";
    constexpr uid_t kNobody = 65534;
    using Kind = FileObstacle::Kind;
    struct Case {
        std::string what;
        uid_t fileOwner;
        mode_t fileMode;
        uid_t folderOwner;
        mode_t folderMode;
        std::vector<Kind> obstacles;
    };
    const Case cases[] = {
        {"the server's account owns both", kNobody, 0660, kNobody, 0770, {}},
        {"a read-only data file", kNobody, 0440, kNobody, 0770, {Kind::ReadOnly, Kind::ServerAccountCannot}},
        {"the owner cannot reach the folder", kNobody, 0660, 0, 0700, {Kind::OwnerCannotRead, Kind::ServerAccountCannot}},
        {"the server's account may not write the file", 0, 0644, kNobody, 0770, {Kind::ServerAccountCannot}},
        {"the server's account may not create files beside it", kNobody, 0660, 0, 0755, {Kind::ServerAccountCannot}},
    };
    const PosixFileSystem withServerAccount("nobody");
    for (const Case& c : cases) {
        const fs::path folder = dir / "data";
        fs::create_directories(folder);
        const std::string file = (folder / "sales.mdf").string();
        std::ofstream(file) << "data";
        ASSERT_EQ(::chown(file.c_str(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        std::vector<Kind> found;
        for (const FileObstacle& obstacle : withServerAccount.ObstaclesFor(file)) found.push_back(obstacle.kind);
        EXPECT_EQ(found, c.obstacles) << c.what;
        // Without such an account only the owner's and the running user's rights count.
        std::vector<Kind> withoutAccount;
        for (const FileObstacle& obstacle : PosixFileSystem("no-such-account-here").ObstaclesFor(file))
            withoutAccount.push_back(obstacle.kind);
        std::vector<Kind> expected = c.obstacles;
        expected.erase(std::remove(expected.begin(), expected.end(), Kind::ServerAccountCannot), expected.end());
        EXPECT_EQ(withoutAccount, expected) << c.what;
        fs::remove_all(folder);
    }
    EXPECT_EQ(files.ObstaclesFor((dir / "missing.mdf").string()).front().kind, Kind::Unreadable);
}

}  // namespace
}  // namespace quenlor
