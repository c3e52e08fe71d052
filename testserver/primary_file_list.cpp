// The stand-in's record of a database's files inside its data files: the block's text written and read.

#include "testserver/primary_file_list.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <set>
#include <stdexcept>

namespace quenlor::testserver {

namespace {

constexpr std::string_view kMarker = "QUENLOR STAND-IN FILE LIST\n";
constexpr std::string_view kEnd = "end\n";

void CheckField(std::string_view field, std::string_view what, bool mayBeEmpty) {
    if (!mayBeEmpty && field.empty()) throw std::invalid_argument(std::string(what) + " is empty");
    if (field.find_first_of("\t\r\n") != std::string_view::npos) {
        throw std::invalid_argument(std::string(what) + " holds a tab or a line break");
    }
}

std::vector<std::string_view> SplitAtTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && rest == text.data() + text.size() && !text.empty();
}

std::string TableKey(const ListedTable& table) {
    std::string key = table.schema + "." + table.name;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

std::int64_t NextTableObjectId(std::int64_t objectId) {
    const std::int64_t next = objectId + 16000057;
    return next >= (std::int64_t{1} << 31) ? next - (std::int64_t{1} << 31) : next;
}

std::string EncodeFileListBlock(const FileListBlock& block) {
    CheckField(block.database, "the database's mark", false);
    std::vector<ListedFile> files = block.files;
    std::stable_sort(files.begin(), files.end(),
                     [](const ListedFile& a, const ListedFile& b) { return a.fileId < b.fileId; });
    std::string text(kMarker);
    text += "of\t" + block.database + "\n";
    std::set<int> ids;
    for (const ListedFile& file : files) {
        if (file.fileId < 1 || !ids.insert(file.fileId).second) {
            throw std::invalid_argument("file id " + std::to_string(file.fileId) + " is not positive or comes twice");
        }
        CheckField(file.logicalName, "a logical name", true);
        CheckField(file.path, "a recorded path", false);
        text += "file\t" + std::to_string(file.fileId) + (file.log ? "\tlog\t" : "\tdata\t") + file.logicalName +
                "\t" + file.path + "\n";
    }
    std::set<std::int64_t> objectIds;
    std::set<std::string> names;
    for (const ListedTable& table : block.tables) {
        CheckField(table.schema, "a table's schema", false);
        CheckField(table.name, "a table's name", false);
        if (table.rows < 0) throw std::invalid_argument("table " + table.name + " has fewer than no rows");
        if (table.objectId < 0 || (table.objectId != 0 && !objectIds.insert(table.objectId).second)) {
            throw std::invalid_argument("object id " + std::to_string(table.objectId) + " is negative or comes twice");
        }
        if (!names.insert(TableKey(table)).second) throw std::invalid_argument("table " + table.name + " comes twice");
    }
    std::int64_t next = kFirstTableObjectId;
    for (const ListedTable& table : block.tables) {
        std::int64_t objectId = table.objectId;
        if (objectId == 0) {
            while (objectIds.count(next) != 0) next = NextTableObjectId(next);
            objectId = next;
            objectIds.insert(objectId);
        }
        text += "table\t" + std::to_string(objectId) + "\t" + table.schema + "\t" + table.name + "\t" +
                std::to_string(table.rows) + "\n";
    }
    text += kEnd;
    if (text.size() > kFileListEnd - kFileListOffset) throw std::invalid_argument("the list runs past page 8");
    return text;
}

std::optional<FileListBlock> DecodeFileListBlock(std::string_view bytes) {
    if (!bytes.starts_with(kMarker)) return std::nullopt;
    bytes.remove_prefix(kMarker.size());
    FileListBlock block;
    bool marked = false;
    std::set<int> ids;
    for (;;) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        if (line == "end") break;
        const std::vector<std::string_view> fields = SplitAtTabs(line);
        if (fields.front() == "of" && fields.size() == 2 && !marked && !fields[1].empty()) {
            block.database = std::string(fields[1]);
            marked = true;
            continue;
        }
        if (fields.front() == "table" && fields.size() == 5 && marked) {
            ListedTable table;
            if (!ParseNumber(fields[1], table.objectId) || table.objectId < 1) return std::nullopt;
            if (!ParseNumber(fields[4], table.rows) || table.rows < 0) return std::nullopt;
            if (fields[2].empty() || fields[3].empty()) return std::nullopt;
            table.schema = std::string(fields[2]);
            table.name = std::string(fields[3]);
            for (const ListedTable& earlier : block.tables) {
                if (earlier.objectId == table.objectId || TableKey(earlier) == TableKey(table)) return std::nullopt;
            }
            block.tables.push_back(std::move(table));
            continue;
        }
        if (fields.front() != "file" || fields.size() != 5 || !marked) return std::nullopt;
        ListedFile file;
        if (!ParseNumber(fields[1], file.fileId) || file.fileId < 1) return std::nullopt;
        if (fields[2] != "data" && fields[2] != "log") return std::nullopt;
        if (!ids.insert(file.fileId).second || fields[4].empty()) return std::nullopt;
        file.log = fields[2] == "log";
        file.logicalName = std::string(fields[3]);
        file.path = std::string(fields[4]);
        block.files.push_back(std::move(file));
    }
    if (!marked) return std::nullopt;
    std::stable_sort(block.files.begin(), block.files.end(),
                     [](const ListedFile& a, const ListedFile& b) { return a.fileId < b.fileId; });
    return block;
}

std::optional<FileListBlock> ReadFileListBlock(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(static_cast<std::streamoff>(kFileListOffset));
    std::string bytes(kFileListEnd - kFileListOffset, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return DecodeFileListBlock(bytes);
}

bool WriteFileListBlock(const std::string& path, const FileListBlock& block) {
    const std::string bytes = EncodeFileListBlock(block);
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) return false;
    out.seekp(static_cast<std::streamoff>(kFileListOffset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace quenlor::testserver
