// New files: created only where nothing is, and a large one holding exactly its bytes when closed,
// with the space reserved ahead of its writes given back.
#include "platform/new_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quenlor {
namespace {

std::filesystem::path NewTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quenlor-new-files-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    return pattern;
}

TEST(NewFiles, ALargeFileHoldsExactlyItsBytesAndNoSpaceBeyond) {
    const std::filesystem::path folder = NewTemporaryFolder();
    const std::string path = (folder / "large.csv").string();
    auto file = CreateNewFile(path);
    ASSERT_TRUE(file);
    EXPECT_FALSE(CreateNewFile(path)) << "a file that exists is never made again";
    std::string chunk(1 << 20, 'x');
    std::uintmax_t written = 0;
    for (int i = 0; i < 20; ++i) {  // past the size from which space is reserved ahead
        chunk[0] = static_cast<char>('a' + i);
        ASSERT_TRUE(file->Write(chunk));
        written += chunk.size();
    }
    ASSERT_TRUE(file->Write("end"));
    written += 3;
    ASSERT_TRUE(file->Close());

    EXPECT_EQ(std::filesystem::file_size(path), written);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_LT(static_cast<std::uintmax_t>(status.st_blocks) * 512, written + (std::uintmax_t{1} << 20));
    std::ifstream in(path, std::ios::binary);
    std::string contents(written, '\0');
    ASSERT_TRUE(in.read(contents.data(), static_cast<std::streamsize>(written)));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(contents[static_cast<std::size_t>(i) << 20], 'a' + i);
    EXPECT_EQ(contents.substr(contents.size() - 4), "xend");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quenlor
