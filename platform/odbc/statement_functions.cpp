#include "platform/odbc/statement_functions.h"

#include <dlfcn.h>
#include <link.h>

#include <string>

namespace quenlor {

namespace {

template <class Function>
bool Load(void* library, const char* name, Function& function) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) return false;
    function = reinterpret_cast<Function>(symbol);
    return true;
}

// The full path of the loaded library whose file name begins with fileName, or "".
std::string LoadedLibraryPath(const std::string& fileName) {
    struct Search {
        const std::string* fileName;
        std::string path;
    } search{&fileName, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            const size_t slash = path.rfind('/');
            // "libtdsodbc.so" also names "libtdsodbc.so.0.0.0", the file behind the link.
            if (path.compare(slash == std::string::npos ? 0 : slash + 1, s->fileName->size(), *s->fileName) != 0)
                return 0;
            s->path = path;
            return 1;
        },
        &search);
    return search.path;
}

}  // namespace

StatementFunctions DriverManagerFunctions() {
    return {&SQLExecDirectW, &SQLMoreResults, &SQLNumResultCols, &SQLDescribeColW,
            &SQLFetch,       &SQLGetData,     &SQLGetDiagRecW,   &SQLGetDiagField, &SQLCancel};
}

BoundStatement BindToDriver(SQLHDBC dbc, SQLHSTMT stmt) {
    const BoundStatement viaManager{DriverManagerFunctions(), stmt};
    // SQL_DRIVER_HSTMT takes the driver manager's handle in the buffer and returns the driver's.
    SQLHANDLE driverStmt = stmt;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DRIVER_HSTMT, &driverStmt, sizeof(driverStmt), nullptr)) ||
        driverStmt == nullptr || driverStmt == stmt)
        return viaManager;
    // The driver manager loaded the driver already; find that library by the file name the
    // driver reports and take a reference to it without loading anything.
    char driverFile[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DRIVER_NAME, driverFile, sizeof(driverFile), &length)))
        return viaManager;
    const std::string path = LoadedLibraryPath(driverFile);
    void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return viaManager;
    StatementFunctions f{};
    const bool complete =
        Load(library, "SQLExecDirectW", f.execDirectW) && Load(library, "SQLMoreResults", f.moreResults) &&
        Load(library, "SQLNumResultCols", f.numResultCols) && Load(library, "SQLDescribeColW", f.describeColW) &&
        Load(library, "SQLFetch", f.fetch) && Load(library, "SQLGetData", f.getData) &&
        Load(library, "SQLGetDiagRecW", f.getDiagRecW) && Load(library, "SQLGetDiagField", f.getDiagField) &&
        Load(library, "SQLCancel", f.cancel);
    // The driver manager keeps the library loaded while the connection is open.
    dlclose(library);
    return complete ? BoundStatement{f, driverStmt} : viaManager;
}

}  // namespace quenlor
