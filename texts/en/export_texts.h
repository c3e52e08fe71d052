#pragma once

// The English texts of the export of tables straight out of a data file, without a server.

#include <cstdint>
#include <string>
#include <string_view>

namespace quenlor::en {

namespace ExportText {
inline constexpr std::string_view kFileUnreadable = "The data file cannot be opened for reading.";
inline constexpr std::string_view kFileTooShort = "The file is too short to be a data file (it ends before its boot page).";
inline constexpr std::string_view kNotPrimaryDataFile =
    "The file is not a primary data file of SQL Server (its first page or its boot page is not one).";
inline constexpr std::string_view kBootPageDamaged =
    "The data file's boot page (page 9) is damaged: the file's version and catalogue cannot be found.";
inline std::string VersionTooOld(int version) {
    return "The data file has version " + std::to_string(version) +
           " (SQL Server 2000 or older). This reader reads files of SQL Server 2005 to 2022 (versions 611 to 957); "
           "older files are refused until real files of that generation can be checked.";
}
inline constexpr std::string_view kCatalogueUnreadable =
    "The data file's catalogue (its list of tables and allocation units) cannot be read: no table can be found.";
inline constexpr std::string_view kNoColumns = "the catalogue names no columns for it (its catalogue page may be damaged)";
inline constexpr std::string_view kNoRowset = "the catalogue names no data for it (its catalogue page may be damaged)";
inline constexpr std::string_view kNoLayout = "the catalogue holds no row layout for it (its catalogue page may be damaged)";
inline std::string ColumnWithoutLayout(std::string_view column) {
    return "the catalogue holds no place in the row for column " + std::string(column) + " (its catalogue page may be damaged)";
}
inline constexpr std::string_view kColumnsMissing =
    "the catalogue's list of its columns is incomplete (its catalogue page may be damaged)";
inline constexpr std::string_view kCompressed = "it uses row or page compression, which this reader does not read yet";
inline std::string TypeNotRead(std::string_view column, std::string_view type) {
    return "column " + std::string(column) + " has type " + std::string(type) +
           " (or is sparse), which this reader does not read yet";
}
inline std::string LobDamaged(std::string_view page) { return "its value outside the row is damaged at page " + std::string(page); }
inline std::string LobPageUnusable(std::string_view page) {
    return "the page " + std::string(page) + " holding its value outside the row cannot be used";
}
inline constexpr std::string_view kPointerDamaged = "its pointer to the value outside the row is damaged";
inline std::string ColumnUnreadable(std::string_view column) {
    return "column " + std::string(column) + " does not hold a value of its type";
}
inline std::string XmlUnreadable(std::string_view column) {
    return "column " + std::string(column) + " holds an xml value whose stored form cannot be read whole";
}
inline std::string CodePageUnknown(std::string_view column, std::string_view collation) {
    return "column " + std::string(column) + ": the code page of its collation " + std::string(collation) +
           " is not known to this reader (give it with --code-page, for example --code-page 936 for Chinese_PRC)";
}
inline std::string NotInCodePage(std::string_view column, unsigned codePage) {
    return "column " + std::string(column) + " holds bytes that are no text in code page " + std::to_string(codePage);
}
inline std::string ColumnAddedLater(std::string_view column) {
    return "column " + std::string(column) + " was added after the row was written, with a default this reader does not read yet";
}
inline constexpr std::string_view kFaultOutsideFile = "it lies outside this file";
inline constexpr std::string_view kFaultUnreadable = "it cannot be read from the disk";
inline constexpr std::string_view kFaultChecksum = "its checksum does not match";
inline constexpr std::string_view kFaultTorn = "it is torn (not all of its sectors were written)";
inline constexpr std::string_view kFaultWrongAddress = "its header does not belong there";
inline std::string IamUnusable(std::string_view page, std::string_view fault) {
    return "allocation page " + std::string(page) + " cannot be used (" + std::string(fault) +
           "): the table's pages were found by a scan of the file";
}
inline std::string PageSkipped(std::string_view page, std::string_view fault) {
    return "page " + std::string(page) + " skipped: " + std::string(fault);
}
inline std::string RecordUnreadable(std::string_view page, int slot) {
    return "page " + std::string(page) + " slot " + std::to_string(slot) + ": the record does not parse; row skipped";
}
inline std::string RowUnreadable(std::string_view page, int slot, std::string_view why) {
    return "page " + std::string(page) + " slot " + std::to_string(slot) + ": row skipped, " + std::string(why);
}
inline std::string CataloguePage(std::string_view page, std::string_view table, std::string_view fault) {
    return "catalogue page " + std::string(page) + " of " + std::string(table) + " skipped: " + std::string(fault);
}
inline std::string CannotWrite(std::string_view path) { return "The file " + std::string(path) + " cannot be written."; }
inline std::string FolderNotCreated(std::string_view folder) {
    return "The folder " + std::string(folder) + " cannot be created (it exists already, or its parent cannot be written to).";
}
inline std::string NoSuchTable(std::string_view name) { return "The data file has no user table " + std::string(name) + "."; }
inline constexpr std::string_view kSchemaHeader =
    "-- The tables read out of the data file by Quenlor. Run this first in a new, empty database:\n"
    "--   sqlcmd -S SERVER -d NEWDATABASE -i schema.sql\n";
inline std::string LoadHeader(std::string_view folder) {
    return "-- Loads the CSV files of this folder into the tables made by schema.sql, with BULK INSERT's CSV format\n"
           "-- (SQL Server 2017 and later). The server reads the files itself: ExportFolder must be this folder's path\n"
           "-- as the server sees it. Run it after schema.sql, for example:\n"
           "--   sqlcmd -S SERVER -d NEWDATABASE -i load.sql -v ExportFolder=\"" + std::string(folder) + "\"\n";
}
inline constexpr std::string_view kReportTitle = "Quenlor: tables read out of a data file without a server";
inline constexpr std::string_view kReportSource = "Data file (opened read-only, unchanged): ";
inline constexpr std::string_view kReportFolder = "Folder written: ";
inline std::string ReportDatabase(std::string_view name, int version) {
    return "Database file name stored in the file: " + std::string(name) + ", version " + std::to_string(version);
}
inline constexpr std::string_view kOutcomeAllRead = "Result: every table was read whole.";
inline constexpr std::string_view kOutcomeSomeSkipped =
    "Result: some pages, rows or tables could not be read and were skipped; everything else was read. Each skip is named below.";
inline constexpr std::string_view kOutcomeNothingRead = "Result: nothing could be read.";
inline constexpr std::string_view kReportTables = "Tables:";
inline std::string TableNotRead(std::string_view table, std::string_view why) {
    return "  " + std::string(table) + ": not read, " + std::string(why);
}
inline std::string TableLine(std::string_view table, std::string_view file, std::int64_t rows, std::int64_t catalogueRows) {
    return "  " + std::string(table) + ": " + std::to_string(rows) + " rows into " + std::string(file) + " (the catalogue counts " +
           std::to_string(catalogueRows) + ")";
}
inline std::string RowsSkipped(std::int64_t rows) { return "    rows skipped: " + std::to_string(rows); }
inline std::string PagesSkipped(std::int64_t pages) { return "    pages skipped: " + std::to_string(pages); }
inline std::string ChainBroken(std::string_view page, std::string_view next) {
    return "page " + std::string(page) + ": its next-page pointer names " + std::string(next) +
           ", which is not a page of the table; the rows were read through the allocation pages, so none is lost by it";
}
inline constexpr std::string_view kFoundByScan = "    its pages were found by a scan of the file";
inline constexpr std::string_view kReportCatalogue = "Catalogue:";
inline constexpr std::string_view kReportLoad =
    "To load the tables into a new database: run schema.sql, then load.sql (see the lines at the top of each).\n"
    "Not recreated: identity properties, defaults, checks, foreign keys, indexes other than the primary key.";
}  // namespace ExportText

}  // namespace quenlor::en

namespace quenlor::en {

// The command line `quenlor export`.
namespace ExportCommandText {
inline constexpr std::string_view kHelp =
    "Usage: quenlor export FILE.mdf [--to FOLDER] [--table NAME]... [--list] [--code-page N] [--progress-lines]\n"
    "                      [--lang zh|en]\n"
    "\n"
    "Reads the user tables straight out of a primary data file, without a server, and writes them into a new\n"
    "folder: one CSV file per table (RFC 4180, UTF-8, a header row; NULL is an empty field, the empty string\n"
    "\"\"), schema.sql that creates the tables, load.sql that loads the CSV files into them with sqlcmd and\n"
    "BULK INSERT (SQL Server 2017 and later), and report.txt. The data file is opened read-only and never\n"
    "changed; read a copy, never a file a server has open.\n"
    "\n"
    "  --to FOLDER    the new folder to write (default: FILE_export beside the data file)\n"
    "  --table NAME   only this table (name or schema.name); may be given more than once\n"
    "  --list         list the tables with their columns and the catalogue's row counts; write nothing\n"
    "  --code-page N  the code page of char, varchar and text under a collation this reader does not know\n"
    "                 (936 for Chinese_PRC, 950 Chinese_Taiwan, 932 Japanese, 949 Korean, 1250-1258, 874)\n"
    "  --lang zh|en   the language of the messages and the report\n"
    "  --progress-lines  for a program that starts the export: instead of the progress and result texts,\n"
    "                 standard output has one line per step, its fields separated by tabs, in every language:\n"
    "                   table NUMBER COUNT ROWS NAME       a table begun (ROWS 0) or read further\n"
    "                   done OUTCOME TABLES ROWS FOLDER    at the end: all-read, some-skipped or nothing-read,\n"
    "                                                      the tables written, the rows in all, the folder\n"
    "                 In NAME and FOLDER, \\\\, \\t, \\n and \\r stand for a backslash, tab, line feed and carriage\n"
    "                 return. An export that cannot begin writes no done line; standard error says why.\n"
    "\n"
    "Exit status: 0 every table read whole; 1 some pages, rows or tables skipped (named in the report),\n"
    "the rest read; 2 nothing could be read; 3 bad options or a table the file does not hold.\n";
inline constexpr std::string_view kSeeHelp = "See: quenlor export --help";
inline std::string UnknownOption(std::string_view option) { return "Unknown option: " + std::string(option); }
inline std::string OptionNeedsValue(std::string_view option) { return "The option " + std::string(option) + " needs a value."; }
inline std::string OptionTwice(std::string_view option) { return "The option " + std::string(option) + " is given twice."; }
inline constexpr std::string_view kLanguageRefused = "--lang takes zh or en.";
inline constexpr std::string_view kCodePageRefused = "--code-page takes a Windows code page number, such as 936.";
inline constexpr std::string_view kOneFile = "Give one data file.";
inline constexpr std::string_view kNoFile = "Give the data file to read: quenlor export FILE.mdf";
inline constexpr std::string_view kListWritesNothing = "--list writes nothing: it takes no --to.";
inline constexpr std::string_view kListHasNoProgress = "--list reads no tables: it takes no --progress-lines.";
inline std::string ListHeader(std::string_view name, int version, std::size_t tables) {
    return "Data file of " + std::string(name) + ", version " + std::to_string(version) + ": " + std::to_string(tables) +
           " user tables";
}
inline std::string ListTable(std::string_view table, std::int64_t rows) {
    return std::string(table) + " (" + std::to_string(rows) + " rows by the catalogue)";
}
inline std::string ListKey(std::string_view key) { return "    primary key: " + std::string(key); }
inline std::string Starting(std::string_view file, std::string_view folder) {
    return "Reading " + std::string(file) + " (read-only) into " + std::string(folder);
}
inline std::string TableStarted(std::size_t number, std::size_t count, std::string_view table) {
    // Appended one by one: GCC 12 warns falsely (-Wrestrict) of a literal joined to a number's text.
    std::string text(1, '[');
    text += std::to_string(number);
    text += '/';
    text += std::to_string(count);
    text += "] ";
    text += table;
    return text;
}
inline std::string TableProgress(std::size_t percent, std::int64_t rows) {
    return "    " + std::to_string(percent) + "% of its pages, " + std::to_string(rows) + " rows";
}
inline std::string Written(std::string_view folder) {
    return "Written into " + std::string(folder) + ": the CSV files, schema.sql, load.sql and report.txt.";
}
}  // namespace ExportCommandText

}  // namespace quenlor::en
