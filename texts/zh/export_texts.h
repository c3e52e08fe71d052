#pragma once

// 不经服务器、直接从数据文件读出表时的中文文字。

#include <cstdint>
#include <string>
#include <string_view>

namespace quenlor::zh {

namespace ExportText {
inline constexpr std::string_view kFileUnreadable = "无法以只读方式打开数据文件。";
inline constexpr std::string_view kFileTooShort = "文件太短，不是数据文件（在引导页之前就结束了）。";
inline constexpr std::string_view kNotPrimaryDataFile = "该文件不是 SQL Server 的主数据文件（其首页或引导页不符）。";
inline constexpr std::string_view kBootPageDamaged = "数据文件的引导页（第 9 页）已损坏：无法得知文件版本和系统目录的位置。";
inline std::string VersionTooOld(int version) {
    return "数据文件的版本为 " + std::to_string(version) +
           "（SQL Server 2000 或更早）。本读取器读取 SQL Server 2005 至 2022 的文件（版本 611 至 957）；"
           "在能用该代真实文件核对之前，不读取更早的文件。";
}
inline constexpr std::string_view kCatalogueUnreadable = "无法读取数据文件的系统目录（表和分配单元的清单）：找不到任何表。";
inline constexpr std::string_view kNoColumns = "系统目录中没有它的列（其目录页可能已损坏）";
inline constexpr std::string_view kNoRowset = "系统目录中没有它的数据（其目录页可能已损坏）";
inline constexpr std::string_view kNoLayout = "系统目录中没有它的行布局（其目录页可能已损坏）";
inline std::string ColumnWithoutLayout(std::string_view column) {
    return "系统目录中没有列 " + std::string(column) + " 在行中的位置（其目录页可能已损坏）";
}
inline constexpr std::string_view kColumnsMissing = "系统目录中它的列清单不完整（其目录页可能已损坏）";
inline constexpr std::string_view kCompressed = "它使用了行压缩或页压缩，本读取器尚不读取";
inline std::string TypeNotRead(std::string_view column, std::string_view type) {
    return "列 " + std::string(column) + " 的类型为 " + std::string(type) + "（或为稀疏列），本读取器尚不读取";
}
inline std::string LobDamaged(std::string_view page) { return "其行外值在第 " + std::string(page) + " 页处已损坏"; }
inline std::string LobPageUnusable(std::string_view page) { return "存放其行外值的页 " + std::string(page) + " 无法使用"; }
inline constexpr std::string_view kPointerDamaged = "其指向行外值的指针已损坏";
inline std::string ColumnUnreadable(std::string_view column) { return "列 " + std::string(column) + " 中不是其类型的值"; }
inline std::string XmlUnreadable(std::string_view column) { return "列 " + std::string(column) + " 中的 xml 值的存储形式无法完整读出"; }
inline std::string CodePageUnknown(std::string_view column, std::string_view collation) {
    return "列 " + std::string(column) + "：本读取器不知道其排序规则 " + std::string(collation) +
           " 的代码页（请用 --code-page 给出，例如 Chinese_PRC 用 --code-page 936）";
}
inline std::string NotInCodePage(std::string_view column, unsigned codePage) {
    return "列 " + std::string(column) + " 中的字节不是代码页 " + std::to_string(codePage) + " 的文字";
}
inline std::string ColumnAddedLater(std::string_view column) {
    return "列 " + std::string(column) + " 是在该行写入之后加上的，其默认值本读取器尚不读取";
}
inline constexpr std::string_view kFaultOutsideFile = "它位于本文件之外";
inline constexpr std::string_view kFaultUnreadable = "无法从磁盘读取";
inline constexpr std::string_view kFaultChecksum = "校验和不符";
inline constexpr std::string_view kFaultTorn = "页已撕裂（并非所有扇区都已写入）";
inline constexpr std::string_view kFaultWrongAddress = "其页头不属于该位置";
inline std::string IamUnusable(std::string_view page, std::string_view fault) {
    return "分配页 " + std::string(page) + " 无法使用（" + std::string(fault) + "）：已通过扫描整个文件找到该表的页";
}
inline std::string PageSkipped(std::string_view page, std::string_view fault) {
    return "已跳过页 " + std::string(page) + "：" + std::string(fault);
}
inline std::string RecordUnreadable(std::string_view page, int slot) {
    return "页 " + std::string(page) + " 槽 " + std::to_string(slot) + "：记录无法解析，已跳过该行";
}
inline std::string RowUnreadable(std::string_view page, int slot, std::string_view why) {
    return "页 " + std::string(page) + " 槽 " + std::to_string(slot) + "：已跳过该行，" + std::string(why);
}
inline std::string CataloguePage(std::string_view page, std::string_view table, std::string_view fault) {
    return "已跳过 " + std::string(table) + " 的目录页 " + std::string(page) + "：" + std::string(fault);
}
inline std::string CannotWrite(std::string_view path) { return "无法写入文件 " + std::string(path) + "。"; }
inline std::string FolderNotCreated(std::string_view folder) {
    return "无法创建文件夹 " + std::string(folder) + "（它已存在，或其上级文件夹不可写）。";
}
inline std::string NoSuchTable(std::string_view name) { return "数据文件中没有用户表 " + std::string(name) + "。"; }
inline constexpr std::string_view kSchemaHeader =
    "-- Quenlor 从数据文件中读出的表。请先在一个新的空数据库中运行本脚本：\n"
    "--   sqlcmd -S 服务器 -d 新数据库 -i schema.sql\n";
inline std::string LoadHeader(std::string_view folder) {
    return "-- 用 BULK INSERT 的 CSV 格式（SQL Server 2017 及以后）把本文件夹中的 CSV 文件装入 schema.sql 建立的表。\n"
           "-- 文件由服务器自己读取：ExportFolder 必须是服务器所见的本文件夹路径。在 schema.sql 之后运行，例如：\n"
           "--   sqlcmd -S 服务器 -d 新数据库 -i load.sql -v ExportFolder=\"" + std::string(folder) + "\"\n";
}
inline constexpr std::string_view kReportTitle = "Quenlor：不经服务器从数据文件中读出的表";
inline constexpr std::string_view kReportSource = "数据文件（以只读方式打开，未作任何改动）：";
inline constexpr std::string_view kReportFolder = "写入的文件夹：";
inline std::string ReportDatabase(std::string_view name, int version) {
    return "文件中记录的数据库文件名：" + std::string(name) + "，版本 " + std::to_string(version);
}
inline constexpr std::string_view kOutcomeAllRead = "结果：所有表都已完整读出。";
inline constexpr std::string_view kOutcomeSomeSkipped = "结果：部分页、行或表无法读取，已跳过；其余内容均已读出。每一处跳过都列在下面。";
inline constexpr std::string_view kOutcomeNothingRead = "结果：什么也没能读出。";
inline constexpr std::string_view kReportTables = "表：";
inline std::string TableNotRead(std::string_view table, std::string_view why) {
    return "  " + std::string(table) + "：未读取，" + std::string(why);
}
inline std::string TableLine(std::string_view table, std::string_view file, std::int64_t rows, std::int64_t catalogueRows) {
    return "  " + std::string(table) + "：" + std::to_string(rows) + " 行，写入 " + std::string(file) + "（系统目录记为 " +
           std::to_string(catalogueRows) + " 行）";
}
inline std::string RowsSkipped(std::int64_t rows) { return "    跳过的行：" + std::to_string(rows); }
inline std::string PagesSkipped(std::int64_t pages) { return "    跳过的页：" + std::to_string(pages); }
inline std::string ChainBroken(std::string_view page, std::string_view next) {
    return "页 " + std::string(page) + "：其下一页指针指向 " + std::string(next) + "，不是该表的页；各行是通过分配页读取的，不会因此丢失";
}
inline constexpr std::string_view kFoundByScan = "    其页是通过扫描整个文件找到的";
inline constexpr std::string_view kReportCatalogue = "系统目录：";
inline constexpr std::string_view kReportLoad =
    "把这些表装入新数据库：先运行 schema.sql，再运行 load.sql（见各自开头的说明）。\n"
    "未重建的内容：标识列属性、默认值、检查约束、外键，以及主键以外的索引。";
}  // namespace ExportText

}  // namespace quenlor::zh

namespace quenlor::zh {

// 命令行 `quenlor export`。
namespace ExportCommandText {
inline constexpr std::string_view kHelp =
    "用法：quenlor export 文件.mdf [--to 文件夹] [--table 表名]... [--list] [--code-page 编号] [--progress-lines]\n"
    "                      [--lang zh|en]\n"
    "\n"
    "不经服务器，直接从主数据文件中读出用户表，写入一个新文件夹：每个表一个 CSV 文件（RFC 4180，UTF-8，\n"
    "带标题行；NULL 为空字段，空字符串为 \"\"）、建表的 schema.sql、用 sqlcmd 和 BULK INSERT（SQL Server 2017\n"
    "及以后）装入 CSV 文件的 load.sql，以及 report.txt。数据文件以只读方式打开，绝不改动；请读取副本，\n"
    "不要读取服务器正在使用的文件。\n"
    "\n"
    "  --to 文件夹    要写入的新文件夹（默认：数据文件旁的 文件名_export）\n"
    "  --table 表名   只读取此表（表名或 架构.表名）；可多次给出\n"
    "  --list         列出各表及其列和系统目录记录的行数；不写任何文件\n"
    "  --code-page 编号  本读取器不认识其排序规则时，char、varchar 和 text 所用的代码页\n"
    "                   （Chinese_PRC 为 936，Chinese_Taiwan 950，日文 932，韩文 949，1250-1258，874）\n"
    "  --lang zh|en   消息和报告所用的语言\n"
    "  --progress-lines  供启动导出的程序使用：标准输出不再是进度和结果的文字，而是每一步一行，各字段以制表符\n"
    "                 分隔，与语言无关：\n"
    "                   table 序号 表数 行数 表名          开始读一个表（行数为 0），或此表又读出了一些行\n"
    "                   done 结果 表数 行数 文件夹         结束时：all-read、some-skipped 或 nothing-read，\n"
    "                                                      写出的表数、总行数和文件夹\n"
    "                 表名和文件夹中，\\\\、\\t、\\n 和 \\r 分别表示反斜杠、制表符、换行和回车。导出无法开始时\n"
    "                 不写 done 行，原因见标准错误。\n"
    "\n"
    "退出状态：0 所有表都已完整读出；1 部分页、行或表已跳过（报告中逐一列出），其余已读出；\n"
    "2 什么也没能读出；3 选项有误，或文件中没有所给的表。\n";
inline constexpr std::string_view kSeeHelp = "参见：quenlor export --help";
inline std::string UnknownOption(std::string_view option) { return "未知选项：" + std::string(option); }
inline std::string OptionNeedsValue(std::string_view option) { return "选项 " + std::string(option) + " 需要一个值。"; }
inline std::string OptionTwice(std::string_view option) { return "选项 " + std::string(option) + " 给了两次。"; }
inline constexpr std::string_view kLanguageRefused = "--lang 只接受 zh 或 en。";
inline constexpr std::string_view kCodePageRefused = "--code-page 接受一个 Windows 代码页编号，例如 936。";
inline constexpr std::string_view kOneFile = "只能给出一个数据文件。";
inline constexpr std::string_view kNoFile = "请给出要读取的数据文件：quenlor export 文件.mdf";
inline constexpr std::string_view kListWritesNothing = "--list 不写任何文件：不能与 --to 同用。";
inline constexpr std::string_view kListHasNoProgress = "--list 不读取表：不能与 --progress-lines 同用。";
inline std::string ListHeader(std::string_view name, int version, std::size_t tables) {
    return std::string(name) + " 的数据文件，版本 " + std::to_string(version) + "：" + std::to_string(tables) + " 个用户表";
}
inline std::string ListTable(std::string_view table, std::int64_t rows) {
    return std::string(table) + "（系统目录记为 " + std::to_string(rows) + " 行）";
}
inline std::string ListKey(std::string_view key) { return "    主键：" + std::string(key); }
inline std::string Starting(std::string_view file, std::string_view folder) {
    return "正在读取 " + std::string(file) + "（只读），写入 " + std::string(folder);
}
inline std::string TableStarted(std::size_t number, std::size_t count, std::string_view table) {
    // Appended one by one: GCC 12 warns falsely (-Wrestrict) of a literal joined to a number's text.
    std::string text(1, '[');
    text += std::to_string(number);
    text += '/';
    text += std::to_string(count);
    text += "] ";
    text += table;
    return text;
}
inline std::string TableProgress(std::size_t percent, std::int64_t rows) {
    return "    已读其页的 " + std::to_string(percent) + "%，" + std::to_string(rows) + " 行";
}
inline std::string Written(std::string_view folder) {
    return "已写入 " + std::string(folder) + "：各 CSV 文件、schema.sql、load.sql 和 report.txt。";
}
}  // namespace ExportCommandText

}  // namespace quenlor::zh
