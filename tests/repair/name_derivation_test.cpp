#include "repair/setup/name_derivation.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlor {
namespace {

struct DerivationCase {
    std::string path;
    std::string dir;
    std::string name;
};

void ExpectDerivations(const std::vector<DerivationCase>& cases, char separator) {
    for (const auto& c : cases) {
        const SourceNames names = DeriveSourceNames(c.path, separator);
        EXPECT_EQ(names.SourceDir, c.dir) << c.path;
        EXPECT_EQ(names.SourceBaseName, c.name) << c.path;
    }
}

TEST(DeriveSourceNames, WindowsPathsWithBackslash) {
    ExpectDerivations(
        {
            {R"(D:\data\sales_Data.MDF)", R"(D:\data\)", "sales"},   // underscore rule
            {R"(D:\data\sales.mdf)", R"(D:\data\)", "sales"},        // dot rule
            {R"(D:\data\my.shop_Data.mdf)", R"(D:\data\)", "my.shop"},
            {R"(D:\data\sales.mdf_old)", R"(D:\data\)", "sales.mdf"},  // underscore in the extension
            {R"(D:\data\a.b.c)", R"(D:\data\)", "a"},
            {R"(D:\data\a_b_c.mdf)", R"(D:\data\)", "a"},
            {R"(D:\data\x_)", R"(D:\data\)", "x"},
            {R"(D:\data\stock)", R"(D:\data\)", ""},  // no dot, no underscore: not the whole name
            {R"(D:\data\_x.mdf)", R"(D:\data\)", ""},
            {R"(D:\data\.mdf)", R"(D:\data\)", ""},
            {R"(C:\x.y\z)", R"(C:\x.y\)", ""},  // a dot in the directory does not count
            {"db.mdf", "", "db"},
            {R"(\\server\share\hr_Data.mdf)", R"(\\server\share\)", "hr"},
            {"D:/data/web_Data.mdf", "", "D:/data/web"},  // a slash is no separator here
            {R"(D:\data\)", R"(D:\data\)", ""},
            {"", "", ""},
        },
        '\\');
}

TEST(DeriveSourceNames, PosixPathsWithSlash) {
    ExpectDerivations(
        {
            {"/srv/data/sales_Data.MDF", "/srv/data/", "sales"},
            {"/srv/data/sales.mdf", "/srv/data/", "sales"},
            {"/srv/data/my.shop_Data.mdf", "/srv/data/", "my.shop"},
            {"/srv/data/sales.mdf_old", "/srv/data/", "sales.mdf"},
            {"/srv/data/stock", "/srv/data/", ""},
            {"/srv/data/_x.mdf", "/srv/data/", ""},
            {"/srv/data/.mdf", "/srv/data/", ""},
            {"/srv/x.y/z", "/srv/x.y/", ""},
            {"/srv/x_y/z.mdf", "/srv/x_y/", "z"},  // an underscore in the directory does not count
            {"db.mdf", "", "db"},
            {R"(/srv/data\web_Data.mdf)", "/srv/", R"(data\web)"},  // a backslash is an ordinary character
            {"/srv/data/", "/srv/data/", ""},
            {"/", "/", ""},
            {"/srv/数据/销售_Data.mdf", "/srv/数据/", "销售"},
            {"", "", ""},
        },
        '/');
}

TEST(DeriveSourceNames, SecondByteOfDoubleByteCharacterCountsAsSeparator) {
    // In GBK, 0x5C can be the second byte of a character; the derivation compares bytes.
    const std::string path = "D:\\data\\\x95\x5C" "a_Data.mdf";
    const SourceNames names = DeriveSourceNames(path, '\\');
    EXPECT_EQ(names.SourceDir, "D:\\data\\\x95\x5C");
    EXPECT_EQ(names.SourceBaseName, "a");
}

TEST(FindFrom, BothBranchesGiveTheLowestPositionAtOrAfterStart) {
    const std::string text = "a\\b\\";  // backslashes at 2 and 4
    struct Case { int start; int expected; };
    for (const auto& c : {Case{-7, 2}, Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{3, 4}, Case{4, 4}, Case{5, 0}, Case{9, 0}}) {
        EXPECT_EQ(FindFrom("\\", text, c.start), c.expected) << "start " << c.start;
    }
    EXPECT_EQ(FindFrom("cd", "abcdcd", 1), 3);
    EXPECT_EQ(FindFrom("cd", "abcdcd", 4), 5);
    EXPECT_EQ(FindFrom("cx", "abcdcd", 2), 0);
    EXPECT_EQ(FindFrom("a", "a", 0), 1);
    EXPECT_EQ(FindFrom("b", "", -1), 0);
}

TEST(FindFrom, NeedleLongerThanTextIsNeverFound) {
    for (int start = 1; start <= 4; ++start) EXPECT_EQ(FindFrom("abcd", "abc", start), 0);
}

TEST(FindLast, FindsTheHighestPositionCountingOverlaps) {
    EXPECT_EQ(FindLast("\\", ""), 0);
    EXPECT_EQ(FindLast("\\", "abc"), 0);
    EXPECT_EQ(FindLast("\\", "a\\b\\c"), 4);
    EXPECT_EQ(FindLast("aa", "aaa"), 2);
}

TEST(TextOperations, FirstPositionAndPartOfClampAsDocumented) {
    EXPECT_EQ(FirstPosition(".", "a.b."), 2);
    EXPECT_EQ(FirstPosition("", "abc"), 0);
    EXPECT_EQ(FirstPosition(".", ""), 0);
    EXPECT_EQ(FirstPosition("abcd", "abc"), 0);

    struct Case { std::string text; int start; int count; std::string expected; };
    for (const auto& c : {
             Case{"abcdef", 2, 3, "bcd"},
             Case{"abcdef", 1, 0, ""},
             Case{"abcdef", 1, -1, ""},   // a file name without a dot proposes nothing
             Case{"abcdef", 4, 99, "def"},
             Case{"abcdef", 7, 1, ""},
             Case{"abcdef", 0, 2, "ab"},
             Case{"", 1, 5, ""},
         }) {
        EXPECT_EQ(PartOf(c.text, c.start, c.count), c.expected) << c.text << " " << c.start << " " << c.count;
    }
}

TEST(ReplaceAllIgnoringCase, ReplacesEveryOccurrenceOnce) {
    struct Case { std::string text; std::string from; std::string to; std::string expected; };
    for (const auto& c : {
             Case{R"(D:\data\sales_Data.MDF)", ".mdf", ".mdf1", R"(D:\data\sales_Data.mdf1)"},
             Case{R"(D:\db.mdf\sales.mdf)", ".mdf", ".mdf1", R"(D:\db.mdf1\sales.mdf1)"},
             Case{"/x/sales.mdf1", ".mdf1", ".mdf", "/x/sales.mdf"},
             Case{"a.MdF.mDf", ".mdf", ".mdf1", "a.mdf1.mdf1"},
             Case{"plain", ".mdf", ".mdf1", "plain"},
             Case{"aaa", "aa", "b", "ba"},            // non-overlapping, left to right
             Case{"x.mdf", ".mdf", ".MDF.mdf", "x.MDF.mdf"},  // inserted text is not scanned again
             Case{"Straße.MDF", ".mdf", ".mdf1", "Straße.mdf1"},  // other bytes pass unchanged
         }) {
        EXPECT_EQ(ReplaceAllIgnoringCase(c.text, c.from, c.to), c.expected) << c.text;
    }
}

TEST(ReplaceAllIgnoringCase, NeverMatchesInsideAMultiByteCharacter) {
    // U+00C1 is C3 81: a needle starting with the continuation byte 0x81 must not match there.
    const std::string text = "\xC3\x81" "b";
    EXPECT_EQ(ReplaceAllIgnoringCase(text, "\x81" "b", "X"), text);
    EXPECT_EQ(ReplaceAllIgnoringCase(text, "\xC3\x81", "X"), "Xb");
}

}  // namespace
}  // namespace quenlor

namespace quenlor {
namespace {

TEST(EqualIgnoringLetterCase, FoldsTheLettersOfTheCommonScriptsOnly) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    for (const Case& c : {
             Case{"C:\\Data\\Sales.MDF", "c:\\data\\sales.mdf", true},
             Case{"D:\\Ärger\\Été.mdf", "d:\\ärger\\été.MDF", true},
             Case{"Δεδομένα", "ΔΕΔΟΜΈΝΑ", false},  // accented Greek capitals are outside the folded range
             Case{"Σύνολα", "σύνολα", true},
             Case{"Данные\\БАЗА", "данные\\база", true},
             Case{"Ёлка", "ёлка", true},
             Case{"ＳＡＬＥＳ", "ｓａｌｅｓ", true},
             Case{"销售数据", "销售数据", true},
             Case{"销售数据", "销售資料", false},
             Case{"a÷", "A×", false},  // not letters
             Case{"sales", "sales ", false},
             Case{"", "", true},
             Case{"\xFF" "a", "\xFF" "A", true},  // bytes that are no UTF-8 compare as they are, letters still fold
             Case{"\xFF", "\xFE", false},
             Case{"\xC3", "\xC3\x81", false},
         }) {
        EXPECT_EQ(EqualIgnoringLetterCase(c.a, c.b), c.equal) << c.a << " | " << c.b;
        EXPECT_EQ(EqualIgnoringLetterCase(c.b, c.a), c.equal) << c.b << " | " << c.a;
    }
}

TEST(SameServerPath, IgnoresCaseOnWindowsOnly) {
#ifdef _WIN32
    EXPECT_TRUE(SameServerPath("C:\\DATA\\Sales.mdf", "c:\\data\\sales.MDF"));
#else
    EXPECT_FALSE(SameServerPath("/data/Sales.mdf", "/data/sales.mdf"));
#endif
    EXPECT_TRUE(SameServerPath("/data/sales.mdf", "/data/sales.mdf"));
    EXPECT_FALSE(SameServerPath("/data/sales.mdf", "/data/sales.mdf1"));
}

}  // namespace
}  // namespace quenlor
