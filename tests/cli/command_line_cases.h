#pragma once

// The command line's repair case by case, as both programs must answer it: `quenlor repair` on
// Linux and `quenlor-cli.exe repair` on Windows run the same rows against the stand-in, so that
// the two cannot drift apart. Each side supplies its own server, files and program.

#include <regex>
#include <string>
#include <vector>

namespace quenlor::testing {

struct CommandLineCase {
    enum class Password { FromEnvironment, Wrong, None, FromInput, EmptyInput };
    std::string name;
    std::vector<std::string> arguments;  // between -S SERVER -U LOGIN and the data file
    bool later = false;                  // the stand-in plays SQL Server 2019, else 2000
    int fileVersion = 539;               // the data file's database version
    Password password = Password::FromEnvironment;
    bool dataFileMissing = false;
    int exitStatus = 0;
    std::string says;  // on standard output or error
    // The run changes nothing: the files as they were, no batch that changes the server.
    bool untouched = false;
};

inline const std::vector<std::string> kLaterServer = {"--product-version", "15.0.2000.5"};

inline std::vector<CommandLineCase> CommandLineCases() {
    using P = CommandLineCase::Password;
    return {
        {"repaired on 2000", {"--yes"}, false, 539, P::FromEnvironment, false, 0, "修复完成", false},
        {"repaired on 2019", {"--yes"}, true, 904, P::FromEnvironment, false, 0, "修复完成", false},
        {"password from standard input", {"-P", "-", "--yes", "--no-copy"}, false, 539, P::FromInput, false, 0,
         "修复完成", false},
        {"dry run", {"--dry-run"}, true, 904, P::FromEnvironment, false, 0, "修复计划：数据库 sales", true},
        {"dry run in English", {"--dry-run", "--lang", "en"}, true, 904, P::FromEnvironment, false, 0,
         "Repair plan: database sales", true},
        {"wrong password", {"--yes"}, true, 904, P::Wrong, false, 2, "Login failed for user", true},
        {"no terminal and no --yes", {}, true, 904, P::FromEnvironment, false, 2, "没有终端，无法确认修复计划", true},
        {"database of that name on the server", {"--yes", "-d", "master"}, true, 904, P::FromEnvironment, false, 2,
         "服务器上已有名为 master 的数据库", true},
        {"an upgrade without --allow-upgrade", {"--yes"}, true, 852, P::FromEnvironment, false, 2, "--allow-upgrade",
         true},
        {"no such data file", {"--yes"}, true, 904, P::FromEnvironment, true, 2, "找不到数据文件，修复已停止，未做任何修改：",
         true},
        {"password on the command line", {"-P", "Sekr1t-value"}, false, 539, P::None, false, 3, "不从命令行读取密码",
         true},
        {"unknown option", {"--no-such-option=Sekr1t-value"}, false, 539, P::None, false, 3,
         "未知选项 --no-such-option", true},
        {"no password source", {"--yes"}, false, 539, P::None, false, 3, "没有密码", true},
        {"-P - with an empty input", {"-P", "-", "--yes"}, false, 539, P::EmptyInput, false, 3, "标准输入没有给出密码",
         true},
    };
}

// The batches the server received that change something: all but the reads (the primary file's
// list among them) and the driver's settings.
inline std::vector<std::string> ChangingBatches(const std::string& log) {
    static const std::regex batch("=== connection \\d+ batch \\d+ ===\\n([\\s\\S]*?)\\n=== end ===\\n");
    std::vector<std::string> changing;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), batch); it != std::sregex_iterator(); ++it) {
        const std::string text = (*it)[1].str();
        if (text.rfind("SELECT ", 0) != 0 && text.rfind("SET ", 0) != 0 && text.rfind("DBCC CHECKPRIMARYFILE", 0) != 0)
            changing.push_back(text);
    }
    return changing;
}

}  // namespace quenlor::testing
