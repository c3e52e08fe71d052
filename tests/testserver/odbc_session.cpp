#include "tests/testserver/odbc_session.h"

#include <sql.h>
#include <sqlext.h>

namespace quenlor::testing {

namespace {

void CollectDiagnostics(SQLSMALLINT type, SQLHANDLE handle, std::vector<std::string>* states, std::string& messages,
                        std::vector<int>* numbers = nullptr) {
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, record, state, &native, text, sizeof text, &length))) break;
        if (states != nullptr) states->emplace_back(reinterpret_cast<char*>(state));
        if (numbers != nullptr) numbers->push_back(static_cast<int>(native));
        messages += reinterpret_cast<char*>(text);
        messages += "\n";
    }
}

}  // namespace

OdbcSession::OdbcSession(const std::string& connectionString) {
    SQLHANDLE environment = SQL_NULL_HANDLE;
    SQLHANDLE connection = SQL_NULL_HANDLE;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    environment_ = environment;
    connection_ = connection;
    std::string text = connectionString;
    const SQLRETURN result =
        SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                         static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    connected_ = SQL_SUCCEEDED(result);
    if (!connected_) CollectDiagnostics(SQL_HANDLE_DBC, connection, nullptr, connectMessages_);
}

OdbcSession::~OdbcSession() {
    if (connected_) SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

OdbcOutcome OdbcSession::Execute(const std::string& batch, int timeoutSeconds) {
    OdbcOutcome outcome;
    SQLHANDLE statement = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement))) {
        outcome.messages = "cannot allocate a statement";
        return outcome;
    }
    SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(timeoutSeconds)),
                   0);
    std::string text = batch;
    SQLRETURN result = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    outcome.succeeded = true;
    for (;;) {
        if (result == SQL_NO_DATA) break;
        const std::size_t known = outcome.states.size();
        CollectDiagnostics(SQL_HANDLE_STMT, statement, &outcome.states, outcome.messages, &outcome.numbers);
        if (!SQL_SUCCEEDED(result)) {
            outcome.succeeded = false;
            // A time-out or a lost connection ends the batch; a statement's error leaves the rest to read.
            if (outcome.states.size() == known || outcome.states.back() == "HYT00" ||
                outcome.states.back() == "08S01") {
                break;
            }
        }
        // The driver may report an earlier statement's error together with a later result set.
        SQLSMALLINT columns = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &columns))) columns = 0;
        while (columns > 0 && SQL_SUCCEEDED(SQLFetch(statement))) {
            std::vector<std::string>& row = outcome.rows.emplace_back();
            for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column) {
                SQLCHAR value[4096] = {};
                SQLLEN length = 0;
                SQLGetData(statement, column, SQL_C_CHAR, value, sizeof value, &length);
                row.emplace_back(length == SQL_NULL_DATA ? kNullValue : reinterpret_cast<char*>(value));
            }
            outcome.values.push_back(row.front());
        }
        result = SQLMoreResults(statement);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return outcome;
}

}  // namespace quenlor::testing
