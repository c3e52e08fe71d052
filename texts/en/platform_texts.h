#pragma once

// The texts of the platform layer: the ODBC connection's errors, the dialogs' own buttons and
// captions, and the errors of the signal handling.

#include <cstddef>
#include <string>
#include <string_view>

namespace quenlor::en::PlatformText {

// Where in a connection string an error lies: a position, never the text there.
inline std::string AtCharacter(std::size_t character) { return " (at character " + std::to_string(character) + ")"; }
inline std::string RepeatedKey(std::size_t character) {
    return "The connection string has a repeated key" + AtCharacter(character) + ".";
}
inline std::string MissingEquals(std::size_t character) {
    return "An entry of the connection string has no \"=\"" + AtCharacter(character) + ".";
}
inline std::string ValueWithoutKey(std::size_t character) {
    return "The connection string has a value without a key" + AtCharacter(character) + ".";
}
inline std::string MissingClosingQuote(std::size_t character) {
    return "The connection string lacks a closing quote" + AtCharacter(character) + ".";
}
inline std::string TextAfterClosingQuote(std::size_t character) {
    return "The connection string has more text after a closing quote" + AtCharacter(character) + ".";
}

// The connection string's keys for the SQL Server provider.
inline std::string NotAProviderKey(std::size_t entry) {
    return "Entry " + std::to_string(entry) +
           " of the connection string is not a key that the SQL Server provider accepts.";
}
inline constexpr std::string_view kNoProvider = "The connection string does not name a provider (Provider).";
inline std::string UnsupportedProvider(std::string_view provider) {
    return "The provider \"" + std::string(provider) + "\" is not supported: use SQLOLEDB.1.";
}
inline constexpr std::string_view kSecurityValueUnknown =
    "A connection security setting (Use Encryption for Data, Trust Server Certificate) is neither True nor False.";
inline constexpr std::string_view kCertificateUnchecked =
    "The server's certificate cannot be checked through this driver here: trust it (--trust-server-certificate) "
    "on a network you trust, or run the repair on Linux.";
inline constexpr std::string_view kCertificateAuthoritiesUnusable =
    "The server name or the certificate authorities' file cannot be written to the driver's configuration (it holds "
    "a line break).";
inline constexpr std::string_view kInvalidPort = "The port after \",\" in the server name is not a valid port number.";

// The fields of the driver's connection string, as its errors name them.
inline constexpr std::string_view kServerNameField = "server name";
inline constexpr std::string_view kLoginField = "login";
inline constexpr std::string_view kPasswordField = "password";
inline constexpr std::string_view kDriverNameField = "ODBC driver name";
inline std::string FieldHasBraceSemicolon(std::string_view field) {
    return "The " + std::string(field) + " contains the characters \"};\", which the FreeTDS ODBC driver cannot take.";
}
inline std::string FieldHasNul(std::string_view field) {
    return "Cannot connect to the server: the " + std::string(field) + " contains a null character.";
}
inline constexpr std::string_view kDriverNameUnusable = "The ODBC driver name contains \"}\" or a null character.";

// The query component's own errors.
inline constexpr std::string_view kCreationError =
    "Error creating object. Please verify that unixODBC and the FreeTDS ODBC driver have been properly installed "
    "(Debian packages unixodbc and tdsodbc).";
inline constexpr std::string_view kConnectionLost = "The connection to the server was lost.";
inline constexpr std::string_view kNoConnectionString =
    "No connection string is available: cannot connect to the server.";
inline constexpr std::string_view kNoCommand = "Cannot run a command on the connection.";
inline constexpr std::string_view kNoConnectionPrepared = "Cannot prepare the database connection.";
inline constexpr std::string_view kNotConnected = "Cannot connect to the server.";

// The dialogs' buttons that our code captions itself.
inline constexpr std::string_view kOk = "OK";
inline constexpr std::string_view kYes = "Yes";
inline constexpr std::string_view kNo = "No";
inline constexpr std::string_view kShowDetails = "Show Details";
inline constexpr std::string_view kHideDetails = "Hide Details";

// The last-resort box of an error before the window is shown.
inline constexpr std::string_view kApplicationError = "Application Error";
inline std::string ExceptionInModule(std::string_view program, std::string_view errorClass, std::string_view message) {
    return "Exception " + std::string(errorClass) + " in module " + std::string(program) + ".\n" + std::string(message);
}

// An error that leaves a click handler without a message.
inline constexpr std::string_view kUnknownError = "Unknown error";
inline constexpr std::string_view kNoSignalHandling = "Cannot set up the handling of termination signals.";

// The word that answers yes to a question on the terminal, beside "y" and "yes".
inline constexpr std::string_view kYesAnswer = "yes";

}  // namespace quenlor::en::PlatformText
