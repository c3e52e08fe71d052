// The window program's answers that need no window: its help and its version line, which the
// command line gives too when asked for nothing else.
#pragma once

#include <string>

namespace quenlor {

// The answer to --help.
inline constexpr const char* kWindowHelp =
    "用法：quenlor [-S 服务器[,端口]] [-U 登录名]\n"
    "      quenlor --help | --version\n"
    "\n"
    "Quenlor：SQL Server 数据库（2000 至 2022）的日志丢失或损坏时，从主数据文件恢复数据库。\n"
    "打开窗口；请在数据库服务器所在的计算机上运行。\n"
    "\n"
    "选项：\n"
    "  -S, --server 服务器[,端口]  在窗口中预先填入服务器名称\n"
    "  -U, --login 登录名          在窗口中预先填入用户名\n"
    "  -h, --help                  显示此帮助并退出\n"
    "  -v, --version               显示版本并退出\n"
    "\n"
    "密码只在窗口中输入，不从命令行读取。\n"
    "没有图形桌面时（例如通过 SSH），用 quenlor repair 在终端中修复，见 quenlor repair --help。\n";

// The answer to --version.
inline std::string VersionLine(const std::string& version) {
    return "Quenlor " + version + "\n";
}

}  // namespace quenlor
