#pragma once

// 工具为何连不上服务器或登录失败、该怎么办：每个原因一句，显示在驱动程序原话之上；以及修复所需的服务器权限。

#include <string>
#include <string_view>

namespace quenlor::zh::ConnectionText {

inline constexpr std::string_view kNothingListens =
    "这个地址和端口上没有程序接受连接：服务器没有运行、在另一个端口上监听（请写成 主机,端口），或防火墙拒绝了连接。";
inline constexpr std::string_view kNameNotResolved = "无法把服务器名解析为地址：请检查拼写，或直接写它的 IP 地址。";
inline constexpr std::string_view kNoAnswer =
    "服务器在超时之内没有应答：这个地址或端口可能属于别的程序，防火墙可能丢弃了数据包，或服务器忙得无法应答。";
inline constexpr std::string_view kLoginFailed =
    "服务器拒绝了登录：请检查登录名和密码，并确认服务器接受 SQL Server 登录（SQL Server 和 Windows 身份验证模式）。";
inline constexpr std::string_view kLoginDisabled =
    "这个登录已被禁用：请管理员启用它（ALTER LOGIN 名称 ENABLE），或换一个登录。";
inline constexpr std::string_view kPasswordExpired =
    "这个登录的密码已过期：请先修改密码（例如用 sqlcmd，或 ALTER LOGIN 名称 WITH PASSWORD = '新' OLD_PASSWORD = "
    "'旧'），再运行修复。";
inline constexpr std::string_view kPasswordMustChange = "这个登录的密码在首次使用前必须修改：请先修改密码（例如用 sqlcmd），再运行修复。";
inline constexpr std::string_view kLoginDatabase =
    "服务器打不开这个登录的默认数据库，因此拒绝登录：请把它设为 master（ALTER LOGIN 名称 WITH DEFAULT_DATABASE = "
    "master），或换一个登录。";
inline constexpr std::string_view kClosedAtLogin =
    "服务器在登录时关闭了连接、没有说明原因：它可能不接受工具所用的协议版本（TDS 7.1），或要求驱动程序给不了的加密。";
inline constexpr std::string_view kStrictEncryption =
    "服务器要求 TDS 8.0 严格加密，已安装的 FreeTDS 不支持：请在修复期间于服务器的网络配置中关闭“强制严格加密”"
    "（Force Strict Encryption），修复后再打开；或安装 FreeTDS 1.5 或更新的版本。";
inline constexpr std::string_view kServerCannotEncrypt =
    "服务器无法加密会话（它没有证书，SQL Server 2000 常常没有），而 --encrypt 要求加密：什么都没有改动。请给服务器配置证书，"
    "或在可信的网络上不加 --encrypt 运行。";
inline constexpr std::string_view kDriverSaid = "驱动程序的原话：";

inline constexpr std::string_view kSessionEncrypted = "连接：整个会话已加密（encrypt_option 为 TRUE）。";
inline constexpr std::string_view kLoginOnlyEncrypted =
    "连接：只有登录是加密的，不强制加密的服务器都是这样（encrypt_option 为 FALSE）。";
inline constexpr std::string_view kEncryptionUnknown = "连接：SQL Server 2000 不说明会话是否加密。";
inline constexpr std::string_view kCertificateTrustedHere = "服务器在本机上，它的证书未经检查即被信任。";
inline constexpr std::string_view kCertificateTrustedAsked = "按要求（--trust-server-certificate），服务器的证书未经检查即被信任。";
inline constexpr std::string_view kCertificateChecked = "服务器的证书已按系统的证书颁发机构检查，连同它的名称。";
inline std::string CertificateCheckedAgainst(std::string_view file) {
    return "服务器的证书已按 " + std::string(file) + " 中的证书颁发机构检查，连同它的名称。";
}
inline constexpr std::string_view kNotEncryptedRefused =
    "登录后会话没有加密（encrypt_option 为 FALSE），而 --encrypt 要求加密：没有再发送任何内容，什么都没有改动。"
    "服务器或它与本机之间的某个环节只加密了登录：请在服务器上打开“强制加密”（Force Encryption），或查出是什么去掉了加密。";
inline constexpr std::string_view kEncryptionUnconfirmed =
    "--encrypt 要求加密的会话，而这个服务器不说明它的会话是否加密（SQL Server 2000 无法说明）：没有再发送任何内容，"
    "什么都没有改动。在可信的网络上请不加 --encrypt 运行。";
inline constexpr std::string_view kCertificateRefused =
    "服务器的证书没有通过检查：它不是由本机信任的证书颁发机构签发的，或它上面的名称与所给的服务器名不同。请给出证书上的名称（-S）、"
    "证书颁发机构文件（--ca-file），或在可信的网络上不检查而直接信任它（-C，--trust-server-certificate）。";

inline std::string LoginFailedState(int state, std::string_view meaning) {
    return "服务器给出错误 18456 的状态 " + std::to_string(state) + "：" + std::string(meaning);
}
inline constexpr std::string_view kStateUnknownUser = "没有这个名称的登录。";
inline constexpr std::string_view kStateWindowsName = "给 SQL Server 登录用了 Windows 账户的名称。";
inline constexpr std::string_view kStateDisabledWrongPassword = "登录已被禁用，且密码错误。";
inline constexpr std::string_view kStateWrongPassword = "密码错误。";
inline constexpr std::string_view kStateNoServerAccess = "登录有效，但没有访问服务器的权限（它的 CONNECT SQL 权限被拒绝或撤销）。";
inline constexpr std::string_view kStatePaused = "服务器已暂停，不接受新的登录。";
inline constexpr std::string_view kStateMustChange = "必须修改密码。";
inline constexpr std::string_view kStateDatabase = "打不开登录的数据库。";
inline constexpr std::string_view kStateWindowsOnly = "服务器只接受 Windows 登录：请打开 SQL Server 和 Windows 身份验证模式。";

// 登录的服务器权限，按文档对修复所发每条语句的规定。
inline std::string NotSysadmin2000(std::string_view login) {
    return "登录 " + std::string(login) +
           " 不是 sysadmin 固定服务器角色的成员，而修复需要它：在 SQL Server 2000 上，只有 sysadmin 能用 sp_configure 和 "
           "RECONFIGURE WITH OVERRIDE 修改 'allow updates'、写 sysdatabases、运行 DBCC REBUILD_LOG。什么都没有改动。请用 "
           "sysadmin 的成员（例如 sa）登录，或请管理员把这个登录加入 sysadmin（sp_addsrvrolemember）。";
}
inline std::string NotSysadminLater(std::string_view login, bool canCreate) {
    return "登录 " + std::string(login) + " 不是 sysadmin 固定服务器角色的成员，而修复需要它：" +
           "DBCC CHECKDB 的 REPAIR_ALLOW_DATA_LOSS 和 " + "DBCC CHECKPRIMARYFILE" +
           " 要求 sysadmin（检查也可以是数据库的所有者）" +
           (canCreate ? std::string()
                      : std::string("；修复创建的数据库还需要 CREATE ANY DATABASE 权限（dbcreator 角色授予它），这个登录也没有")) +
           "。什么都没有改动。请用 sysadmin 的成员（例如 sa）登录，或请管理员用 sp_addsrvrolemember 把这个登录加入 "
           "sysadmin。";
}

}  // namespace quenlor::zh::ConnectionText
