#pragma once

// The stand-in's own record, inside a data file, of the database the file belongs to: in a primary
// data file the list of all its database's files and its user tables, in a secondary data file the
// mark of its database.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::testserver {

// One file of a database as its primary file lists it.
struct ListedFile {
    int fileId = 0;            // 1 the primary, 2 the first log, 3 and on the others
    std::string logicalName;
    std::string path;          // the path recorded for it, as the server that wrote the file had it
    bool log = false;
};

// One user table of a database as its primary file records it.
struct ListedTable {
    std::string schema = "dbo";
    std::string name;         // UTF-8
    std::int64_t rows = 0;    // the rows it holds
    std::int64_t objectId = 0;  // 0 when written: the next free id is given (see NextTableObjectId)
};

// Object ids as the stand-in numbers user tables, the way servers number new objects: the first
// 2073058421, each next one 16000057 on, wrapping below 2^31.
inline constexpr std::int64_t kFirstTableObjectId = 2073058421;
std::int64_t NextTableObjectId(std::int64_t objectId);

// What the stand-in keeps at byte 96 of page 1 of a data file, running on at most to the end of page
// 8 (pages 0 and 9, the file header and boot pages, are never touched). A real primary file holds its
// list of files in pages of its own; the stand-in keeps it in this block instead, in text:
//
//     QUENLOR STAND-IN FILE LIST\n
//     of\t<database>\n
//     file\t<id>\t<data|log>\t<logical name>\t<recorded path>\n     (a primary only; in file-id order)
//     table\t<object id>\t<schema>\t<name>\t<rows>\n              (a primary only; in the order given)
//     end\n
//
// `database` is the mark of the database the file belongs to (the stand-in's counterpart of the
// server's binding of a database's files): a secondary belongs to the primary whose mark it carries.
struct FileListBlock {
    std::string database;
    std::vector<ListedFile> files;  // empty in a secondary data file
    std::vector<ListedTable> tables{};  // the database's user tables; none in a secondary data file
};

inline constexpr std::size_t kFileListOffset = 8192 + 96;  // byte 96 of page 1
inline constexpr std::size_t kFileListEnd = 9 * 8192;      // the end of page 8

// The block's bytes, the files in file-id order, the tables in their order, a table without an object
// id given the next free one. Throws std::invalid_argument when a name, path or the mark holds a tab,
// a line break or nothing (a mark, a file's path, a table's schema and name must not be empty), when
// a file id is not positive or comes twice, when a table's rows are negative, its id negative or
// taken, or its schema and name (ignoring ASCII case) come twice, or when the block would run past
// page 8.
std::string EncodeFileListBlock(const FileListBlock& block);

// The block that the bytes begin with; none when they do not begin with one, or it is malformed.
std::optional<FileListBlock> DecodeFileListBlock(std::string_view bytes);

// The block of the file at that path (as it lies on disk); none when the file has none.
std::optional<FileListBlock> ReadFileListBlock(const std::string& path);

// The file's block written in its place (the file must reach past byte 96 of page 1); false when the
// file cannot be written.
bool WriteFileListBlock(const std::string& path, const FileListBlock& block);

}  // namespace quenlor::testserver
