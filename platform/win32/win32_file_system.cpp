#include "platform/win32/win32_file_system.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace quenlor {

bool Win32FileSystem::Exists(const std::string& path) const {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::Rename(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    return MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool Win32FileSystem::Delete(const std::string& path) {
    return !path.empty() && DeleteFileW(Widen(path).c_str()) != 0;
}

std::optional<std::uint64_t> Win32FileSystem::FileSize(const std::string& path) const {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<std::uint64_t> Win32FileSystem::FreeSpace(const std::string& folder) const {
    ULARGE_INTEGER freeToCaller;
    if (folder.empty() || !GetDiskFreeSpaceExW(Widen(folder).c_str(), &freeToCaller, nullptr, nullptr))
        return std::nullopt;
    return freeToCaller.QuadPart;
}

namespace {

using Progress = std::function<void(std::uint64_t copied, std::uint64_t total)>;

// The caller's progress and what it last heard.
struct CopyProgress {
    const Progress& report;
    std::uint64_t lastCopied = 0;
    std::uint64_t lastTotal = 0;

    void operator()(std::uint64_t copied, std::uint64_t total) {
        lastCopied = copied;
        lastTotal = total;
        if (report) report(copied, total);
    }
};

DWORD CALLBACK ReportCopyProgress(LARGE_INTEGER total, LARGE_INTEGER copied, LARGE_INTEGER, LARGE_INTEGER, DWORD,
                                  DWORD, HANDLE, HANDLE, LPVOID progress) {
    (*static_cast<CopyProgress*>(progress))(static_cast<std::uint64_t>(copied.QuadPart),
                                            static_cast<std::uint64_t>(total.QuadPart));
    return PROGRESS_CONTINUE;
}

// Writes the whole text at the file's position and flushes it to the disk, then closes the file.
bool WriteWhole(HANDLE file, const std::string& text, bool flush) {
    DWORD written = 0;
    const bool whole = text.size() <= MAXDWORD &&
                       WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                       written == text.size() && (!flush || FlushFileBuffers(file));
    CloseHandle(file);
    return whole;
}

bool WriteWholeAndFlush(HANDLE file, const std::string& text) { return WriteWhole(file, text, true); }

}  // namespace

bool Win32FileSystem::CopyToNew(const std::string& from, const std::string& to, const Progress& progress) {
    const std::optional<std::uint64_t> size = FileSize(from);
    if (!size || to.empty() || GetFileAttributesW(Widen(to).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    CopyProgress report{progress};
    const bool copied = CopyFileExW(Widen(from).c_str(), Widen(to).c_str(), ReportCopyProgress, &report, nullptr,
                                    COPY_FILE_FAIL_IF_EXISTS) != 0;
    if (copied && FileSize(to) == size) {
        // Not every CopyFileExW calls the progress routine (Wine's does not): the end is always told.
        if (report.lastCopied != *size || report.lastTotal != *size) report(*size, *size);
        return true;
    }
    // The target did not exist before: whatever stands there after a failed copy is this copy's.
    Delete(to);
    return false;
}

bool Win32FileSystem::Flush(const std::string& path) {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
    // FlushFileBuffers wants a handle with write access; the cache it empties is the file's, not the handle's.
    const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool flushed = FlushFileBuffers(file) != 0;
    return CloseHandle(file) != 0 && flushed;
}

bool Win32FileSystem::WriteNew(const std::string& path, const std::string& content) {
    if (path.empty()) return false;
    const HANDLE file =
        CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool whole = WriteWholeAndFlush(file, content);
    if (!whole) Delete(path);
    return whole;
}

bool Win32FileSystem::AppendDurably(const std::string& path, const std::string& text) {
    if (path.empty()) return false;
    const HANDLE file = CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    return file != INVALID_HANDLE_VALUE && WriteWholeAndFlush(file, text);
}

bool Win32FileSystem::Append(const std::string& path, const std::string& text) {
    if (path.empty()) return false;
    const HANDLE file = CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    return file != INVALID_HANDLE_VALUE && WriteWhole(file, text, false);
}

std::optional<std::string> Win32FileSystem::ReadText(const std::string& path) const {
    return ReadStart(path, std::numeric_limits<std::size_t>::max());
}

std::optional<std::string> Win32FileSystem::ReadStart(const std::string& path, std::size_t maxBytes) const {
    if (!Exists(path)) return std::nullopt;
    const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    bool read = true;
    while (bytes.size() < maxBytes) {
        const DWORD step = static_cast<DWORD>(std::min(sizeof buffer, maxBytes - bytes.size()));
        DWORD got = 0;
        read = ReadFile(file, buffer, step, &got, nullptr) != 0;
        if (!read || got == 0) break;
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    if (!read) return std::nullopt;
    return bytes;
}

// FindFirstFileW, which Windows 2000 has.
std::vector<std::string> Win32FileSystem::FileNames(const std::string& folder) const {
    std::vector<std::string> names;
    std::wstring pattern = Widen(folder);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(Narrow(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::vector<FileObstacle> Win32FileSystem::ObstaclesFor(const std::string& dataFile) const {
    using Kind = FileObstacle::Kind;
    const bool unc = dataFile.starts_with("\\\\") && !dataFile.starts_with("\\\\?\\");
    const bool longUnc = dataFile.starts_with("\\\\?\\UNC\\");
    // A network file is not examined further: the share may answer slowly or not at all.
    if (unc || longUnc) return {{Kind::NetworkPath, {}}};
    if (dataFile.size() >= 2 && dataFile[1] == ':' &&
        GetDriveTypeW(Widen(dataFile.substr(0, 2) + "\\").c_str()) == DRIVE_REMOTE)
        return {{Kind::NetworkPath, {}}};
    const DWORD file = GetFileAttributesW(Widen(dataFile).c_str());
    const std::size_t separator = dataFile.find_last_of("\\/");
    const DWORD folder = separator == std::string::npos
                             ? INVALID_FILE_ATTRIBUTES
                             : GetFileAttributesW(Widen(dataFile.substr(0, separator + 1)).c_str());
    if (file == INVALID_FILE_ATTRIBUTES || folder == INVALID_FILE_ATTRIBUTES) return {{Kind::Unreadable, {}}};
    std::vector<FileObstacle> obstacles;
    if ((file & FILE_ATTRIBUTE_READONLY) != 0) obstacles.push_back({Kind::ReadOnly, {}});
    if (((file | folder) & FILE_ATTRIBUTE_COMPRESSED) != 0) obstacles.push_back({Kind::Compressed, {}});
    return obstacles;
}

}  // namespace quenlor
