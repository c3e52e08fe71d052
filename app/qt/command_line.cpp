#include "app/qt/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

namespace quenlor {

namespace {

constexpr const char* kHelpText =
    "用法：quenlor [--help | --version]\n"
    "\n"
    "Quenlor：SQL Server 数据库（2000 至 2022）的日志丢失或损坏时，从主数据文件恢复数据库。\n"
    "不带参数时打开窗口；请在数据库服务器所在的计算机上运行。\n"
    "\n"
    "选项：\n"
    "  -h, --help     显示此帮助并退出\n"
    "  -v, --version  显示版本并退出\n";

}  // namespace

std::string ProgramVersion() {
    return QUENLOR_VERSION;
}

std::optional<int> AnswerCommandLine(const std::vector<std::string>& arguments, std::ostream& out) {
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromLocal8Bit(argument.c_str());
    QCommandLineParser parser;
    const QCommandLineOption help({"h", "help"}, {});
    const QCommandLineOption version({"v", "version"}, {});
    parser.addOption(help);
    parser.addOption(version);
    // An unknown option is no reason to refuse the window.
    if (!parser.parse(list) && parser.unknownOptionNames().isEmpty()) return std::nullopt;
    if (parser.isSet(help)) {
        out << kHelpText;
        return 0;
    }
    if (parser.isSet(version)) {
        out << "Quenlor " << ProgramVersion() << "\n";
        return 0;
    }
    return std::nullopt;
}

}  // namespace quenlor
