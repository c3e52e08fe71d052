// The files of a whole database and where each of them is now.

#include "repair/setup/database_files.h"

#include "repair/setup/run_paths.h"
#include "repair/run/step_runner.h"
#include "repair/telling/text_parts.h"

#include <algorithm>

namespace quenlor {

namespace {

// sysfiles' status bit of a log file.
constexpr long kLogFileStatus = 0x40;

// The list's names and paths are fixed-width columns on some servers.
std::string Trimmed(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// The data files first, the primary before the others, each kind in file-id order.
bool InLayoutOrder(const DatabaseFile& a, const DatabaseFile& b) {
    if (a.log != b.log) return !a.log;
    if (a.primary != b.primary) return a.primary;
    return a.fileId < b.fileId;
}

}  // namespace

std::vector<DatabaseFile> DatabaseLayout::Secondaries() const {
    std::vector<DatabaseFile> secondaries;
    for (const DatabaseFile& file : files) {
        if (!file.log && !file.primary) secondaries.push_back(file);
    }
    return secondaries;
}

std::size_t DatabaseLayout::DataFileCount() const {
    return static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const DatabaseFile& f) { return !f.log; }));
}

std::size_t DatabaseLayout::LogFileCount() const { return files.size() - DataFileCount(); }

std::optional<std::vector<DatabaseFile>> FilesOfPrimaryList(const ResultSet& set) {
    const std::optional<std::size_t> status = ColumnNamed(set, "status");
    const std::optional<std::size_t> fileId = ColumnNamed(set, "fileid");
    const std::optional<std::size_t> name = ColumnNamed(set, "name");
    const std::optional<std::size_t> path = ColumnNamed(set, "filename");
    if (!status || !fileId || !name || !path) return std::nullopt;
    std::vector<DatabaseFile> listed;
    for (const std::vector<std::string>& row : set.rows) {
        if (row.size() < set.columns.size()) return std::nullopt;
        const std::optional<long> bits = Number(row[*status]);
        const std::optional<long> id = Number(row[*fileId]);
        if (!bits || !id || *id < 1 || *id > 32767 || Trimmed(row[*path]).empty()) return std::nullopt;
        listed.push_back({static_cast<int>(*id), *id == 1, Trimmed(row[*name]), Trimmed(row[*path]), {},
                          (*bits & kLogFileStatus) != 0});
    }
    const bool primaryListed = std::any_of(listed.begin(), listed.end(), [](const DatabaseFile& f) { return f.primary; });
    if (!primaryListed) return std::nullopt;
    return listed;
}

std::string_view RecordedFileName(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

DatabaseLayout LocateFiles(std::vector<DatabaseFile> listed, std::string_view primaryPath, const FileSystem& files) {
    std::stable_sort(listed.begin(), listed.end(), InLayoutOrder);
    const std::string_view folder = FolderOf(primaryPath);
    for (DatabaseFile& file : listed) {
        if (file.primary) {
            file.path = std::string(primaryPath);
        } else if (files.Exists(file.recordedPath)) {
            file.path = file.recordedPath;
        } else if (const std::string beside = Join(folder, RecordedFileName(file.recordedPath)); files.Exists(beside)) {
            file.path = beside;
        }
    }
    return {true, std::move(listed)};
}

DatabaseLayout RegisteredLayout(const std::vector<DatabaseFile>& registered, std::string_view primaryPath,
                                const FileSystem& files) {
    DatabaseLayout layout{true, registered};
    for (DatabaseFile& file : layout.files) {
        if (file.primary) {
            file.path = std::string(primaryPath);
        } else if (files.Exists(file.recordedPath)) {
            file.path = file.recordedPath;
        }
    }
    std::stable_sort(layout.files.begin(), layout.files.end(), InLayoutOrder);
    return layout;
}

}  // namespace quenlor
