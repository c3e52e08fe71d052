// The window program's command line, read by Qt's parser: the help, the version, the refused
// password, and the server and the login to fill in.
#include "app/qt/command_line.h"

#include "app/start/window_help.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

namespace quenlor {

namespace {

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
        out << kWindowHelp;
        line.exitCode = 0;
    } else if (parser.isSet(version)) {
        out << VersionLine(ProgramVersion());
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
