#include "platform/odbc/statement_functions.h"

namespace quenlor {

StatementFunctions DriverManagerFunctions() {
    return {&SQLExecDirectW, &SQLMoreResults, &SQLNumResultCols, &SQLDescribeColW,
            &SQLFetch,       &SQLGetData,     &SQLGetDiagRecW,   &SQLGetDiagField, &SQLCancel};
}

// Windows' ODBC32 is reached through its own functions only; a driver manager that ends a batch
// at its first failed statement is met by the repair's final check.
BoundStatement BindToDriver(SQLHDBC, SQLHSTMT stmt) {
    return {DriverManagerFunctions(), stmt};
}

}  // namespace quenlor
