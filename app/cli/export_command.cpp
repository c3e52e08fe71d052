// `quenlor export`: the options, the table list or the export, its progress on the terminal and
// its outcome as the exit status. Standard streams only, so the same code serves Windows' console.
#include "app/cli/export_command.h"

#include "app/cli/export_command_texts.h"
#include "app/cli/export_options.h"
#include "app/cli/export_progress_lines.h"
#include "datafile/catalogue.h"
#include "datafile/column_value.h"
#include "datafile/export_folder.h"
#include "datafile/table_export.h"
#include "platform/errors.h"
#include "platform/random_access_file.h"
#include "platform/terminal/text_stream.h"

#include <string>
#include <string_view>

namespace quenlor::cli {

namespace {

// A line to standard output, or to standard error: as Unicode to a console, UTF-8 elsewhere.
void Out(std::string_view line) { TextStream::StandardOutput().Write(std::string(line) + "\n"); }
void Err(std::string_view line) { TextStream::StandardError().Write(std::string(line) + "\n"); }

int ListTables(const ExportCommandOptions& options) {
    datafile::DataFile file(OpenRandomAccessFile(options.dataFile));
    datafile::Catalogue catalogue = datafile::ReadCatalogue(file);
    datafile::AssumeCodePage(catalogue, options.codePage);
    const auto tables = datafile::ChooseTables(catalogue, options.tables);
    Out(ExportCommandText::ListHeader(file.boot().name, file.boot().version, tables.size()));
    for (const datafile::Table* table : tables) {
        Out(ExportCommandText::ListTable(table->qualifiedName(), table->rowCount));
        if (!table->unreadable.empty()) Out("    " + table->unreadable);
        for (const datafile::Column& column : table->columns) {
            Out("    " + column.name + " " + datafile::TypeDefinition(column) + (column.nullable ? " NULL" : " NOT NULL"));
        }
        if (!table->primaryKey.empty()) {
            std::string key;
            for (const std::string& name : table->primaryKey) key += (key.empty() ? "" : ", ") + name;
            Out(ExportCommandText::ListKey(key));
        }
    }
    for (const datafile::CatalogueDamage& damage : catalogue.damage) {
        Out(ExportText::CataloguePage(datafile::PageName(damage.page), damage.systemTable,
                                      datafile::PageFaultText(damage.fault)));
    }
    return catalogue.damage.empty() ? kExportAllRead : kExportSomeSkipped;
}

ExportOutcome OutcomeOf(const datafile::ExportSummary& summary) {
    switch (summary.outcome) {
    case datafile::ExportSummary::Outcome::AllRead: return ExportOutcome::AllRead;
    case datafile::ExportSummary::Outcome::SomeSkipped: return ExportOutcome::SomeSkipped;
    case datafile::ExportSummary::Outcome::NothingRead: break;
    }
    return ExportOutcome::NothingRead;
}

int ExitStatusOf(ExportOutcome outcome) {
    switch (outcome) {
    case ExportOutcome::AllRead: return kExportAllRead;
    case ExportOutcome::SomeSkipped: return kExportSomeSkipped;
    case ExportOutcome::NothingRead: break;
    }
    return kExportNothingRead;
}

// The plain form for a program that started the export: a line per progress step, one at the end.
int ExportWithProgressLines(const ExportCommandOptions& options, const std::string& folder) {
    const TextStream out = TextStream::StandardOutput();
    const datafile::ExportSummary summary = datafile::ExportTables(
        options.dataFile, folder, datafile::ExportOptions{options.tables, options.codePage},
        [&](const datafile::ExportProgress& step) {
            out.Write(TableProgressLine(step.tableNumber, step.tableCount, step.rows, step.table));
        });
    std::size_t written = 0;
    for (const datafile::TableExport& table : summary.tables) written += table.file.empty() ? 0 : 1;
    const ExportOutcome outcome = OutcomeOf(summary);
    out.Write(DoneProgressLine(outcome, written, summary.rows, summary.folder));
    return ExitStatusOf(outcome);
}

int Export(const ExportCommandOptions& options) {
    const std::string folder = options.folder ? *options.folder : datafile::ExportFolderBeside(options.dataFile);
    if (options.progressLines) return ExportWithProgressLines(options, folder);
    Err(ExportCommandText::Starting(options.dataFile, folder));
    std::size_t lastTenth = 0;
    const datafile::ExportSummary summary = datafile::ExportTables(
        options.dataFile, folder, datafile::ExportOptions{options.tables, options.codePage}, [&](const datafile::ExportProgress& step) {
            if (step.pagesTotal == 0) {
                Err(ExportCommandText::TableStarted(step.tableNumber, step.tableCount, step.table));
                lastTenth = 0;
                return;
            }
            const std::size_t tenth = step.pagesDone * 10 / step.pagesTotal;
            if (step.pagesTotal >= 1000 && tenth > lastTenth && tenth < 10) {
                Err(ExportCommandText::TableProgress(tenth * 10, step.rows));
                lastTenth = tenth;
            }
        });
    for (const datafile::TableExport& table : summary.tables) {
        if (!table.notRead.empty()) {
            Out(ExportText::TableNotRead(table.name, table.notRead));
        } else {
            Out(ExportText::TableLine(table.name, table.file, table.rows, table.catalogueRows));
            if (table.rowsSkipped) Out(ExportText::RowsSkipped(table.rowsSkipped));
            if (table.pagesSkipped) Out(ExportText::PagesSkipped(table.pagesSkipped));
            for (const datafile::TableProblem& problem : table.problems) Out("    " + problem.what);
        }
    }
    for (const std::string& problem : summary.catalogueProblems) Out(problem);
    switch (summary.outcome) {
    case datafile::ExportSummary::Outcome::AllRead: Out(ExportText::kOutcomeAllRead); break;
    case datafile::ExportSummary::Outcome::SomeSkipped: Out(ExportText::kOutcomeSomeSkipped); break;
    case datafile::ExportSummary::Outcome::NothingRead: Out(ExportText::kOutcomeNothingRead); break;
    }
    Out(ExportCommandText::Written(summary.folder));
    return ExitStatusOf(OutcomeOf(summary));
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& arguments) {
    const ExportCommandLine line = ReadExportOptions(arguments);
    if (line.help) {
        TextStream::StandardOutput().Write(ExportCommandText::kHelp.str());
        return kExportAllRead;
    }
    if (!line.options) {
        Err(line.refusal);
        Err(ExportCommandText::kSeeHelp.str());
        return kExportUsage;
    }
    try {
        return line.options->list ? ListTables(*line.options) : Export(*line.options);
    } catch (const datafile::NoSuchTableError& error) {
        Err(error.what());
        return kExportUsage;
    } catch (const Exception& error) {
        Err(error.what());
        return kExportNothingRead;
    } catch (const std::exception& error) {
        Err(error.what());
        return kExportNothingRead;
    }
}

}  // namespace quenlor::cli
