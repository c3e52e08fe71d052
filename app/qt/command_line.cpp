// The window program's command line, read by Qt's parser: the help, the version, the refused
// password, the language, and the server and the login to fill in.
#include "app/qt/command_line.h"

#include "app/start/command_line_texts.h"
#include "app/start/window_help.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

namespace quenlor {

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
    const QCommandLineOption lang("lang", {}, "language");
    parser.addOptions({help, version, server, login, password, lang});
    const bool parsed = parser.parse(list);
    CommandLine line;
    // A --lang that names neither language is refused whatever else the line asks for.
    if (parser.isSet(lang)) {
        line.language = LanguageNamed(parser.value(lang).toStdString());
        if (!line.language) {
            errors << CommandLineText::kWindowLanguageRefused;
            line.exitCode = kExitWindowRefused;
            return line;
        }
    }
    const Language language = line.language.value_or(RunLanguage());
    // An unknown option is no reason to refuse the window; a known one without its value is.
    if (!parsed && parser.unknownOptionNames().isEmpty() && !parser.isSet(help) && !parser.isSet(version)) {
        errors << CommandLineText::kWindowCommandLineWrong.in(language) << parser.errorText().toStdString()
               << CommandLineText::kWindowCommandLineWrongEnd.in(language);
        line.exitCode = kExitWindowRefused;
        return line;
    }
    if (parser.isSet(help)) {
        out << CommandLineText::kWindowHelp.in(language);
        line.exitCode = 0;
    } else if (parser.isSet(version)) {
        out << VersionLine(ProgramVersion());
        line.exitCode = 0;
    } else if (parser.isSet(password)) {
        errors << CommandLineText::kWindowPasswordRefused.in(language);
        line.exitCode = kExitWindowRefused;
    } else {
        line.server = parser.value(server).toStdString();
        line.login = parser.value(login).toStdString();
    }
    return line;
}

}  // namespace quenlor
