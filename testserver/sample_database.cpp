// The demo's sample database: its primary data file with the list of its files, and its other data files.

#include "testserver/sample_database.h"

#include <filesystem>
#include <random>

#include "testserver/boot_page.h"
#include "testserver/database_files.h"
#include "testserver/primary_file_list.h"

namespace quenlor::testserver {

std::vector<ListedTable> DefaultSampleTables() {
    return {{"dbo", "客户", 1204, 0}, {"dbo", "orders", 53810, 0}, {"dbo", "产品", 311, 0}, {"dbo", "log_entries", 0, 0}};
}

std::string WriteSampleDatabase(const std::string& primaryPath, const std::string& name, int version,
                                std::size_t size, int dataFiles, const std::vector<ListedTable>& tables) {
    std::error_code ignored;
    const std::string primary = std::filesystem::absolute(primaryPath, ignored).lexically_normal().string();
    const std::string folder = FolderOf(primary);
    FileListBlock list;
    // A mark of this sample alone, as each database has a binding of its own.
    std::random_device seed;
    list.database = name + "-" + std::to_string(seed()) + std::to_string(seed());
    list.files = {{1, name, primary, false}, {2, name + "_log", folder + name + "_log.ldf", true}};
    for (int n = 2; n <= dataFiles; ++n) {
        list.files.push_back({n + 1, name + "_" + std::to_string(n), folder + name + "_" + std::to_string(n) + ".ndf",
                              false});
    }
    list.tables = tables;
    std::string block;
    try {
        block = EncodeFileListBlock(list);
    } catch (const std::invalid_argument& error) {
        return std::string("the list of files and tables: ") + error.what();
    }
    if (!WriteSampleDataFile(primaryPath, name, version, size, 1, block)) return "'" + primaryPath + "'";
    const std::string mark = EncodeFileListBlock({list.database, {}});
    for (const ListedFile& file : list.files) {
        if (file.log || file.fileId == 1) continue;
        if (!WriteSampleDataFile(file.path, name, version, size, static_cast<std::uint16_t>(file.fileId), mark)) {
            return "'" + file.path + "'";
        }
    }
    return {};
}

}  // namespace quenlor::testserver
