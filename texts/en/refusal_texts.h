#pragma once

// What a refusal of the server means for the repair, and what the administrator does about it, in
// English: one sentence per cause, shown under the server's own message.

#include <string>
#include <string_view>

namespace quenlor::en::RefusalText {

inline constexpr std::string_view kExplained = "What the server's messages mean:";
inline constexpr std::string_view kFileNotFound =
    "The server cannot find this file: make sure it is at this path on the computer the database server runs on.";
inline constexpr std::string_view kFolderNotFound =
    "The server cannot find the file's folder: make sure this path exists on the computer the database server runs "
    "on.";
inline constexpr std::string_view kAccessDenied =
    "The server's service account cannot open this file: give the service account permission to read and write the "
    "file and its folder (Linux: chown mssql:mssql, mode 660; Windows: the service account or its SID), then run the "
    "repair again.";
inline constexpr std::string_view kFileInUse =
    "The file is in use by another program or another database: close the program that holds it, or take the "
    "database that uses it offline, then run the repair again.";
inline constexpr std::string_view kFileNotOpened =
    "The server cannot open or create this file: going by the operating-system error in the server's message, check "
    "the file, its folder and the service account's permissions.";
inline constexpr std::string_view kReadOnly =
    "The data file is read-only, so the server cannot rebuild the log on it: clear the read-only attribute or grant "
    "write permission, then run the repair again.";
inline constexpr std::string_view kCompressed =
    "The data file or its folder is NTFS-compressed: uncompress it first, then run the repair again.";
inline constexpr std::string_view kNetworkPath =
    "The data file is on a network path: copy it to a local disk of the server, then run the repair again.";
inline constexpr std::string_view kMirroredOrInGroup =
    "The database is in an availability group or a database mirroring session: remove it from the availability "
    "group or stop mirroring first, then run the repair again.";
inline constexpr std::string_view kEncrypted =
    "The database uses Transparent Data Encryption and the server cannot find its certificate: restore the "
    "certificate and its private key to the master database first, then run the repair again.";
inline constexpr std::string_view kFilesDoNotMatch =
    "The database's files do not match those the primary data file records (a file is missing, or a file belongs to "
    "another database): put all of this database's data files back in their places, then run the repair again.";
inline constexpr std::string_view kMemoryOptimized =
    "The database has a memory-optimized filegroup, and the server cannot rebuild the log for it: restore it from a "
    "backup.";
inline constexpr std::string_view kNotCleanlyShutDown =
    "The database was not shut down cleanly, so its log cannot be rebuilt directly: it needs an emergency-mode repair "
    "(on servers from 2005 on, Quenlor switches to one).";
inline constexpr std::string_view kUnrepairable =
    "The repair check cannot repair this database (its system tables are damaged or the repair failed): restore it "
    "from a backup, or read the data out into a new database; the safety copy made before the repair is the only way "
    "back to the state before it.";
inline constexpr std::string_view kCheckCouldNotStart =
    "The check could not collect the database's facts (tempdb may be out of space, a system table may be inconsistent, "
    "or the server met an internal error): make sure tempdb has room and repair again; if it fails again, the system "
    "tables are damaged: restore from a backup, or read the data out into a new database.";
inline constexpr std::string_view kDamaged =
    "The log or data pages are damaged: restore the database from a backup, or read the data out into a new "
    "database; the safety copy made before the repair is the only way back to the state before it.";

// A file the server names in its refusal, for the end of a run that put the files back.
inline std::string ServerCannotOpen(std::string_view path) {
    return "The server cannot open the file " + std::string(path) + ".";
}

// What the file system tells before anything moves: each stops the run, nothing touched.
inline std::string FolderUnreadable(std::string_view folder) {
    return "The folder " + std::string(folder) +
           " or the data files in it cannot be read. The repair stopped; nothing was changed.";
}
inline std::string FolderNotWritable(std::string_view folder) {
    return "The current user cannot move and create files in the folder " + std::string(folder) +
           " (this needs write and execute permission on it). The repair stopped; nothing was changed. Run Quenlor as "
           "root or as the data file's owner (for example sudo -u mssql).";
}
inline std::string OwnerCannotRead(std::string_view owner, std::string_view folder) {
    return "The data file's owner " + std::string(owner) + " cannot read the folder " + std::string(folder) +
           ", so the server would not be able to open the database. The repair stopped; nothing was changed.";
}
inline std::string DataFileReadOnly(std::string_view file) {
    return "The data file " + std::string(file) +
           " is read-only, so the server cannot rebuild the log on it. The repair stopped; nothing was changed. Clear "
           "the read-only attribute or grant write permission (Linux: chmod 660), then run the repair again.";
}
inline std::string ServerAccountCannot(std::string_view account, std::string_view file, std::string_view folder) {
    return "The server's account " + std::string(account) + " cannot read and write the data file " +
           std::string(file) + " or create files in the folder " + std::string(folder) +
           ", so the server would not be able to open the database. The repair stopped; nothing was changed. Give it "
           "permission (chown " + std::string(account) + ":" + std::string(account) +
           ", file mode 660), then run the repair again.";
}
inline std::string DataFileCompressed(std::string_view file) {
    return "The data file " + std::string(file) +
           " or its folder is NTFS-compressed, so the server cannot use it. The repair stopped; nothing was changed. "
           "Uncompress it first, then run the repair again.";
}
inline std::string DataFileOnNetworkPath(std::string_view file) {
    return "The data file " + std::string(file) +
           " is on a network path. The repair stopped; nothing was changed. Copy it to a local disk of the server, "
           "then run the repair again.";
}

// What the server's views tell of a database repaired where the server keeps it, before anything is
// changed: a stop, or a caution said with the question.
inline std::string DatabaseInGroup(std::string_view name) {
    return "The database " + std::string(name) +
           " is in an availability group, so the server will not put it into emergency mode or rebuild its log. The "
           "repair stopped; nothing was changed. Remove it from the availability group first (ALTER AVAILABILITY "
           "GROUP … REMOVE DATABASE), then run the repair again.";
}
inline std::string DatabaseMirrored(std::string_view name) {
    return "The database " + std::string(name) +
           " is in a database mirroring session, so the server will not put it into emergency mode or rebuild its "
           "log. The repair stopped; nothing was changed. Stop mirroring first (ALTER DATABASE … SET PARTNER OFF), "
           "then run the repair again.";
}
inline std::string EncryptedCaution(std::string_view name) {
    return "Note: the database " + std::string(name) +
           " uses Transparent Data Encryption; the server needs its certificate and private key in master to open it. "
           "If the certificate is not there, the repair will be refused: restore the certificate and private key "
           "first.";
}
inline std::string ContainerCaution(std::string_view name, std::string_view path) {
    return "Note: the database " + std::string(name) + " has a FILESTREAM or memory-optimized data container " +
           std::string(path) +
           "; if it belongs to a memory-optimized filegroup, the server cannot rebuild the log and the database can "
           "only be restored from a backup.";
}

}  // namespace quenlor::en::RefusalText
