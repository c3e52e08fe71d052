// A primary data file opened for reading: boot page, checked and cached pages, allocation units.
#include "datafile/data_file.h"

#include "datafile/export_texts.h"
#include "datafile/record.h"
#include "platform/errors.h"
#include "platform/text/utf16.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace quenlor::datafile {

namespace {

constexpr std::uint32_t kBootPage = 9;
constexpr std::uint32_t kGamInterval = 511232;  // pages covered by one GAM page
constexpr std::size_t kIamBitmapBytes = 7988;
constexpr std::uint32_t kPfsInterval = 8088;  // pages covered by one PFS page
constexpr std::uint8_t kPfsAllocated = 0x40;
constexpr std::size_t kKeptAllocationPages = 64;  // PFS and GAM pages kept decoded at a time

std::string BootName(Bytes record) {
    std::u16string name;
    // 128 UTF-16 units, padded with 0x20 bytes (each pair one unit U+2020).
    for (std::size_t offset = 52; offset + 2 <= std::min<std::size_t>(record.size(), 52 + 256); offset += 2) {
        const char16_t unit = static_cast<char16_t>(Le16(record, offset));
        if (unit == u'\x2020' || unit == 0) break;
        name.push_back(unit);
    }
    while (!name.empty() && name.back() == u' ') name.pop_back();
    return Utf16ToUtf8(name);
}

}  // namespace

DataFile::DataFile(std::unique_ptr<RandomAccessFile> file, std::size_t cachePages)
    : file_(std::move(file)), cachePages_(std::max<std::size_t>(cachePages, 16)) {
    if (!file_) throw Exception(ExportText::kFileUnreadable.str());
    const std::uint64_t size = file_->Size();
    if (size < (kBootPage + 1) * kPageSize) throw Exception(ExportText::kFileTooShort.str());
    pageCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(size / kPageSize, 0xffffffffu));

    PageFault fault = PageFault::None;
    const LoadedPage* header = page(0, fault);
    if (!header || header->header.type != static_cast<std::uint8_t>(PageType::FileHeader)) {
        throw Exception(ExportText::kNotPrimaryDataFile.str());
    }
    const LoadedPage* bootPage = page(kBootPage, fault);
    if (!bootPage) throw Exception(ExportText::kBootPageDamaged.str());
    if (bootPage->header.type != static_cast<std::uint8_t>(PageType::Boot)) {
        throw Exception(ExportText::kNotPrimaryDataFile.str());
    }
    const auto offset = SlotOffset(bootPage->bytes, bootPage->header, 0);
    if (!offset || std::size_t{*offset} + 522 > RecordAreaEnd(bootPage->header)) throw Exception(ExportText::kBootPageDamaged.str());
    const Bytes record = Bytes(bootPage->bytes).subspan(*offset, RecordAreaEnd(bootPage->header) - *offset);
    boot_.version = Le16(record, 4);
    boot_.createVersion = Le16(record, 6);
    boot_.name = BootName(record);
    boot_.firstAllocationUnitsPage = *ReadPageId(record, 516);
    if (boot_.version < kOldestReadVersion) throw Exception(ExportText::VersionTooOld(boot_.version));
}

DataFile::DataFile(std::shared_ptr<RandomAccessFile> file, const DataFile& first, std::size_t cachePages)
    : file_(std::move(file)), pageCount_(first.pageCount_), boot_(first.boot_), cachePages_(std::max<std::size_t>(cachePages, 16)) {}

std::unique_ptr<DataFile> DataFile::anotherReader(std::size_t cachePages) const {
    return std::unique_ptr<DataFile>(new DataFile(file_, *this, cachePages));
}

bool DataFile::readRaw(std::uint32_t number, PageBuffer& into) {
    if (number >= pageCount_) return false;
    bytesRead_ += kPageSize;
    return file_->ReadAt(std::uint64_t{number} * kPageSize, into.data(), kPageSize);
}

DataFile::Cached& DataFile::load(std::uint32_t number) {
    const auto found = cache_.find(number);
    if (found != cache_.end()) {
        ages_.splice(ages_.begin(), ages_, found->second.age);
        return found->second;
    }
    if (cache_.size() >= cachePages_) {
        cache_.erase(ages_.back());
        ages_.pop_back();
    }
    ages_.push_front(number);
    Cached& entry = cache_[number];
    entry.age = ages_.begin();
    entry.fault = readRaw(number, entry.page.bytes) ? CheckLoaded(entry.page, number) : PageFault::Unreadable;
    return entry;
}

PageFault DataFile::CheckLoaded(LoadedPage& page, std::uint32_t number) {
    PageFault fault = PageFault::None;
    switch (CheckPage(page.bytes)) {
    case PageCheck::BadChecksum: fault = PageFault::BadChecksum; break;
    case PageCheck::TornPage: fault = PageFault::TornPage; break;
    default: break;
    }
    page.header = ReadPageHeader(page.bytes);
    if (fault != PageFault::None) return fault;
    // A page of an allocated extent that was never formatted names no page and no type.
    if (page.header.self.null() && page.header.type == 0) return PageFault::NeverWritten;
    if (page.header.self != PageId{1, number}) return PageFault::WrongAddress;
    return PageFault::None;
}

bool DataFile::readRun(std::uint32_t first, std::size_t count, std::vector<LoadedPage>& into, std::vector<PageFault>& faults) {
    if (first >= pageCount_ || pageCount_ - first < count) return false;
    into.resize(count);
    faults.assign(count, PageFault::None);
    static_assert(sizeof(LoadedPage::bytes) == kPageSize);
    // One read for the run, then each page moved into its place.
    std::vector<std::uint8_t>& buffer = runBuffer_;
    buffer.resize(count * kPageSize);
    bytesRead_ += buffer.size();
    if (!file_->ReadAt(std::uint64_t{first} * kPageSize, buffer.data(), buffer.size())) return false;
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(into[i].bytes.data(), buffer.data() + i * kPageSize, kPageSize);
        faults[i] = CheckLoaded(into[i], first + static_cast<std::uint32_t>(i));
    }
    return true;
}

const LoadedPage* DataFile::page(PageId id, PageFault& fault) {
    if (id.file != 1 || id.page >= pageCount_) {
        fault = PageFault::OutsideFile;
        return nullptr;
    }
    const Cached& entry = load(id.page);
    fault = entry.fault;
    return fault == PageFault::None ? &entry.page : nullptr;
}

bool DataFile::OwnedBy(const PageHeader& header, std::uint64_t allocationUnit) {
    if (header.allocationUnit() == allocationUnit) return true;
    const std::uint32_t object = static_cast<std::uint32_t>(allocationUnit >> 16);
    return header.objectId == object && header.indexId == 0 && (allocationUnit >> 48) == 1 &&
           (allocationUnit & 0xffff) == 0;
}

std::size_t UnitPages::count() const {
    std::size_t total = 0;
    for (const PageRun& run : runs) total += run.count;
    return total;
}

bool UnitPages::contains(std::uint32_t page) const {
    const auto after = std::upper_bound(runs.begin(), runs.end(), page,
                                        [](std::uint32_t number, const PageRun& run) { return number < run.first; });
    return after != runs.begin() && page - std::prev(after)->first < std::prev(after)->count;
}

std::vector<std::uint32_t> UnitPages::list() const {
    std::vector<std::uint32_t> pages;
    for (const PageRun& run : runs) {
        for (std::uint32_t i = 0; i < run.count; ++i) pages.push_back(run.first + i);
    }
    return pages;
}

void UnitPages::add(std::uint32_t first, std::uint32_t count) {
    if (count == 0) return;
    if (!runs.empty() && runs.back().first + runs.back().count == first) {
        runs.back().count += count;
    } else {
        runs.push_back({first, count});
    }
}

void UnitPages::normalise() {
    std::sort(runs.begin(), runs.end(), [](const PageRun& a, const PageRun& b) { return a.first < b.first; });
    std::vector<PageRun> merged;
    for (const PageRun& run : runs) {
        if (!merged.empty() && run.first <= merged.back().first + merged.back().count) {
            const std::uint64_t end = std::max<std::uint64_t>(std::uint64_t{merged.back().first} + merged.back().count,
                                                              std::uint64_t{run.first} + run.count);
            merged.back().count = static_cast<std::uint32_t>(end - merged.back().first);
        } else {
            merged.push_back(run);
        }
    }
    runs = std::move(merged);
}

UnitPages DataFile::unitPages(std::uint64_t allocationUnit, PageId firstIam) {
    UnitPages result;
    if (firstIam.null()) return result;  // an allocation unit without pages
    UnitPages& pages = result;
    std::set<std::uint32_t> seenIam;
    PageId iam = firstIam;
    while (!iam.null()) {
        PageFault fault = PageFault::None;
        const LoadedPage* loaded = page(iam, fault);
        if (loaded && (loaded->header.type != static_cast<std::uint8_t>(PageType::Iam) ||
                       !OwnedBy(loaded->header, allocationUnit))) {
            fault = PageFault::WrongAddress;
        }
        if (fault != PageFault::None || !seenIam.insert(iam.page).second) {
            result.faults.emplace_back(iam, fault == PageFault::None ? PageFault::WrongAddress : fault);
            UnitPages scanned = scanForUnit(allocationUnit);
            scanned.faults = std::move(result.faults);
            return scanned;
        }
        const PageBuffer& bytes = loaded->bytes;
        const PageHeader& header = loaded->header;
        const auto headerSlot = SlotOffset(bytes, header, 0);
        const auto bitmapSlot = SlotOffset(bytes, header, 1);
        const std::size_t end = RecordAreaEnd(header);
        if (!headerSlot || !bitmapSlot || std::size_t{*headerSlot} + 94 > end || std::size_t{*bitmapSlot} + 4 >= end) {
            result.faults.emplace_back(iam, PageFault::WrongAddress);
            UnitPages scanned = scanForUnit(allocationUnit);
            scanned.faults = std::move(result.faults);
            return scanned;
        }
        const Bytes all(bytes);
        const PageId start = *ReadPageId(all, *headerSlot + 40);
        for (std::size_t single = 0; single < 8; ++single) {
            const PageId one = *ReadPageId(all, *headerSlot + 46 + 6 * single);
            if (!one.null() && one.file == 1 && one.page < pageCount_) pages.add(one.page);
        }
        const std::size_t bitmapBytes = std::min(kIamBitmapBytes, end - (*bitmapSlot + 4));
        for (std::size_t byte = 0; byte < bitmapBytes; ++byte) {
            const std::uint8_t bits = bytes[*bitmapSlot + 4 + byte];
            if (bits == 0) continue;
            for (unsigned bit = 0; bit < 8; ++bit) {
                if (!(bits & (1u << bit))) continue;
                const std::uint64_t first = std::uint64_t{start.page} + (byte * 8 + bit) * 8;
                // Pages of a dedicated extent that were never used stay free in the PFS.
                for (std::uint64_t p = first; p < first + 8 && p < pageCount_; ++p) {
                    if (pageAllocated(static_cast<std::uint32_t>(p))) pages.add(static_cast<std::uint32_t>(p));
                }
            }
        }
        iam = header.next;
    }
    result.normalise();
    return result;
}

bool DataFile::extentAllocated(std::uint32_t number) {
    const std::uint32_t interval = number / kGamInterval;
    auto found = gams_.find(interval);
    if (found == gams_.end()) {
        std::vector<bool> allocated;
        PageFault fault = PageFault::None;
        const std::uint32_t gamPage = interval == 0 ? 2 : interval * kGamInterval;
        const LoadedPage* gam = page(gamPage, fault);
        if (gam && gam->header.type == static_cast<std::uint8_t>(PageType::Gam)) {
            const auto slot = SlotOffset(gam->bytes, gam->header, 1);
            const std::size_t end = RecordAreaEnd(gam->header);
            if (slot && std::size_t{*slot} + 4 < end) {
                const std::size_t bytes = std::min(kIamBitmapBytes, end - (*slot + 4));
                allocated.resize(bytes * 8);
                // A GAM bit is 1 for an extent that is free.
                for (std::size_t bit = 0; bit < allocated.size(); ++bit) {
                    allocated[bit] = !((gam->bytes[*slot + 4 + bit / 8] >> (bit % 8)) & 1u);
                }
            }
        }
        if (gams_.size() >= kKeptAllocationPages) gams_.clear();
        found = gams_.emplace(interval, std::move(allocated)).first;
    }
    const std::size_t extent = (number % kGamInterval) / 8;
    // Without a readable GAM every extent counts as allocated.
    return found->second.empty() || extent >= found->second.size() || found->second[extent];
}

bool DataFile::pageAllocated(std::uint32_t number) {
    const std::uint32_t interval = number / kPfsInterval;
    auto found = pfs_.find(interval);
    if (found == pfs_.end()) {
        std::vector<std::uint8_t> bytes;
        PageFault fault = PageFault::None;
        const LoadedPage* pfs = page(interval == 0 ? 1 : interval * kPfsInterval, fault);
        if (pfs && pfs->header.type == static_cast<std::uint8_t>(PageType::Pfs)) {
            const auto slot = SlotOffset(pfs->bytes, pfs->header, 0);
            const std::size_t end = RecordAreaEnd(pfs->header);
            if (slot && std::size_t{*slot} + 4 < end) {
                const std::size_t count = std::min<std::size_t>(kPfsInterval, end - (std::size_t{*slot} + 4));
                bytes.assign(pfs->bytes.begin() + *slot + 4, pfs->bytes.begin() + *slot + 4 + static_cast<std::ptrdiff_t>(count));
            }
        }
        if (pfs_.size() >= kKeptAllocationPages) pfs_.clear();  // read again when needed: memory stays bounded
        found = pfs_.emplace(interval, std::move(bytes)).first;
    }
    const std::size_t index = number % kPfsInterval;
    return found->second.empty() || index >= found->second.size() || (found->second[index] & kPfsAllocated) != 0;
}

UnitPages DataFile::scanForUnit(std::uint64_t allocationUnit) {
    UnitPages result;
    result.foundByScan = true;
    for (std::uint32_t number = 0; number < pageCount_; ++number) {
        const Cached& entry = load(number);
        // A damaged page whose header still names the unit is kept: its reader names the damage.
        const bool damaged = entry.fault == PageFault::BadChecksum || entry.fault == PageFault::TornPage;
        if (entry.fault != PageFault::None && !damaged) continue;
        if (!OwnedBy(entry.page.header, allocationUnit)) continue;
        if (entry.page.header.type == static_cast<std::uint8_t>(PageType::Iam)) continue;
        if (!extentAllocated(number) || !pageAllocated(number)) continue;
        result.add(number);
    }
    return result;
}

}  // namespace quenlor::datafile
