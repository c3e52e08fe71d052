#include "app/cli/repair_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace quenlor::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Row {
    std::string name;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    RepairOptions expected;  // when the line is accepted
};

RepairOptions With(const std::function<void(RepairOptions&)>& change) {
    RepairOptions options;
    options.dataFile = "/var/opt/mssql/data/sales.mdf";
    change(options);
    return options;
}

RepairCommandLine Read(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment = {}) {
    return ReadRepairOptions(arguments, [&](const std::string& name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        if (found == environment.end()) return std::nullopt;
        return found->second;
    });
}

void ExpectSame(const RepairOptions& actual, const RepairOptions& expected) {
    EXPECT_EQ(actual.server, expected.server);
    EXPECT_EQ(actual.login, expected.login);
    EXPECT_EQ(actual.database, expected.database);
    EXPECT_EQ(actual.dataFile, expected.dataFile);
    EXPECT_EQ(actual.passwordFromStandardInput, expected.passwordFromStandardInput);
    EXPECT_EQ(actual.trustedConnection, expected.trustedConnection);
    EXPECT_EQ(actual.safetyCopy, expected.safetyCopy);
    EXPECT_EQ(actual.yes, expected.yes);
    EXPECT_EQ(actual.dryRun, expected.dryRun);
    EXPECT_EQ(actual.allowUpgrade, expected.allowUpgrade);
    EXPECT_EQ(actual.allowUnrecognisedHeader, expected.allowUnrecognisedHeader);
    EXPECT_EQ(actual.inPlace, expected.inPlace);
    EXPECT_EQ(actual.finishCutShort, expected.finishCutShort);
    EXPECT_EQ(actual.countBudget, expected.countBudget);
    EXPECT_EQ(actual.language, expected.language);
}

const std::string kFile = "/var/opt/mssql/data/sales.mdf";

TEST(RepairOptions, AcceptedLinesGiveTheirOptions) {
    const Row rows[] = {
        {"defaults", {kFile}, {}, With([](RepairOptions&) {})},
        {"server and login from the environment", {kFile}, {{"SQLCMDSERVER", "db1,1533"}, {"SQLCMDUSER", "admin"}},
         With([](RepairOptions& o) { o.server = "db1,1533"; o.login = "admin"; })},
        {"empty environment values keep the defaults", {kFile}, {{"SQLCMDSERVER", ""}, {"SQLCMDUSER", ""}},
         With([](RepairOptions&) {})},
        {"options win over the environment", {"-S", "db2", "-U", "sa2", kFile}, {{"SQLCMDSERVER", "db1"}},
         With([](RepairOptions& o) { o.server = "db2"; o.login = "sa2"; })},
        {"glued short values", {"-Sdb2,1444", "-Umssql", "-dsales_2", kFile}, {},
         With([](RepairOptions& o) { o.server = "db2,1444"; o.login = "mssql"; o.database = "sales_2"; })},
        {"long options", {"--server", "db3", "--login=x", "--database", "销售", kFile}, {},
         With([](RepairOptions& o) { o.server = "db3"; o.login = "x"; o.database = "销售"; })},
        {"password from standard input", {"-P", "-", kFile}, {},
         With([](RepairOptions& o) { o.passwordFromStandardInput = true; })},
        {"password from standard input, glued and long", {"-P-", "--password=-", kFile}, {},
         With([](RepairOptions& o) { o.passwordFromStandardInput = true; })},
        {"every flag", {"--no-copy", "--yes", "--dry-run", "--allow-upgrade", "--allow-unrecognised-header", "--in-place", kFile},
         {}, With([](RepairOptions& o) {
             o.safetyCopy = false; o.yes = true; o.dryRun = true; o.allowUpgrade = true;
             o.allowUnrecognisedHeader = true; o.inPlace = true;
         })},
        {"a budget for counting rows", {"--count-budget", "0", kFile}, {},
         With([](RepairOptions& o) { o.countBudget = "0"; })},
        {"a language", {"--lang", "en", kFile, "--lang=ZH"}, {}, With([](RepairOptions& o) { o.language = "ZH"; })},
        {"options after the file", {kFile, "--yes", "-S", "db"}, {},
         With([](RepairOptions& o) { o.yes = true; o.server = "db"; })},
        {"a file that looks like an option after --", {"--", "-odd.mdf"}, {},
         With([](RepairOptions& o) { o.dataFile = "-odd.mdf"; })},
        {"Windows authentication", {"-E", "-S", ".", kFile}, {},
         With([](RepairOptions& o) { o.trustedConnection = true; o.server = "."; })},
        {"Windows authentication, long, a login from the environment", {"--trusted-connection", "-S", "db\\SQL2000", kFile},
         {{"SQLCMDUSER", "admin"}},
         With([](RepairOptions& o) { o.trustedConnection = true; o.server = "db\\SQL2000"; o.login = "admin"; })},
        {"a Windows path", {"-S", "(local),1433", "D:\\data\\sales.mdf"}, {},
         With([](RepairOptions& o) { o.server = "(local),1433"; o.dataFile = "D:\\data\\sales.mdf"; })},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RepairCommandLine line = Read(row.arguments, row.environment);
        EXPECT_FALSE(line.help);
        EXPECT_EQ(line.refusal, "");
        ASSERT_TRUE(line.options.has_value());
        ExpectSame(*line.options, row.expected);
    }
}

TEST(RepairOptions, HelpIsAnsweredWhateverElseIsThere) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"-h"}, {"--help"}, {kFile, "--help"}, {"--yes", "-h"}}) {
        EXPECT_TRUE(Read(arguments).help);
    }
    const std::string help = RepairHelpText();
    for (const char* part : {"-S, --server", "-U, --login", "-d, --database", "-P -", "-E, --trusted-connection", "--no-copy", "--yes", "--dry-run",
                             "--allow-upgrade", "--allow-unrecognised-header", "--in-place", "SQLCMDPASSWORD",
                             "退出状态", "  0  ", "  1  ", "  2  ", "  3  "})
        EXPECT_THAT(help, HasSubstr(part));
}

// A refusal names what is wrong and never repeats a value that may be a password.
TEST(RepairOptions, RefusedLinesSayWhyWithoutRepeatingValues) {
    const std::string secret = "Sekr1t;pw";
    struct Refused {
        std::string name;
        std::vector<std::string> arguments;
        std::string says;
    };
    const Refused rows[] = {
        {"password as the value of -P", {"-P", secret, kFile}, "不从命令行读取密码"},
        {"password glued to -P", {"-P" + secret, kFile}, "不从命令行读取密码"},
        {"password as --password=", {"--password=" + secret, kFile}, "不从命令行读取密码"},
        {"password after --password", {"--password", secret, kFile}, "不从命令行读取密码"},
        {"-P without a value", {kFile, "-P"}, "-P 缺少参数"},
        {"unknown option with a value", {"--pasword=" + secret, kFile}, "未知选项 --pasword。"},
        {"unknown short option", {"-x" + secret, kFile}, "未知选项 -x。"},
        {"no data file", {"--yes"}, "请指定数据文件"},
        {"two data files", {kFile, secret}, "只能指定一个数据文件"},
        {"-S without a value", {kFile, "-S"}, "-S 缺少参数"},
        {"empty database name", {"-d", "", kFile}, "-d 的参数不能为空"},
        {"a budget that is no number of seconds", {"--count-budget=1e3", kFile}, "--count-budget 的参数必须是"},
        {"a budget too long", {"--count-budget", "86401", kFile}, "--count-budget 的参数必须是"},
        {"a language that is neither zh nor en", {"--lang", "fr", kFile}, "--lang 的参数只能是 zh 或 en。"},
        {"a language before the help", {"--lang=" + secret, "--help"}, "--lang 的参数只能是 zh 或 en。"},
        {"Windows authentication with a login", {"-E", "-U", "sa", kFile}, "不能同时指定 -U"},
        {"Windows authentication with a password", {"-P", "-", "-E", kFile}, "不能同时指定 -P"},
        {"Windows authentication glued to a value", {"-E" + secret, kFile}, "未知选项 -E。"},
    };
    for (const Refused& row : rows) {
        SCOPED_TRACE(row.name);
        const RepairCommandLine line = Read(row.arguments);
        EXPECT_FALSE(line.options.has_value());
        EXPECT_THAT(line.refusal, HasSubstr(row.says));
        EXPECT_THAT(line.refusal, HasSubstr("quenlor repair --help"));
        EXPECT_THAT(line.refusal, Not(HasSubstr("Sekr1t")));
    }
}

TEST(RepairOptions, ExitStatusesAreDistinct) {
    EXPECT_EQ((std::vector<int>{kExitProven, kExitUnproven, kExitUntouched, kExitUsage}), (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace quenlor::cli
