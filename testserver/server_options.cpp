#include "testserver/server_options.h"

#include <cctype>

#include <cstdlib>
#include <fstream>
#include <sstream>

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

ServerOptions ParseServerOptions(const std::vector<std::string>& arguments) {
    ServerOptions options;
    std::string login;
    std::string passwordFile;
    if (const char* value = std::getenv("QUENLOR_TESTSERVER_LOGIN")) login = value;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::string value;
        bool hasValue = false;
        if (const std::size_t equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
            hasValue = true;
        }
        const auto takeValue = [&] {
            if (hasValue) return value;
            if (i + 1 >= arguments.size()) throw UsageError(option + " needs a value");
            return arguments[++i];
        };
        if (option == "--port") {
            options.port = ParseCount(option, takeValue(), 0);
            if (options.port > 65535) throw UsageError("--port: no such port");
        } else if (option == "--login") {
            login = takeValue();
        } else if (option == "--password-file") {
            passwordFile = takeValue();
        } else if (option == "--state") {
            options.statePath = takeValue();
        } else if (option == "--log") {
            options.logPath = takeValue();
        } else if (option == "--file-root") {
            options.fileRoot = takeValue();
        } else if (option == "--drive") {
            const std::string mapping = takeValue();
            if (mapping.size() < 4 || !std::isalpha(static_cast<unsigned char>(mapping[0])) ||
                mapping.compare(1, 2, ":=") != 0)
                throw UsageError(option + ": give LETTER:=FOLDER");
            options.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(mapping[0])))] = mapping.substr(3);
        } else if (option == "--product-version") {
            options.productVersion = takeValue();
            if (options.productVersion.empty()) throw UsageError(option + ": the version is empty");
        } else if (option == "--no-digests") {
            options.digests = false;
        } else if (option == "--refuse-logins") {
            options.faults.refuseLogins = true;
        } else if (option == "--fail-statement") {
            const auto [occurrence, rest] = SplitAtColon(option, takeValue());
            const auto [error, pattern] = SplitAtColon(option, rest);
            if (pattern.empty()) throw UsageError(option + ": the pattern is empty");
            options.faults.failures.push_back(
                {ParseCount(option, occurrence, 0), ParseCount(option, error, 1), pattern});
        } else if (option == "--delay-statement") {
            const auto [milliseconds, pattern] = SplitAtColon(option, takeValue());
            if (pattern.empty()) throw UsageError(option + ": the pattern is empty");
            options.faults.delays.push_back({std::chrono::milliseconds(ParseCount(option, milliseconds, 0)), pattern});
        } else if (option == "--close-after-batches") {
            options.faults.closeAfterBatches = ParseCount(option, takeValue(), 1);
        } else if (option == "--unrepairable") {
            options.faults.unrepairable.insert(UpperAscii(takeValue()));
        } else if (option == "--in-use-elsewhere") {
            options.faults.inUse.insert(UpperAscii(takeValue()));
        } else if (option == "--damaged") {
            const std::string text = takeValue();
            const std::size_t colon = text.rfind(':');
            if (colon == std::string::npos || colon == 0) throw UsageError(option + ": expected NAME:ERRORS in '" + text + "'");
            options.faults.damaged[UpperAscii(text.substr(0, colon))] = ParseCount(option, text.substr(colon + 1), 1);
        } else if (option == "--cleanly-shut-down") {
            options.faults.cleanlyShutDown.insert(UpperAscii(takeValue()));
        } else if (option == "--password") {
            throw UsageError("a password is never taken on the command line: use QUENLOR_TESTSERVER_PASSWORD or "
                             "--password-file");
        } else {
            throw UsageError("unknown option '" + option + "'");
        }
    }

    if (login.empty()) throw UsageError("no login: set QUENLOR_TESTSERVER_LOGIN or use --login");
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
  --state FILE                write a JSON snapshot to FILE after every batch and login
  --log FILE                  append every batch received, with its connection number
  --drive LETTER:=DIR         a Windows path on drive LETTER (LETTER:\\a\\b) is the file DIR/a/b here, as
                              Wine maps Z:\\ to /; paths are reported as the client wrote them
  --file-root DIR             keep the server's files under DIR: a server on another machine that is
                              given the same paths as the client but does not share its files
  --no-digests                do not compute SHA-256 digests of attached data files
  --product-version TEXT      SERVERPROPERTY('ProductVersion') (default 8.00.2039)
Faults:
  --refuse-logins             refuse every login (error 18456)
  --fail-statement N:ERROR:PATTERN
                              fail the Nth statement (0: every one) whose text holds PATTERN
                              (ignoring case) with error number ERROR, instead of running it
  --delay-statement MS:PATTERN
                              hold every statement whose text holds PATTERN for MS milliseconds
                              before running it; an ATTENTION from the client cancels the batch
  --close-after-batches N     close each connection after answering its Nth batch
  --unrepairable NAME         DBCC CHECKDB of database NAME always fails (error 8921)
  --in-use-elsewhere NAME     another connection uses database NAME: its log cannot be rebuilt
                              (5030), it cannot be made single user (5070), a repair check refuses (7919)
  --damaged NAME:ERRORS       the data file of NAME holds ERRORS consistency errors: every check
                              reports them until DBCC CHECKDB with REPAIR_ALLOW_DATA_LOSS fixes them
  --cleanly-shut-down NAME    the data file of NAME was shut down cleanly: ALTER DATABASE ... SET
                              ONLINE without a log file succeeds and writes a new log itself
)";
}

}  // namespace quenlor::testserver
