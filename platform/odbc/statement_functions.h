#pragma once

#include <sql.h>
#include <sqlext.h>

namespace quenlor {

// The ODBC functions that run a statement and read its results and diagnostics.
//
// unixODBC answers SQLMoreResults with SQL_NO_DATA, without asking the driver, once
// SQLExecDirect has returned SQL_ERROR: a batch whose first statement fails would lose the
// results and messages of the statements after it. So a batch is run through the driver's
// own entry points, on the driver's statement handle; the driver manager still loads the
// driver, connects, and allocates and frees the handles.
struct StatementFunctions {
    SQLRETURN (*execDirectW)(SQLHSTMT, SQLWCHAR*, SQLINTEGER);
    SQLRETURN (*moreResults)(SQLHSTMT);
    SQLRETURN (*numResultCols)(SQLHSTMT, SQLSMALLINT*);
    SQLRETURN (*describeColW)(SQLHSTMT, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*, SQLULEN*,
                              SQLSMALLINT*, SQLSMALLINT*);
    SQLRETURN (*fetch)(SQLHSTMT);
    SQLRETURN (*getData)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);
    SQLRETURN (*getDiagRecW)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*, SQLSMALLINT,
                             SQLSMALLINT*);
    SQLRETURN (*getDiagField)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*);
    SQLRETURN (*cancel)(SQLHSTMT);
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
