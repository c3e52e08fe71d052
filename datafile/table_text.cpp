// A table's rows as text by several readers at once, handed on in order.
#include "datafile/table_text.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace quenlor::datafile {

namespace {

constexpr std::size_t kTextFlushBytes = std::size_t{1} << 20;

bool ValuesOffTheRow(const Table& table) {
    for (const AllocationUnit& unit : table.units) {
        if (unit.type != 1 && !unit.firstIam.null()) return true;
    }
    return false;
}

TableReadResult ReadTextByOneReader(DataFile& file, const Table& table, const TablePages& pages, TableReadResult result,
                                    const RowText& rowText, const TextSink& sink, const PageProgress& progress) {
    BatchScratch scratch;
    std::string text;
    std::int64_t rows = 0;
    std::size_t done = 0;
    const RowSink toText = [&](const std::vector<Cell>& row) {
        rowText(row, text);
        ++rows;
        if (text.size() >= kTextFlushBytes) {
            sink(text, rows);
            text.clear();
            rows = 0;
        }
    };
    for (const PageBatch& batch : pages.batches) {
        ReadBatchRows(file, table, pages, batch, scratch, toText, result);
        done += batch.count;
        if (progress && done < pages.total) progress(done, pages.total);
    }
    if (!text.empty() || rows) sink(text, rows);
    // The last step is told once its rows are handed on.
    if (progress && !pages.batches.empty()) progress(done, pages.total);
    return result;
}

// The batches in flight: a reader takes the next batch while fewer than two per reader are taken and
// not yet handed on, and fills that batch's slot; the calling thread hands the slots on in order.
class BatchPipeline {
public:
    BatchPipeline(DataFile& file, const Table& table, const TablePages& pages, unsigned readers, const RowText& rowText)
        : table_(table), pages_(pages), rowText_(rowText), slots_(std::size_t{readers} * 2) {
        for (unsigned i = 0; i < readers; ++i) readers_.push_back(file.anotherReader(16));
        try {
            for (unsigned i = 0; i < readers; ++i) threads_.emplace_back([this, i] { Work(*readers_[i]); });
        } catch (...) {
            Stop();
            throw;
        }
    }
    ~BatchPipeline() { Stop(); }
    BatchPipeline(const BatchPipeline&) = delete;
    BatchPipeline& operator=(const BatchPipeline&) = delete;

    struct Slot {
        bool done = false;
        std::string text;
        TableReadResult result;
        std::exception_ptr error;
    };
    // Waits for batch `k` (each taken once, in order) and gives its slot; Release(k) frees it.
    Slot& Take(std::size_t k) {
        Slot& slot = slots_[k % slots_.size()];
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return slot.done; });
        return slot;
    }
    void Release(std::size_t k) {
        Slot& slot = slots_[k % slots_.size()];
        {
            const std::lock_guard lock(mutex_);
            slot.done = false;
            slot.text.clear();
            slot.result = {};
            slot.error = nullptr;
            released_ = k + 1;
        }
        room_.notify_one();
    }

private:
    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
    }

    void Work(DataFile& reader) {
        BatchScratch scratch;
        for (;;) {
            std::size_t k = 0;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] { return stopping_ || next_ >= pages_.batches.size() || next_ < released_ + slots_.size(); });
                if (stopping_ || next_ >= pages_.batches.size()) return;
                k = next_++;
            }
            // The slot is this reader's alone until it is marked done.
            Slot& slot = slots_[k % slots_.size()];
            try {
                ReadBatchRows(reader, table_, pages_, pages_.batches[k], scratch,
                              [&](const std::vector<Cell>& row) { rowText_(row, slot.text); }, slot.result);
            } catch (...) {
                slot.error = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex_);
                slot.done = true;
            }
            ready_.notify_one();
        }
    }

    const Table& table_;
    const TablePages& pages_;
    const RowText& rowText_;
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<DataFile>> readers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::size_t next_ = 0;      // the next batch to take
    std::size_t released_ = 0;  // the batches handed on
    bool stopping_ = false;
};

}  // namespace

TableReadResult ReadTableText(DataFile& file, const Table& table, unsigned readers, const RowText& rowText,
                              const TextSink& sink, const PageProgress& progress) {
    const TablePages pages = FindTablePages(file, table);
    TableReadResult result = pages.found;
    readers = std::min<std::size_t>(readers, pages.batches.size());
    if (readers <= 1 || ValuesOffTheRow(table)) {
        return ReadTextByOneReader(file, table, pages, std::move(result), rowText, sink, progress);
    }
    BatchPipeline pipeline(file, table, pages, readers, rowText);
    std::size_t done = 0;
    for (std::size_t k = 0; k < pages.batches.size(); ++k) {
        BatchPipeline::Slot& slot = pipeline.Take(k);
        if (slot.error) std::rethrow_exception(slot.error);
        if (!slot.text.empty() || slot.result.rows) sink(slot.text, slot.result.rows);
        AddReadResult(result, std::move(slot.result));
        pipeline.Release(k);
        done += pages.batches[k].count;
        if (progress) progress(done, pages.total);
    }
    return result;
}

unsigned ReadersForThisMachine() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

}  // namespace quenlor::datafile
