// Values kept outside their row: the LOB trees of text, ntext and image, and the in-row roots of
// row-overflow and (max) values.
#include "datafile/lob.h"

#include "datafile/export_texts.h"

namespace quenlor::datafile {

namespace {

enum BlobType : std::uint16_t {
    SmallRoot = 0, LargeRoot = 1, Internal = 2, Data = 3, LargeRootShiloh = 4, LargeRootYukon = 5,
};

bool Fail(std::string& why, const std::string& reason) {
    why = reason;
    return false;
}

// Appends the fragment at `at` and everything below it; `expected` is its length when the parent
// says it (0 when not).
bool ReadFragment(DataFile& file, RowId at, int depth, std::string& into, std::string& why) {
    if (depth > kLobMaximumDepth) return Fail(why, ExportText::LobDamaged(PageName(at.page)));
    PageFault fault = PageFault::None;
    const LoadedPage* page = file.page(at.page, fault);
    if (!page) return Fail(why, ExportText::LobPageUnusable(PageName(at.page)));
    const std::uint8_t type = page->header.type;
    if (type != static_cast<std::uint8_t>(PageType::TextMix) && type != static_cast<std::uint8_t>(PageType::TextTree)) {
        return Fail(why, ExportText::LobDamaged(PageName(at.page)));
    }
    const auto offset = SlotOffset(page->bytes, page->header, at.slot);
    if (!offset) return Fail(why, ExportText::LobDamaged(PageName(at.page)));
    const auto fragment = DecodeBlobFragment(Bytes(page->bytes), *offset, RecordAreaEnd(page->header));
    if (!fragment) return Fail(why, ExportText::LobDamaged(PageName(at.page)));
    const Bytes body = fragment->body;
    switch (fragment->type) {
    case Data:
        if (into.size() + body.size() > kLobMaximumBytes) return Fail(why, ExportText::LobDamaged(PageName(at.page)));
        into.append(reinterpret_cast<const char*>(body.data()), body.size());
        return true;
    case SmallRoot: {
        if (body.size() < 6) return Fail(why, ExportText::LobDamaged(PageName(at.page)));
        const std::size_t length = Le16(body, 0);
        if (6 + length > body.size()) return Fail(why, ExportText::LobDamaged(PageName(at.page)));
        into.append(reinterpret_cast<const char*>(body.data()) + 6, length);
        return true;
    }
    case LargeRoot:
    case LargeRootShiloh:
    case LargeRootYukon:
    case Internal: {
        if (body.size() < 6) return Fail(why, ExportText::LobDamaged(PageName(at.page)));
        const std::size_t links = Le16(body, 2);
        const bool internal = fragment->type == Internal;
        const std::size_t first = internal ? 6 : 10;
        const std::size_t step = internal ? 16 : 12;
        if (first + links * step > body.size()) return Fail(why, ExportText::LobDamaged(PageName(at.page)));
        // Each link carries the value's length up to the end of its child: the check that no
        // child is lost or doubled.
        const std::size_t start = into.size();
        for (std::size_t link = 0; link < links; ++link) {
            const std::size_t at0 = first + link * step;
            const std::uint64_t end = internal ? Le64(body, at0) : Le32(body, at0);
            const auto child = ReadRowId(body, at0 + (internal ? 8 : 4));
            if (!child || !ReadFragment(file, *child, depth + 1, into, why)) return false;
            if (!internal && into.size() - start != end) return Fail(why, ExportText::LobDamaged(PageName(at.page)));
        }
        return true;
    }
    default:
        return Fail(why, ExportText::LobDamaged(PageName(at.page)));
    }
}

}  // namespace

bool ReadTextPointerValue(DataFile& file, Bytes pointer, std::string& into, std::string& why) {
    if (pointer.size() != 16) return Fail(why, ExportText::kPointerDamaged.str());
    const auto root = ReadRowId(pointer, 8);
    return root && ReadFragment(file, *root, 0, into, why);
}

bool ReadOverflowValue(DataFile& file, Bytes root, std::string& into, std::string& why) {
    // Type 2 (a root in the row), its level, then links of a length and a row id from byte 12.
    if (root.size() < 24 || (root.size() - 12) % 12 != 0 || root[0] != 2) {
        return Fail(why, ExportText::kPointerDamaged.str());
    }
    const std::size_t start = into.size();
    for (std::size_t at = 12; at < root.size(); at += 12) {
        const auto child = ReadRowId(root, at + 4);
        if (!child || !ReadFragment(file, *child, 0, into, why)) return false;
        if (into.size() - start != Le32(root, at) && root[1] == 0 && root.size() == 24) {
            return Fail(why, ExportText::kPointerDamaged.str());
        }
    }
    return true;
}

}  // namespace quenlor::datafile
