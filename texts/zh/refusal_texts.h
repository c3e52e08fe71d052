#pragma once

// What a refusal of the server means for the repair, and what the administrator does about it: one
// sentence per cause, shown under the server's own message.

#include <string>
#include <string_view>

namespace quenlor::zh::RefusalText {

inline constexpr std::string_view kExplained = "服务器消息的说明：";
inline constexpr std::string_view kFileNotFound =
    "服务器找不到这个文件：请确认它在数据库服务器所在的计算机上、在这个路径下。";
inline constexpr std::string_view kFolderNotFound =
    "服务器找不到文件所在的文件夹：请确认这个路径在数据库服务器所在的计算机上存在。";
inline constexpr std::string_view kAccessDenied =
    "服务器的服务账户无法打开这个文件：请给服务账户读写这个文件和它的文件夹的权限（Linux：chown mssql:mssql，权限 "
    "660；Windows：服务账户或它的 SID），再修复。";
inline constexpr std::string_view kFileInUse =
    "文件正被另一个程序或另一个数据库使用：请关闭占用它的程序、或使用它的数据库脱机后，再修复。";
inline constexpr std::string_view kFileNotOpened =
    "服务器无法打开或创建这个文件：请按服务器消息中的操作系统错误检查文件、文件夹和服务账户的权限。";
inline constexpr std::string_view kReadOnly =
    "数据文件是只读的，服务器不能在它上面重建日志：请清除只读属性或给予写权限，再修复。";
inline constexpr std::string_view kCompressed = "数据文件或它的文件夹是 NTFS 压缩的：请先解除压缩，再修复。";
inline constexpr std::string_view kNetworkPath = "数据文件在网络路径上：请把它复制到服务器的本地磁盘，再修复。";
inline constexpr std::string_view kMirroredOrInGroup =
    "数据库处于可用性组或数据库镜像中：请先把它从可用性组中移除或停止镜像，再修复。";
inline constexpr std::string_view kEncrypted =
    "数据库使用透明数据加密，服务器找不到它的证书：请先把证书和它的私钥还原到 master 数据库，再修复。";
inline constexpr std::string_view kFilesDoNotMatch =
    "数据库的文件与主数据文件记录的不符（缺少文件，或有文件属于另一个数据库）：请把这个数据库的全部数据文件放回它们的位置，再修复。";
inline constexpr std::string_view kMemoryOptimized =
    "数据库有内存优化文件组，服务器不能为它重建日志：请从备份还原。";
inline constexpr std::string_view kNotCleanlyShutDown =
    "数据库没有正常关闭，日志无法直接重建：需要紧急模式修复（2005 起的服务器上 Quenlor 会改用它）。";
inline constexpr std::string_view kUnrepairable =
    "修复检查无法修复这个数据库（系统表损坏或修复失败）：请从备份还原，或把数据读出到新数据库；修复前的副本是回到修复前的唯一途径。";
inline constexpr std::string_view kCheckCouldNotStart =
    "检查无法收集数据库的信息（tempdb 空间可能不足，或系统表不一致，或服务器内部出错）：请确认 tempdb 有足够的空间后再修复；仍然如此时，系统表已损坏，请从备份还原，或把数据读出到新数据库。";
inline constexpr std::string_view kDamaged =
    "日志或数据页已损坏：请从备份还原，或把数据读出到新数据库；修复前的副本是回到修复前的唯一途径。";

// A file the server names in its refusal, for the end of a run that put the files back.
inline std::string ServerCannotOpen(std::string_view path) {
    return "服务器无法打开文件 " + std::string(path) + "。";
}

// What the file system tells before anything moves: each stops the run, nothing touched.
inline std::string FolderUnreadable(std::string_view folder) {
    return "无法读取文件夹 " + std::string(folder) + " 或其中的数据文件，修复已停止，未做任何修改。";
}
inline std::string FolderNotWritable(std::string_view folder) {
    return "当前用户无法在文件夹 " + std::string(folder) +
           " 中移动和创建文件（需要写入和进入权限），修复已停止，未做任何修改。请以 root 或数据文件的所有者运行"
           "（例如 sudo -u mssql）。";
}
inline std::string OwnerCannotRead(std::string_view owner, std::string_view folder) {
    return "数据文件的所有者 " + std::string(owner) + " 无法读取文件夹 " + std::string(folder) +
           "，服务器将无法打开数据库，修复已停止，未做任何修改。";
}
inline std::string DataFileReadOnly(std::string_view file) {
    return "数据文件 " + std::string(file) +
           " 是只读的，服务器不能在它上面重建日志，修复已停止，未做任何修改。请清除只读属性或给予写权限"
           "（Linux：chmod 660），再修复。";
}
inline std::string ServerAccountCannot(std::string_view account, std::string_view file, std::string_view folder) {
    return "服务器的账户 " + std::string(account) + " 不能读写数据文件 " + std::string(file) + " 或在文件夹 " +
           std::string(folder) + " 中创建文件，服务器将无法打开数据库，修复已停止，未做任何修改。请给它权限"
           "（chown " + std::string(account) + ":" + std::string(account) + "，文件权限 660），再修复。";
}
inline std::string DataFileCompressed(std::string_view file) {
    return "数据文件 " + std::string(file) +
           " 或它的文件夹是 NTFS 压缩的，服务器不能使用它，修复已停止，未做任何修改。请先解除压缩，再修复。";
}
inline std::string DataFileOnNetworkPath(std::string_view file) {
    return "数据文件 " + std::string(file) +
           " 在网络路径上，修复已停止，未做任何修改。请把它复制到服务器的本地磁盘，再修复。";
}

// What the server's views tell of a database repaired where the server keeps it, before anything is
// changed: a stop, or a caution said with the question.
inline std::string DatabaseInGroup(std::string_view name) {
    return "数据库 " + std::string(name) +
           " 处于可用性组中，服务器不允许把它置于紧急模式或重建它的日志，修复已停止，未做任何修改。请先把它从可用性组中移除"
           "（ALTER AVAILABILITY GROUP … REMOVE DATABASE），再修复。";
}
inline std::string DatabaseMirrored(std::string_view name) {
    return "数据库 " + std::string(name) +
           " 处于数据库镜像会话中，服务器不允许把它置于紧急模式或重建它的日志，修复已停止，未做任何修改。请先停止镜像"
           "（ALTER DATABASE … SET PARTNER OFF），再修复。";
}
inline std::string EncryptedCaution(std::string_view name) {
    return "注意：数据库 " + std::string(name) +
           " 使用透明数据加密，服务器要有 master 中它的证书和私钥才能打开它；若证书不在，修复会被拒绝，请先还原证书和私钥。";
}
inline std::string ContainerCaution(std::string_view name, std::string_view path) {
    return "注意：数据库 " + std::string(name) + " 有 FILESTREAM 或内存优化数据的容器 " + std::string(path) +
           "；若它属于内存优化文件组，服务器不能重建日志，只能从备份还原。";
}

}  // namespace quenlor::zh::RefusalText
