#pragma once

// The texts of the Linux programs' command lines: `quenlor repair` (its help, refusals and
// questions on the terminal), the launcher `quenlor` and the window program's own command line.

#include <cstddef>
#include <string>
#include <string_view>

namespace quenlor::zh::CommandLineText {

// The help of `quenlor repair`, with the exit statuses.
inline constexpr std::string_view kRepairHelp =
    "用法：quenlor repair [选项] 数据文件\n"
    "\n"
    "在终端中修复 SQL Server 数据库（2000 至 2022）：日志文件丢失或损坏时，从主数据文件（.mdf）\n"
    "恢复数据库。与窗口执行同样的检查和步骤，不需要图形桌面；请在数据库服务器所在的计算机上运行，\n"
    "例如：sudo -u mssql quenlor repair -S localhost -U sa /var/opt/mssql/data/sales.mdf\n"
    "\n"
    "选项：\n"
    "  -S, --server 服务器[,端口]     服务器（默认取 SQLCMDSERVER，否则 localhost）\n"
    "  -U, --login 登录名             SQL Server 登录名（默认取 SQLCMDUSER，否则 sa）\n"
    "  -d, --database 数据库名        数据库名称（默认由文件名得出，与窗口相同）\n"
    "  -P -                           从标准输入读取一行作为密码\n"
    "  -E, --trusted-connection       Windows 身份验证（信任连接）：以当前账户登录，不用登录名和密码\n"
    "      --no-copy                  修复前不复制数据文件（默认复制到 数据文件.before-repair）\n"
    "      --yes                      不询问，按修复计划执行（REPAIR_ALLOW_DATA_LOSS 可能删除数据）\n"
    "      --dry-run                  只登录、检查并显示修复计划，不移动文件，不修改服务器\n"
    "      --allow-upgrade            服务器将升级数据文件时仍然修复（升级不可逆，并强制复制数据文件）\n"
    "      --allow-unrecognised-header  无法识别数据文件的文件头时仍然修复\n"
    "      --in-place                 询问是否就地继续时回答“是”\n"
    "      --count-budget 秒数        修复检查前后各用多少秒清点每张表的行数（默认 120；0：只用目录中的行数）\n"
    "      --finish-cut-short continue|undo\n"
    "                                 被中断的修复：continue 放回未被服务器改动的文件或继续完成修复；\n"
    "                                 undo 从服务器上分离它创建的数据库并放回文件，不修复\n"
    "      --lang zh|en               输出的语言：zh 中文，en 英文（默认取 QUENLOR_LANG，否则按区域设置）\n"
    "  -N, --encrypt                  要求加密的会话：登录后会话仍未加密时，在发送任何其他内容之前拒绝\n"
    "  -C, --trust-server-certificate 不检查、直接信任服务器的证书（在服务器本机上这是默认；其他主机的证书\n"
    "                                 按系统的证书颁发机构和它的名称检查）\n"
    "      --ca-file 文件             按文件（PEM）中的证书颁发机构检查服务器的证书\n"
    "  -h, --help                     显示此帮助并退出\n"
    "\n"
    "密码依次取自：-P -（标准输入的一行）、环境变量 SQLCMDPASSWORD、终端上的提示（不回显）。\n"
    "密码不能写在命令行上（-P 密码、--password=密码 会被拒绝）。\n"
    "\n"
    "修复前会显示修复计划（要移动的文件、按顺序发送的语句），并在终端上询问“继续修复？[y/N]”；\n"
    "没有终端时必须加 --yes。修复检查进行中按 Ctrl-C 会询问是否停止检查；其他时候的 Ctrl-C、\n"
    "SIGTERM、SIGHUP 会等到这次修复结束后再结束程序。结果和运行报告的位置写到标准输出，\n"
    "步骤和其他信息写到标准错误。\n"
    "\n"
    "退出状态：\n"
    "  0  已修复或已附加，最后的检查证明数据库已恢复使用（--dry-run：已显示修复计划）\n"
    "  1  修复已开始但没有得到这个证明（见运行报告中未完成的部分），包括文件移动后的停止\n"
    "  2  在改动任何文件或服务器之前停止（登录、服务器检查、文件检查、未确认、回答了“否”）\n"
    "  3  命令行有误或环境不符（未知选项、命令行上的密码、没有密码来源）\n";

// A refused command line of `quenlor repair`: why, and where the usage is.
inline std::string RepairRefused(std::string_view reason) {
    return "quenlor repair：" + std::string(reason) + "用 quenlor repair --help 查看用法。";
}
inline constexpr std::string_view kPasswordOnCommandLine =
    "不从命令行读取密码（命令行会留在命令历史和进程列表中）；请用 -P -（标准输入）、SQLCMDPASSWORD 或终端上的提示。";
inline constexpr std::string_view kPasswordValueMissing = "-P 缺少参数（只能是 -P -）。";
inline std::string ValueMissing(std::string_view option) { return std::string(option) + " 缺少参数。"; }
inline std::string ValueEmpty(std::string_view option) { return std::string(option) + " 的参数不能为空。"; }
inline std::string UnknownOption(std::string_view option) { return "未知选项 " + std::string(option) + "。"; }
inline constexpr std::string_view kTrustAndCaFile = "--trust-server-certificate 与 --ca-file 相互矛盾：请只给其中一个。";
inline constexpr std::string_view kFinishCutShortValue = "--finish-cut-short 的参数只能是 continue 或 undo。";
inline constexpr std::string_view kCountBudgetValue = "--count-budget 的参数必须是 0 到 86400 之间的整秒数。";
inline constexpr std::string_view kRepairLanguageValue = "--lang 的参数只能是 zh 或 en。";
inline constexpr std::string_view kNoDataFileGiven = "请指定数据文件。";
inline std::string TooManyDataFiles(std::size_t extra) {
    return "只能指定一个数据文件（多出 " + std::to_string(extra) + " 个参数）。";
}

// What `quenlor repair` says before the run about the password and the data file.
inline constexpr std::string_view kRepairProgram = "quenlor repair：";
inline constexpr std::string_view kPasswordPrompt = "密码：";
inline constexpr std::string_view kNoPasswordSource = "没有密码：没有 -P -，没有 SQLCMDPASSWORD，也没有可以输入密码的终端。";
inline constexpr std::string_view kNoPasswordOnInput = "-P -：标准输入没有给出密码。";
inline constexpr std::string_view kNoPasswordTyped = "没有输入密码。";
// Followed by the data file's path.
inline constexpr std::string_view kNoDataFile = "找不到数据文件，修复已停止，未做任何修改：";

// The terminal as the run's front: the questions and their answers.
inline constexpr std::string_view kConfirmPlan = "继续修复？[y/N] ";
inline constexpr std::string_view kConfirmStop = "停止检查？[y/N] ";
inline constexpr std::string_view kPlanNotConfirmed = "未确认修复计划，修复已停止，未做任何修改。";
inline constexpr std::string_view kNoTerminalForPlan =
    "没有终端，无法确认修复计划：修复已停止，未做任何修改。确认计划后请加 --yes 再运行。";
inline constexpr std::string_view kCopyRequired = "服务器将升级数据文件：这次修复先复制数据文件（不受 --no-copy 影响）。";
// After the question's "[y/N] n": no terminal, and the option that would have answered yes (if any).
inline std::string NoTerminalToAnswer(std::string_view option) {
    return "（没有终端" + (option.empty() ? std::string() : "；可加 " + std::string(option)) + "）";
}
// After the question's "[y/N] y": the option that answered it (if any).
inline std::string AnsweredBy(std::string_view option) {
    return option.empty() ? std::string() : "（" + std::string(option) + "）";
}

// The window program's help, which the launcher gives too.
inline constexpr std::string_view kWindowHelp =
    "用法：quenlor [-S 服务器[,端口]] [-U 登录名]\n"
    "      quenlor --help | --version\n"
    "\n"
    "Quenlor：SQL Server 数据库（2000 至 2022）的日志丢失或损坏时，从主数据文件恢复数据库。\n"
    "打开窗口；请在数据库服务器所在的计算机上运行。\n"
    "\n"
    "选项：\n"
    "  -S, --server 服务器[,端口]  在窗口中预先填入服务器名称\n"
    "  -U, --login 登录名          在窗口中预先填入用户名\n"
    "      --lang zh|en            窗口和信息的语言：zh 中文，en 英文（默认取 QUENLOR_LANG，否则按区域设置）\n"
    "  -h, --help                  显示此帮助并退出\n"
    "  -v, --version               显示版本并退出\n"
    "\n"
    "密码只在窗口中输入，不从命令行读取。\n"
    "没有图形桌面时（例如通过 SSH），用 quenlor repair 在终端中修复，见 quenlor repair --help。\n";

// The window program's refusals of its command line.
inline constexpr std::string_view kWindowPasswordRefused = "quenlor：不从命令行读取密码，请在窗口中输入密码。\n";
// Around the reason Qt's parser gives.
inline constexpr std::string_view kWindowCommandLineWrong = "quenlor：命令行有误（";
inline constexpr std::string_view kWindowCommandLineWrongEnd = "）\n";
inline constexpr std::string_view kWindowLanguageRefused = "quenlor：命令行有误（--lang 的参数只能是 zh 或 en）\n";

// Without a display, the window cannot be shown.
inline constexpr std::string_view kNoDisplay =
    "quenlor：窗口需要图形桌面，但没有找到（DISPLAY 和 WAYLAND_DISPLAY 都没有设置）。\n"
    "没有桌面时（例如通过 SSH）请用 quenlor repair 在终端中修复，用法见 quenlor repair --help。\n";

// The launcher cannot start the window program at `where`.
inline std::string WindowProgramNotInstalled(std::string_view where) {
    return "quenlor：没有安装窗口程序（找不到 " + std::string(where) +
           "，由软件包 quenlor 安装）。\n"
           "在终端中修复请用 quenlor repair，用法见 quenlor repair --help。\n";
}
inline std::string WindowProgramNotStarted(std::string_view where, std::string_view reason) {
    return "quenlor：无法启动窗口程序 " + std::string(where) + "：" + std::string(reason) +
           "\n在终端中修复请用 quenlor repair，用法见 quenlor repair --help。\n";
}

}  // namespace quenlor::zh::CommandLineText
