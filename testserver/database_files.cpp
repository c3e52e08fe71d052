#include "testserver/database_files.h"

#include <cctype>

#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "testserver/text_encoding.h"

namespace quenlor::testserver {

std::string_view ContentName(AttachedContent content) {
    switch (content) {
    case AttachedContent::Stub:
        return "stub";
    case AttachedContent::File:
        return "file";
    case AttachedContent::None:
        break;
    }
    return "none";
}

std::string ResolveIgnoringCase(const std::string& path) {
    struct stat info {};
    if (path.empty()) return {};
    if (::lstat(path.c_str(), &info) == 0) return path;
    std::string resolved = path.front() == '/' ? "/" : "";
    std::size_t start = path.front() == '/' ? 1 : 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        const std::string candidate = resolved + component;
        if (::lstat(candidate.c_str(), &info) == 0) {
            resolved = candidate;
        } else {
            DIR* folder = ::opendir(resolved.empty() ? "." : resolved.c_str());
            if (folder == nullptr) return {};
            std::string match;
            int matches = 0;
            while (const dirent* entry = ::readdir(folder)) {
                if (EqualIgnoringCase(entry->d_name, component)) {
                    match = entry->d_name;
                    ++matches;
                }
            }
            ::closedir(folder);
            if (matches != 1) return {};
            resolved += match;
        }
        if (end < path.size()) resolved += "/";
    }
    return resolved;
}

bool EntryExists(const std::string& path) {
    return !ResolveIgnoringCase(path).empty();
}

bool RegularFileExists(const std::string& path) {
    const std::string resolved = ResolveIgnoringCase(path);
    struct stat info {};
    return !resolved.empty() && ::stat(resolved.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int CreateNewFile(const std::string& path, std::string_view content) {
    if (EntryExists(path)) return EEXIST;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    std::size_t written = 0;
    int error = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) ::unlink(path.c_str());
    return error;
}

AttachedContent InspectDataFile(const std::string& path) {
    std::ifstream in(ResolveIgnoringCase(path), std::ios::binary);
    if (!in) return AttachedContent::None;
    std::string head(kStubMarker.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head == kStubMarker ? AttachedContent::Stub : AttachedContent::File;
}

std::string Sha256OfFile(const std::string& path) {
    std::ifstream in(ResolveIgnoringCase(path), std::ios::binary);
    if (!in) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return {};
    std::string buffer(1 << 16, '\0');
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = static_cast<std::size_t>(in.gcount());
        if (count > 0 && EVP_DigestUpdate(context.get(), buffer.data(), count) != 1) return {};
    }
    if (in.bad()) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

bool IsDrivePath(std::string_view path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

std::string FolderOf(std::string_view path) {
    // A Windows path's folder ends at its last backslash (or slash), like the real server's.
    const std::size_t slash = IsDrivePath(path) ? path.find_last_of("\\/") : path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::pair<int, std::string> WindowsFileError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return {3, "The system cannot find the path specified."};
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return {5, "Access is denied."};
    case EEXIST:
        return {80, "The file exists."};
    case ENOSPC:
        return {112, "There is not enough space on the disk."};
    default:
        return {error, std::strerror(error)};
    }
}

}  // namespace quenlor::testserver
