// The repair's own path work with Windows paths: the backslash is the separator.

#include "repair/setup/name_derivation.h"
#include "repair/setup/run_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlor {
namespace {

TEST(WindowsPaths, TheSeparatorIsTheBackslash) {
    EXPECT_EQ(kPathSeparator, '\\');
}

TEST(WindowsPaths, DerivationFromTheChosenPath) {
    struct Case {
        std::string path, sourceDir, baseName;
    };
    const Case cases[] = {
        {R"(D:\data\sales_Data.MDF)", R"(D:\data\)", "sales"},
        {R"(D:\data\sales.mdf)", R"(D:\data\)", "sales"},
        {R"(D:\data\my.shop_Data.mdf)", R"(D:\data\)", "my.shop"},
        {R"(D:\data\sales.mdf_old)", R"(D:\data\)", "sales.mdf"},
        {R"(D:\data\a.b.c)", R"(D:\data\)", "a"},
        {R"(D:\data\a_b_c.mdf)", R"(D:\data\)", "a"},
        {R"(D:\data\x_)", R"(D:\data\)", "x"},
        {R"(D:\data\stock)", R"(D:\data\)", ""},
        {R"(D:\data\_x.mdf)", R"(D:\data\)", ""},
        {R"(D:\data\.mdf)", R"(D:\data\)", ""},
        {R"(C:\x.y\z)", R"(C:\x.y\)", ""},
        {"db.mdf", "", "db"},
        {R"(\\server\share\hr_Data.mdf)", R"(\\server\share\)", "hr"},
        {"D:/data/web_Data.mdf", "", "D:/data/web"},
        {R"(D:\data\)", R"(D:\data\)", ""},
        {"", "", ""},
        {R"(D:\数据\销售_Data.mdf)", R"(D:\数据\)", "销售"},
    };
    for (const Case& c : cases) {
        const SourceNames names = DeriveSourceNames(c.path);
        EXPECT_EQ(names.SourceDir, c.sourceDir) << c.path;
        EXPECT_EQ(names.SourceBaseName, c.baseName) << c.path;
    }
}

TEST(WindowsPaths, TheRepairsOwnPaths) {
    EXPECT_EQ(LogPathFor(R"(D:\data\)", "sales"), R"(D:\data\sales_log.ldf)");
    const std::pair<std::string, std::string> parked[] = {
        {R"(D:\data\sales_Data.MDF)", R"(D:\data\sales_Data.mdf1)"},
        {R"(D:\db.mdf\sales.mdf)", R"(D:\db.mdf\sales.mdf1)"},  // the folder keeps its name
        {R"(D:\data\stock)", R"(D:\data\stock.mdf1)"},
        {R"(Z:\tmp\销售_Data.Mdf)", R"(Z:\tmp\销售_Data.mdf1)"},
    };
    for (const auto& [path, expected] : parked) EXPECT_EQ(ParkedPathFor(path), expected) << path;
}

}  // namespace
}  // namespace quenlor

namespace quenlor {
namespace {

// The server on this machine compares paths without regard to case: so does the check of the
// files other databases use.
TEST(WindowsPaths, RegisteredPathsCompareIgnoringCase) {
    struct Case {
        std::string registered, chosen;
        bool same;
    };
    for (const Case& c : {
             Case{R"(D:\DATA\SALES_DATA.MDF)", R"(D:\data\sales_Data.mdf)", true},
             Case{R"(d:\数据\Ärger_log.LDF)", R"(D:\数据\ärger_log.ldf)", true},
             Case{R"(D:\data\sales_Data.mdf1)", R"(D:\data\sales_Data.mdf)", false},
             Case{R"(E:\data\sales_Data.mdf)", R"(D:\data\sales_Data.mdf)", false},
         }) {
        EXPECT_EQ(SameServerPath(c.registered, c.chosen), c.same) << c.registered;
    }
}

}  // namespace
}  // namespace quenlor
