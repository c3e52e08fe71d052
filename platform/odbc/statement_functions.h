#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace quenlor {

// The ODBC functions that run a statement and read its results and diagnostics.
//
// On Windows the driver manager's functions serve (statement_functions_windows.cpp).
// unixODBC answers SQLMoreResults with SQL_NO_DATA, without asking the driver, once
// SQLExecDirect has returned SQL_ERROR: a batch whose first statement fails would lose the
// results and messages of the statements after it. So a batch is run through the driver's
// own entry points, on the driver's statement handle; the driver manager still loads the
// driver, connects, and allocates and frees the handles.
struct StatementFunctions {
    SQLRETURN(SQL_API *execDirectW)(SQLHSTMT, SQLWCHAR*, SQLINTEGER);
    SQLRETURN(SQL_API *moreResults)(SQLHSTMT);
    SQLRETURN(SQL_API *numResultCols)(SQLHSTMT, SQLSMALLINT*);
    SQLRETURN(SQL_API *describeColW)(SQLHSTMT, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*, SQLULEN*,
                              SQLSMALLINT*, SQLSMALLINT*);
    SQLRETURN(SQL_API *fetch)(SQLHSTMT);
    SQLRETURN(SQL_API *getData)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);
    SQLRETURN(SQL_API *getDiagRecW)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*, SQLSMALLINT,
                             SQLSMALLINT*);
    SQLRETURN(SQL_API *getDiagField)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*);
    SQLRETURN(SQL_API *cancel)(SQLHSTMT);
};

// The functions to use for one statement and the handle to pass them.
struct BoundStatement {
    StatementFunctions functions;
    SQLHSTMT handle;
};

// The driver manager's functions.
StatementFunctions DriverManagerFunctions();

// The driver's own functions and handle for a statement of the driver manager's, or the
// driver manager's when it cannot name the driver's library or handle, or the library
// lacks one of the functions.
BoundStatement BindToDriver(SQLHDBC dbc, SQLHSTMT stmt);

}  // namespace quenlor
