// The tests' real data files, decompressed from their fixtures with xz.
#include "tests/datafile/real_files.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace quenlor::test {

std::filesystem::path FixtureFolder() { return std::filesystem::path(QUENLOR_DATAFILE_FIXTURES); }

namespace {

// The program's temporary folders, removed when it ends.
struct TemporaryFolders {
    std::mutex lock;
    std::vector<std::filesystem::path> folders;
    ~TemporaryFolders() {
        std::error_code error;
        for (const auto& folder : folders) std::filesystem::remove_all(folder, error);
    }
};
TemporaryFolders gTemporaryFolders;

}  // namespace

std::filesystem::path NewTemporaryFolder(const std::string& stem) {
    static std::atomic<int> counter{0};
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
        ("quenlor-datafile-" + std::to_string(::getpid()) + "-" + stem + "-" + std::to_string(counter++));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::lock_guard<std::mutex> guard(gTemporaryFolders.lock);
    gTemporaryFolders.folders.push_back(folder);
    return folder;
}

namespace {

// Removes the program's decompressed files when it ends.
struct Decompressed {
    std::filesystem::path folder;
    std::map<std::string, std::filesystem::path> files;
    ~Decompressed() {
        std::error_code error;
        if (!folder.empty()) std::filesystem::remove_all(folder, error);
    }
};

}  // namespace

std::filesystem::path RealFile(const std::string& name) {
    static Decompressed decompressed;
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = decompressed.files.find(name);
    if (found != decompressed.files.end()) return found->second;
    if (decompressed.folder.empty()) decompressed.folder = NewTemporaryFolder("real");
    const std::filesystem::path target = decompressed.folder / name;
    const std::string command = "xz -dc '" + (FixtureFolder() / (name + ".xz")).string() + "' > '" + target.string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot decompress " + name);
    decompressed.files[name] = target;
    return target;
}

std::filesystem::path CopyOfRealFile(const std::string& name) {
    const std::filesystem::path copy = NewTemporaryFolder("copy") / name;
    std::filesystem::copy_file(RealFile(name), copy);
    return copy;
}

void XorByte(const std::filesystem::path& path, std::uint64_t offset, std::uint8_t mask) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    char byte = 0;
    file.read(&byte, 1);
    byte = static_cast<char>(byte ^ mask);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(&byte, 1);
}

}  // namespace quenlor::test
