#pragma once

// A table's rows as text, made by several readers at once and handed on in the table's order: the
// reading of one stretch of pages overlaps the writing of the one before, and the text is the same
// as one reader's.

#include "datafile/table_rows.h"

#include <functional>
#include <string>

namespace quenlor::datafile {

// Appends a row's text; called on the readers' threads, several at once.
using RowText = std::function<void(const std::vector<Cell>& row, std::string& text)>;
// Takes the text of consecutive rows and their count, in the table's order, on the calling thread.
using TextSink = std::function<void(const std::string& text, std::int64_t rows)>;

// One reader on the calling thread when `readers` is 1, when the table has a single batch of pages,
// or when any of its values lie off the row (their size is not bounded by the pages', so only one
// stretch's text is held at a time); otherwise up to `readers` threads, each with its own cache,
// and at most two stretches' text per reader held. An exception on a reader's thread or from `sink`
// stops the readers and reaches the caller.
TableReadResult ReadTableText(DataFile& file, const Table& table, unsigned readers, const RowText& rowText,
                              const TextSink& sink, const PageProgress& progress = nullptr);

// The readers a machine's processors keep busy without crowding it: 1 to 8.
unsigned ReadersForThisMachine();

}  // namespace quenlor::datafile
