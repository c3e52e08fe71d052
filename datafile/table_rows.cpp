// The rows of a user table, read out of the data pages of its partitions.
#include "datafile/table_rows.h"

#include "datafile/export_texts.h"

#include <algorithm>
#include <memory>

namespace quenlor::datafile {

std::string PageFaultText(PageFault fault) {
    switch (fault) {
    case PageFault::OutsideFile: return ExportText::kFaultOutsideFile.str();
    case PageFault::Unreadable: return ExportText::kFaultUnreadable.str();
    case PageFault::BadChecksum: return ExportText::kFaultChecksum.str();
    case PageFault::TornPage: return ExportText::kFaultTorn.str();
    case PageFault::WrongAddress: return ExportText::kFaultWrongAddress.str();
    case PageFault::None:
    case PageFault::NeverWritten: break;
    }
    return {};
}

TableReadResult ReadTableRows(DataFile& file, const Table& table, const RowSink& sink, const PageProgress& progress) {
    TableReadResult result;
    std::vector<std::pair<std::uint64_t, UnitPages>> units;
    std::size_t total = 0;
    for (const AllocationUnit& unit : table.units) {
        if (unit.type != 1) continue;
        UnitPages pages = file.unitPages(unit.id, unit.firstIam);
        if (pages.foundByScan) result.foundByScan = true;
        for (const auto& [page, fault] : pages.faults) {
            result.problems.push_back({page, ExportText::IamUnusable(PageName(page), PageFaultText(fault))});
        }
        total += pages.count();
        units.emplace_back(unit.id, std::move(pages));
    }
    std::vector<Cell> row(table.columns.size());
    std::uint64_t unit = 0;
    const UnitPages* pagesOfUnit = nullptr;
    const auto readPage = [&](std::uint32_t number, PageFault fault, const LoadedPage& loaded) {
        if (fault != PageFault::None) {
            // A page of the unit that cannot be used: named when it is one of the table's.
            if (fault != PageFault::NeverWritten && (fault != PageFault::WrongAddress || !pagesOfUnit->foundByScan)) {
                ++result.pagesSkipped;
                result.problems.push_back({PageId{1, number}, ExportText::PageSkipped(PageName(PageId{1, number}), PageFaultText(fault))});
            }
            return;
        }
        const LoadedPage* page = &loaded;
        if (page->header.type != static_cast<std::uint8_t>(PageType::Data) || !DataFile::OwnedBy(page->header, unit)) return;
        // A clustered index's leaf pages are chained; the chain is not followed (the rows are read
        // through the allocation pages), but a pointer that leaves the table is said.
        const PageId next = page->header.next;
        if (table.clustered && !next.null() &&
            (next.file != 1 || !pagesOfUnit->contains(next.page))) {
            result.problems.push_back({page->header.self, ExportText::ChainBroken(PageName(page->header.self), PageName(next))});
        }
        const std::size_t end = RecordAreaEnd(page->header);
        for (std::uint16_t slot = 0; slot < page->header.slotCount; ++slot) {
            const auto offset = SlotOffset(page->bytes, page->header, slot);
            if (!offset) continue;  // an empty slot (a row deleted and its space taken back)
            const auto record = DecodeRecord(Bytes(page->bytes), *offset, end);
            if (!record) {
                ++result.rowsSkipped;
                result.problems.push_back({page->header.self, ExportText::RecordUnreadable(PageName(page->header.self), slot)});
                continue;
            }
            // Forwarded rows are read where they lie; their stubs and ghosts (deleted rows) are not rows.
            if (record->kind != RecordKind::Primary && record->kind != RecordKind::Forwarded) continue;
            bool whole = true;
            for (std::size_t i = 0; i < table.columns.size(); ++i) {
                ReadCell(file, table.columns[i], *record, row[i]);
                if (row[i].state == Cell::State::Unreadable) {
                    ++result.rowsSkipped;
                    result.problems.push_back({page->header.self, ExportText::RowUnreadable(PageName(page->header.self), slot, row[i].text)});
                    whole = false;
                    break;
                }
            }
            if (!whole) continue;
            ++result.rows;
            sink(row);
        }
    };
    std::size_t done = 0;
    std::vector<LoadedPage> run;
    std::vector<PageFault> faults;
    constexpr std::size_t kRunPages = 64;  // half a megabyte read at once
    for (const auto& [unitId, pages] : units) {
        unit = unitId;
        pagesOfUnit = &pages;
        for (const PageRun& pageRun : pages.runs) {
            for (std::uint32_t at = 0; at < pageRun.count;) {
                // Up to kRunPages consecutive pages read in one go.
                const std::uint32_t first = pageRun.first + at;
                const std::size_t count = std::min<std::size_t>(kRunPages, pageRun.count - at);
                if (!file.readRun(first, count, run, faults)) {
                    // Read one by one instead, each page's fault its own.
                    run.resize(count);
                    faults.resize(count);
                    for (std::size_t i = 0; i < count; ++i) {
                        const LoadedPage* single = file.page(first + static_cast<std::uint32_t>(i), faults[i]);
                        if (single) run[i] = *single;
                    }
                }
                for (std::size_t i = 0; i < count; ++i) {
                    ++done;
                    readPage(first + static_cast<std::uint32_t>(i), faults[i], run[i]);
                    if (progress) progress(done, total);
                }
                at += static_cast<std::uint32_t>(count);
            }
        }
    }
    return result;
}

}  // namespace quenlor::datafile
