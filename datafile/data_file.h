#pragma once

// A primary data file opened for reading: its boot page, its pages checked and cached within a
// bounded budget, and the pages of an allocation unit found through its IAM chain (or, when that
// cannot be followed, by a scan of the file).

#include "datafile/page.h"
#include "platform/random_access_file.h"

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quenlor::datafile {

// Why a page could not be used.
enum class PageFault {
    None,
    OutsideFile,   // the address lies past the file's end, or in another file of the database
    Unreadable,    // the read failed
    BadChecksum,
    TornPage,
    WrongAddress,  // the page's header names another page (a page that lies)
    NeverWritten,  // a page of an allocated extent that was never formatted: no damage
};

struct BootPage {
    int version = 0;
    int createVersion = 0;
    std::string name;  // UTF-8
    PageId firstAllocationUnitsPage;
};

// A page read and checked, torn-page marks undone.
struct LoadedPage {
    PageBuffer bytes;
    PageHeader header;
};

// Consecutive pages: `count` pages from `first` on.
struct PageRun {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// The pages of an allocation unit, as runs (a few bytes for a run of extents, whatever the
// table's size), and how they were found.
struct UnitPages {
    std::vector<PageRun> runs;  // ascending, neither overlapping nor touching
    bool foundByScan = false;   // the IAM chain could not be followed
    std::vector<std::pair<PageId, PageFault>> faults;  // IAM pages that could not be used

    std::size_t count() const;
    bool contains(std::uint32_t page) const;
    std::vector<std::uint32_t> list() const;  // every page, for small units
    // Adds a page or a run; Normalise() then sorts and merges them.
    void add(std::uint32_t first, std::uint32_t count = 1);
    void normalise();
};

class DataFile {
public:
    // Throws quenlor::Exception, in the run's language, for a file too short, a file that is not
    // a primary data file, an unreadable boot page or a version this reader does not read.
    explicit DataFile(std::unique_ptr<RandomAccessFile> file, std::size_t cachePages = 1024);

    // Another reader of the same file with a cache of its own, for another thread: readers share
    // nothing but the file, whose reads at an offset may run at once.
    std::unique_ptr<DataFile> anotherReader(std::size_t cachePages) const;

    const BootPage& boot() const { return boot_; }
    std::uint32_t pageCount() const { return pageCount_; }
    std::uint64_t bytesRead() const { return bytesRead_; }

    // The checked page; nullptr with the fault when it cannot be used. Valid until the next call.
    const LoadedPage* page(PageId id, PageFault& fault);
    const LoadedPage* page(std::uint32_t number, PageFault& fault) { return page(PageId{1, number}, fault); }

    // Reads `count` pages from `first` on into `into` (a sequential pass, past the cache) and
    // checks each; the faults, one per page. A run past the file's end fails as a whole.
    bool readRun(std::uint32_t first, std::size_t count, std::vector<LoadedPage>& into, std::vector<PageFault>& faults);
    // Checks a page read as raw bytes and fills its header.
    static PageFault CheckLoaded(LoadedPage& page, std::uint32_t number);

    // The pages the allocation unit owns (any type), from its IAM chain; by a scan of the file
    // (pages whose header names the unit, in allocated extents) when the chain cannot be followed.
    UnitPages unitPages(std::uint64_t allocationUnit, PageId firstIam);
    // The pages whose header names the unit, in allocated extents, by one pass over the file.
    UnitPages scanForUnit(std::uint64_t allocationUnit);
    // Whether a page's header says the allocation unit owns it (data files upgraded from the
    // 2000 generation keep index id 0 on their clustered data pages).
    static bool OwnedBy(const PageHeader& header, std::uint64_t allocationUnit);

private:
    struct Cached;
    DataFile(std::shared_ptr<RandomAccessFile> file, const DataFile& first, std::size_t cachePages);
    bool readRaw(std::uint32_t number, PageBuffer& into);
    Cached& load(std::uint32_t number);

    bool extentAllocated(std::uint32_t page);
    // What the page's PFS byte says: allocated or free (true when the PFS page cannot be read).
    bool pageAllocated(std::uint32_t page);

    std::shared_ptr<RandomAccessFile> file_;
    std::uint32_t pageCount_ = 0;
    std::uint64_t bytesRead_ = 0;
    BootPage boot_;
    std::size_t cachePages_;
    struct Cached {
        LoadedPage page;
        PageFault fault = PageFault::None;
        std::list<std::uint32_t>::iterator age;
    };
    std::unordered_map<std::uint32_t, Cached> cache_;
    std::list<std::uint32_t> ages_;  // most recent first
    std::unordered_map<std::uint32_t, std::vector<bool>> gams_;  // GAM interval → allocated extents
    std::unordered_map<std::uint32_t, std::vector<std::uint8_t>> pfs_;  // PFS interval → its bytes
    std::vector<std::uint8_t> runBuffer_;
};

// The versions this reader reads: 611 (2005) to 957 (2022).
inline constexpr int kOldestReadVersion = 611;

}  // namespace quenlor::datafile
