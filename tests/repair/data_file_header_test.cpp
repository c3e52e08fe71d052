#include "repair/setup/data_file_header.h"

#include "tests/support/data_file_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace quenlor {
namespace {

using testing::DataFilePages;

DataFileHeader ReadBytes(const std::string& bytes) {
    return ReadDataFileHeader(testing::PageOf(bytes, 0), testing::PageOf(bytes, kBootPageNumber));
}

DataFileHeader ReadFixture(const DataFilePages& file) { return ReadBytes(testing::DataFileBytes(file)); }

TEST(ReadDataFileHeader, TellsTheKindOfFileFromPageZero) {
    struct Case {
        const char* what;
        DataFilePages file;
        DataFileKind kind;
        PageCheck fileHeaderPage;
        PageCheck bootPage;
    };
    const Case cases[] = {
        {"primary", {.kind = DataFileKind::PrimaryData}, DataFileKind::PrimaryData, PageCheck::ChecksumPassed,
         PageCheck::ChecksumPassed},
        {"log", {.kind = DataFileKind::Log}, DataFileKind::Log, PageCheck::ChecksumPassed, PageCheck::NotRead},
        {"secondary 3", {.kind = DataFileKind::SecondaryData}, DataFileKind::SecondaryData, PageCheck::ChecksumPassed,
         PageCheck::NotRead},
        {"secondary 4", {.kind = DataFileKind::SecondaryData, .fileId = 4}, DataFileKind::SecondaryData,
         PageCheck::ChecksumPassed, PageCheck::NotRead},
        {"secondary 65535", {.kind = DataFileKind::SecondaryData, .fileId = 65535}, DataFileKind::SecondaryData,
         PageCheck::ChecksumPassed, PageCheck::NotRead},
        {"file id 0", {.kind = DataFileKind::PrimaryData, .fileId = 0}, DataFileKind::Unrecognised, PageCheck::NotRead,
         PageCheck::NotRead},
        {"backup", {.kind = DataFileKind::Backup}, DataFileKind::Backup, PageCheck::NotRead, PageCheck::NotRead},
        {"zeros", {.kind = DataFileKind::Unrecognised}, DataFileKind::Unrecognised, PageCheck::NotRead,
         PageCheck::NotRead},
        {"primary of 9 pages", {.kind = DataFileKind::PrimaryData, .pages = 9}, DataFileKind::PrimaryData,
         PageCheck::ChecksumPassed, PageCheck::NotRead},
        {"torn-page bits", {.kind = DataFileKind::PrimaryData, .checksum = false, .tornPageBits = true},
         DataFileKind::PrimaryData, PageCheck::TornPageBits, PageCheck::TornPageBits},
        {"unprotected log", {.kind = DataFileKind::Log, .checksum = false}, DataFileKind::Log, PageCheck::Unprotected,
         PageCheck::NotRead},
    };
    for (const Case& c : cases) {
        const DataFileHeader header = ReadFixture(c.file);
        EXPECT_EQ(header.kind, c.kind) << c.what;
        EXPECT_EQ(header.fileHeaderPage, c.fileHeaderPage) << c.what;
        EXPECT_EQ(header.bootPage, c.bootPage) << c.what;
        const bool bootRead = c.kind == DataFileKind::PrimaryData && c.file.pages > kBootPageNumber;
        EXPECT_EQ(header.databaseName.has_value(), bootRead) << c.what;
        EXPECT_EQ(header.version.has_value(), bootRead) << c.what;
        EXPECT_EQ(header.cleanlyShutDown.has_value(), bootRead) << c.what;
    }
}

TEST(ReadDataFileHeader, ReadsTheBootPage) {
    struct Case {
        int version;
        int createVersion;
        bool cleanlyShutDown;
    };
    for (const Case c : {Case{539, 515, true}, Case{661, 539, false}, Case{957, 957, true}, Case{0, 65535, false}}) {
        const DataFileHeader header = ReadFixture(
            {.version = c.version, .createVersion = c.createVersion, .name = "Sales2008", .cleanlyShutDown = c.cleanlyShutDown});
        EXPECT_EQ(header.version, c.version);
        EXPECT_EQ(header.createVersion, c.createVersion);
        EXPECT_EQ(header.cleanlyShutDown, c.cleanlyShutDown) << c.version;
        EXPECT_EQ(header.databaseName, "Sales2008");
    }
}

TEST(ReadDataFileHeader, TrimsThePaddingAtTheEndOfTheName) {
    struct Case {
        std::string stored;
        std::string read;
    };
    const std::string longest(128, 'n');
    const Case cases[] = {
        {"sales", "sales"},
        {"sales   ", "sales"},
        {"sales \u2020 \u2020", "sales"},  // the padding's own character, and spaces between
        {"  my db", "  my db"},            // blanks inside and in front stay
        {"销售数据", "销售数据"},
        {"\u2020x", "\u2020x"},
        {"", ""},
        {"   ", ""},
        {longest, longest},
        {longest + "cut", longest},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadFixture({.name = c.stored}).databaseName, c.read) << c.stored;

    // A name padded with spaces rather than the usual 0x20 bytes.
    std::string bytes = testing::DataFileBytes({.name = "hr", .checksum = false});
    for (std::size_t at = 9 * kDataFilePageSize + 0x94 + 4; at < 9 * kDataFilePageSize + 0x94 + 256; at += 2)
        bytes[at] = ' ', bytes[at + 1] = '\0';
    EXPECT_EQ(ReadBytes(bytes).databaseName, "hr");
}

TEST(ReadDataFileHeader, ChecksumPassesOnIntactPagesAndFailsAfterAnyChangedByte) {
    const std::string intact = testing::DataFileBytes({});
    ASSERT_EQ(ReadBytes(intact).fileHeaderPage, PageCheck::ChecksumPassed);
    ASSERT_EQ(ReadBytes(intact).bootPage, PageCheck::ChecksumPassed);
    struct Case {
        std::size_t page;
        std::size_t offset;
    };
    // A header byte and the checksum itself, a boot page field, the name, later sectors, the last byte.
    const Case cases[] = {{0, 2}, {0, 60}, {0, 63}, {0, 600}, {0, 8191}, {9, 0x64}, {9, 0x94}, {9, 4096}, {9, 8191}};
    for (const Case& c : cases) {
        std::string bytes = intact;
        bytes[c.page * kDataFilePageSize + c.offset] ^= 0x10;
        const DataFileHeader header = ReadBytes(bytes);
        EXPECT_EQ(header.fileHeaderPage, c.page == 0 ? PageCheck::ChecksumFailed : PageCheck::ChecksumPassed)
            << c.page << ":" << c.offset;
        if (c.page == 9) {
            EXPECT_EQ(header.bootPage, PageCheck::ChecksumFailed) << c.offset;
        }
    }
}

TEST(PageChecksum, AgreesWithTheFixturesOwnComputation) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 20; ++round) {
        std::string page(kDataFilePageSize, '\0');
        for (char& byte : page) byte = static_cast<char>(random());
        EXPECT_EQ(PageChecksum(page), testing::FixturePageChecksum(page));
    }
    EXPECT_EQ(PageChecksum(std::string(kDataFilePageSize, '\0')), 0u);
    EXPECT_EQ(PageChecksum(std::string(kDataFilePageSize - 1, '\0')), std::nullopt);
    EXPECT_EQ(PageChecksum(""), std::nullopt);
}

TEST(ReadDataFileHeader, ShortEmptyAndGarbagePagesGiveNoFields) {
    const std::string file = testing::DataFileBytes({});
    const std::string page0 = testing::PageOf(file, 0);
    const std::string page9 = testing::PageOf(file, 9);
    std::mt19937 random(7);
    std::string noise(kDataFilePageSize, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    std::string page0NumberedOne = testing::FileHeaderPageBytes({.checksum = false});
    page0NumberedOne[32] = 1;
    std::string bootOfFileTwo = testing::BootPageBytes({.checksum = false});
    bootOfFileTwo[36] = 2;
    std::string bootOfObject98 = testing::BootPageBytes({.checksum = false});
    bootOfObject98[24] = 98;

    struct Case {
        const char* what;
        std::string page0;
        std::string page9;
        DataFileKind kind;
        bool bootRead;
    };
    const Case cases[] = {
        {"both empty", "", "", DataFileKind::Unrecognised, false},
        {"page 0 of one byte", page0.substr(0, 1), page9, DataFileKind::Unrecognised, false},
        {"page 0 header only", page0.substr(0, 96), page9, DataFileKind::Unrecognised, false},
        {"page 0 short by one", page0.substr(0, 8191), page9, DataFileKind::Unrecognised, false},
        {"pages followed by more", page0 + page9, page9 + page0, DataFileKind::PrimaryData, true},
        {"page 0 noise", noise, page9, DataFileKind::Unrecognised, false},
        {"page 0 numbered 1", page0NumberedOne, page9, DataFileKind::Unrecognised, false},
        {"page 9 empty", page0, "", DataFileKind::PrimaryData, false},
        {"page 9 short", page0, page9.substr(0, 0x194), DataFileKind::PrimaryData, false},
        {"page 9 noise", page0, noise, DataFileKind::PrimaryData, false},
        {"page 9 of file 2", page0, bootOfFileTwo, DataFileKind::PrimaryData, false},
        {"page 9 of object 98", page0, bootOfObject98, DataFileKind::PrimaryData, false},
        {"page 9 is page 0", page0, page0, DataFileKind::PrimaryData, false},
        {"TAPE alone", "TAPE", "", DataFileKind::Backup, false},
        {"TAP", "TAP", "", DataFileKind::Unrecognised, false},
        {"tape", "tape" + noise, noise, DataFileKind::Unrecognised, false},
        {"noise twice", noise, noise, DataFileKind::Unrecognised, false},
    };
    for (const Case& c : cases) {
        const DataFileHeader header = ReadDataFileHeader(c.page0, c.page9);
        EXPECT_EQ(header.kind, c.kind) << c.what;
        EXPECT_EQ(header.databaseName.has_value(), c.bootRead) << c.what;
        EXPECT_EQ(header.version.has_value(), c.bootRead) << c.what;
        EXPECT_EQ(header.createVersion.has_value(), c.bootRead) << c.what;
        EXPECT_EQ(header.cleanlyShutDown.has_value(), c.bootRead) << c.what;
        if (c.kind == DataFileKind::Unrecognised) {
            EXPECT_EQ(header.fileHeaderPage, PageCheck::NotRead) << c.what;
        }
    }
}

TEST(ReadDataFileHeader, NeverThrowsOnRandomPages) {
    std::mt19937 random(99);
    const std::string valid = testing::DataFileBytes({});
    for (int round = 0; round < 200; ++round) {
        // Valid pages with a few random bytes changed, cut at a random length.
        std::string page0 = testing::PageOf(valid, 0), page9 = testing::PageOf(valid, 9);
        for (int n = 0; n < 4; ++n) {
            page0[random() % 200] = static_cast<char>(random());
            page9[random() % 500] = static_cast<char>(random());
        }
        page9.resize(random() % 2 ? page9.size() : random() % page9.size());
        EXPECT_NO_THROW(DescribeDataFile(ReadDataFileHeader(page0, page9), random(), "x"));
    }
}

TEST(ReleaseOfDatabaseVersion, NamesEachReleasesVersions) {
    struct Case {
        int version;
        const char* release;
    };
    const Case cases[] = {
        {515, "SQL Server 7.0"},  {539, "SQL Server 2000"},    {611, "SQL Server 2005"},    {612, "SQL Server 2005"},
        {655, "SQL Server 2008"}, {660, "SQL Server 2008 R2"}, {661, "SQL Server 2008 R2"}, {706, "SQL Server 2012"},
        {782, "SQL Server 2014"}, {852, "SQL Server 2016"},    {868, "SQL Server 2017"},    {869, "SQL Server 2017"},
        {904, "SQL Server 2019"}, {957, "SQL Server 2022"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReleaseOfDatabaseVersion(c.version), c.release) << c.version;
    for (const int unknown : {-1, 0, 514, 516, 538, 610, 613, 662, 905, 956, 958, 65535})
        EXPECT_EQ(ReleaseOfDatabaseVersion(unknown), std::nullopt) << unknown;
}

TEST(ReadServerProductVersion, ReadsMajorAndMinor) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> version;
    };
    const Case cases[] = {
        {"8.00.2039", std::pair{8, 0}},     {"10.50.1600.1", std::pair{10, 50}}, {"10.0.1600.22", std::pair{10, 0}},
        {"16.0.1000.6", std::pair{16, 0}},  {"10.50", std::pair{10, 50}},        {"11", std::pair{11, 0}},
        {"", std::nullopt},                 {".", std::nullopt},                 {"10.", std::nullopt},
        {".50", std::nullopt},              {"10..1", std::nullopt},             {"v10.50", std::nullopt},
        {"10.50 ", std::nullopt},           {"-8.0", std::nullopt},              {"9999999999.0", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto read = ReadServerProductVersion(c.text);
        ASSERT_EQ(read.has_value(), c.version.has_value()) << c.text;
        if (read) {
            EXPECT_EQ(std::pair(read->major, read->minor), *c.version) << c.text;
        }
    }
}

TEST(FitOnServer, FollowsWhatEachServerOpens) {
    using enum FileVersionFit;
    struct Case {
        const char* server;
        int fileVersion;
        std::optional<FileVersionFit> fit;
    };
    const Case cases[] = {
        {"8.00.2039", 515, ServerUpgrades},   {"8.00.2039", 539, SameVersion},     {"8.00.2039", 611, NewerThanServer},
        {"8.00.2039", 514, OlderThanServer},  {"9.00.5000", 515, OlderThanServer}, {"9.00.5000", 539, ServerUpgrades},
        {"9.00.5000", 611, SameVersion},      {"9.00.5000", 612, SameVersion},     {"9.00.5000", 655, NewerThanServer},
        {"10.0.1600", 539, ServerUpgrades},   {"10.0.1600", 612, ServerUpgrades},  {"10.0.1600", 655, SameVersion},
        {"10.0.1600", 661, NewerThanServer},  {"10.50.1600", 655, ServerUpgrades}, {"10.50.1600", 660, SameVersion},
        {"10.50.1600", 661, SameVersion},     {"10.50.1600", 706, NewerThanServer}, {"10.50.1600", 515, OlderThanServer},
        {"11.0.2100", 539, OlderThanServer},  {"11.0.2100", 611, ServerUpgrades},  {"11.0.2100", 706, SameVersion},
        {"11.0.2100", 782, NewerThanServer},  {"12.0.2000", 706, ServerUpgrades},  {"12.0.2000", 782, SameVersion},
        {"13.0.1601", 852, SameVersion},      {"13.0.1601", 868, NewerThanServer}, {"14.0.1000", 868, SameVersion},
        {"14.0.1000", 869, SameVersion},      {"14.0.1000", 852, ServerUpgrades},  {"15.0.2000", 869, ServerUpgrades},
        {"15.0.2000", 904, SameVersion},      {"15.0.2000", 957, NewerThanServer}, {"16.0.1000", 611, ServerUpgrades},
        {"16.0.1000", 957, SameVersion},      {"16.0.1000", 539, OlderThanServer}, {"16.0.1000", 958, NewerThanServer},
        {"7.00.623", 515, std::nullopt},      {"17.0.100", 957, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto server = ReadServerProductVersion(c.server);
        ASSERT_TRUE(server) << c.server;
        EXPECT_EQ(FitOnServer(*server, c.fileVersion), c.fit) << c.server << " " << c.fileVersion;
    }
}

TEST(FileSizeText, GigabytesFromOneGibibyteUpMegabytesBelow) {
    constexpr std::uint64_t MiB = 1 << 20, GiB = MiB << 10;
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.0 MB"},          {8192, "0.0 MB"},          {MiB / 10 * 3, "0.3 MB"},        {MiB, "1.0 MB"},
        {3 * MiB / 2, "1.5 MB"}, {GiB - 1, "1024.0 MB"},   {GiB, "1.0 GB"},                 {8 * GiB, "8.0 GB"},
        {GiB + GiB / 4, "1.3 GB"}, {2 * GiB - MiB, "2.0 GB"}, {UINT64_MAX, "17179869184.0 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileSizeText(c.bytes), c.text) << c.bytes;
}

TEST(DescribeDataFile, OneLinePerKindOfFile) {
    constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
    std::string failedBoot = testing::DataFileBytes({.version = 655, .name = "hr"});
    failedBoot[9 * kDataFilePageSize + 8000] ^= 1;
    struct Case {
        std::string bytes;
        std::uint64_t size;
        std::string proposed;
        std::string line;
    };
    const Case cases[] = {
        {testing::DataFileBytes({.version = 539, .name = "sales"}), 8 * GiB, "sales",
         "SQL Server 2000 数据文件 · 数据库 sales · 已正常关闭 · 8.0 GB"},
        {testing::DataFileBytes({.version = 661, .name = "Sales2008", .cleanlyShutDown = false}), 3 * GiB / 2, "sales",
         "SQL Server 2008 R2 数据文件 · 数据库 sales · 未正常关闭 · 1.5 GB · 文件中的数据库名：Sales2008"},
        {testing::DataFileBytes({.version = 957, .name = "仓库"}), 5 << 20, "",
         "SQL Server 2022 数据文件 · 数据库 仓库 · 已正常关闭 · 5.0 MB"},
        {testing::DataFileBytes({.version = 999, .name = "x"}), 5 << 20, "x",
         "SQL Server 数据文件（版本 999） · 数据库 x · 已正常关闭 · 5.0 MB"},
        {testing::DataFileBytes({.version = 539, .name = ""}), 5 << 20, "",
         "SQL Server 2000 数据文件 · 已正常关闭 · 5.0 MB"},
        {testing::DataFileBytes({.pages = 9}), 9 * 8192, "sales", "SQL Server 数据文件 · 无法读取引导页（文件可能已损坏） · 0.1 MB"},
        {failedBoot, GiB, "hr", "SQL Server 2008 数据文件 · 引导页校验和不符（文件可能已损坏） · 数据库 hr · 已正常关闭 · 1.0 GB"},
        {testing::DataFileBytes({.kind = DataFileKind::Log}), 2 * GiB, "sales", "SQL Server 日志文件 · 2.0 GB"},
        {testing::DataFileBytes({.kind = DataFileKind::SecondaryData}), GiB, "sales", "SQL Server 辅助数据文件 · 1.0 GB"},
        {testing::DataFileBytes({.kind = DataFileKind::Backup}), 10 << 20, "sales", "SQL Server 备份文件 · 10.0 MB"},
        {testing::DataFileBytes({.kind = DataFileKind::Unrecognised}), GiB, "sales", "无法识别的文件头（文件可能已损坏）"},
        {"", 0, "", "无法识别的文件头（文件可能已损坏）"},
    };
    for (const Case& c : cases) EXPECT_EQ(DescribeDataFile(ReadBytes(c.bytes), c.size, c.proposed), c.line);
}

TEST(DataFilePages, WritesTheFileItDescribes) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
        ("data_file_pages_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "sales_Data.mdf").string();
    const DataFilePages file{.version = 706, .name = "sales", .pages = 12};
    ASSERT_TRUE(testing::WriteDataFile(path, file));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, testing::DataFileBytes(file));
    EXPECT_EQ(bytes.size(), 12 * kDataFilePageSize);
    EXPECT_EQ(ReadBytes(bytes).version, 706);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quenlor
