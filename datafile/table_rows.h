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

// The fault in words, in the run's language.
std::string PageFaultText(PageFault fault);

}  // namespace quenlor::datafile
