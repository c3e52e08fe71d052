// `quenlor export`: the options, the table list or the export, its progress on the terminal and
// its outcome as the exit status. Standard streams only, so the same code serves Windows' console.
#include "app/cli/export_command.h"

#include "app/cli/export_command_texts.h"
#include "app/cli/export_options.h"
#include "datafile/catalogue.h"
#include "datafile/column_value.h"
#include "datafile/table_export.h"
#include "platform/errors.h"
#include "platform/random_access_file.h"

#include <iostream>

namespace quenlor::cli {

namespace {

int ListTables(const ExportCommandOptions& options) {
    datafile::DataFile file(OpenRandomAccessFile(options.dataFile));
    datafile::Catalogue catalogue = datafile::ReadCatalogue(file);
    datafile::AssumeCodePage(catalogue, options.codePage);
    const auto tables = datafile::ChooseTables(catalogue, options.tables);
    std::cout << ExportCommandText::ListHeader(file.boot().name, file.boot().version, tables.size()) << "\n";
    for (const datafile::Table* table : tables) {
        std::cout << ExportCommandText::ListTable(table->qualifiedName(), table->rowCount) << "\n";
        if (!table->unreadable.empty()) std::cout << "    " << table->unreadable << "\n";
        for (const datafile::Column& column : table->columns) {
            std::cout << "    " << column.name << " " << datafile::TypeDefinition(column)
                      << (column.nullable ? " NULL" : " NOT NULL") << "\n";
        }
        if (!table->primaryKey.empty()) {
            std::string key;
            for (const std::string& name : table->primaryKey) key += (key.empty() ? "" : ", ") + name;
            std::cout << ExportCommandText::ListKey(key) << "\n";
        }
    }
    for (const datafile::CatalogueDamage& damage : catalogue.damage) {
        std::cout << ExportText::CataloguePage(datafile::PageName(damage.page), damage.systemTable,
                                               datafile::PageFaultText(damage.fault))
                  << "\n";
    }
    return catalogue.damage.empty() ? kExportAllRead : kExportSomeSkipped;
}

int Export(const ExportCommandOptions& options) {
    const std::string folder = options.folder ? *options.folder : datafile::DefaultExportFolder(options.dataFile);
    std::cerr << ExportCommandText::Starting(options.dataFile, folder) << "\n";
    std::size_t lastTenth = 0;
    const datafile::ExportSummary summary = datafile::ExportTables(
        options.dataFile, folder, datafile::ExportOptions{options.tables, options.codePage}, [&](const datafile::ExportProgress& step) {
            if (step.pagesTotal == 0) {
                std::cerr << ExportCommandText::TableStarted(step.tableNumber, step.tableCount, step.table) << "\n";
                lastTenth = 0;
                return;
            }
            const std::size_t tenth = step.pagesDone * 10 / step.pagesTotal;
            if (step.pagesTotal >= 1000 && tenth > lastTenth && tenth < 10) {
                std::cerr << ExportCommandText::TableProgress(tenth * 10, step.rows) << "\n";
                lastTenth = tenth;
            }
        });
    for (const datafile::TableExport& table : summary.tables) {
        if (!table.notRead.empty()) {
            std::cout << ExportText::TableNotRead(table.name, table.notRead) << "\n";
        } else {
            std::cout << ExportText::TableLine(table.name, table.file, table.rows, table.catalogueRows) << "\n";
            if (table.rowsSkipped) std::cout << ExportText::RowsSkipped(table.rowsSkipped) << "\n";
            if (table.pagesSkipped) std::cout << ExportText::PagesSkipped(table.pagesSkipped) << "\n";
            for (const datafile::TableProblem& problem : table.problems) std::cout << "    " << problem.what << "\n";
        }
    }
    for (const std::string& problem : summary.catalogueProblems) std::cout << problem << "\n";
    switch (summary.outcome) {
    case datafile::ExportSummary::Outcome::AllRead: std::cout << ExportText::kOutcomeAllRead << "\n"; break;
    case datafile::ExportSummary::Outcome::SomeSkipped: std::cout << ExportText::kOutcomeSomeSkipped << "\n"; break;
    case datafile::ExportSummary::Outcome::NothingRead: std::cout << ExportText::kOutcomeNothingRead << "\n"; break;
    }
    std::cout << ExportCommandText::Written(summary.folder) << "\n";
    switch (summary.outcome) {
    case datafile::ExportSummary::Outcome::AllRead: return kExportAllRead;
    case datafile::ExportSummary::Outcome::SomeSkipped: return kExportSomeSkipped;
    case datafile::ExportSummary::Outcome::NothingRead: break;
    }
    return kExportNothingRead;
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& arguments) {
    const ExportCommandLine line = ReadExportOptions(arguments);
    if (line.help) {
        std::cout << ExportCommandText::kHelp;
        return kExportAllRead;
    }
    if (!line.options) {
        std::cerr << line.refusal << "\n" << ExportCommandText::kSeeHelp << "\n";
        return kExportUsage;
    }
    try {
        return line.options->list ? ListTables(*line.options) : Export(*line.options);
    } catch (const datafile::NoSuchTableError& error) {
        std::cerr << error.what() << "\n";
        return kExportUsage;
    } catch (const Exception& error) {
        std::cerr << error.what() << "\n";
        return kExportNothingRead;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return kExportNothingRead;
    }
}

}  // namespace quenlor::cli
