// The stand-in server's statement parser: the statements the repair sends, the forms a server accepts
// around them, and the batches it refuses whole.

#include "testserver/sql_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "repair/server/repair_statements.h"

namespace quenlor::testserver {
namespace {

std::string JoinLines(const std::vector<std::string>& statements) {
    std::string batch;
    for (const std::string& statement : statements) batch += statement + "\r\n";
    return batch;
}

template <typename T>
const T& As(const Statement& statement) {
    const T* body = std::get_if<T>(&statement.body);
    if (body == nullptr) throw std::runtime_error("unexpected statement kind for: " + statement.text);
    return *body;
}

TEST(SqlParser, ReadsTheRepairBatchesStatementByStatement) {
    const std::string name = "sales";
    const std::string data = "/srv/data/sales_Data.MDF";
    const std::string log = "/srv/data/sales_log.ldf";
    auto batch = [&](int number) { return ParseBatch(JoinLines(BuildBatch(number, name, data, log))); };

    const auto stub = batch(1);
    ASSERT_EQ(stub.size(), 3u);
    EXPECT_EQ(As<UseStatement>(stub[0]).database, "MASTER");
    EXPECT_EQ(As<CreateDatabase>(stub[1]).database, name);
    ASSERT_EQ(As<CreateDatabase>(stub[1]).dataFiles.size(), 1u);
    EXPECT_EQ(As<CreateDatabase>(stub[1]).dataFiles[0].path, data);
    EXPECT_EQ(As<CreateDatabase>(stub[1]).dataFiles[0].logicalName, name);
    EXPECT_FALSE(As<CreateDatabase>(stub[1]).logFile);
    EXPECT_FALSE(As<AlterDatabaseState>(stub[2]).online);
    EXPECT_EQ(stub[2].line, 3);

    const auto rebuild = batch(2);
    ASSERT_EQ(rebuild.size(), 5u);  // the first line holds the procedure call and RECONFIGURE
    EXPECT_EQ(As<ProcedureCall>(rebuild[0]).procedure, "SP_CONFIGURE");
    EXPECT_EQ(As<ProcedureCall>(rebuild[0]).arguments,
              (std::vector<Literal>{std::string("ALLOW UPDATES"), std::int64_t{1}}));
    EXPECT_TRUE(As<Reconfigure>(rebuild[1]).withOverride);
    EXPECT_EQ(rebuild[1].line, 1);
    EXPECT_EQ(As<UpdateStatus>(rebuild[2]).status, 32768);
    EXPECT_EQ(As<UpdateStatus>(rebuild[2]).database, name);
    EXPECT_EQ(As<UpdateStatus>(rebuild[2]).table.database, "");
    EXPECT_TRUE(As<AlterDatabaseState>(rebuild[3]).online);
    EXPECT_EQ(As<DbccRebuildLog>(rebuild[4]).logPath, log);
    EXPECT_EQ(rebuild[4].line, 4);

    for (const auto& [number, option, value] : {std::tuple{3, "dbo use only", "false"},
                                               std::tuple{4, "single user", "true"},
                                               std::tuple{8, "single user", "false"}}) {
        const auto statements = batch(number);
        ASSERT_EQ(statements.size(), 1u) << number;
        EXPECT_EQ(As<ProcedureCall>(statements[0]).arguments,
                  (std::vector<Literal>{name, std::string(option), std::string(value)}));
    }
    for (int number : {5, 6}) {
        const auto statements = batch(number);
        ASSERT_EQ(statements.size(), 1u);
        EXPECT_EQ(As<DbccCheckDb>(statements[0]).repairOption, "REPAIR_ALLOW_DATA_LOSS");
    }

    const auto reset = batch(7);
    ASSERT_EQ(reset.size(), 3u);
    EXPECT_EQ(As<UpdateStatus>(reset[0]).status, 28);
    EXPECT_EQ(As<ProcedureCall>(reset[1]).arguments,
              (std::vector<Literal>{std::string("allow updates"), std::int64_t{0}}));
    EXPECT_EQ(reset[1].line, 2);
    EXPECT_TRUE(As<Reconfigure>(reset[2]).withOverride);

    const auto check = ParseBatch(JoinLines(BuildStatusCheck(name)));
    ASSERT_GE(check.size(), 2u);
    EXPECT_EQ(As<SelectCatalogue>(check[0]).columns, std::vector<std::string>{"STATUS"});
    EXPECT_EQ(As<SelectCatalogue>(check[0]).from.database, "master");
}

TEST(SqlParser, ReadsTheChecksBeforeAndAfterARepair) {
    const auto statements = ParseBatch(
        "SELECT CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128))\r\n"
        "SELECT name FROM master..sysdatabases WHERE name = N'o''brien'\r\n"
        "SELECT CAST(DATABASEPROPERTYEX(N'o''brien', 'Status') AS nvarchar(128))\r\n"
        "SELECT COUNT(*) FROM [o'brien]]]..sysfiles\r\n"
        "SELECT value FROM master..syscurconfigs WHERE config = 102\r\n");
    ASSERT_EQ(statements.size(), 5u);
    const ValueExpression& version = As<SelectValues>(statements[0]).values.at(0);
    EXPECT_EQ(version.kind, ValueExpression::Kind::ServerProperty);
    EXPECT_EQ(version.name, "ProductVersion");
    ASSERT_TRUE(version.cast);
    EXPECT_EQ(version.cast->length, 128);
    EXPECT_EQ(As<SelectCatalogue>(statements[1]).whereValue, Literal{std::string("o'brien")});
    const ValueExpression& status = As<SelectValues>(statements[2]).values.at(0);
    EXPECT_EQ(status.kind, ValueExpression::Kind::DatabaseProperty);
    EXPECT_EQ(status.database, "o'brien");
    EXPECT_EQ(As<SelectCatalogue>(statements[3]).from.table, CatalogueTable::Files);
    EXPECT_EQ(As<SelectCatalogue>(statements[3]).from.database, "o'brien]");
    EXPECT_EQ(As<SelectCatalogue>(statements[3]).columns, std::vector<std::string>{kCountColumn});
    EXPECT_EQ(As<SelectCatalogue>(statements[4]).from.table, CatalogueTable::CurrentConfigurations);
}

TEST(SqlParser, AcceptsTheFormsAServerAccepts) {
    struct Case {
        std::string batch;
        std::size_t statements;
    };
    for (const Case& c : {
             Case{"", 0},
             Case{"  \r\n -- only a comment\r\n /* and\r\n another */", 0},
             Case{"use [master]; select @@version;", 2},
             Case{"SET NOCOUNT ON SET TEXTSIZE 2147483647 SET ANSI_NULLS, QUOTED_IDENTIFIER ON", 3},
             Case{"SET TRANSACTION ISOLATION LEVEL READ COMMITTED", 1},
             Case{"select 1, N'x', -5", 1},
             Case{"SELECT filename, NAME, status FROM master.dbo.sysdatabases where NAME = N'a'", 1},
             Case{"select * from sysdatabases", 1},
             Case{"exec master..sp_dboption 'x', 'single', 'true' execute sp_configure 'allow updates', 1", 2},
             Case{"sp_configure 'allow updates', 1 reconfigure", 2},
             Case{"create database x on primary (filename = 'a', name = 'x') log on (name = x_log, filename = 'b')",
                  1},
             Case{"CREATE DATABASE [x] ON (NAME = [x], FILENAME = N'/a', SIZE = 1MB, MAXSIZE = UNLIMITED, "
                  "FILEGROWTH = 10%)",
                  1},
             Case{"alter database x set offline with rollback immediate", 1},
             Case{"dbcc CHECKDB ([x]) WITH NO_INFOMSGS", 1},
             Case{"Update Master..SysDatabases Set Status = -1 Where Name = 'x'", 1},
             // jTDS's start-up batch
             Case{"SELECT @@MAX_PRECISION\nSET TRANSACTION ISOLATION LEVEL READ COMMITTED\nSET IMPLICIT_TRANSACTIONS "
                  "OFF\nSET QUOTED_IDENTIFIER ON\nSET TEXTSIZE 2147483647",
                  5},
             Case{"select @@version, @@servername, 1, CAST(N'x' AS sysname), count(*)", 1},
             Case{"SELECT name, filename FROM sysfiles SELECT COUNT(*) FROM x.dbo.sysfiles", 2},
             Case{"USE [" + std::string(128, 'n') + "]", 1},
             Case{"USE [" + std::string(42, 'n') + std::string("😀") + std::string(84, 'n') + "]", 1},
         }) {
        EXPECT_EQ(ParseBatch(c.batch).size(), c.statements) << c.batch;
    }
}

TEST(SqlParser, RefusesTheWholeBatchWithTheServersMessage) {
    struct Case {
        std::string batch;
        int number;
        int line;
        std::string text;
    };
    for (const Case& c : {
             Case{"SELECT 1\r\nsp_dboption 'x', 'single user', 'true'\r\n", 170, 2,
                  "Line 2: Incorrect syntax near 'sp_dboption'."},
             Case{"USE MASTER\r\nCREATE DATABASE [] ON (NAME = [], FILENAME = N'/a')\r\n", 1038, 2,
                  "Cannot use empty object or column names. Use a single space if necessary."},
             Case{"ALTER DATABASE [x] SET SIDEWAYS", 170, 1, "Line 1: Incorrect syntax near 'SIDEWAYS'."},
             Case{"ALTER DATABASE [x] SET", 170, 1, "Line 1: Incorrect syntax near 'SET'."},
             Case{"select 1\nselect 'abc", 105, 2, "Unclosed quotation mark before the character string 'abc'."},
             Case{"UPDATE sysdatabases SET status = 1 WHERE name = 'x' garbage", 170, 1,
                  "Line 1: Incorrect syntax near 'garbage'."},
             Case{"DBCC checkdb('x', REPAIR_EVERYTHING)", 170, 1, "Line 1: Incorrect syntax near 'REPAIR_EVERYTHING'."},
             Case{"DBCC shrinkfile(1)", 2526, 1,
                  "Incorrect DBCC statement. Check the documentation for the correct DBCC syntax and options."},
             Case{"SELECT nme FROM sysdatabases", 207, 1, "Invalid column name 'nme'."},
             Case{"\n\nSELECT name FROM syscomments", 208, 3, "Invalid object name 'syscomments'."},
             Case{"UPDATE sysdatabases SET mode = 1 WHERE name = 'x'", 207, 1, "Invalid column name 'mode'."},
             Case{"CREATE DATABASE x ON (NAME = x)", 170, 1, "Line 1: Incorrect syntax near ')'."},
             Case{"CREATE DATABASE [" + std::string(129, 'n') + "]", 103, 1,
                  "The identifier that starts with '" + std::string(128, 'n') + "' is too long. Maximum length is 128."},
             Case{"select 1\nUSE " + std::string(127, 'n') + "销售", 103, 2,
                  "The identifier that starts with '" + std::string(127, 'n') + "销' is too long. Maximum length is 128."},
             Case{"USE [" + std::string(127, 'n') + "😀]", 103, 1,  // the last character needs two UTF-16 units
                  "The identifier that starts with '" + std::string(127, 'n') + "' is too long. Maximum length is 128."},
             Case{"SELECT @@NO_SUCH_THING", 137, 1, "Must declare the variable '@@NO_SUCH_THING'."},
             Case{"SELECT DB_NAME()", 195, 1, "'DB_NAME' is not a recognized function name."},
             Case{"SELECT CAST(1 AS money)", 243, 1, "Type money is not a defined system type."},
             Case{"SELECT CAST(1 AS nvarchar(5000))", 131, 1,
                  "The size (5000) given to the type 'nvarchar' exceeds the maximum allowed for any data type (4000)."},
             Case{"SELECT 1 FROM sysdatabases", 170, 1, "Line 1: Incorrect syntax near 'FROM'."},
             Case{"SELECT status FROM msdb..sysdatabases", 208, 1, "Invalid object name 'msdb..sysdatabases'."},
             Case{"SELECT x.name FROM sysaltfiles f JOIN sysdatabases d ON d.dbid = f.dbid", 107, 1,
                  "The column prefix 'x' does not match with a table name or alias name used in the query."},
             Case{"SELECT d.name FROM sysaltfiles f JOIN sysdatabases d ON d.dbid = sysaltfiles.dbid", 107, 1,
                  "The column prefix 'sysaltfiles' does not match with a table name or alias name used in the query."},
             Case{"SELECT d.size FROM sysaltfiles f JOIN sysdatabases d ON d.dbid = f.dbid", 207, 1,
                  "Invalid column name 'size'."},
             Case{"SELECT name FROM sysaltfiles f JOIN sysdatabases d ON d.dbid = f.dbid", 50000, 1,
                  "An unqualified column of both joined tables is not supported by the Quenlor test server."},
             Case{"SELECT d.name FROM sysaltfiles f JOIN sysdatabases d ON d.dbid = f.dbid WHERE d.name = 'x'", 50000, 1,
                  "A WHERE clause on a join is not supported by the Quenlor test server."},
             Case{"SELECT d.name FROM sysaltfiles f JOIN sysdatabases d", 170, 1,
                  "Line 1: Incorrect syntax near 'd'."},
             Case{"SELECT filename FROM sysaltfiles WHERE dbid = 5", 50000, 1,
                  "A WHERE clause on sysaltfiles is not supported by the Quenlor test server."},
         }) {
        try {
            ParseBatch(c.batch);
            ADD_FAILURE() << "accepted: " << c.batch;
        } catch (const BatchCompileError& error) {
            EXPECT_EQ(error.Message().number, c.number) << c.batch;
            EXPECT_EQ(error.Message().line, c.line) << c.batch;
            EXPECT_EQ(error.Message().text, c.text) << c.batch;
            EXPECT_TRUE(error.Message().IsError());
        }
    }
}

// A later-generation server takes its own statements exactly as the repair sends them, and the
// 2000 generation's DBCC REBUILD_LOG no more; a 2000-generation server knows none of the later ones.
TEST(SqlParser, EachGenerationTakesItsOwnStatements) {
    const auto later = [](const std::string& batch) { return ParseBatch(batch, Generation::Later); };

    const auto attach = later("USE MASTER\r\nCREATE DATABASE [s] ON (FILENAME = N'/d/s.mdf') FOR ATTACH_REBUILD_LOG");
    ASSERT_EQ(attach.size(), 2u);
    EXPECT_TRUE(As<CreateDatabase>(attach[1]).attachRebuildLog);
    EXPECT_EQ(As<CreateDatabase>(attach[1]).dataFiles.at(0).path, "/d/s.mdf");

    const auto stub = later("CREATE DATABASE [s] ON (NAME = [s], FILENAME = N'/d/s.mdf') LOG ON (NAME = [s_log], "
                            "FILENAME = N'/l/s_log.ldf')");
    EXPECT_FALSE(As<CreateDatabase>(stub.at(0)).attachRebuildLog);
    EXPECT_EQ(As<CreateDatabase>(stub.at(0)).logFile.value().path, "/l/s_log.ldf");

    using Mode = AlterDatabaseMode::Mode;
    const auto single = As<AlterDatabaseMode>(later("ALTER DATABASE [s] SET SINGLE_USER WITH ROLLBACK IMMEDIATE").at(0));
    EXPECT_EQ(single.mode, Mode::SingleUser);
    EXPECT_TRUE(single.endsOtherConnections);
    EXPECT_EQ(As<AlterDatabaseMode>(later("ALTER DATABASE [s] SET EMERGENCY").at(0)).mode, Mode::Emergency);
    EXPECT_FALSE(As<AlterDatabaseMode>(later("ALTER DATABASE s SET MULTI_USER WITH NO_WAIT").at(0)).endsOtherConnections);

    const auto check =
        As<DbccCheckDb>(later("DBCC CHECKDB (N's', REPAIR_ALLOW_DATA_LOSS) WITH ALL_ERRORMSGS, NO_INFOMSGS").at(0));
    EXPECT_EQ(check.repairOption, "REPAIR_ALLOW_DATA_LOSS");
    EXPECT_TRUE(check.noInfoMessages);

    const auto files = As<SelectCatalogue>(
        later("SELECT physical_name FROM sys.master_files WHERE database_id = DB_ID(N's') AND type = 1").at(0));
    EXPECT_EQ(files.from.table, CatalogueTable::MasterFilesView);
    EXPECT_EQ(files.whereDatabaseId.value().database, "s");
    EXPECT_EQ(files.whereDatabaseId.value().type, 1);
    const auto own = As<SelectCatalogue>(later("SELECT COUNT(*) FROM [s].sys.database_files").at(0));
    EXPECT_EQ(own.from.table, CatalogueTable::DatabaseFilesView);
    EXPECT_EQ(own.from.database, "s");
    EXPECT_EQ(As<SelectCatalogue>(later("SELECT * FROM master.sys.databases").at(0)).columns,
              (std::vector<std::string>{"NAME", "DATABASE_ID", "STATE_DESC", "USER_ACCESS_DESC"}));

    // A later server's syntax error is 102, its line in the token only; the 2000 generation's is 170,
    // the line also in the text.
    struct Refusal {
        Generation generation;
        std::string batch;
        int number;
        std::string text;
        int line = 1;
        int severity = 16;
    };
    for (const Refusal& c : {
             Refusal{Generation::Later, "DBCC REBUILD_LOG('s', '/l/s_log.ldf')", 2526,
                     "Incorrect DBCC statement. Check the documentation for the correct DBCC syntax and options."},
             Refusal{Generation::Later, "CREATE DATABASE s ON (FILENAME = N'/d/s.mdf')", 102,
                     "Incorrect syntax near ')'.", 1, 15},
             Refusal{Generation::Later, "SELECT name FROM sys.objects", 208, "Invalid object name 'sys.objects'."},
             Refusal{Generation::Later,
                     "SELECT physical_name FROM sys.master_files WHERE database_id = 5", 102,
                     "Incorrect syntax near '5'.", 1, 15},
             Refusal{Generation::Later, "SELECT 1\r\n\r\nALTER DATABASE [s] SET SIDEWAYS", 102,
                     "Incorrect syntax near 'SIDEWAYS'.", 3, 15},
             Refusal{Generation::Later, "SELECT CAST(N'x' AS nvarchar(0))", 102, "Incorrect syntax near '0'.", 1, 15},
             Refusal{Generation::Sql2000, "SELECT 1\r\n\r\nALTER DATABASE [s] SET SIDEWAYS", 170,
                     "Line 3: Incorrect syntax near 'SIDEWAYS'.", 3, 15},
             Refusal{Generation::Sql2000, "ALTER DATABASE [s] SET SINGLE_USER WITH ROLLBACK IMMEDIATE", 170,
                     "Line 1: Incorrect syntax near 'SINGLE_USER'.", 1, 15},
             Refusal{Generation::Sql2000, "CREATE DATABASE [s] ON (FILENAME = N'/d/s.mdf') FOR ATTACH_REBUILD_LOG", 170,
                     "Line 1: Incorrect syntax near ')'.", 1, 15},
             Refusal{Generation::Sql2000, "SELECT state_desc FROM sys.databases", 208,
                     "Invalid object name 'sys.databases'."},
             Refusal{Generation::Sql2000, "SELECT DB_ID(N's')", 195, "'DB_ID' is not a recognized function name.", 1,
                     15},
         }) {
        try {
            ParseBatch(c.batch, c.generation);
            ADD_FAILURE() << "accepted: " << c.batch;
        } catch (const BatchCompileError& error) {
            EXPECT_EQ(error.Message().number, c.number) << c.batch;
            EXPECT_EQ(error.Message().text, c.text) << c.batch;
            EXPECT_EQ(error.Message().line, c.line) << c.batch;
            EXPECT_EQ(error.Message().severity, c.severity) << c.batch;
        }
    }
}

// Names and paths of any content reach the server intact through the repair's quoting.
TEST(SqlParser, QuotedNamesAndPathsSurviveForAnyText) {
    const std::vector<std::string> pieces{"a", "Z", "0", " ", "]", "]]", "[", "'", "''", ",", ")", "(", "--",
                                          "/*", "*/", "\r\n", "\t", ";", "N'", "\"", "销售", "é", "😀", "go"};
    std::mt19937 random(20261215);
    auto randomText = [&](std::size_t minimum) {
        std::uniform_int_distribution<std::size_t> length(minimum, 8);
        std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
        std::string text;
        for (std::size_t i = length(random); i > 0; --i) text += pieces[pick(random)];
        return text;
    };
    for (int round = 0; round < 500; ++round) {
        const std::string name = randomText(1);
        const std::string data = "/tmp/" + randomText(0) + ".mdf";
        const std::string log = "/tmp/" + randomText(0) + "_log.ldf";
        SCOPED_TRACE("name: " + name + " data: " + data + " log: " + log);

        const auto stub = ParseBatch(JoinLines(BuildBatch(1, name, data, log)));
        ASSERT_EQ(stub.size(), 3u);
        EXPECT_EQ(As<CreateDatabase>(stub[1]).database, name);
        EXPECT_EQ(As<CreateDatabase>(stub[1]).dataFiles.at(0).path, data);
        EXPECT_EQ(As<AlterDatabaseState>(stub[2]).database, name);

        const auto rebuild = ParseBatch(JoinLines(BuildBatch(2, name, data, log)));
        ASSERT_EQ(rebuild.size(), 5u);
        EXPECT_EQ(As<UpdateStatus>(rebuild[2]).database, name);
        EXPECT_EQ(As<AlterDatabaseState>(rebuild[3]).database, name);
        EXPECT_EQ(As<DbccRebuildLog>(rebuild[4]).database, name);
        EXPECT_EQ(As<DbccRebuildLog>(rebuild[4]).logPath, log);

        for (int number : {3, 4, 8}) {
            const auto call = ParseBatch(JoinLines(BuildBatch(number, name, data, log)));
            ASSERT_EQ(call.size(), 1u);
            EXPECT_EQ(std::get<std::string>(As<ProcedureCall>(call[0]).arguments.at(0)), name);
        }
        EXPECT_EQ(As<DbccCheckDb>(ParseBatch(JoinLines(BuildBatch(5, name, data, log))).at(0)).database, name);
        EXPECT_EQ(As<UpdateStatus>(ParseBatch(JoinLines(BuildBatch(7, name, data, log))).at(0)).database, name);
        EXPECT_EQ(std::get<std::string>(*As<SelectCatalogue>(ParseBatch(JoinLines(BuildStatusCheck(name))).at(0))
                                              .whereValue),
                  name);
    }
}

}  // namespace
}  // namespace quenlor::testserver
