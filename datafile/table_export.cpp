// The export of a data file's user tables into a new folder: CSV files, schema.sql, load.sql,
// report.txt.
#include "datafile/table_export.h"

#include "datafile/export_texts.h"
#include "datafile/table_text.h"
#include "platform/errors.h"
#include "platform/new_files.h"
#include "platform/random_access_file.h"
#include "platform/text/ascii_case.h"

#include <cstring>
#include <set>

namespace quenlor::datafile {

namespace {

// A name in a folder: the folder's path and the separator, unless the folder is empty or ends in one.
std::string InFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '/' || last == FolderSeparator() ? folder + name : folder + FolderSeparator() + name;
}

std::string Bracketed(const std::string& name) {
    std::string quoted = "[";
    for (const char c : name) {
        quoted.push_back(c);
        if (c == ']') quoted.push_back(']');
    }
    return quoted + "]";
}

// A Unicode string literal: N'...' with its quotes doubled.
std::string Literal(const std::string& text) {
    std::string quoted = "N'";
    for (const char c : text) {
        quoted.push_back(c);
        if (c == '\'') quoted.push_back('\'');
    }
    return quoted + "'";
}

std::string QualifiedName(const Table& table) { return Bracketed(table.schema) + "." + Bracketed(table.name); }

// A file name from a table's name: characters no file system takes become '_'.
std::string FileNameFor(const Table& table, std::set<std::string>& taken) {
    std::string base;
    for (const char c : table.schema + "." + table.name) {
        const unsigned char u = static_cast<unsigned char>(c);
        base.push_back(u < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos ? '_' : c);
    }
    std::string name = base + ".csv";
    for (int n = 2; taken.count(UpperAscii(name)); ++n) name = base + "_" + std::to_string(n) + ".csv";
    taken.insert(UpperAscii(name));
    return name;
}

// The conversion from the staged text into the column's type.
std::string Converted(const Column& column) {
    const std::string source = Bracketed(column.name);
    switch (column.type) {
    case 34: case 165: case 173: case 189:
        return "CONVERT(varbinary(max), " + source + ", 1)";
    case 61: case 58:
        return "CONVERT(" + TypeDefinition(column) + ", " + source + ", 121)";
    case 35: case 99: case 98:
        return source;
    case 241:  // white space between elements kept, as the value held it
        return "CONVERT(xml, " + source + ", 3)";
    default:
        return "CONVERT(" + TypeDefinition(column) + ", " + source + ")";
    }
}

// A file of the export, new in its new folder; an error that keeps it from being written whole is
// raised.
class OutputFile {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)), file_(CreateNewFile(path_)) {
        if (!file_) throw Exception(ExportText::CannotWrite(path_));
    }
    void write(const std::string& text) {
        if (!file_->Write(text)) throw Exception(ExportText::CannotWrite(path_));
    }
    void close() {
        if (!file_->Close()) throw Exception(ExportText::CannotWrite(path_));
    }

private:
    std::string path_;
    std::unique_ptr<NewFile> file_;
};

}  // namespace

void AppendCsvField(std::string& line, const Cell& cell) {
    if (cell.state == Cell::State::Null) return;
    const std::string& text = cell.text;
    // Four scans by memchr (vectorised) outrun one byte loop over long texts.
    const auto holds = [&](char c) { return std::memchr(text.data(), c, text.size()) != nullptr; };
    const bool quoted = text.empty() || holds(',') || holds('"') || holds('\n') || holds('\r');
    if (!quoted) {
        line += text;
        return;
    }
    line.push_back('"');
    for (const char c : text) {
        if (c == '"') line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

void AssumeCodePage(Catalogue& catalogue, unsigned codePage) {
    if (codePage == 0) return;
    for (Table& table : catalogue.tables) {
        for (Column& column : table.columns) {
            if (column.codePage == 0) column.codePage = codePage;
        }
    }
}

std::vector<const Table*> ChooseTables(const Catalogue& catalogue, const std::vector<std::string>& names) {
    std::vector<const Table*> chosen;
    if (names.empty()) {
        for (const Table& table : catalogue.tables) chosen.push_back(&table);
        return chosen;
    }
    for (const std::string& name : names) {
        const Table* match = nullptr;
        for (const Table& table : catalogue.tables) {
            if (UpperAscii(table.qualifiedName()) == UpperAscii(name) || UpperAscii(table.name) == UpperAscii(name)) {
                match = &table;
                break;
            }
        }
        if (!match) throw NoSuchTableError(ExportText::NoSuchTable(name));
        bool already = false;
        for (const Table* table : chosen) already = already || table == match;
        if (!already) chosen.push_back(match);
    }
    return chosen;
}

std::string SchemaScript(const std::vector<const Table*>& tables) {
    std::string script = ExportText::kSchemaHeader.str();
    std::set<std::string> schemas;
    for (const Table* table : tables) {
        if (table->schema != "dbo" && schemas.insert(table->schema).second) {
            script += "IF SCHEMA_ID(" + Literal(table->schema) + ") IS NULL EXEC(" + Literal("CREATE SCHEMA " + Bracketed(table->schema)) +
                      ");\nGO\n";
        }
    }
    for (const Table* table : tables) {
        script += "CREATE TABLE " + QualifiedName(*table) + " (\n";
        for (std::size_t i = 0; i < table->columns.size(); ++i) {
            const Column& column = table->columns[i];
            script += "    " + Bracketed(column.name) + " " + TypeDefinition(column) + (column.nullable ? " NULL" : " NOT NULL");
            script += i + 1 < table->columns.size() || !table->primaryKey.empty() ? ",\n" : "\n";
        }
        if (!table->primaryKey.empty()) {
            script += "    CONSTRAINT " + Bracketed(table->primaryKeyName) + " PRIMARY KEY " +
                      (table->primaryKeyClustered ? "CLUSTERED" : "NONCLUSTERED") + " (";
            for (std::size_t i = 0; i < table->primaryKey.size(); ++i) {
                script += (i ? ", " : "") + Bracketed(table->primaryKey[i]);
            }
            script += ")\n";
        }
        script += ");\nGO\n";
    }
    return script;
}

std::string LoadScript(const std::vector<const Table*>& tables, const std::vector<std::string>& files,
                       const std::string& folder) {
    // The folder is named in a comment line: no character of it may end that line.
    std::string shown = folder;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    std::string script = ExportText::LoadHeader(shown) + "SET NOCOUNT ON;\nSET XACT_ABORT ON;\nGO\n";
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const Table& table = *tables[t];
        if (files[t].empty()) continue;
        std::string columns, staged, converted;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const Column& column = table.columns[i];
            columns += (i ? ", " : "") + Bracketed(column.name);
            // A sql_variant holds no (max) value: its text is staged within what it can hold, so that
            // a longer one fails the load aloud instead of being cut.
            staged += std::string(i ? ",\n    " : "    ") + Bracketed(column.name) +
                      (column.type == 98 ? " nvarchar(4000) NULL" : " nvarchar(max) NULL");
            converted += (i ? ",\n    " : "    ") + Converted(column);
        }
        script += "PRINT " + Literal(files[t]) + ";\n";
        // A table whose load failed ended its batch before its DROP: the next table's starts clean.
        script += "DROP TABLE IF EXISTS #staged;\n";
        script += "CREATE TABLE #staged (\n" + staged + "\n);\n";
        script += "BULK INSERT #staged FROM " + Literal("$(ExportFolder)/" + files[t]) +
                  " WITH (FORMAT = 'CSV', CODEPAGE = '65001', FIRSTROW = 2, FIELDQUOTE = '\"', KEEPNULLS, TABLOCK);\n";
        script += "INSERT INTO " + QualifiedName(table) + " (" + columns + ")\nSELECT\n" + converted + "\nFROM #staged;\n";
        script += "DROP TABLE #staged;\nGO\n";
    }
    return script;
}

std::string ExportReport(const std::string& source, const ExportSummary& summary) {
    std::string report = ExportText::kReportTitle.str() + "\n\n";
    report += ExportText::kReportSource.str() + source + "\n";
    report += ExportText::kReportFolder.str() + summary.folder + "\n";
    report += ExportText::ReportDatabase(summary.database, summary.version) + "\n";
    switch (summary.outcome) {
    case ExportSummary::Outcome::AllRead: report += ExportText::kOutcomeAllRead.str(); break;
    case ExportSummary::Outcome::SomeSkipped: report += ExportText::kOutcomeSomeSkipped.str(); break;
    case ExportSummary::Outcome::NothingRead: report += ExportText::kOutcomeNothingRead.str(); break;
    }
    report += "\n\n" + ExportText::kReportTables.str() + "\n";
    for (const TableExport& table : summary.tables) {
        if (!table.notRead.empty()) {
            report += ExportText::TableNotRead(table.name, table.notRead) + "\n";
            continue;
        }
        report += ExportText::TableLine(table.name, table.file, table.rows, table.catalogueRows) + "\n";
        if (table.rowsSkipped) report += ExportText::RowsSkipped(table.rowsSkipped) + "\n";
        if (table.pagesSkipped) report += ExportText::PagesSkipped(table.pagesSkipped) + "\n";
        if (table.foundByScan) report += ExportText::kFoundByScan.str() + "\n";
        for (const TableProblem& problem : table.problems) report += "    " + problem.what + "\n";
    }
    if (!summary.catalogueProblems.empty()) {
        report += "\n" + ExportText::kReportCatalogue.str() + "\n";
        for (const std::string& problem : summary.catalogueProblems) report += "    " + problem + "\n";
    }
    report += "\n" + ExportText::kReportLoad.str() + "\n";
    return report;
}

ExportSummary ExportTables(const std::string& source, const std::string& folder, const ExportOptions& options,
                           const ExportProgressCallback& progress) {
    DataFile file(OpenRandomAccessFile(source));
    Catalogue catalogue = ReadCatalogue(file);
    AssumeCodePage(catalogue, options.codePage);
    const std::vector<const Table*> chosen = ChooseTables(catalogue, options.tables);

    ExportSummary summary;
    summary.folder = AbsolutePath(folder);
    summary.version = file.boot().version;
    summary.database = file.boot().name;
    for (const CatalogueDamage& damage : catalogue.damage) {
        summary.catalogueProblems.push_back(ExportText::CataloguePage(PageName(damage.page), damage.systemTable, PageFaultText(damage.fault)));
    }

    const std::string& target = folder;
    if (PathExists(target) || !CreateNewFolder(target)) throw Exception(ExportText::FolderNotCreated(folder));

    std::set<std::string> taken;
    std::vector<std::string> files;
    std::int64_t pagesSkipped = 0, rowsSkipped = 0, tablesNotRead = 0;
    for (std::size_t t = 0; t < chosen.size(); ++t) {
        const Table& table = *chosen[t];
        TableExport exported;
        exported.name = table.qualifiedName();
        exported.catalogueRows = table.rowCount;
        std::string why = table.unreadable;
        if (why.empty() && table.compressed) why = ExportText::kCompressed.str();
        for (const Column& column : table.columns) {
            if (why.empty() && !TypeRead(column)) why = ExportText::TypeNotRead(column.name, TypeDefinition(column));
        }
        if (!why.empty()) {
            exported.notRead = why;
            ++tablesNotRead;
            files.emplace_back();
            summary.tables.push_back(std::move(exported));
            continue;
        }
        exported.file = FileNameFor(table, taken);
        files.push_back(exported.file);
        OutputFile csv(InFolder(target, exported.file));
        std::string header;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (i) header.push_back(',');
            AppendCsvField(header, Cell{Cell::State::Value, table.columns[i].name});
        }
        csv.write(header + "\r\n");
        ExportProgress step{exported.name, t + 1, chosen.size(), 0, 0, 0};
        if (progress) progress(step);
        const TableReadResult result = ReadTableText(
            file, table, options.readers ? options.readers : ReadersForThisMachine(),
            [](const std::vector<Cell>& row, std::string& text) {
                for (std::size_t i = 0; i < row.size(); ++i) {
                    if (i) text.push_back(',');
                    AppendCsvField(text, row[i]);
                }
                text += "\r\n";
            },
            [&](const std::string& text, std::int64_t rows) {
                csv.write(text);
                step.rows += rows;
            },
            [&](std::size_t done, std::size_t total) {
                step.pagesDone = done;
                step.pagesTotal = total;
                if (progress) progress(step);
            });
        csv.close();
        exported.rows = result.rows;
        exported.rowsSkipped = result.rowsSkipped;
        exported.pagesSkipped = result.pagesSkipped;
        exported.foundByScan = result.foundByScan;
        exported.problems = result.problems;
        summary.rows += result.rows;
        pagesSkipped += result.pagesSkipped;
        rowsSkipped += result.rowsSkipped;
        summary.tables.push_back(std::move(exported));
    }

    const bool anyProblem = pagesSkipped || rowsSkipped || tablesNotRead || !summary.catalogueProblems.empty();
    bool anyRead = chosen.empty();
    for (const TableExport& table : summary.tables) {
        const bool clean = table.rowsSkipped == 0 && table.pagesSkipped == 0 && table.problems.empty();
        anyRead = anyRead || (table.notRead.empty() && (table.rows > 0 || clean));
    }
    summary.outcome = !anyProblem ? ExportSummary::Outcome::AllRead
                      : anyRead   ? ExportSummary::Outcome::SomeSkipped
                                  : ExportSummary::Outcome::NothingRead;

    OutputFile schema(InFolder(target, "schema.sql"));
    std::vector<const Table*> written;
    std::vector<std::string> writtenFiles;
    for (std::size_t t = 0; t < chosen.size(); ++t) {
        if (!files[t].empty()) {
            written.push_back(chosen[t]);
            writtenFiles.push_back(files[t]);
        }
    }
    schema.write(SchemaScript(written));
    schema.close();
    OutputFile load(InFolder(target, "load.sql"));
    load.write(LoadScript(written, writtenFiles, summary.folder));
    load.close();
    OutputFile report(InFolder(target, "report.txt"));
    report.write(ExportReport(source, summary));
    report.close();
    return summary;
}

}  // namespace quenlor::datafile
