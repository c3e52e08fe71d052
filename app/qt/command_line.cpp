#include "app/qt/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

namespace quenlor {

namespace {

constexpr const char* kHelpText =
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

constexpr const char* kPasswordRefused = "quenlor：不从命令行读取密码，请在窗口中输入密码。\n";

// Exit status of a command line that cannot be followed.
constexpr int kRefused = 2;

}  // namespace

std::string ProgramVersion() {
    return QUENLOR_VERSION;
}

CommandLine ReadCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors) {
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromLocal8Bit(argument.c_str());
    QCommandLineParser parser;
    const QCommandLineOption help({"h", "help"}, {});
    const QCommandLineOption version({"v", "version"}, {});
    const QCommandLineOption server({"S", "server"}, {}, "server");
    const QCommandLineOption login({"U", "login"}, {}, "login");
    const QCommandLineOption password({"P", "password"}, {}, "password");
    parser.addOptions({help, version, server, login, password});
    CommandLine line;
    // An unknown option is no reason to refuse the window; a known one without its value is.
    if (!parser.parse(list) && parser.unknownOptionNames().isEmpty() && !parser.isSet(help) &&
        !parser.isSet(version)) {
        errors << "quenlor：命令行有误（" << parser.errorText().toStdString() << "）\n";
        line.exitCode = kRefused;
        return line;
    }
    if (parser.isSet(help)) {
        out << kHelpText;
        line.exitCode = 0;
    } else if (parser.isSet(version)) {
        out << "Quenlor " << ProgramVersion() << "\n";
        line.exitCode = 0;
    } else if (parser.isSet(password)) {
        errors << kPasswordRefused;
        line.exitCode = kRefused;
    } else {
        line.server = parser.value(server).toStdString();
        line.login = parser.value(login).toStdString();
    }
    return line;
}

}  // namespace quenlor
