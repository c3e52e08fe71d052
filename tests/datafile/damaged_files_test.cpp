// Damaged copies of the real pubs files: a flipped byte in a page with a checksum, a torn sector,
// a broken next-page pointer, a damaged IAM page, a damaged catalogue page; a file of an older
// version, a file too short, a file that is no data file. What is undamaged is still read, the
// damage is named, and no row is written that was not read whole.
#include "datafile/catalogue.h"
#include "datafile/data_file.h"
#include "datafile/table_export.h"
#include "datafile/table_rows.h"
#include "platform/errors.h"
#include "platform/text/language.h"
#include "tests/datafile/real_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

namespace quenlor::datafile {
namespace {

using test::XorByte;

// Each table's rows as the undamaged file gives them.
std::map<std::string, std::int64_t> RowsPerTable(const std::filesystem::path& path) {
    DataFile file(OpenRandomAccessFile(path.string()));
    std::map<std::string, std::int64_t> rows;
    for (const Table& table : ReadCatalogue(file).tables) {
        rows[table.name] = ReadTableRows(file, table, [](const std::vector<Cell>&) {}).rows;
    }
    return rows;
}

struct TablePages {
    std::vector<std::uint32_t> data;  // the in-row data pages
    PageId iam;
};

TablePages PagesOf(const std::filesystem::path& path, const std::string& name) {
    DataFile file(OpenRandomAccessFile(path.string()));
    TablePages pages;
    for (const Table& table : ReadCatalogue(file).tables) {
        if (table.name != name) continue;
        for (const AllocationUnit& unit : table.units) {
            if (unit.type != 1) continue;
            pages.iam = unit.firstIam;
            for (const std::uint32_t number : file.unitPages(unit.id, unit.firstIam).list()) {
                PageFault fault = PageFault::None;
                const LoadedPage* page = file.page(number, fault);
                if (page && page->header.type == 1) pages.data.push_back(number);
            }
        }
    }
    return pages;
}

void WriteBytes(const std::filesystem::path& path, std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ExportSummary ExportAll(const std::filesystem::path& path) {
    const std::filesystem::path folder = test::NewTemporaryFolder("export") / "out";
    return ExportTables(path.string(), folder.string(), ExportOptions{}, nullptr);
}

const TableExport& Named(const ExportSummary& summary, const std::string& name) {
    for (const TableExport& table : summary.tables) {
        if (table.name == "dbo." + name) return table;
    }
    throw std::runtime_error("no table " + name);
}

bool Mentions(const TableExport& table, const std::string& text) {
    for (const TableProblem& problem : table.problems) {
        if (problem.what.find(text) != std::string::npos) return true;
    }
    return false;
}

class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override { SetRunLanguage(Language::English); }
};

// A page that fails its check is skipped and named; every other table and page is read whole.
TEST_F(DamagedFiles, PageFailingItsCheckIsSkippedAndNamedTheRestRead) {
    struct Case {
        const char* file;
        const char* table;
        std::uint64_t offsetInPage;  // a byte of the record area, or a torn sector's last byte
        std::uint8_t mask;
        const char* named;
    };
    const Case cases[] = {
        {"pubs-655.mdf", "roysched", 2000, 0x10, "checksum does not match"},
        {"pubs-611.mdf", "roysched", 6 * 512 - 1, 0x03, "torn"},
        {"pubs-611.mdf", "authors", 3 * 512 - 1, 0x01, "torn"},
    };
    for (const Case& damage : cases) {
        SCOPED_TRACE(std::string(damage.file) + " " + damage.table);
        const std::filesystem::path copy = test::CopyOfRealFile(damage.file);
        const auto before = RowsPerTable(copy);
        const TablePages pages = PagesOf(copy, damage.table);
        ASSERT_FALSE(pages.data.empty());
        const std::uint32_t page = pages.data.front();
        XorByte(copy, std::uint64_t{page} * kPageSize + damage.offsetInPage, damage.mask);

        const ExportSummary summary = ExportAll(copy);
        EXPECT_EQ(summary.outcome, ExportSummary::Outcome::SomeSkipped);
        for (const TableExport& table : summary.tables) {
            const std::string name = table.name.substr(4);
            if (name == damage.table) {
                EXPECT_EQ(table.pagesSkipped, 1);
                EXPECT_LT(table.rows, before.at(name));
                EXPECT_TRUE(Mentions(table, "(1:" + std::to_string(page) + ")"));
                EXPECT_TRUE(Mentions(table, damage.named));
            } else {
                EXPECT_EQ(table.rows, before.at(name)) << name;
                EXPECT_EQ(table.pagesSkipped, 0) << name;
            }
        }
        // The CSV holds exactly the rows read: a header and one line per row.
        const TableExport& damaged = Named(summary, damage.table);
        std::ifstream csv(std::filesystem::path(summary.folder) / damaged.file, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
        std::size_t lines = 0;
        for (std::size_t at = content.find("\r\n"); at != std::string::npos; at = content.find("\r\n", at + 2)) ++lines;
        EXPECT_EQ(static_cast<std::int64_t>(lines), damaged.rows + 1);
    }
}

// The rows are read through the allocation pages: a next-page pointer that leads out of the
// table loses nothing, and is said.
TEST_F(DamagedFiles, BrokenNextPagePointerLosesNothingAndIsSaid) {
    const std::filesystem::path copy = test::CopyOfRealFile("pubs-611.mdf");
    const auto before = RowsPerTable(copy);
    const TablePages pages = PagesOf(copy, "employee");
    ASSERT_FALSE(pages.data.empty());
    // Page 200 of file 1 (sector 0 holds the header: the torn-page check still holds).
    WriteBytes(copy, std::uint64_t{pages.data.front()} * kPageSize + 16, {200, 0, 0, 0, 1, 0});

    const ExportSummary summary = ExportAll(copy);
    const TableExport& employee = Named(summary, "employee");
    EXPECT_EQ(employee.rows, before.at("employee"));
    EXPECT_TRUE(Mentions(employee, "next-page pointer names (1:200)"));
    EXPECT_EQ(summary.outcome, ExportSummary::Outcome::AllRead);
}

// A damaged IAM page: the table's pages are found by a scan of the file by allocation unit.
TEST_F(DamagedFiles, DamagedIamFallsBackToAScanOfTheFile) {
    for (const char* name : {"pubs-611.mdf", "pubs-655.mdf"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path copy = test::CopyOfRealFile(name);
        const auto before = RowsPerTable(copy);
        const TablePages pages = PagesOf(copy, "titles");
        ASSERT_FALSE(pages.iam.null());
        XorByte(copy, std::uint64_t{pages.iam.page} * kPageSize + 200, 0x40);
        XorByte(copy, std::uint64_t{pages.iam.page} * kPageSize + 1, 0x07);  // its type, for the torn-protected file

        const ExportSummary summary = ExportAll(copy);
        const TableExport& titles = Named(summary, "titles");
        EXPECT_TRUE(titles.foundByScan);
        EXPECT_EQ(titles.rows, before.at("titles"));
        EXPECT_TRUE(Mentions(titles, "allocation page (1:" + std::to_string(pages.iam.page) + ")"));
    }
}

// A damaged catalogue page: the tables whose columns it held are not read (and said so), the
// others are read whole.
TEST_F(DamagedFiles, DamagedCataloguePageCostsOnlyItsTables) {
    const std::filesystem::path copy = test::CopyOfRealFile("pubs-655.mdf");
    const auto before = RowsPerTable(copy);
    // The syscolpars page that holds the columns of titles.
    std::uint32_t damagedPage = 0;
    {
        DataFile file(OpenRandomAccessFile(copy.string()));
        const Catalogue catalogue = ReadCatalogue(file);
        std::int32_t titles = 0;
        for (const Table& table : catalogue.tables) {
            if (table.name == "titles") titles = table.objectId;
        }
        for (const auto& [id, unit] : catalogue.units) {
            if (id != ((1ull << 48) | (41ull << 16))) continue;
            for (const std::uint32_t number : file.unitPages(unit.id, unit.firstIam).list()) {
                PageFault fault = PageFault::None;
                const LoadedPage* page = file.page(number, fault);
                if (!page || page->header.type != 1) continue;
                for (std::uint16_t slot = 0; slot < page->header.slotCount; ++slot) {
                    const auto offset = SlotOffset(page->bytes, page->header, slot);
                    if (offset && Le32(Bytes(page->bytes), *offset + 4) == static_cast<std::uint32_t>(titles)) damagedPage = number;
                }
            }
        }
    }
    ASSERT_NE(damagedPage, 0u);
    XorByte(copy, std::uint64_t{damagedPage} * kPageSize + 4000, 0x01);

    const ExportSummary summary = ExportAll(copy);
    EXPECT_EQ(summary.outcome, ExportSummary::Outcome::SomeSkipped);
    ASSERT_FALSE(summary.catalogueProblems.empty());
    EXPECT_NE(summary.catalogueProblems.front().find("(1:" + std::to_string(damagedPage) + ") of syscolpars"), std::string::npos);
    EXPECT_FALSE(Named(summary, "titles").notRead.empty());
    int read = 0;
    for (const TableExport& table : summary.tables) {
        if (!table.notRead.empty()) continue;
        ++read;
        EXPECT_EQ(table.rows, before.at(table.name.substr(4))) << table.name;
    }
    EXPECT_GT(read, 0);
}

// Files the reader refuses, each with its own plain reason.
TEST_F(DamagedFiles, FilesRefusedWithAPlainReason) {
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const std::filesystem::path&)> change;
        const char* reason;
    };
    const Case cases[] = {
        {"version 539", "pubs-611.mdf", [](const auto& path) { WriteBytes(path, 9 * kPageSize + 96 + 4, {0x1b, 0x02}); }, "version 539"},
        {"too short", "pubs-655.mdf", [](const auto& path) { std::filesystem::resize_file(path, 5 * kPageSize); }, "too short"},
        {"no data file", "pubs-655.mdf", [](const auto& path) { WriteBytes(path, 1, {0x01}); }, "not a primary data file"},
        {"boot page damaged", "pubs-655.mdf", [](const auto& path) { XorByte(path, 9 * kPageSize + 700, 0x20); }, "boot page"},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.what);
        const std::filesystem::path copy = test::CopyOfRealFile(refused.file);
        refused.change(copy);
        try {
            DataFile file(OpenRandomAccessFile(copy.string()));
            ADD_FAILURE() << "the file was read";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(refused.reason), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace quenlor::datafile
