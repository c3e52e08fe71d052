#include "testserver/server_options.h"

#include <getopt.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testserver/tds_protocol.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

int ParseCount(const std::string& option, const std::string& text, int minimum) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value < minimum) {
        throw UsageError(option + ": '" + text + "' is not a whole number of at least " + std::to_string(minimum));
    }
    return value;
}

// Splits "A:REST" at the first colon.
std::pair<std::string, std::string> SplitAtColon(const std::string& option, const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) throw UsageError(option + ": expected a ':' in '" + text + "'");
    return {text.substr(0, colon), text.substr(colon + 1)};
}

// A database name an option gives, upper case as the fault options keep it.
std::string DatabaseName(const std::string& option, const std::string& text) {
    if (text.empty()) throw UsageError(option + ": the database name is empty");
    return UpperAscii(text);
}

// DATABASE.TABLE or DATABASE.SCHEMA.TABLE (schema dbo when none): the key the table faults go by.
std::string TableName(const std::string& option, const std::string& text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0) throw UsageError(option + ": expected DATABASE.TABLE in '" + text + "'");
    const std::string table = text.substr(dot + 1);
    const std::size_t schemaDot = table.find('.');
    const std::string schema = schemaDot == std::string::npos ? std::string("dbo") : table.substr(0, schemaDot);
    const std::string name = schemaDot == std::string::npos ? table : table.substr(schemaDot + 1);
    if (schema.empty() || name.empty() || name.find('.') != std::string::npos) {
        throw UsageError(option + ": expected DATABASE.TABLE or DATABASE.SCHEMA.TABLE in '" + text + "'");
    }
    return TableFaultKey(text.substr(0, dot), schema, name);
}

// NAME=ROWS[,NAME=ROWS...], NAME a table or SCHEMA.TABLE (schema dbo when none).
std::vector<ListedTable> SampleTables(const std::string& option, const std::string& text) {
    std::vector<ListedTable> tables;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t equals = item.rfind('=');
        if (equals == std::string::npos || equals == 0) {
            throw UsageError(option + ": expected NAME=ROWS in '" + item + "'");
        }
        ListedTable table;
        table.name = item.substr(0, equals);
        if (const std::size_t dot = table.name.find('.'); dot != std::string::npos) {
            table.schema = table.name.substr(0, dot);
            table.name = table.name.substr(dot + 1);
        }
        if (table.schema.empty() || table.name.empty() || Utf16Length(table.name) > 128) {
            throw UsageError(option + ": a table needs a name of 1 to 128 characters in '" + item + "'");
        }
        table.rows = ParseCount(option, item.substr(equals + 1), 0);
        tables.push_back(std::move(table));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    try {
        EncodeFileListBlock({"check", {}, tables});
    } catch (const std::invalid_argument& error) {
        throw UsageError(option + ": " + error.what());
    }
    return tables;
}

std::string ReadPasswordFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError("--password-file: cannot read '" + path + "'");
    std::stringstream content;
    content << in.rdbuf();
    std::string password = content.str();
    if (!password.empty() && password.back() == '\n') password.pop_back();
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

}  // namespace

namespace {

// The long options, each with the value getopt_long returns for it.
enum Option : int {
    kPort = 1000,
    kLogin,
    kPasswordFile,
    kPassword,
    kState,
    kLog,
    kFileRoot,
    kDrive,
    kProductVersion,
    kDefaultLogFolder,
    kNoDigests,
    kRefuseLogins,
    kFailStatement,
    kDelayStatement,
    kHoldStatement,
    kCloseAfterBatches,
    kUnrepairable,
    kInUseElsewhere,
    kDamaged,
    kDamagedTable,
    kUnreadableTable,
    kUnrepairedTable,
    kMaskedDamage,
    kBadPage,
    kEmergencyRepairFails,
    kCleanlyShutDown,
    kOpenError,
    kReadOnlyPrimary,
    kEncrypted,
    kAvailabilityGroup,
    kMirrored,
    kMemoryOptimized,
    kStatusNeedsRestart,
    kCatalogCheckAtCompile,
    kOnlineFailureEndsBatch,
    kModelSize,
    kRefuseCheckPrimaryFile,
    kLayoutChecksPaths,
    kDumpTables,
    kBulkQuotedEmptyNull,
    kBulkFinalTerminatorRequired,
    kBulkSkippedRowsAsCsv,
    kWriteSampleDataFile,
    kSampleName,
    kSampleVersion,
    kSampleSize,
    kSampleFiles,
    kSampleTables,
    kEncryption,
    kCertificate,
    kCertificateName,
    kWriteCertificate,
    kLoginFailureState,
    kLoginDisabled,
    kPasswordExpired,
    kPasswordMustChange,
    kLoginDatabaseUnavailable,
    kNoAnswer,
    kLowestTds,
    kLoginRights,
    kLoginOnlyAlways,
};

constexpr option kOptions[] = {
    {"port", required_argument, nullptr, kPort},
    {"login", required_argument, nullptr, kLogin},
    {"password-file", required_argument, nullptr, kPasswordFile},
    {"password", optional_argument, nullptr, kPassword},
    {"state", required_argument, nullptr, kState},
    {"log", required_argument, nullptr, kLog},
    {"file-root", required_argument, nullptr, kFileRoot},
    {"drive", required_argument, nullptr, kDrive},
    {"product-version", required_argument, nullptr, kProductVersion},
    {"default-log-folder", required_argument, nullptr, kDefaultLogFolder},
    {"no-digests", no_argument, nullptr, kNoDigests},
    {"refuse-logins", no_argument, nullptr, kRefuseLogins},
    {"fail-statement", required_argument, nullptr, kFailStatement},
    {"delay-statement", required_argument, nullptr, kDelayStatement},
    {"hold-statement", required_argument, nullptr, kHoldStatement},
    {"close-after-batches", required_argument, nullptr, kCloseAfterBatches},
    {"unrepairable", required_argument, nullptr, kUnrepairable},
    {"in-use-elsewhere", required_argument, nullptr, kInUseElsewhere},
    {"damaged", required_argument, nullptr, kDamaged},
    {"damaged-table", required_argument, nullptr, kDamagedTable},
    {"unreadable-table", required_argument, nullptr, kUnreadableTable},
    {"unrepaired-table", required_argument, nullptr, kUnrepairedTable},
    {"masked-damage", required_argument, nullptr, kMaskedDamage},
    {"bad-page", required_argument, nullptr, kBadPage},
    {"emergency-repair-fails", no_argument, nullptr, kEmergencyRepairFails},
    {"cleanly-shut-down", required_argument, nullptr, kCleanlyShutDown},
    {"open-error", required_argument, nullptr, kOpenError},
    {"read-only-primary", required_argument, nullptr, kReadOnlyPrimary},
    {"encrypted", required_argument, nullptr, kEncrypted},
    {"availability-group", required_argument, nullptr, kAvailabilityGroup},
    {"mirrored", required_argument, nullptr, kMirrored},
    {"memory-optimized", required_argument, nullptr, kMemoryOptimized},
    {"status-needs-restart", no_argument, nullptr, kStatusNeedsRestart},
    {"catalog-check-at-compile", no_argument, nullptr, kCatalogCheckAtCompile},
    {"online-failure-ends-batch", no_argument, nullptr, kOnlineFailureEndsBatch},
    {"model-size", required_argument, nullptr, kModelSize},
    {"refuse-checkprimaryfile", no_argument, nullptr, kRefuseCheckPrimaryFile},
    {"layout-checks-paths", no_argument, nullptr, kLayoutChecksPaths},
    {"dump-tables", required_argument, nullptr, kDumpTables},
    {"bulk-quoted-empty-null", no_argument, nullptr, kBulkQuotedEmptyNull},
    {"bulk-final-terminator-required", no_argument, nullptr, kBulkFinalTerminatorRequired},
    {"bulk-skipped-rows-as-csv", no_argument, nullptr, kBulkSkippedRowsAsCsv},
    {"write-sample-data-file", required_argument, nullptr, kWriteSampleDataFile},
    {"sample-name", required_argument, nullptr, kSampleName},
    {"sample-version", required_argument, nullptr, kSampleVersion},
    {"sample-size", required_argument, nullptr, kSampleSize},
    {"sample-files", required_argument, nullptr, kSampleFiles},
    {"sample-tables", required_argument, nullptr, kSampleTables},
    {"encryption", required_argument, nullptr, kEncryption},
    {"certificate", required_argument, nullptr, kCertificate},
    {"certificate-name", required_argument, nullptr, kCertificateName},
    {"write-certificate", required_argument, nullptr, kWriteCertificate},
    {"login-failure-state", required_argument, nullptr, kLoginFailureState},
    {"login-disabled", no_argument, nullptr, kLoginDisabled},
    {"password-expired", no_argument, nullptr, kPasswordExpired},
    {"password-must-change", no_argument, nullptr, kPasswordMustChange},
    {"login-database-unavailable", required_argument, nullptr, kLoginDatabaseUnavailable},
    {"no-answer", no_argument, nullptr, kNoAnswer},
    {"lowest-tds", required_argument, nullptr, kLowestTds},
    {"login-rights", required_argument, nullptr, kLoginRights},
    {"encrypt-login-only-always", no_argument, nullptr, kLoginOnlyAlways},
    {nullptr, 0, nullptr, 0},
};

std::string NameOf(int option) {
    for (const auto& known : kOptions) {
        if (known.val == option) return std::string("--") + known.name;
    }
    return "option";
}

}  // namespace

ServerOptions ParseServerOptions(const std::vector<std::string>& arguments) {
    ServerOptions options;
    std::string login;
    std::string passwordFile;
    if (const char* value = std::getenv("QUENLOR_TESTSERVER_LOGIN")) login = value;

    std::vector<std::string> texts{"quenlor-testserver"};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(texts.size());

    // getopt_long keeps its place in globals: start afresh, print nothing, stop at the first
    // argument that is not an option.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int parsed = getopt_long(argc, argv.data(), "+:", kOptions, nullptr);
        if (parsed == -1) break;
        const std::string value = optarg != nullptr ? optarg : "";
        const std::string option = NameOf(parsed);
        switch (parsed) {
        case kPort:
            options.port = ParseCount(option, value, 0);
            if (options.port > 65535) throw UsageError("--port: no such port");
            break;
        case kLogin:
            login = value;
            break;
        case kPasswordFile:
            passwordFile = value;
            break;
        case kPassword:
            throw UsageError("a password is never taken on the command line: use QUENLOR_TESTSERVER_PASSWORD or "
                             "--password-file");
        case kState:
            options.statePath = value;
            break;
        case kLog:
            options.logPath = value;
            break;
        case kFileRoot:
            options.fileRoot = value;
            break;
        case kDrive:
            if (value.size() < 4 || !std::isalpha(static_cast<unsigned char>(value[0])) ||
                value.compare(1, 2, ":=") != 0)
                throw UsageError(option + ": give LETTER:=FOLDER");
            options.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])))] = value.substr(3);
            break;
        case kProductVersion:
            if (value.empty()) throw UsageError(option + ": the version is empty");
            options.productVersion = value;
            break;
        case kDefaultLogFolder:
            if (value.empty()) throw UsageError(option + ": the folder is empty");
            options.defaultLogFolder = value;
            break;
        case kNoDigests:
            options.digests = false;
            break;
        case kRefuseLogins:
            options.faults.refuseLogins = true;
            break;
        case kFailStatement: {
            const auto [occurrence, rest] = SplitAtColon(option, value);
            const auto [error, pattern] = SplitAtColon(option, rest);
            if (pattern.empty()) throw UsageError(option + ": the pattern is empty");
            options.faults.failures.push_back(
                {ParseCount(option, occurrence, 0), ParseCount(option, error, 1), pattern});
            break;
        }
        case kDelayStatement: {
            const auto [milliseconds, pattern] = SplitAtColon(option, value);
            if (pattern.empty()) throw UsageError(option + ": the pattern is empty");
            options.faults.delays.push_back({std::chrono::milliseconds(ParseCount(option, milliseconds, 0)), pattern});
            break;
        }
        case kHoldStatement:
            if (value.empty()) throw UsageError(option + ": the pattern is empty");
            options.faults.holds.push_back(value);
            break;
        case kCloseAfterBatches:
            options.faults.closeAfterBatches = ParseCount(option, value, 1);
            break;
        case kUnrepairable:
            options.faults.unrepairable.insert(UpperAscii(value));
            break;
        case kInUseElsewhere:
            options.faults.inUse.insert(UpperAscii(value));
            break;
        case kDamaged: {
            const std::size_t colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0)
                throw UsageError(option + ": expected NAME:ERRORS in '" + value + "'");
            options.faults.damaged[UpperAscii(value.substr(0, colon))] = ParseCount(option, value.substr(colon + 1), 1);
            break;
        }
        case kDamagedTable: {
            const std::size_t equals = value.rfind('=');
            if (equals == std::string::npos) throw UsageError(option + ": expected DATABASE.TABLE=ROWS in '" + value + "'");
            options.faults.damagedTables[TableName(option, value.substr(0, equals))] =
                ParseCount(option, value.substr(equals + 1), 0);
            break;
        }
        case kUnreadableTable:
            options.faults.unreadableTables.insert(TableName(option, value));
            break;
        case kUnrepairedTable:
            options.faults.unrepairedTables.insert(TableName(option, value));
            break;
        case kMaskedDamage:
            options.faults.maskedTables.insert(TableName(option, value));
            break;
        case kBadPage: {
            const std::size_t equals = value.rfind('=');
            if (equals == std::string::npos) throw UsageError(option + ": expected DATABASE.TABLE=ROWS in '" + value + "'");
            options.faults.badPages[TableName(option, value.substr(0, equals))] = ParseCount(option, value.substr(equals + 1), 0);
            break;
        }
        case kEmergencyRepairFails:
            options.faults.emergencyRepairFails = true;
            break;
        case kCleanlyShutDown:
            options.faults.cleanlyShutDown.insert(UpperAscii(value));
            break;
        case kOpenError: {
            const std::size_t colon = value.rfind(':');
            if (colon == std::string::npos) throw UsageError(option + ": expected NAME:OSERROR in '" + value + "'");
            const int error = ParseCount(option, value.substr(colon + 1), 1);
            if (!OpenErrorText(error)) {
                throw UsageError(option + ": operating-system error " + std::to_string(error) +
                                 " is none of 2, 3, 5, 32");
            }
            options.faults.obstacles.openErrors[DatabaseName(option, value.substr(0, colon))] = error;
            break;
        }
        case kReadOnlyPrimary:
            options.faults.obstacles.readOnlyPrimary.insert(DatabaseName(option, value));
            break;
        case kEncrypted:
            options.faults.obstacles.encrypted.insert(DatabaseName(option, value));
            break;
        case kAvailabilityGroup:
            options.faults.obstacles.availabilityGroup.insert(DatabaseName(option, value));
            break;
        case kMirrored:
            options.faults.obstacles.mirrored.insert(DatabaseName(option, value));
            break;
        case kMemoryOptimized:
            options.faults.obstacles.memoryOptimized.insert(DatabaseName(option, value));
            break;
        case kStatusNeedsRestart:
            options.choices.statusNeedsRestart = true;
            break;
        case kCatalogCheckAtCompile:
            options.choices.catalogCheckAtCompile = true;
            break;
        case kOnlineFailureEndsBatch:
            options.choices.onlineFailureEndsBatch = true;
            break;
        case kModelSize:
            options.choices.modelSizeMb = ParseCount(option, value, 1);
            break;
        case kRefuseCheckPrimaryFile:
            options.choices.refuseCheckPrimaryFile = true;
            break;
        case kDumpTables:
            if (value.empty()) throw UsageError(option + ": the folder is empty");
            options.dumpFolder = value;
            break;
        case kBulkQuotedEmptyNull:
            options.bulk.quotedEmptyIsNull = true;
            break;
        case kBulkFinalTerminatorRequired:
            options.bulk.finalTerminatorRequired = true;
            break;
        case kBulkSkippedRowsAsCsv:
            options.bulk.skippedRowsAsCsv = true;
            break;
        case kLayoutChecksPaths:
            options.choices.layoutChecksPaths = true;
            break;
        case kWriteSampleDataFile:
            if (value.empty()) throw UsageError(option + ": the path is empty");
            options.sampleDataFile = value;
            break;
        case kSampleName:
            if (value.empty() || Utf16Length(value) > 128) throw UsageError(option + ": give 1 to 128 characters");
            options.sampleName = value;
            break;
        case kSampleVersion:
            options.sampleVersion = ParseCount(option, value, 1);
            if (options.sampleVersion > 65535) throw UsageError(option + ": a version is at most 65535");
            break;
        case kSampleSize:
            options.sampleSize = static_cast<std::size_t>(ParseCount(option, value, 10 * 8192));
            break;
        case kSampleFiles:
            options.sampleFiles = ParseCount(option, value, 1);
            if (options.sampleFiles > 8) throw UsageError(option + ": at most 8 data files");
            break;
        case kSampleTables:
            options.sampleTables = SampleTables(option, value);
            break;
        case kEncryption:
            options.encryption.mode = EncryptionModeNamed(value);
            if (!options.encryption.mode) throw UsageError(option + ": give none, login, force or strict");
            break;
        case kCertificate:
            if (value.empty()) throw UsageError(option + ": the path is empty");
            options.encryption.certificateFile = value;
            break;
        case kCertificateName:
            if (value.empty()) throw UsageError(option + ": the name is empty");
            options.encryption.certificateName = value;
            break;
        case kWriteCertificate:
            if (value.empty()) throw UsageError(option + ": the path is empty");
            options.encryption.writeCertificate = value;
            break;
        case kLoginFailureState:
            options.credentials.behaviour.failureState = ParseCount(option, value, 1);
            if (options.credentials.behaviour.failureState > 255) throw UsageError(option + ": a state is at most 255");
            break;
        case kLoginDisabled:
            options.credentials.behaviour.refusal = 18470;
            break;
        case kPasswordExpired:
            options.credentials.behaviour.refusal = 18487;
            break;
        case kPasswordMustChange:
            options.credentials.behaviour.refusal = 18488;
            break;
        case kLoginDatabaseUnavailable:
            options.credentials.behaviour.loginDatabaseError = ParseCount(option, value, 1);
            if (options.credentials.behaviour.loginDatabaseError != 4060 &&
                options.credentials.behaviour.loginDatabaseError != 4064)
                throw UsageError(option + ": give 4060 or 4064");
            break;
        case kNoAnswer:
            options.credentials.behaviour.noAnswer = true;
            break;
        case kLowestTds:
            if (value == "7.1") {
                options.credentials.behaviour.lowestTds = tds::kTds71;
            } else if (value == "7.2") {
                options.credentials.behaviour.lowestTds = tds::kTds72;
            } else if (value == "7.3") {
                options.credentials.behaviour.lowestTds = tds::kTds73A;
            } else if (value == "7.4") {
                options.credentials.behaviour.lowestTds = tds::kTds74;
            } else {
                throw UsageError(option + ": give 7.1, 7.2, 7.3 or 7.4");
            }
            break;
        case kLoginOnlyAlways:
            options.encryption.loginOnlyAlways = true;
            break;
        case kLoginRights: {
            const std::optional<LoginRights> rights = LoginRightsNamed(value);
            if (!rights) throw UsageError(option + ": give sysadmin, dbcreator or public");
            options.credentials.behaviour.rights = *rights;
            break;
        }
        case ':':
            throw UsageError(std::string(argv[static_cast<std::size_t>(optind) - 1]) + " needs a value");
        default:
            throw UsageError("unknown option '" + std::string(argv[static_cast<std::size_t>(optind) - 1]) + "'");
        }
    }
    if (optind < argc) throw UsageError("unknown option '" + std::string(argv[static_cast<std::size_t>(optind)]) + "'");
    // Writing the sample serves nothing: no login is needed.
    if (!options.sampleDataFile.empty()) return options;

    if (login.empty()) throw UsageError("no login: set QUENLOR_TESTSERVER_LOGIN or use --login");
    // The login's answers outlive the credentials read here.
    options.credentials.login = login;
    if (!passwordFile.empty()) {
        options.credentials.password = ReadPasswordFile(passwordFile);
    } else if (const char* password = std::getenv("QUENLOR_TESTSERVER_PASSWORD")) {
        options.credentials.password = password;
    } else {
        throw UsageError("no password: set QUENLOR_TESTSERVER_PASSWORD or use --password-file");
    }
    return options;
}

std::string UsageText() {
    return R"(Usage: quenlor-testserver [OPTION]...
A stand-in for a 2000-generation SQL Server that speaks TDS on 127.0.0.1. It is not a database.

The login comes from QUENLOR_TESTSERVER_LOGIN or --login, the password from
QUENLOR_TESTSERVER_PASSWORD or --password-file (never from the command line).

  --port N                    listen on port N (0, the default: any free port)
  --login NAME                the one login accepted
  --password-file FILE        read its password from FILE (one trailing line break is dropped)
  --state FILE                write a JSON snapshot to FILE after every batch and login; when FILE
                              holds one at start, take up its catalogue as a server start does
  --log FILE                  append every batch received, with its connection number
  --drive LETTER:=DIR         a Windows path on drive LETTER (LETTER:\\a\\b) is the file DIR/a/b here, as
                              Wine maps Z:\\ to /; paths are reported as the client wrote them
  --file-root DIR             keep the server's files under DIR: a server on another machine that is
                              given the same paths as the client but does not share its files
  --no-digests                do not compute SHA-256 digests of attached data files
  --product-version TEXT      SERVERPROPERTY('ProductVersion') (default 8.00.2039); major version 9 to 16
                              plays a later-generation server (2005 to 2022)
  --default-log-folder DIR    where a later-generation server puts a log file that no statement names
                              (CREATE DATABASE without LOG ON, FOR ATTACH_REBUILD_LOG); without it, the
                              data file's folder. A Windows path goes through --drive, as every path.
Faults:
  --refuse-logins             refuse every login (error 18456)
  --fail-statement N:ERROR:PATTERN
                              fail the Nth statement (0: every one) whose text holds PATTERN
                              (ignoring case) with error number ERROR, instead of running it
  --delay-statement MS:PATTERN
                              hold every statement whose text holds PATTERN for MS milliseconds
                              before running it; an ATTENTION from the client cancels the batch
  --hold-statement PATTERN    hold the first statement whose text holds PATTERN (counted over the
                              whole server) until its client goes away or cancels it; later ones run
  --close-after-batches N     close each connection after answering its Nth batch
  --unrepairable NAME         DBCC CHECKDB of database NAME always fails (error 8921)
  --in-use-elsewhere NAME     another connection uses database NAME: its log cannot be rebuilt
                              (5030), it cannot be made single user (5070), a repair check refuses (7919)
  --damaged NAME:ERRORS       the data file of NAME holds ERRORS consistency errors: every check
                              reports them until DBCC CHECKDB with REPAIR_ALLOW_DATA_LOSS fixes them
  --damaged-table DATABASE.TABLE=ROWS
                              TABLE (or SCHEMA.TABLE) of DATABASE holds damage that a repair with
                              REPAIR_ALLOW_DATA_LOSS fixes by deleting ROWS of its rows; every check
                              reports it (8928) until then
  --unreadable-table DATABASE.TABLE
                              a page of TABLE cannot be read: counting it fails with 824 (the
                              connection ends) until a repair check repairs it, keeping its rows
  --unrepaired-table DATABASE.TABLE
                              a page of TABLE holds damage no repair fixes: every check reports it
                              (8928), a repair follows it with 8922 (could not repair)
  --masked-damage DATABASE.TABLE
                              TABLE holds damage that other damage hides: no check finds it (8978)
                              until a repair with REPAIR_ALLOW_DATA_LOSS has run; the next repair fixes it
  --bad-page DATABASE.TABLE=ROWS
                              a page of TABLE fails two checks (8928, 8939): a repair with
                              REPAIR_ALLOW_DATA_LOSS deallocates it, deleting ROWS rows, and rebuilds
                              the table's index (8945, not counted)
  --emergency-repair-fails    every emergency-mode repair fails once it has rebuilt the log: 7909
                              (severity 20, the connection ends), and the database stays in EMERGENCY
  --cleanly-shut-down NAME    the data file of NAME was shut down cleanly: ALTER DATABASE ... SET
                              ONLINE without a log file succeeds and writes a new log itself
What keeps the server from rebuilding the log of database NAME:
  --open-error NAME:OSERROR   the server's account cannot open the data file of NAME: every statement
                              that opens the existing file fails with 5120 and operating-system error
                              OSERROR (2, 3, 5 or 32), then as for a missing file
  --read-only-primary NAME    the primary file of NAME is read-only: a log rebuild or a new log fails
                              (5129; 5244 for the emergency-mode repair)
  --encrypted NAME            from 2008 (major version 10): NAME is encrypted by a certificate the
                              server lacks: opening its data file fails (33111); sys.databases
                              .is_encrypted is 1
  --availability-group NAME   from 2012 (11): NAME is in an availability group (sys.databases
                              .replica_id): ALTER DATABASE NAME SET ... and sp_detach_db fail (1468)
  --mirrored NAME             from 2005 (9): NAME is a mirroring principal (sys.database_mirroring
                              .mirroring_guid): the same statements fail (1468)
  --memory-optimized NAME     from 2014 (12): NAME has a MEMORY_OPTIMIZED_DATA filegroup, a type-2 row
                              in sys.master_files: a log rebuild fails (41836)
Alternatives of the real server's behaviour that the documentation leaves open (each off by default):
  --status-needs-restart      2000 generation: a raw write of sysdatabases.status takes effect at the
                              next start of the server, not at ALTER DATABASE ... SET ONLINE
  --catalog-check-at-compile  a batch that writes a system table while 'allow updates' is not
                              installed is refused whole (259) before any of it runs
  --online-failure-ends-batch a failed ALTER DATABASE ... SET ONLINE ends its batch
  --model-size MB             CREATE DATABASE with a primary file under MB megabytes fails (1803)
  --refuse-checkprimaryfile   DBCC CHECKPRIMARYFILE is unknown, as to an older server: 2526, which
                              stops the whole batch when it is compiled
  --layout-checks-paths       a primary put back under a registration must record the catalogue's
                              paths of its data files too, not only their file ids (else 5173)
  --bulk-quoted-empty-null    BULK INSERT ... FORMAT = 'CSV': a quoted empty field "" loads as NULL,
                              not as the empty string
  --bulk-final-terminator-required
                              BULK INSERT: a last row without its row terminator is an unexpected
                              end of the data file (4832), not a row
  --bulk-skipped-rows-as-csv  BULK INSERT ... FORMAT = 'CSV': a row before FIRSTROW is read as CSV
                              (a quoted terminator is data), not by its field terminators alone
Tables created with CREATE TABLE hold their rows:
  --dump-tables DIR           write each such table to DIR/DATABASE/SCHEMA.NAME.tsv after every
                              statement that changes it (column names, types, then a row a line)
Encryption, as real servers negotiate it:
  --encryption MODE           none (no certificate: PRELOGIN answers NOT_SUP), login (the login packet
                              encrypted, or the whole session when the client asks), force (the whole
                              session; a client that cannot encrypt is refused), strict (TDS 8.0: TLS
                              before any TDS, ALPN tds/8.0). Default: none for 8.x, login from 9 on
  --certificate FILE          use the certificate and private key in FILE (PEM) instead of one made at
                              start
  --certificate-name NAME     the subject of the certificate made at start (default
                              SSL_Self_Signed_Fallback, as a server names its own)
  --write-certificate FILE    write the certificate in use to FILE (PEM), for a client to trust
  --encrypt-login-only-always with --encryption login: answer OFF even to a client asking for
                              encryption, so that only the login is encrypted (a downgrade)
The login (every option answers the right password; a wrong one is 18456 state 1 as ever):
  --login-failure-state N     refuse it with 18456 of state N
  --login-disabled            refuse it with 18470 (the account is disabled)
  --password-expired          refuse it with 18487 (the password has expired)
  --password-must-change      refuse it with 18488 (the password must be changed)
  --login-database-unavailable 4060|4064
                              the login's database cannot be opened: that error, then 18456
  --no-answer                 accept connections and never answer them
  --lowest-tds 7.1|7.2|7.3|7.4
                              close the connection on a LOGIN7 asking for a lower protocol level
  --login-rights ROLE         sysadmin (default), dbcreator (CREATE and ALTER ANY DATABASE only) or
                              public (no server rights): what IS_SRVROLEMEMBER and HAS_PERMS_BY_NAME
                              answer and which statements are refused
A demo aid (writes the file and stops, serving nothing; no login needed):
  --write-sample-data-file PATH
                              write a primary data file: its file header page and boot page as a
                              server writes them (not shut down cleanly, with page checksums), every
                              other byte random
  --sample-name NAME          the database name in its boot page (default sales)
  --sample-version N          its database version (default: the one --product-version writes, 539)
  --sample-size BYTES         its size (default 1048576; at least ten pages)
  --sample-files N            a database of N data files (default 1, at most 8) and one log: the
                              primary at PATH lists them all, the others are NAME_2.ndf, NAME_3.ndf...
                              beside it, each of that size
  --sample-tables NAME=ROWS[,NAME=ROWS...]
                              the user tables its primary records (NAME may be SCHEMA.NAME; schema
                              dbo); default 客户=1204,orders=53810,产品=311,log_entries=0
)";
}

}  // namespace quenlor::testserver
