#include "platform/posix/posix_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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

}  // namespace
}  // namespace quenlor
