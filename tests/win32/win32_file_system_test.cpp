#include "platform/win32/win32_file_system.h"
#include "platform/win32/wide_text.h"
#include "repair/files/safety_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quenlor {
namespace {

// A folder of its own under the Windows temporary folder, with Windows paths (backslashes).
class Win32FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        dir = Narrow(temp) + "quenlor-fs-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
              std::to_string(GetCurrentProcessId()) + "\\";
        ASSERT_TRUE(CreateDirectoryW(Widen(dir).c_str(), nullptr));
    }
    void TearDown() override {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW(Widen(dir + "*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring path = Widen(dir) + found.cFileName;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveDirectoryW(path.c_str());
                else DeleteFileW(path.c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(Widen(dir).c_str());
    }

    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = dir + name;
        std::ofstream(Widen(path).c_str(), std::ios::binary) << content;
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(Widen(path).c_str(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string dir;
    Win32FileSystem files;
};

TEST_F(Win32FileSystemTest, ExistsOnlyForFiles) {
    const std::string file = Write("a.mdf", "data");
    ASSERT_TRUE(CreateDirectoryW(Widen(dir + "folder.mdf").c_str(), nullptr));
    EXPECT_TRUE(files.Exists(file));
    EXPECT_TRUE(files.Exists(Write("销售_Data.MDF", "data")));
    EXPECT_FALSE(files.Exists(dir + "folder.mdf"));
    EXPECT_FALSE(files.Exists(dir + "missing.mdf"));
    EXPECT_FALSE(files.Exists(dir));
    EXPECT_FALSE(files.Exists(""));
}

TEST_F(Win32FileSystemTest, RenameNeverOverwrites) {
    const std::string from = Write("a.mdf", "real data");
    const std::string taken = Write("taken.mdf1", "leftover");
    const std::string to = dir + "a.mdf1";

    EXPECT_FALSE(files.Rename(from, taken));
    EXPECT_EQ(Read(from), "real data");
    EXPECT_EQ(Read(taken), "leftover");

    EXPECT_TRUE(files.Rename(from, to));
    EXPECT_FALSE(files.Exists(from));
    EXPECT_EQ(Read(to), "real data");

    EXPECT_FALSE(files.Rename(from, dir + "b.mdf"));  // source missing
    EXPECT_FALSE(files.Rename(to, dir + "no-such-folder\\a.mdf"));
    EXPECT_FALSE(files.Rename("", to));
    EXPECT_FALSE(files.Rename(to, ""));
    EXPECT_EQ(Read(to), "real data");
}

TEST_F(Win32FileSystemTest, RenameTakesChineseNames) {
    const std::string from = Write("销售_Data.MDF", "real data");
    EXPECT_TRUE(files.Rename(from, dir + "销售_Data.mdf1"));
    EXPECT_EQ(Read(dir + "销售_Data.mdf1"), "real data");
}

TEST_F(Win32FileSystemTest, DeleteReportsWhetherAFileWent) {
    const std::string file = Write("stub.mdf", "stub");
    EXPECT_TRUE(files.Delete(file));
    EXPECT_FALSE(files.Exists(file));
    EXPECT_FALSE(files.Delete(file));
    EXPECT_FALSE(files.Delete(""));
    ASSERT_TRUE(CreateDirectoryW(Widen(dir + "folder").c_str(), nullptr));
    EXPECT_FALSE(files.Delete(dir + "folder"));
    EXPECT_NE(GetFileAttributesW(Widen(dir + "folder").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The safety copy's file functions: a byte-identical copy that never replaces a file, sizes,
// free space, and a new file that is never written over an old one.
TEST_F(Win32FileSystemTest, CopiesWritesAndMeasuresWithoutOverwriting) {
    const std::string content = std::string("data\0\x01", 6) + std::string(3 * 1024 * 1024, 'd');
    const std::string source = Write("销售_Data.mdf", content);
    std::uint64_t lastCopied = 0;
    std::uint64_t lastTotal = 0;
    const auto progress = [&](std::uint64_t copied, std::uint64_t total) {
        EXPECT_GE(copied, lastCopied);
        lastCopied = copied;
        lastTotal = total;
    };
    EXPECT_TRUE(files.CopyToNew(source, dir + "销售_Data.mdf.before-repair", progress));
    EXPECT_EQ(Read(dir + "销售_Data.mdf.before-repair"), content);
    EXPECT_EQ(lastCopied, content.size());
    EXPECT_EQ(lastTotal, content.size());

    const std::string taken = Write("taken", "keep me");
    EXPECT_FALSE(files.CopyToNew(source, taken, progress));
    EXPECT_EQ(Read(taken), "keep me");
    EXPECT_FALSE(files.CopyToNew(dir + "missing.mdf", dir + "copy", progress));
    EXPECT_FALSE(files.Exists(dir + "copy"));

    EXPECT_EQ(files.FileSize(source), content.size());
    EXPECT_EQ(files.FileSize(dir + "missing.mdf"), std::nullopt);
    ASSERT_TRUE(files.FreeSpace(dir).has_value());
    EXPECT_GT(*files.FreeSpace(dir), 0u);

    EXPECT_TRUE(files.WriteNew(dir + "report.txt", "报告"));
    EXPECT_EQ(Read(dir + "report.txt"), "报告");
    EXPECT_FALSE(files.WriteNew(taken, "over it"));
    EXPECT_EQ(Read(taken), "keep me");
}

// The flush of a file and of a folder (whose renames are written through), and the repair's
// durable copy on Windows' file functions: whole under its final name, nothing left under its
// unfinished name, a taken name never replaced.
TEST_F(Win32FileSystemTest, DurableCopyLandsUnderItsNameWithNothingUnfinishedLeft) {
    const std::string content = std::string("data\0\x01", 6) + std::string(3 * 1024 * 1024, 'd');
    const std::string source = Write("销售_Data.mdf", content);
    EXPECT_TRUE(files.Flush(source));
    EXPECT_TRUE(files.Flush(dir));
    EXPECT_FALSE(files.Flush(dir + "missing.mdf"));
    EXPECT_FALSE(files.Flush(""));

    const std::string copy = dir + "销售_Data.mdf.before-repair";
    std::uint64_t last = 0;
    ASSERT_TRUE(CopyDurably(files, source, copy, [&](std::uint64_t done, std::uint64_t) { last = done; }));
    EXPECT_EQ(Read(copy), content);
    EXPECT_EQ(last, content.size());
    EXPECT_FALSE(files.Exists(copy + ".partial"));

    const std::string taken = Write("taken.before-repair", "keep me");
    EXPECT_FALSE(CopyDurably(files, source, taken, [](std::uint64_t, std::uint64_t) {}));
    EXPECT_EQ(Read(taken), "keep me");
    EXPECT_FALSE(files.Exists(taken + ".partial"));

    // What a stopped run left under an unfinished name goes, and its number is free again.
    Write("销售_Data.mdf.before-repair-2.partial", "half");
    const CopyPlace place = SafetyCopyPlaceFor(source, files);
    EXPECT_EQ(place.copy, copy + "-2");
    EXPECT_EQ(RemoveUnfinishedCopies(place.unfinished, files), std::vector<std::string>{copy + "-2.partial"});
    EXPECT_FALSE(files.Exists(copy + "-2.partial"));
}

TEST_F(Win32FileSystemTest, ReadsTextAndNamesTheFilesOfAFolder) {
    const std::string content = std::string("journal\0\r\n", 10) + std::string(10000, 'j');
    ASSERT_TRUE(files.WriteNew(dir + "销售_Data.mdf.repair-journal", content));
    EXPECT_EQ(files.ReadText(dir + "销售_Data.mdf.repair-journal"), content);
    EXPECT_EQ(files.ReadText(dir + "missing"), std::nullopt);
    // A journal's steps go at the end of an existing file only.
    EXPECT_TRUE(files.AppendDurably(dir + "销售_Data.mdf.repair-journal", "step: 09:05:07 移开\n"));
    EXPECT_EQ(files.ReadText(dir + "销售_Data.mdf.repair-journal"), content + "step: 09:05:07 移开\n");
    EXPECT_FALSE(files.AppendDurably(dir + "missing", "x"));
    EXPECT_EQ(files.ReadText(dir + "missing"), std::nullopt);
    Write("a.mdf", "a");
    ASSERT_TRUE(CreateDirectoryW(Widen(dir + "sub.repair-journal").c_str(), nullptr));
    const std::string withoutSeparator = dir.substr(0, dir.size() - 1);
    for (const std::string& folder : {dir, withoutSeparator}) {
        std::vector<std::string> names = files.FileNames(folder);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a.mdf", "销售_Data.mdf.repair-journal"})) << folder;
    }
    EXPECT_TRUE(files.FileNames(dir + "missing").empty());
}

// The first pages of a data file: at most the bytes asked for, fewer from a shorter file, all
// bytes as they stand; nothing from a missing file or a folder.
TEST_F(Win32FileSystemTest, ReadsUpToTheGivenNumberOfBytesFromAFilesStart) {
    std::string pages(10 * 8192 + 100, '\0');
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = static_cast<char>(i * 7 % 251);
    ASSERT_TRUE(files.WriteNew(dir + "big.mdf", pages));
    ASSERT_TRUE(files.WriteNew(dir + "small.mdf", pages.substr(0, 3000)));
    ASSERT_TRUE(files.WriteNew(dir + "empty.mdf", ""));
    ASSERT_TRUE(CreateDirectoryW(Widen(dir + "folder.mdf").c_str(), nullptr));
    const struct {
        std::string path;
        std::size_t maxBytes;
        std::optional<std::string> expected;
    } cases[] = {
        {dir + "big.mdf", 10 * 8192, pages.substr(0, 10 * 8192)},
        {dir + "big.mdf", 0, std::string()},
        {dir + "small.mdf", 10 * 8192, pages.substr(0, 3000)},
        {dir + "empty.mdf", 10 * 8192, std::string()},
        {dir + "missing.mdf", 10, std::nullopt},
        {dir + "folder.mdf", 10, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(files.ReadStart(c.path, c.maxBytes), c.expected) << c.path << " " << c.maxBytes;
}

// What the file system tells before anything moves: a network path, the read-only attribute.
TEST_F(Win32FileSystemTest, ObstaclesAreANetworkPathAndTheReadOnlyAttribute) {
    using Kind = FileObstacle::Kind;
    const auto kinds = [&](const std::string& path) {
        std::vector<Kind> found;
        for (const FileObstacle& obstacle : files.ObstaclesFor(path)) found.push_back(obstacle.kind);
        return found;
    };
    Write("sales.mdf", "data");
    EXPECT_EQ(kinds(dir + "sales.mdf"), std::vector<Kind>{});
    ASSERT_TRUE(SetFileAttributesW(Widen(dir + "sales.mdf").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(kinds(dir + "sales.mdf"), std::vector<Kind>{Kind::ReadOnly});
    ASSERT_TRUE(SetFileAttributesW(Widen(dir + "sales.mdf").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(kinds("\\\\fileserver\\share\\sales.mdf"), std::vector<Kind>{Kind::NetworkPath});
    EXPECT_EQ(kinds("\\\\?\\UNC\\fileserver\\share\\sales.mdf"), std::vector<Kind>{Kind::NetworkPath});
    EXPECT_EQ(kinds(dir + "missing.mdf"), std::vector<Kind>{Kind::Unreadable});
}

}  // namespace
}  // namespace quenlor
