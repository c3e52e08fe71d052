#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quenlor {

// What the SQL Server OLE DB connection string asks for, in the FreeTDS driver's terms.
struct SqlServerLogin {
    std::string server;  // "host", "host,port" or "host\instance"; the local forms become 127.0.0.1
    std::string user;
    std::string password;
    std::string dataSource{};  // the Data Source as written, for a driver that reads the OLE DB forms itself
    bool requireEncryption = false;      // Use Encryption for Data=True
    // Trust Server Certificate; False: checked, with its host name. None: not said, the driver's default
    // (FreeTDS: trusted).
    std::optional<bool> trustServerCertificate{};
    std::string certificateAuthorities{};  // Server Certificate: the authorities' file; empty: the system's
    // Windows authentication (a trusted connection): the driver logs in as the process's account,
    // with neither user nor password.
    bool trusted = false;
};

// The freetds.conf section a connection whose certificate is checked goes through: FreeTDS checks a
// certificate only when its configuration gives a "ca file", which it reads for SERVERNAME= (or a DSN)
// only, never for SERVER=.
inline constexpr std::string_view kFreeTdsCheckedServer = "quenlor-checked";

// That section: host, port or instance, protocol level, encryption, the authorities ("system" for the
// system's) and the host name check. Throws Exception when the server name or the file holds a line
// break, which would end its line.
std::string FreeTdsCheckedSection(const SqlServerLogin& login);

// Reads an OLE DB connection string for the SQL Server provider (Provider SQLOLEDB or
// SQLOLEDB.1, Data Source, User ID, Password, Persist Security Info). Throws Exception for
// another provider (naming it), an unknown key or a malformed server name; no message
// quotes the user, the password or the server.
SqlServerLogin ReadSqlServerLogin(std::string_view oleDbConnectionString);

// The server as FreeTDS takes it: "(local)", "." , "localhost" and an empty name mean
// 127.0.0.1; a port after "," and an instance after "\" are kept.
std::string FreeTdsServerName(std::string_view dataSource);

// The ODBC connection string for the FreeTDS driver with a UTF-8 client character set.
// FreeTDS 1.3 ends a braced value at the first "}" followed by ";" and keeps "}}" as it
// is, so a value that needs braces is braced without doubling anything, the string ends
// with ";", and a value holding "};" (or a NUL) is refused with an Exception naming the
// field, never the value. A trusted login asks for Trusted_Connection instead of UID and PWD.
std::string BuildFreeTdsConnectionString(const SqlServerLogin& login, std::string_view driverName);

}  // namespace quenlor
