#pragma once

// Why the tool could not connect to the server or log in, and what to do: one sentence per cause,
// shown above the driver's own words; and what the server's rights for the repair are.

#include <string>
#include <string_view>

namespace quenlor::en::ConnectionText {

inline constexpr std::string_view kNothingListens =
    "Nothing accepts connections at this address and port: the server is not running, listens on another port "
    "(give it as host,port), or a firewall refuses the connection.";
inline constexpr std::string_view kNameNotResolved =
    "The server's name cannot be resolved to an address: check its spelling, or give its IP address.";
inline constexpr std::string_view kNoAnswer =
    "The server did not answer within the time-out: the address or port may belong to another program, a "
    "firewall may drop the packets, or the server is too busy to answer.";
inline constexpr std::string_view kLoginFailed =
    "The server refused the login: check the login name and the password, and that the server accepts SQL Server "
    "logins (SQL Server and Windows Authentication mode).";
inline constexpr std::string_view kLoginDisabled =
    "The login is disabled: an administrator enables it (ALTER LOGIN name ENABLE), or log in with another one.";
inline constexpr std::string_view kPasswordExpired =
    "The login's password has expired: change it (for example with sqlcmd, or ALTER LOGIN name WITH PASSWORD = "
    "'new' OLD_PASSWORD = 'old'), then run the repair again.";
inline constexpr std::string_view kPasswordMustChange =
    "The login's password must be changed before its first use: change it (for example with sqlcmd), then run "
    "the repair again.";
inline constexpr std::string_view kLoginDatabase =
    "The server cannot open the login's default database, so it refuses the login: set it to master (ALTER LOGIN "
    "name WITH DEFAULT_DATABASE = master), or log in with another login.";
inline constexpr std::string_view kClosedAtLogin =
    "The server closed the connection during the login without saying why: it may not accept the protocol "
    "version the tool speaks (TDS 7.1), or it requires an encryption the driver cannot give.";
inline constexpr std::string_view kStrictEncryption =
    "The server requires TDS 8.0 strict encryption, which the installed FreeTDS cannot speak: turn off \"Force "
    "Strict Encryption\" in the server's network configuration for the repair and on again after it, or install "
    "FreeTDS 1.5 or later.";
inline constexpr std::string_view kServerCannotEncrypt =
    "The server cannot encrypt the session (it has no certificate, as SQL Server 2000 often has none), and "
    "--encrypt requires it: nothing has been changed. Give the server a certificate, or run without --encrypt on "
    "a network you trust.";
inline constexpr std::string_view kDriverSaid = "The driver said: ";

inline constexpr std::string_view kSessionEncrypted = "Connection: encrypted, the whole session (encrypt_option TRUE).";
inline constexpr std::string_view kLoginOnlyEncrypted =
    "Connection: only the login was encrypted, as a server does that does not force encryption (encrypt_option "
    "FALSE).";
inline constexpr std::string_view kEncryptionUnknown =
    "Connection: a SQL Server 2000 server does not say whether the session is encrypted.";
inline constexpr std::string_view kCertificateTrustedHere =
    " The server's certificate was trusted without a check, as the server is on this machine.";
inline constexpr std::string_view kCertificateTrustedAsked =
    " The server's certificate was trusted without a check, as asked (--trust-server-certificate).";
inline constexpr std::string_view kCertificateChecked =
    " The server's certificate was checked, with its name, against the system's certificate authorities.";
inline std::string CertificateCheckedAgainst(std::string_view file) {
    return " The server's certificate was checked, with its name, against the certificate authorities in " +
           std::string(file) + ".";
}
inline constexpr std::string_view kNotEncryptedRefused =
    "The session is not encrypted after the login (encrypt_option FALSE), and --encrypt requires it: nothing else "
    "was sent, nothing has been changed. The server, or something between this computer and it, encrypted the "
    "login only: turn on \"Force Encryption\" on the server, or find what strips the encryption.";
inline constexpr std::string_view kEncryptionUnconfirmed =
    "--encrypt requires an encrypted session, and this server does not say whether its session is (a SQL Server "
    "2000 server cannot): nothing else was sent, nothing has been changed. Run without --encrypt on a network you "
    "trust.";
inline constexpr std::string_view kCertificateRefused =
    "The server's certificate did not pass the check: it is not signed by an authority this computer trusts, or "
    "it does not bear the name the server was given. Give the name the certificate bears (-S), the authorities' "
    "file (--ca-file), or, on a network you trust, trust it without a check (-C, --trust-server-certificate).";

inline std::string LoginFailedState(int state, std::string_view meaning) {
    return "The server gives state " + std::to_string(state) + " of error 18456: " + std::string(meaning);
}
inline constexpr std::string_view kStateUnknownUser = "no login of that name exists.";
inline constexpr std::string_view kStateWindowsName =
    "a Windows account's name was given for a SQL Server login.";
inline constexpr std::string_view kStateDisabledWrongPassword = "the login is disabled and the password is wrong.";
inline constexpr std::string_view kStateWrongPassword = "the password is wrong.";
inline constexpr std::string_view kStateNoServerAccess =
    "the login is valid but has no access to the server (its CONNECT SQL permission is denied or revoked).";
inline constexpr std::string_view kStatePaused = "the server is paused and accepts no new logins.";
inline constexpr std::string_view kStateMustChange = "the password must be changed.";
inline constexpr std::string_view kStateDatabase = "the login's database cannot be opened.";
inline constexpr std::string_view kStateWindowsOnly =
    "the server accepts Windows logins only: turn on SQL Server and Windows Authentication mode.";

// The login's server rights, as the documentation states them for each statement the repair sends.
inline std::string NotSysadmin2000(std::string_view login) {
    return "The login " + std::string(login) +
           " is not a member of the sysadmin fixed server role, which the repair needs: on SQL Server 2000 only "
           "sysadmin may change 'allow updates' with sp_configure and RECONFIGURE WITH OVERRIDE, write "
           "sysdatabases and run DBCC REBUILD_LOG. Nothing has been changed. Log in as a member of sysadmin (such "
           "as sa), or have an administrator add this login to it (sp_addsrvrolemember).";
}
inline std::string NotSysadminLater(std::string_view login, bool canCreate) {
    return "The login " + std::string(login) +
           " is not a member of the sysadmin fixed server role, which the repair needs: DBCC CHECKDB with "
           "REPAIR_ALLOW_DATA_LOSS and DBCC CHECKPRIMARYFILE require sysadmin (or, for the check, owning the "
           "database)" +
           (canCreate ? std::string()
                      : std::string(", and the database the repair creates needs CREATE ANY DATABASE (the "
                                    "dbcreator role grants it), which the login lacks too")) +
           ". Nothing has been changed. Log in as a member of sysadmin (such as sa), or have an administrator add "
           "this login to it (ALTER SERVER ROLE sysadmin ADD MEMBER, sp_addsrvrolemember before 2012).";
}

}  // namespace quenlor::en::ConnectionText
