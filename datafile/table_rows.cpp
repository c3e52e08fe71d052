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

TablePages FindTablePages(DataFile& file, const Table& table) {
    TablePages pages;
    for (const AllocationUnit& unit : table.units) {
        if (unit.type != 1) continue;
        UnitPages found = file.unitPages(unit.id, unit.firstIam);
        if (found.foundByScan) pages.found.foundByScan = true;
        for (const auto& [page, fault] : found.faults) {
            pages.found.problems.push_back({page, ExportText::IamUnusable(PageName(page), PageFaultText(fault))});
        }
        pages.total += found.count();
        pages.units.emplace_back(unit.id, std::move(found));
    }
    constexpr std::uint32_t kBatchPages = 128;  // a megabyte read at once
    for (std::size_t u = 0; u < pages.units.size(); ++u) {
        for (const PageRun& run : pages.units[u].second.runs) {
            for (std::uint32_t at = 0; at < run.count; at += kBatchPages) {
                pages.batches.push_back({u, run.first + at, std::min(kBatchPages, run.count - at)});
            }
        }
    }
    return pages;
}

void ReadBatchRows(DataFile& reader, const Table& table, const TablePages& pages, const PageBatch& batch,
                   BatchScratch& scratch, const RowSink& sink, TableReadResult& result) {
    std::vector<Cell>& row = scratch.row;
    const std::uint64_t unit = pages.units[batch.unit].first;
    const UnitPages& pagesOfUnit = pages.units[batch.unit].second;
    row.resize(table.columns.size());
    const auto readPage = [&](std::uint32_t number, PageFault fault, const LoadedPage& loaded) {
        if (fault != PageFault::None) {
            // A page of the unit that cannot be used: named when it is one of the table's.
            if (fault != PageFault::NeverWritten && (fault != PageFault::WrongAddress || !pagesOfUnit.foundByScan)) {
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
        if (table.clustered && !next.null() && (next.file != 1 || !pagesOfUnit.contains(next.page))) {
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
                ReadCell(reader, table.columns[i], *record, row[i]);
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
    std::vector<LoadedPage>& run = scratch.pages;
    std::vector<PageFault>& faults = scratch.faults;
    if (!reader.readRun(batch.first, batch.count, run, faults)) {
        // Read one by one instead, each page's fault its own.
        run.resize(batch.count);
        faults.resize(batch.count);
        for (std::uint32_t i = 0; i < batch.count; ++i) {
            const LoadedPage* single = reader.page(batch.first + i, faults[i]);
            if (single) run[i] = *single;
        }
    }
    for (std::uint32_t i = 0; i < batch.count; ++i) readPage(batch.first + i, faults[i], run[i]);
}

void AddReadResult(TableReadResult& into, TableReadResult&& part) {
    into.rows += part.rows;
    into.rowsSkipped += part.rowsSkipped;
    into.pagesSkipped += part.pagesSkipped;
    into.foundByScan = into.foundByScan || part.foundByScan;
    for (TableProblem& problem : part.problems) into.problems.push_back(std::move(problem));
}

TableReadResult ReadTableRows(DataFile& file, const Table& table, const RowSink& sink, const PageProgress& progress) {
    TablePages pages = FindTablePages(file, table);
    TableReadResult result = std::move(pages.found);
    BatchScratch scratch;
    std::size_t done = 0;
    for (const PageBatch& batch : pages.batches) {
        ReadBatchRows(file, table, pages, batch, scratch, sink, result);
        done += batch.count;
        if (progress) progress(done, pages.total);
    }
    return result;
}

}  // namespace quenlor::datafile
