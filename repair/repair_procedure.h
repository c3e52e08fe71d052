#pragma once

#include "platform/file_system.h"
#include "platform/query.h"
#include "platform/window_services.h"

#include <string>
#include <string_view>

namespace quenlor {

// The window's texts of a repair run.
namespace RepairText {
inline constexpr std::string_view kIdleCaption = "点击修复";
inline constexpr std::string_view kRunningCaption = "正在修复中...";
inline constexpr std::string_view kChooseFileFirst = "请先选择文件";
inline constexpr std::string_view kNameHoldsSeparator = "数据库名称不能包含路径分隔符";
inline constexpr std::string_view kDataFileNotMoved = "数据文件无法移动，未做任何修改：";
inline constexpr std::string_view kDataFileNowAt = "数据文件现在位于：";
inline constexpr std::string_view kStubNotHere =
    "服务器未在本机创建数据文件，修复已停止。请在数据库服务器所在的计算机上运行本工具。";
inline constexpr std::string_view kDataFileNotPutBack = "数据文件未能放回原位，修复已停止。数据文件现在位于：";
inline constexpr std::string_view kOtherErrors = "数据库还有其他错误，详情用DBCC checkdb检查";
inline constexpr std::string_view kStatusUnreadable = "无法读取数据库状态：";
inline constexpr std::string_view kRepairIncomplete = "修复未完成，数据库状态：";
inline constexpr std::string_view kLogNotRebuilt = "修复未完成，日志文件未能重建：";
inline constexpr std::string_view kUpdatesStillAllowed =
    "系统目录仍允许直接更新，请执行：sp_configure 'allow updates', 0 reconfigure with override";
inline constexpr std::string_view kRepairDone = "修复完成";
}  // namespace RepairText

// Where the repair keeps the data file while the server builds its stub: ".mdf" replaced
// by ".mdf1" (any case) in the file name only; ".mdf1" appended when the name holds no ".mdf".
std::string ParkedPathFor(std::string_view dataFilePath);

// The old log's path: the data file's folder, the database name and "_log.ldf".
std::string LogPathFor(std::string_view sourceDir, std::string_view databaseName);

// Bits of a database's catalogue status that mean it is not in service.
inline constexpr long kStatusNotInService = 32 | 64 | 128 | 256 | 512 | 32768;

// One repair run, started by a click on Button2: brings the database named in db_name back
// into service from the data file chosen in the open-file dialog. Returns when the run ends;
// every outcome is reported through the window.
void RunRepair(WindowServices& window, Query& query, FileSystem& files, std::string_view sourceDir);

}  // namespace quenlor
