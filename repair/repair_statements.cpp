#include "repair/repair_statements.h"

#include "platform/errors.h"

namespace quenlor {

namespace {

std::string Enclose(std::string_view text, char open, char close, char doubled) {
    std::string result(1, open);
    for (char c : text) {
        result.push_back(c);
        if (c == doubled) result.push_back(c);
    }
    result.push_back(close);
    return result;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

// Only the closing bracket needs doubling; an opening one is an ordinary character inside a
// delimited name. The name a]b becomes [a]]b].
std::string DelimitName(std::string_view text) {
    return Enclose(text, '[', ']', ']');
}

// O'Neil becomes 'O''Neil', or N'O''Neil' as a Unicode literal. Without the N the server reads the
// text in a code page, and characters outside it are lost.
std::string QuoteText(std::string_view text, bool unicode) {
    std::string literal = unicode ? "N" : "";
    literal += Enclose(text, '\'', '\'', '\'');
    return literal;
}

std::string QuoteConnectionValue(std::string_view text) {
    const bool hasDouble = text.find('"') != std::string_view::npos;
    const bool hasSingle = text.find('\'') != std::string_view::npos;
    // A leading "=" would be read as a doubled "=" that belongs to the key.
    const bool needsQuotes = hasDouble || hasSingle || text.find(';') != std::string_view::npos ||
                             (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back()) || text.front() == '='));
    if (!needsQuotes) return std::string(text);
    if (!hasDouble) return Enclose(text, '"', '"', '\0');
    if (!hasSingle) return Enclose(text, '\'', '\'', '\0');
    return Enclose(text, '"', '"', '"');
}

std::string BuildConnectionString(std::string_view server, std::string_view user, std::string_view password) {
    return "Provider=SQLOLEDB.1;Persist Security Info=False;Password=" + QuoteConnectionValue(password) +
           ";User ID=" + QuoteConnectionValue(user) + ";Data Source=" + QuoteConnectionValue(server);
}

std::vector<std::string> BuildBatch(int batch, std::string_view databaseName, std::string_view dataFilePath,
                                    std::string_view logFilePath) {
    const std::string name = DelimitName(databaseName);
    const std::string literal = QuoteText(databaseName, false);

    switch (batch) {
    case 1:  // stub
        return {
            "USE MASTER",
            "CREATE DATABASE " + name + " ON (NAME = " + name + ", FILENAME = " + QuoteText(dataFilePath, true) +
                ", SIZE = 1, FILEGROWTH = 10%)",
            "ALTER DATABASE " + name + " SET OFFLINE",
        };
    case 2:  // log rebuild
        return {
            "SP_CONFIGURE 'ALLOW UPDATES',1 RECONFIGURE WITH OVERRIDE ",
            "UPDATE SYSDATABASES SET STATUS = 32768 WHERE NAME = " + literal,
            "ALTER DATABASE " + name + " SET ONLINE",
            "DBCC rebuild_log(" + literal + ", " + QuoteText(logFilePath, false) + ")",
        };
    case 3:  // owner-only off
        return {"sp_dboption " + literal + ", 'dbo use only', 'false'"};
    case 4:  // single user on
        return {"sp_dboption " + literal + ", 'single user', 'true'"};
    case 5:  // first repair check
    case 6:  // second repair check
        return {"DBCC checkdb(" + literal + ", REPAIR_ALLOW_DATA_LOSS)"};
    case 7:  // status reset
        return {
            "update sysdatabases set status = 28 where name = " + literal,
            "EXECUTE sp_configure 'allow updates', 0 reconfigure with override",
        };
    case 8:  // single user off
        return {"sp_dboption " + literal + ", 'single user', 'false'"};
    default:
        throw Exception("There is no repair batch number " + std::to_string(batch) + ".");
    }
}

std::vector<std::string> BuildStatusCheck(std::string_view databaseName) {
    return {
        "SELECT status FROM master..sysdatabases WHERE name = " + QuoteText(databaseName, false),
        "SELECT value FROM master..sysconfigures WHERE config = 102",
    };
}

}  // namespace quenlor
