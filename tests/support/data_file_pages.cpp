#include "tests/support/data_file_pages.h"

#include "platform/text/utf16.h"

#include <fstream>

namespace quenlor::testing {

namespace {

constexpr std::size_t kPage = 8192;

void Put(std::string& page, std::size_t offset, std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) page[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t Word(const std::string& page, std::size_t offset) {
    const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(page[offset + i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

std::string PageHeader(std::uint8_t type, std::uint32_t pageNumber, std::uint16_t fileId, std::uint32_t objectId,
                       const DataFilePages& file) {
    std::string page(kPage, '\0');
    page[0] = 1;  // the header version
    Put(page, 1, type, 1);
    Put(page, 4, file.checksum ? 0x200 : file.tornPageBits ? 0x100 : 0, 2);
    Put(page, 24, objectId, 4);
    Put(page, 32, pageNumber, 4);
    Put(page, 36, fileId, 2);
    return page;
}

void Protect(std::string& page, const DataFilePages& file) {
    if (file.checksum)
        Put(page, 60, FixturePageChecksum(page), 4);
    else if (file.tornPageBits)
        Put(page, 60, 0x00000001, 4);
}

std::uint16_t DefaultFileId(DataFileKind kind) {
    switch (kind) {
    case DataFileKind::Log: return 2;
    case DataFileKind::SecondaryData: return 3;
    default: return 1;
    }
}

}  // namespace

std::uint32_t FixturePageChecksum(const std::string& page) {
    std::uint32_t sum = 0;
    for (int sector = 0; sector < 16; ++sector) {
        std::uint32_t x = 0;
        for (int word = 0; word < 128; ++word) {
            const std::size_t at = static_cast<std::size_t>(sector * 512 + word * 4);
            x ^= at == 60 ? 0 : Word(page, at);
        }
        const int r = 15 - sector;
        sum ^= r == 0 ? x : (x << r | x >> (32 - r));
    }
    return sum;
}

std::string FileHeaderPageBytes(const DataFilePages& file) {
    std::string page = PageHeader(15, 0, file.fileId.value_or(DefaultFileId(file.kind)), 0, file);
    Protect(page, file);
    return page;
}

std::string BootPageBytes(const DataFilePages& file) {
    std::string page = PageHeader(13, 9, 1, 99, file);
    Put(page, 0x64, static_cast<std::uint32_t>(file.version), 2);
    Put(page, 0x66, static_cast<std::uint32_t>(file.createVersion), 2);
    Put(page, 0x84, file.cleanlyShutDown ? 0x40010000 : 0x00010000, 4);  // one other bit set either way
    std::u16string name = Utf8ToUtf16(file.name);
    name.resize(128, u'\u2020');
    for (std::size_t i = 0; i < name.size(); ++i) Put(page, 0x94 + 2 * i, name[i], 2);
    Protect(page, file);
    return page;
}

std::string DataFileBytes(const DataFilePages& file) {
    std::string bytes(file.pages * kPage, '\0');
    switch (file.kind) {
    case DataFileKind::Backup:
        if (bytes.size() < 4) bytes.resize(4);
        bytes.replace(0, 4, "TAPE");
        break;
    case DataFileKind::Unrecognised: break;
    case DataFileKind::PrimaryData:
        if (file.pages > 9) {
            bytes.replace(9 * kPage, kPage, BootPageBytes(file));
            if (!file.files.empty() || !file.tables.empty()) {
                const std::string block = testserver::EncodeFileListBlock(
                    {file.belongsTo.empty() ? file.name : file.belongsTo, file.files, file.tables});
                bytes.replace(testserver::kFileListOffset, block.size(), block);
            }
        }
        if (file.pages > 0) bytes.replace(0, kPage, FileHeaderPageBytes(file));
        break;
    case DataFileKind::SecondaryData:
        if (file.pages > 1 && !file.belongsTo.empty()) {
            const std::string block = testserver::EncodeFileListBlock({file.belongsTo, {}});
            bytes.replace(testserver::kFileListOffset, block.size(), block);
        }
        [[fallthrough]];
    default:
        if (file.pages > 0) bytes.replace(0, kPage, FileHeaderPageBytes(file));
    }
    return bytes;
}

bool WriteDataFile(const std::string& path, const DataFilePages& file) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = DataFileBytes(file);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

std::vector<testserver::ListedFile> FileLayout(const std::string& folder, const std::string& name, int dataFiles,
                                               int logFiles) {
    std::vector<testserver::ListedFile> files{{1, name, folder + name + ".mdf", false}};
    if (logFiles > 0) files.push_back({2, name + "_log", folder + name + "_log.ldf", true});
    int id = 3;
    for (int n = 2; n <= dataFiles; ++n, ++id) {
        files.push_back({id, name + "_" + std::to_string(n), folder + name + "_" + std::to_string(n) + ".ndf", false});
    }
    for (int n = 2; n <= logFiles; ++n, ++id) {
        files.push_back({id, name + "_log" + std::to_string(n), folder + name + "_log" + std::to_string(n) + ".ldf", true});
    }
    return files;
}

std::string PageOf(const std::string& bytes, std::size_t number) {
    const std::size_t start = number * kPage;
    return start >= bytes.size() ? std::string() : bytes.substr(start, kPage);
}

}  // namespace quenlor::testing
