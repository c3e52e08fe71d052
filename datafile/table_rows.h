#pragma once

// The rows of a user table read out of its data pages, found through the IAM chains of its
// partitions (by a scan of the file where a chain cannot be followed): every row read whole, or
// skipped and named with its page.

#include "datafile/catalogue.h"
#include "datafile/column_value.h"

#include <functional>
#include <string>
#include <vector>

namespace quenlor::datafile {

struct TableProblem {
    PageId page;
    std::string what;  // in the run's language
};

struct TableReadResult {
    std::int64_t rows = 0;          // rows read whole
    std::int64_t rowsSkipped = 0;   // records that could not be read whole
    std::int64_t pagesSkipped = 0;  // pages whose protection or header failed
    bool foundByScan = false;       // an IAM chain could not be followed
    std::vector<TableProblem> problems;
};

using RowSink = std::function<void(const std::vector<Cell>& row)>;
// Called after each data page with the pages done and the pages to do.
using PageProgress = std::function<void(std::size_t done, std::size_t total)>;

TableReadResult ReadTableRows(DataFile& file, const Table& table, const RowSink& sink,
                              const PageProgress& progress = nullptr);

// Consecutive pages of one allocation unit, read in one go: what one reader takes on at a time.
struct PageBatch {
    std::size_t unit = 0;  // index into TablePages::units
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// Where a table's rows lie: the pages of its in-row allocation units in batches, in file order
// within each unit, and what finding them met (an IAM chain not followed, IAM pages unusable).
struct TablePages {
    std::vector<std::pair<std::uint64_t, UnitPages>> units;
    std::vector<PageBatch> batches;
    std::size_t total = 0;  // pages
    TableReadResult found;  // foundByScan and the problems with the IAM pages; no rows
};

// The storage one reader reuses from batch to batch.
struct BatchScratch {
    std::vector<Cell> row;
    std::vector<LoadedPage> pages;
    std::vector<PageFault> faults;
};

TablePages FindTablePages(DataFile& file, const Table& table);
// The rows on a batch's pages: each one read whole goes to `sink`, the others and the pages that
// cannot be used are counted and named in `result`.
void ReadBatchRows(DataFile& reader, const Table& table, const TablePages& pages, const PageBatch& batch,
                   BatchScratch& scratch, const RowSink& sink, TableReadResult& result);
// Adds a later part's counts and problems to `into`, in order.
void AddReadResult(TableReadResult& into, TableReadResult&& part);

// The fault in words, in the run's language.
std::string PageFaultText(PageFault fault);

}  // namespace quenlor::datafile
