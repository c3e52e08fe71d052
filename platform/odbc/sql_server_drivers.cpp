#include "platform/odbc/sql_server_drivers.h"

#include "platform/errors.h"
#include "platform/odbc/ole_db_connection_string.h"
#include "platform/platform_texts.h"

#include <algorithm>

namespace quenlor {

namespace {

void AppendBraced(std::string& out, std::string_view key, std::string_view value, std::string_view field) {
    if (value.find('\0') != std::string_view::npos) throw Exception(PlatformText::FieldHasNul(field));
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
    AppendBraced(out, "DRIVER", driverName, PlatformText::kDriverNameField);
    AppendBraced(out, "SERVER", login.dataSource.empty() ? std::string_view("(local)") : login.dataSource,
                 PlatformText::kServerNameField);
    if (login.trusted) {
        out += "Trusted_Connection=Yes;";
    } else {
        AppendBraced(out, "UID", login.user, PlatformText::kLoginField);
        AppendBraced(out, "PWD", login.password, PlatformText::kPasswordField);
    }
    // The keys of Microsoft's drivers since SQL Native Client.
    if (login.requireEncryption) out += "Encrypt=yes;";
    if (login.trustServerCertificate)
        out += *login.trustServerCertificate ? "TrustServerCertificate=yes;" : "TrustServerCertificate=no;";
    return out;
}

}  // namespace quenlor
