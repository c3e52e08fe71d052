// The reader of a chosen file's first pages: the input is page 0 (its first 8192 bytes) and
// page 9 (the rest), either short or empty. The reader never throws, and what it gives is
// consistent with itself and with the window's line.

#include "fuzz/fuzz_check.h"
#include "platform/text/utf16.h"
#include "repair/setup/data_file_header.h"
#include "repair/telling/data_file_texts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace quenlor;

namespace {

bool ValidUtf8(const std::string& text) { return Utf16ToUtf8(Utf8ToUtf16(text)) == text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view page0 = input.substr(0, kDataFilePageSize);
    const std::string_view page9 = input.substr(page0.size());
    DataFileHeader header;
    try {
        header = ReadDataFileHeader(page0, page9);
    } catch (...) {
        QUENLOR_FUZZ_CHECK(!"the reader threw");
    }

    const bool bootRead = header.databaseName.has_value();
    QUENLOR_FUZZ_CHECK(header.version.has_value() == bootRead && header.createVersion.has_value() == bootRead &&
                       header.cleanlyShutDown.has_value() == bootRead);
    QUENLOR_FUZZ_CHECK(!bootRead || header.kind == DataFileKind::PrimaryData);
    QUENLOR_FUZZ_CHECK(header.bootPage == PageCheck::NotRead ||
                       (header.kind == DataFileKind::PrimaryData && page9.size() >= kDataFilePageSize));
    const bool paged = header.kind == DataFileKind::PrimaryData || header.kind == DataFileKind::Log ||
                       header.kind == DataFileKind::SecondaryData;
    QUENLOR_FUZZ_CHECK((header.fileHeaderPage != PageCheck::NotRead) == paged);
    QUENLOR_FUZZ_CHECK(!paged || page0.size() == kDataFilePageSize);
    QUENLOR_FUZZ_CHECK((header.kind == DataFileKind::Backup) == input.starts_with("TAPE"));
    if (header.fileHeaderPage == PageCheck::ChecksumPassed || header.fileHeaderPage == PageCheck::ChecksumFailed)
        QUENLOR_FUZZ_CHECK(PageChecksum(page0).has_value());

    if (bootRead) {
        const std::string& name = *header.databaseName;
        QUENLOR_FUZZ_CHECK(ValidUtf8(name));
        QUENLOR_FUZZ_CHECK(name.size() <= 128 * 3);
        QUENLOR_FUZZ_CHECK(!name.ends_with(' ') && !name.ends_with("\u2020"));
        QUENLOR_FUZZ_CHECK(*header.version >= 0 && *header.version <= 0xFFFF);
        QUENLOR_FUZZ_CHECK(*header.createVersion >= 0 && *header.createVersion <= 0xFFFF);
        for (int major = 8; major <= 16; ++major)
            QUENLOR_FUZZ_CHECK(FitOnServer({major, 0}, *header.version).has_value());
    }

    const std::uint64_t fileSize = size * std::uint64_t{1000003};
    for (const std::string_view proposed : {std::string_view(), std::string_view("sales")}) {
        const std::string line = DescribeDataFile(header, fileSize, proposed);
        QUENLOR_FUZZ_CHECK(!line.empty() && ValidUtf8(line));
        if (header.kind == DataFileKind::Unrecognised)
            QUENLOR_FUZZ_CHECK(line == DataFileText::kUnrecognised);
        else
            QUENLOR_FUZZ_CHECK(line.find(FileSizeText(fileSize)) != std::string::npos);
    }
    return 0;
}
