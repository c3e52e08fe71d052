#include "platform/odbc/free_tds_connection_string.h"

#include "platform/errors.h"
#include "platform/odbc/ole_db_connection_string.h"
#include "platform/platform_texts.h"

#include <algorithm>
#include <optional>

namespace quenlor {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsLocalHost(std::string_view host) {
    return host.empty() || host == "." || SameConnectionStringKey(host, "(local)") ||
           SameConnectionStringKey(host, "localhost");
}

void AppendPair(std::string& out, std::string_view key, std::string_view value, std::string_view field) {
    if (value.find("};") != std::string_view::npos) throw Exception(PlatformText::FieldHasBraceSemicolon(field));
    if (value.find('\0') != std::string_view::npos) throw Exception(PlatformText::FieldHasNul(field));
    const bool needsBraces = value.find(';') != std::string_view::npos ||
                             (!value.empty() && (value.front() == '{' || IsBlank(value.front()) || IsBlank(value.back())));
    out += key;
    out += '=';
    if (needsBraces) out += '{';
    out += value;
    if (needsBraces) out += '}';
    out += ';';
}

// A boolean setting of the provider: True or False (Yes, No, Mandatory and Optional as the newer
// providers write them), in any case.
bool Truth(std::string_view value) {
    for (const std::string_view yes : {"True", "Yes", "Mandatory"})
        if (SameConnectionStringKey(value, yes)) return true;
    for (const std::string_view no : {"False", "No", "Optional"})
        if (SameConnectionStringKey(value, no)) return false;
    throw Exception(PlatformText::kSecurityValueUnknown.str());
}

}  // namespace

SqlServerLogin ReadSqlServerLogin(std::string_view oleDbConnectionString) {
    std::optional<std::string> provider;
    SqlServerLogin login;
    std::string dataSource;
    const auto pairs = ParseOleDbConnectionString(oleDbConnectionString);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& [key, value] = pairs[i];
        if (SameConnectionStringKey(key, "Provider")) {
            provider = value;
        } else if (SameConnectionStringKey(key, "Data Source")) {
            dataSource = value;
        } else if (SameConnectionStringKey(key, "User ID")) {
            login.user = value;
        } else if (SameConnectionStringKey(key, "Password")) {
            login.password = value;
        } else if (SameConnectionStringKey(key, "Use Encryption for Data")) {
            login.requireEncryption = Truth(value);
        } else if (SameConnectionStringKey(key, "Trust Server Certificate")) {
            login.trustServerCertificate = Truth(value);
        } else if (SameConnectionStringKey(key, "Server Certificate")) {
            login.certificateAuthorities = value;
        } else if (!SameConnectionStringKey(key, "Persist Security Info")) {
            throw Exception(PlatformText::NotAProviderKey(i + 1));
        }
    }
    if (!provider) throw Exception(PlatformText::kNoProvider.str());
    if (!SameConnectionStringKey(*provider, "SQLOLEDB") && !SameConnectionStringKey(*provider, "SQLOLEDB.1"))
        throw Exception(PlatformText::UnsupportedProvider(*provider));
    login.server = FreeTdsServerName(dataSource);
    login.dataSource = dataSource;
    return login;
}

std::string FreeTdsServerName(std::string_view dataSource) {
    const size_t split = std::min(dataSource.find_first_of(",\\"), dataSource.size());
    const std::string_view host = dataSource.substr(0, split);
    const std::string_view rest = dataSource.substr(split);
    if (!rest.empty() && rest.front() == ',') {
        const std::string_view port = rest.substr(1);
        const bool numeric = !port.empty() && port.size() <= 5 &&
                             std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!numeric || std::stoi(std::string(port)) > 65535) throw Exception(PlatformText::kInvalidPort.str());
    }
    return (IsLocalHost(host) ? std::string("127.0.0.1") : std::string(host)) + std::string(rest);
}

std::string BuildFreeTdsConnectionString(const SqlServerLogin& login, std::string_view driverName) {
    std::string out;
    out.reserve(64 + login.server.size() + login.user.size() + login.password.size());
    out += "DRIVER={";
    if (driverName.find('}') != std::string_view::npos || driverName.find('\0') != std::string_view::npos)
        throw Exception(PlatformText::kDriverNameUnusable.str());
    out += driverName;
    out += "};";
    if (login.trustServerCertificate.value_or(true)) {
        AppendPair(out, "SERVER", login.server, PlatformText::kServerNameField);
    } else {
        out += "SERVERNAME=" + std::string(kFreeTdsCheckedServer) + ";";
    }
    if (login.trusted) {
        out += "Trusted_Connection=Yes;";
    } else {
        AppendPair(out, "UID", login.user, PlatformText::kLoginField);
        AppendPair(out, "PWD", login.password, PlatformText::kPasswordField);
    }
    // A 2000-generation server speaks TDS 7.1. Naming it also avoids FreeTDS 1.3's "auto"
    // version search, which ignores the login time-out against a server that never answers.
    out += "TDS_Version=7.1;ClientCharset=UTF-8;";
    // Encrypted as the server asks, written out rather than left to the driver's default: the login at
    // least on every server from 2005 on, the whole session where the server forces it.
    out += login.requireEncryption ? "Encryption=require;" : "Encryption=request;";
    return out;
}

std::string FreeTdsCheckedSection(const SqlServerLogin& login) {
    for (const std::string& value : {login.server, login.certificateAuthorities}) {
        if (value.find_first_of("\r\n") != std::string::npos || value.find('\0') != std::string::npos)
            throw Exception(PlatformText::kCertificateAuthoritiesUnusable.str());
    }
    const std::size_t split = std::min(login.server.find_first_of(",\\"), login.server.size());
    std::string section = "[" + std::string(kFreeTdsCheckedServer) + "]\n";
    section += "\thost = " + login.server.substr(0, split) + "\n";
    if (split < login.server.size()) {
        section += (login.server[split] == ',' ? "\tport = " : "\tinstance = ") + login.server.substr(split + 1) + "\n";
    }
    section += "\ttds version = 7.1\n";
    section += login.requireEncryption ? "\tencryption = require\n" : "\tencryption = request\n";
    section += "\tca file = " + (login.certificateAuthorities.empty() ? std::string("system") : login.certificateAuthorities) + "\n";
    section += "\tcheck certificate hostname = yes\n";
    return section;
}

}  // namespace quenlor
