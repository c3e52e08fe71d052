#include "app/cli/repair_options.h"

#include <array>
#include <string_view>

namespace quenlor::cli {

namespace {

constexpr const char* kHelpText =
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

constexpr const char* kSeeHelp = "用 quenlor repair --help 查看用法。";

std::string Refusal(const std::string& reason) {
    return "quenlor repair：" + reason + kSeeHelp;
}

constexpr const char* kPasswordOnCommandLine =
    "不从命令行读取密码（命令行会留在命令历史和进程列表中）；请用 -P -（标准输入）、SQLCMDPASSWORD 或终端上的提示。";

// An option's name as it may be repeated: without what follows "=", and a short option
// without the letters glued to it.
std::string NameOf(std::string_view argument) {
    if (argument.starts_with("--")) return std::string(argument.substr(0, argument.find('=')));
    return std::string(argument.substr(0, 2));
}

struct ValueOption {
    char shortName;
    std::string_view longName;
    std::optional<std::string> RepairOptions::*optional;
    std::string RepairOptions::*text;
};

const std::array<ValueOption, 5> kValueOptions = {{
    {'S', "--server", nullptr, &RepairOptions::server},
    {'U', "--login", nullptr, &RepairOptions::login},
    {'d', "--database", &RepairOptions::database, nullptr},
    {'\0', "--finish-cut-short", &RepairOptions::finishCutShort, nullptr},
    {'\0', "--count-budget", &RepairOptions::countBudget, nullptr},
}};

struct FlagOption {
    std::string_view longName;
    bool RepairOptions::*flag;
    bool value;
};

const std::array<FlagOption, 6> kFlagOptions = {{
    {"--no-copy", &RepairOptions::safetyCopy, false},
    {"--yes", &RepairOptions::yes, true},
    {"--dry-run", &RepairOptions::dryRun, true},
    {"--allow-upgrade", &RepairOptions::allowUpgrade, true},
    {"--allow-unrecognised-header", &RepairOptions::allowUnrecognisedHeader, true},
    {"--in-place", &RepairOptions::inPlace, true},
}};

}  // namespace

const char* RepairHelpText() {
    return kHelpText;
}

RepairCommandLine ReadRepairOptions(const std::vector<std::string>& arguments,
                                    const std::function<std::optional<std::string>(const std::string&)>& environment) {
    RepairOptions options;
    if (const auto server = environment("SQLCMDSERVER"); server && !server->empty()) options.server = *server;
    if (const auto login = environment("SQLCMDUSER"); login && !login->empty()) options.login = *login;

    RepairCommandLine line;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            line.help = true;
            return line;
        }
        // The password: only "-" (standard input) is taken as its value.
        if (argument.starts_with("-P") || NameOf(argument) == "--password") {
            std::optional<std::string> value;
            if (argument == "-P" || argument == "--password") {
                if (i + 1 < arguments.size()) value = arguments[++i];
            } else if (argument.starts_with("-P")) {
                value = argument.substr(2);
            } else {
                value = argument.substr(argument.find('=') + 1);
            }
            if (value != "-") {
                line.refusal = Refusal(value ? kPasswordOnCommandLine : "-P 缺少参数（只能是 -P -）。");
                return line;
            }
            options.passwordFromStandardInput = true;
            continue;
        }
        bool known = false;
        for (const ValueOption& option : kValueOptions) {
            const std::string shortName = std::string("-") + option.shortName;
            std::optional<std::string> value;
            const bool hasShortName = option.shortName != '\0';
            if ((hasShortName && argument == shortName) || argument == option.longName) {
                if (i + 1 >= arguments.size()) {
                    line.refusal = Refusal(argument + " 缺少参数。");
                    return line;
                }
                value = arguments[++i];
            } else if (hasShortName && argument.starts_with(shortName) && !argument.starts_with("--")) {
                value = argument.substr(2);
            } else if (argument.starts_with(std::string(option.longName) + "=")) {
                value = argument.substr(option.longName.size() + 1);
            } else {
                continue;
            }
            if (value->empty()) {
                line.refusal = Refusal(NameOf(argument) + " 的参数不能为空。");
                return line;
            }
            if (option.optional) options.*option.optional = *value;
            if (option.text) options.*option.text = *value;
            known = true;
            break;
        }
        for (const FlagOption& option : kFlagOptions) {
            if (known || argument != option.longName) continue;
            options.*option.flag = option.value;
            known = true;
        }
        if (!known) {
            line.refusal = Refusal("未知选项 " + NameOf(argument) + "。");
            return line;
        }
    }
    if (options.finishCutShort && *options.finishCutShort != "continue" && *options.finishCutShort != "undo") {
        line.refusal = Refusal("--finish-cut-short 的参数只能是 continue 或 undo。");
        return line;
    }
    if (options.countBudget && (options.countBudget->size() > 5 ||
                                options.countBudget->find_first_not_of("0123456789") != std::string::npos ||
                                std::stoi(*options.countBudget) > 86400)) {
        line.refusal = Refusal("--count-budget 的参数必须是 0 到 86400 之间的整秒数。");
        return line;
    }
    if (files.empty()) {
        line.refusal = Refusal("请指定数据文件。");
        return line;
    }
    if (files.size() > 1) {
        line.refusal = Refusal("只能指定一个数据文件（多出 " + std::to_string(files.size() - 1) + " 个参数）。");
        return line;
    }
    options.dataFile = files.front();
    line.options = std::move(options);
    return line;
}

}  // namespace quenlor::cli
