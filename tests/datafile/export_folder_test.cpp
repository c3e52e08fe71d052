// The default folder of an export: beside the data file, named after it, never one that exists.
#include "datafile/export_folder.h"

#include "tests/datafile/real_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quenlor::datafile {
namespace {

TEST(ExportFolder, BesideTheDataFileNamedAfterItAndNew) {
    const std::filesystem::path folder = test::NewTemporaryFolder("export folder");
    const std::string in = folder.string() + "/";
    const struct {
        const char* file;
        const char* expected;
    } cases[] = {
        {"pubs.mdf", "pubs_export"},
        {"sales_Data.MDF", "sales_Data_export"},
        {"archive.2019.mdf", "archive.2019_export"},
        {"noextension", "noextension_export"},
        {".hidden", ".hidden_export"},
        {"销售 数据.mdf", "销售 数据_export"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExportFolderBeside(in + c.file), in + c.expected) << c.file;

    // Whatever exists at the name, a folder or a file, is passed over.
    std::filesystem::create_directory(folder / "pubs_export");
    EXPECT_EQ(ExportFolderBeside(in + "pubs.mdf"), in + "pubs_export_2");
    std::ofstream(folder / "pubs_export_2") << "a file";
    std::filesystem::create_directory(folder / "pubs_export_3");
    EXPECT_EQ(ExportFolderBeside(in + "pubs.mdf"), in + "pubs_export_4");
    // A dot in a folder's name is no extension of the file.
    std::filesystem::create_directory(folder / "v1.2");
    EXPECT_EQ(ExportFolderBeside(in + "v1.2/data"), in + "v1.2/data_export");
}

}  // namespace
}  // namespace quenlor::datafile
