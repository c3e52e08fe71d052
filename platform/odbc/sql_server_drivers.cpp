#include "platform/odbc/sql_server_drivers.h"

#include "platform/errors.h"
#include "platform/odbc/ole_db_connection_string.h"

#include <algorithm>

namespace quenlor {

namespace {

void AppendBraced(std::string& out, std::string_view key, std::string_view value, std::string_view field) {
    if (value.find('\0') != std::string_view::npos) throw Exception(std::string(field) + "中含有空字符，无法连接服务器。");
    out += key;
    out += "={";
    for (const char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    out += "};";
}

}  // namespace

const std::vector<std::string>& SqlServerDrivers() {
    static const std::vector<std::string> drivers = {"SQL Server", "SQL Native Client", "SQL Server Native Client 10.0",
                                                     "FreeTDS"};
    return drivers;
}

std::optional<std::string> ChooseSqlServerDriver(const std::vector<std::string>& installed,
                                                 const std::vector<std::string>& wanted) {
    for (const std::string& driver : wanted) {
        const auto found = std::find_if(installed.begin(), installed.end(),
                                        [&](const std::string& name) { return SameConnectionStringKey(name, driver); });
        if (found != installed.end()) return *found;
    }
    return std::nullopt;
}

bool IsFreeTdsDriver(std::string_view driverName) {
    return SameConnectionStringKey(driverName, "FreeTDS");
}

std::string BuildMicrosoftConnectionString(const SqlServerLogin& login, std::string_view driverName) {
    std::string out;
    out.reserve(64 + login.dataSource.size() + login.user.size() + login.password.size());
    AppendBraced(out, "DRIVER", driverName, "ODBC 驱动程序的名称");
    AppendBraced(out, "SERVER", login.dataSource.empty() ? std::string_view("(local)") : login.dataSource, "服务器名称");
    AppendBraced(out, "UID", login.user, "登录名");
    AppendBraced(out, "PWD", login.password, "密码");
    return out;
}

}  // namespace quenlor
