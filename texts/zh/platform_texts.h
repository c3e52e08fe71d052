#pragma once

// The texts of the platform layer: the ODBC connection's errors, the dialogs' own buttons and
// captions, and the errors of the signal handling.

#include <cstddef>
#include <string>
#include <string_view>

namespace quenlor::zh::PlatformText {

// Where in a connection string an error lies: a position, never the text there.
inline std::string AtCharacter(std::size_t character) {
    return "（第 " + std::to_string(character) + " 个字符处）";
}
inline std::string RepeatedKey(std::size_t character) { return "连接字符串中有重复的键" + AtCharacter(character) + "。"; }
inline std::string MissingEquals(std::size_t character) {
    return "连接字符串中有一项缺少“=”" + AtCharacter(character) + "。";
}
inline std::string ValueWithoutKey(std::size_t character) {
    return "连接字符串中有一个值没有键" + AtCharacter(character) + "。";
}
inline std::string MissingClosingQuote(std::size_t character) {
    return "连接字符串缺少右引号" + AtCharacter(character) + "。";
}
inline std::string TextAfterClosingQuote(std::size_t character) {
    return "连接字符串中右引号后还有其他文字" + AtCharacter(character) + "。";
}

// The connection string's keys for the SQL Server provider.
inline std::string NotAProviderKey(std::size_t entry) {
    return "连接字符串的第 " + std::to_string(entry) + " 项不是 SQL Server 提供程序所接受的键。";
}
inline constexpr std::string_view kNoProvider = "连接字符串未指定提供程序（Provider）。";
inline std::string UnsupportedProvider(std::string_view provider) {
    return "不支持提供程序“" + std::string(provider) + "”，请使用 SQLOLEDB.1。";
}
inline constexpr std::string_view kSecurityValueUnknown =
    "连接安全设置（Use Encryption for Data、Trust Server Certificate）既不是 True 也不是 False。";
inline constexpr std::string_view kCertificateUnchecked =
    "在这里无法通过这个驱动程序检查服务器的证书：在可信的网络上请信任它（--trust-server-certificate），或在 Linux 上运行修复。";
inline constexpr std::string_view kCertificateAuthoritiesUnusable = "服务器名或证书颁发机构文件的路径含有换行，无法写入驱动程序的配置。";
inline constexpr std::string_view kInvalidPort = "服务器名称中“,”后面的端口不是有效的端口号。";

// The fields of the driver's connection string, as its errors name them.
inline constexpr std::string_view kServerNameField = "服务器名称";
inline constexpr std::string_view kLoginField = "登录名";
inline constexpr std::string_view kPasswordField = "密码";
inline constexpr std::string_view kDriverNameField = "ODBC 驱动程序的名称";
inline std::string FieldHasBraceSemicolon(std::string_view field) {
    return std::string(field) + "中含有字符“};”，FreeTDS ODBC 驱动程序无法接收。";
}
inline std::string FieldHasNul(std::string_view field) { return std::string(field) + "中含有空字符，无法连接服务器。"; }
inline constexpr std::string_view kDriverNameUnusable = "ODBC 驱动程序的名称中含有“}”或空字符。";

// The query component's own errors.
inline constexpr std::string_view kCreationError =
    "创建对象出错。请确认已正确安装 unixODBC 和 FreeTDS ODBC 驱动程序（Debian 软件包 unixodbc 和 tdsodbc）。";
inline constexpr std::string_view kConnectionLost = "与服务器的连接已断开。";
inline constexpr std::string_view kNoConnectionString = "没有可用的连接字符串，无法连接服务器。";
inline constexpr std::string_view kNoCommand = "无法在连接上执行命令。";
inline constexpr std::string_view kNoConnectionPrepared = "无法准备数据库连接。";
inline constexpr std::string_view kNotConnected = "无法连接到服务器。";

// The dialogs' buttons that our code captions itself.
inline constexpr std::string_view kOk = "确定";
inline constexpr std::string_view kYes = "是";
inline constexpr std::string_view kNo = "否";
inline constexpr std::string_view kShowDetails = "显示详细信息";
inline constexpr std::string_view kHideDetails = "隐藏详细信息";

// The last-resort box of an error before the window is shown.
inline constexpr std::string_view kApplicationError = "应用程序错误";
inline std::string ExceptionInModule(std::string_view program, std::string_view errorClass, std::string_view message) {
    return "模块 " + std::string(program) + " 中发生异常 " + std::string(errorClass) + "。\n" + std::string(message);
}

// An error that leaves a click handler without a message.
inline constexpr std::string_view kUnknownError = "未知错误";
inline constexpr std::string_view kNoSignalHandling = "无法准备终止信号的处理。";

// The word that answers yes to a question on the terminal, beside "y" and "yes".
inline constexpr std::string_view kYesAnswer = "是";

}  // namespace quenlor::zh::PlatformText
