#pragma once

// The texts of a repair run that the user reads: questions, stops, outcomes, status lines and the
// names of the report's steps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::zh {

// The window's texts of a repair run.
namespace RepairText {
inline constexpr std::string_view kIdleCaption = "点击修复";
inline constexpr std::string_view kRunningCaption = "正在修复中...";
inline constexpr std::string_view kChooseFileFirst = "请先选择文件";
#ifdef _WIN32
inline constexpr std::string_view kNameHoldsSeparator = "数据库名称不能包含以下字符：\\ / : * ? \" < > |";
#else
inline constexpr std::string_view kNameHoldsSeparator = "数据库名称不能包含路径分隔符";
#endif

// Before any file is touched.
inline constexpr std::string_view kServerCheckFailed = "无法检查服务器的版本和已有的数据库，修复已停止，未做任何修改：";
inline constexpr std::string_view kVersionUnreadable = "无法识别此服务器的版本，修复已停止，未做任何修改。";
inline constexpr std::string_view kVersionAsRead = "服务器给出的版本：";
inline std::string ServerVersionNotSupported(std::string_view version) {
    return "此服务器的版本为 " + std::string(version) + "，本工具的修复步骤只适用于 SQL Server 2000 至 2022，未做任何修改。";
}
inline std::string DatabaseAlreadyExists(std::string_view name) {
    return "服务器上已有名为 " + std::string(name) +
           " 的数据库，修复已停止，未做任何修改。请确认数据库名称；若它就是要修复的数据库，请先在服务器上将其分离"
           "（sp_detach_db）。";
}
inline std::string DataFileInUse(std::string_view name) {
    return "数据文件正由服务器上的数据库 " + std::string(name) + " 使用，修复已停止，未做任何修改。";
}
inline std::string LogFileInUse(std::string_view name) {
    return "日志文件正由服务器上的数据库 " + std::string(name) + " 使用，修复已停止，未做任何修改。";
}
inline constexpr std::string_view kDataFileNotMoved = "数据文件无法移动，未做任何修改：";
// A read of the server's catalogue that gave no result set.
inline std::string NoResultFrom(std::string_view source) {
    return std::string(source) + " 没有给出结果";
}

// A database of the chosen name that the server keeps registered on the chosen data file, out of
// service and without its log: repaired where it is, on the user's yes.
inline std::string ContinueInPlaceQuestion(std::string_view name, std::string_view state) {
    return "服务器上已登记数据库 " + std::string(name) + "（状态：" + std::string(state) +
           "），其数据文件就是所选文件。是否就地修复？";
}
inline constexpr std::string_view kInPlaceCopyFailed = "无法复制数据文件，修复已停止，数据文件未作任何修改。副本的位置：";
inline std::string DatabaseLeftOffline(std::string_view name) {
    return "为复制数据文件，数据库 " + std::string(name) + " 已设为脱机（OFFLINE）。";
}

// The journal of a run, and the runs cut short that it reveals.
inline constexpr std::string_view kJournalNotWritten = "无法写入修复记录，修复已停止，未做任何修改：";
inline constexpr std::string_view kJournalFound = "发现一次未完成的修复留下的记录：";
inline constexpr std::string_view kJournalDatabase = "数据库：";
inline constexpr std::string_view kJournalServer = "服务器：";
inline constexpr std::string_view kJournalStarted = "开始时间：";
inline constexpr std::string_view kJournalDataFile = "数据文件原位置：";
inline constexpr std::string_view kJournalParked = "数据文件暂存位置：";
inline constexpr std::string_view kJournalLog = "原日志文件位置：";
inline constexpr std::string_view kJournalLogBackup = "原日志文件备份位置：";
inline constexpr std::string_view kFileThere = "（现在有文件）";
inline constexpr std::string_view kNoFileThere = "（现在没有文件）";
inline constexpr std::string_view kAskPutBack = "要把文件放回这次修复开始前的位置吗？";
inline constexpr std::string_view kCutShortFilesBack = "文件已放回修复开始前的位置，修复记录已删除。";
inline std::string NotPutBack(std::string_view from, std::string_view to) {
    return "未能放回：" + std::string(from) + " → " + std::string(to);
}
inline constexpr std::string_view kJournalKept = "修复记录保留在：";
inline constexpr std::string_view kJournalRemovedAfterNo = "修复记录已删除，以后不再提示：";
inline constexpr std::string_view kJournalUnreadable = "无法读取修复记录：";
inline constexpr std::string_view kJournalNotUpdated = "无法在修复记录中记下这次的选择：";
inline constexpr std::string_view kJournalStepsDone = "这次修复已开始的步骤：";
inline constexpr std::string_view kJournalStepsBehind = "无法在修复记录中记下修复的步骤，记录可能不完整：";
inline constexpr std::string_view kCutShortAfterStub =
    "这次修复中断时，服务器上已有它创建的数据库，放回文件无法完成。请再次修复这个数据文件：Quenlor 会先检查服务器，"
    "再继续完成这次修复。";
inline constexpr std::string_view kFinishStubThere =
    "服务器上的数据库是这次修复创建的占位数据库，数据文件暂存在另一个名字下。继续修复将使占位数据库脱机、删除服务器创建的"
    "文件、放回数据文件，再从重建日志起完成修复。";
inline constexpr std::string_view kFinishDataFileBack =
    "数据文件已放回，服务器把它登记为这个数据库。继续修复将从中断处起完成修复：重建日志（如尚未重建）、修复检查、恢复"
    "状态和选项、禁止目录更新。";
inline constexpr std::string_view kAskFinishCutShort = "要继续完成这次修复吗？";
inline constexpr std::string_view kUndoStubThere =
    "撤销这次修复将使占位数据库脱机并从服务器上分离（不删除数据库），删除服务器创建的文件，把数据文件和原日志文件放回修复开始"
    "前的位置。";
inline constexpr std::string_view kUndoDataFileBack =
    "警告：数据文件已放回并由服务器打开过，可能已被服务器修改（日志重建、修复检查），撤销不能恢复修改前的内容；修复前的副本"
    "（如有）才是原样。撤销将使数据库脱机并从服务器上分离（不删除数据库），删除服务器创建的日志文件，把原日志文件放回。";
inline constexpr std::string_view kAskUndoCutShort = "要撤销这次修复吗？";
inline constexpr std::string_view kNothingToUndo =
    "这个数据文件上没有需要撤销的、服务器已创建了数据库的修复，修复已停止，没有修复任何数据库。";
inline constexpr std::string_view kCutShortUndone =
    "被中断的修复已撤销：数据库已从服务器上分离，文件已放回修复开始前的位置。";
inline constexpr std::string_view kCutShortUndoneAfterServerOpened =
    "被中断的修复已撤销：数据库已从服务器上分离，原日志文件已放回。数据文件可能已被服务器修改。";
inline constexpr std::string_view kPutBackAfterRefusal =
    "服务器拒绝的原因不消除，任何修复都无法进行：数据库已从服务器上分离，文件已放回修复开始前的位置。请按服务器消息的说明处理后再修复。";
inline std::string NotDetached(std::string_view name) {
    return "无法从服务器上分离数据库 " + std::string(name) + "，撤销已停止，文件保持原样。";
}
inline constexpr std::string_view kCutShortDataFileMissing =
    "被中断的修复的数据文件既不在原位置，也不在暂存位置，修复已停止，未做任何修改：";
inline std::string CutShortRunOfAnotherName(std::string_view journalName) {
    return "这个数据文件上有一次被中断的修复，修复的是数据库 " + std::string(journalName) +
           "。请用这个数据库名称再次修复，以完成那次修复；修复已停止，未做任何修改。";
}
inline std::string CutShortDatabaseNotItsOwn(std::string_view name, bool registered) {
    return (registered ? "服务器上的数据库 " + std::string(name) + " 的文件与被中断的修复所记录的不同"
                       : "服务器上没有名为 " + std::string(name) + " 的数据库") +
           "，它不是那次修复创建的，Quenlor 不会改动它。修复已停止，未做任何修改；请在服务器上检查这个数据库和修复记录中的"
           "文件位置。";
}

// After the stub batch failed or the stub was not made here.
inline constexpr std::string_view kFilesPutBack = "数据文件和日志文件已放回原处，数据库未作任何修改。";
inline constexpr std::string_view kDataFilePutBack = "数据文件已放回原处，数据库未作任何修改。";
inline constexpr std::string_view kFilesBack = "数据文件和日志文件已放回原处。";
inline constexpr std::string_view kDataFileBack = "数据文件已放回原处。";
inline constexpr std::string_view kDataFileNowAt = "数据文件现在位于：";
inline constexpr std::string_view kOldLogNowAt = "原日志文件现在位于：";
inline std::string DatabaseLeftOnServer(std::string_view name) {
    return "服务器上现在有名为 " + std::string(name) + " 的数据库（修复开始时还没有），请在服务器上检查。";
}
inline std::string ServerChangeUnknown(std::string_view name) {
    return "无法确认服务器上是否已建立名为 " + std::string(name) + " 的数据库：";
}
inline constexpr std::string_view kStubNotHere =
    "服务器未在本机创建数据文件，修复已停止。请在数据库服务器所在的计算机上运行本工具。";

// Between the stub and the log rebuild.
inline constexpr std::string_view kStubFileNotDeleted = "服务器创建的文件无法删除，修复已停止：";
inline constexpr std::string_view kDataFileNotPutBack = "数据文件未能放回原位，修复已停止。数据文件现在位于：";

// The end of a run.
inline constexpr std::string_view kOtherErrors = "数据库还有其他错误，详情用DBCC checkdb检查";
inline constexpr std::string_view kStatusUnreadable = "无法读取数据库状态：";
inline constexpr std::string_view kRepairIncomplete = "修复未完成，数据库状态：";
inline constexpr std::string_view kLogNotRebuilt = "修复未完成，日志文件未能重建：";
inline constexpr std::string_view kDatabaseUnreadable = "修复未完成，数据库无法访问：";
inline constexpr std::string_view kUpdatesStillAllowed =
    "系统目录仍允许直接更新，请执行：sp_configure 'allow updates', 0 reconfigure with override";
inline constexpr std::string_view kUpdatesUnreadable =
    "无法读取 'allow updates' 设置，请在服务器上检查：sp_configure 'allow updates'";
inline constexpr std::string_view kRepairDone = "修复完成";
// The emergency status written to the catalogue takes effect only when the server restarts.
inline constexpr std::string_view kRestartNeeded =
    "需要重新启动 SQL Server 服务，数据库才能进入紧急模式。请重启服务后再次点击修复，本工具将从重建日志继续。";
// The status reset writes the options too: the recovery model and the options it left.
inline std::string OptionsReset(std::string_view recoveryModel, std::string_view options) {
    return "数据库选项已被重置：恢复模式 " + std::string(recoveryModel) + "，选项 " + std::string(options) +
           "；请按原来的设置恢复。";
}

// Servers from 2005 on.
inline constexpr std::string_view kAttachedWithNewLog = "数据库已附加并重建日志，未执行修复检查，没有数据被删除。";
inline constexpr std::string_view kAttachedWithItsLog = "数据库已附加，未执行修复检查，没有数据被删除。";
inline constexpr std::string_view kNewLogAt = "新日志文件：";
inline constexpr std::string_view kLogAt = "日志文件：";
inline constexpr std::string_view kConfirmStopEmergency =
    "要停止正在运行的检查吗？紧急模式的修复不能撤销：停止前已做的修复会保留，数据库保持服务器留下的状态；之后本工具仍会恢复数据库的多用户访问，并说明数据库的状态。";
inline constexpr std::string_view kEmergencyCheckStopped =
    "修复未完成：修复检查已被停止，修复没有得到验证。紧急模式的修复不能撤销，停止前已做的修复会保留；请稍后用 DBCC CHECKDB 检查数据库。";
inline constexpr std::string_view kVerifyCheckStopped =
    "修复未完成：验证检查已被停止，修复检查已结束，但修复结果没有得到验证；请稍后用 DBCC CHECKDB 检查数据库。";

// What the repair checks and the verifying checks found, fixed and left.
inline constexpr std::string_view kRepairCheckCutOff = "修复未完成：修复检查没有完成：";
inline constexpr std::string_view kConnectionEndedInCheck = "修复未完成：修复检查中服务器断开了连接：";
inline constexpr std::string_view kVerifyCheckCutOff = "修复未完成：验证检查没有完成：";
inline std::string VerifyFoundErrors(int errors, std::string_view named) {
    return "修复未完成：验证检查仍发现 " + std::to_string(errors) + " 处错误：" + std::string(named) +
           "。修复检查不能修复它们：请从备份还原数据库；服务器仍能读取的表，其中的数据可以先读出保存。";
}
inline std::string SecondCheckFoundErrors(int errors, int fixed) {
    return "修复未完成：第二次修复检查仍发现 " + std::to_string(errors) + " 处错误（已修复 " + std::to_string(fixed) +
           " 处），没有检查证明数据库已无错误；请再用 DBCC CHECKDB 检查数据库。";
}
// "修复检查发现 3 处错误，已全部修复"; round 0 is the only one of its kind, 1 and 2 are counted.
inline std::string RepairCheckFound(int round, int found, int fixed) {
    const std::string check = round == 1 ? "第一次修复检查" : round == 2 ? "第二次修复检查" : "修复检查";
    if (found == 0) return check + "未发现错误";
    const std::string errors = check + "发现 " + std::to_string(found) + " 处错误";
    if (fixed >= found) return errors + "，已全部修复";
    if (fixed == 0) return errors + "，未能修复";
    return errors + "，修复了 " + std::to_string(fixed) + " 处";
}
inline std::string VerifyCheckFound(int round, int found) {
    const std::string check = round == 2 ? "第二次验证检查" : "验证检查";
    return found == 0 ? check + "未发现错误" : check + "发现 " + std::to_string(found) + " 处错误";
}
inline std::string CheckCutOff(std::string_view check) { return std::string(check) + "没有完成"; }
inline constexpr std::string_view kRepairCheckName = "修复检查";
inline constexpr std::string_view kVerifyCheckName = "验证检查";
inline std::string ReadOutOffer(std::string_view copy) {
#ifdef _WIN32
    return "服务器修复不了的数据库，数据大多仍在文件中：可以不经服务器，从修复前的副本读出各表（quenlor-cli.exe export " +
           std::string(copy) + "）。";
#else
    return "服务器修复不了的数据库，数据大多仍在文件中：可以不经服务器，从修复前的副本读出各表（quenlor export " +
           std::string(copy) + "）。";
#endif
}
// The window's offer to read the tables out of the safety copy, and its progress.
inline std::string ReadOutQuestion(std::string_view folder) {
    return "要不经服务器，把各表从修复前的副本读出到新文件夹 " + std::string(folder) +
           " 吗？每张表一个 CSV 文件，另有建表脚本、导入脚本和报告；数据文件和副本都不会改动。";
}
inline constexpr std::string_view kReadingOutCaption = "正在读出...";
inline std::string ReadOutStatus(std::string_view table, std::size_t number, std::size_t count, std::string_view rows,
                                 std::string_view elapsed) {
    return "正在从副本读出表：" + std::string(table) + "（" + std::to_string(number) + "/" + std::to_string(count) +
           "），已读 " + std::string(rows) + " 行… 已用时 " + std::string(elapsed);
}
inline std::string ReadOutDone(std::size_t tables, std::string_view rows, bool allRead, std::string_view folder) {
    return "已读出 " + std::to_string(tables) + " 张表，共 " + std::string(rows) + " 行" +
           (allRead ? std::string() : std::string("；有的表、页或行无法读出，详见报告")) + "。保存在：" + std::string(folder);
}
inline constexpr std::string_view kReadOutNothing = "副本中没有能读出的表，详见报告：";
inline constexpr std::string_view kReadOutFailed = "无法从副本读出各表：";
// The Windows window leaves the reading out to the console program beside it.
inline std::string ReadOutProgramMissing(std::string_view program, std::string_view command) {
    return "无法从副本读出各表：读出各表的控制台程序不在本程序旁边（" + std::string(program) +
           "）。请把同一压缩包中的 quenlor-cli.exe 放到 quenlor.exe 旁边，或在命令提示符中手动运行：" + std::string(command);
}
inline std::string ReadOutProgramEnded(unsigned status) {
    return "控制台程序 quenlor-cli.exe 异常结束，退出状态 " + std::to_string(status) + "。";
}
inline constexpr std::string_view kOwnFolderUnknown = "找不到本程序所在的文件夹。";
inline constexpr std::string_view kNoPipeForConsoleProgram = "无法为控制台程序的输出建立管道。";
inline std::string ConsoleProgramNotStarted(std::string_view program, unsigned error) {
    return "无法启动 " + std::string(program) + "（错误 " + std::to_string(error) + "）。";
}

// One check as the report lists it: its step, what it found, and what ended it when it did not finish.
inline std::string CheckReportLine(std::string_view step, std::string_view found, std::string_view cause) {
    return std::string(step) + "：" + std::string(found) + (cause.empty() ? "。" : "：" + std::string(cause));
}
// The findings of the checks in one sentence.
inline std::string FindingsLine(const std::vector<std::string>& parts) {
    std::string line;
    for (const std::string& part : parts) line += (line.empty() ? "" : "；") + part;
    return line.empty() ? line : line + "。";
}
inline constexpr std::string_view kErrorsSeparator = "；";

// The safety copy of the data file, made before the server opens it.
inline std::string NotEnoughSpace(std::uint64_t neededMegabytes, std::uint64_t freeMegabytes) {
    return "磁盘空间不足，无法复制数据文件（需要 " + std::to_string(neededMegabytes) + " MB，可用 " +
           std::to_string(freeMegabytes) + " MB）。未做任何修改。";
}
inline constexpr std::string_view kCopyFailed = "无法复制数据文件，修复已停止，未做任何修改。副本的位置：";
inline constexpr std::string_view kCopyKeptAt = "修复前的数据文件副本保存在：";

// A move the server depends on whose folder could not be written to the disk.
inline constexpr std::string_view kMoveNotFlushed = "无法确认文件的移动已写入磁盘，修复已停止。文件夹：";

// Stopping the repair checks.
inline constexpr std::string_view kStopCaption = "停止检查";
inline constexpr std::string_view kConfirmStop =
    "要停止正在运行的修复检查吗？停止前服务器已做的修复可能保留，也可能被撤销，由服务器决定；之后本工具仍会恢复数据库的状态和选项，并说明数据库的状态。";
inline constexpr std::string_view kChecksStopped =
    "修复未完成：修复检查已被停止，数据库没有完成检查和修复；数据库的状态和选项已恢复。请稍后用 DBCC checkdb 检查。";

// The report of a run.
inline constexpr std::string_view kReportSaved = "运行报告已保存到：";
inline constexpr std::string_view kReportNotSaved = "运行报告无法保存到：";

// The final checks' reads that found nothing to read.
inline std::string NotInCatalogue(std::string_view catalogue, std::string_view name) {
    return std::string(catalogue) + " 中没有数据库 " + std::string(name);
}
inline std::string NoLiveState(std::string_view name) {
    return "DATABASEPROPERTYEX 没有给出数据库 " + std::string(name) + " 的状态";
}
inline std::string NoLogRegistered(std::string_view name) {
    return "sys.master_files 中没有数据库 " + std::string(name) + " 的日志文件";
}
inline constexpr std::string_view kOptionsUnreadable = "（无法读取）";
inline constexpr std::string_view kNoOptions = "（无）";
inline constexpr std::string_view kCutShortWay = "继续完成被中断的修复";
inline constexpr std::string_view kUndoWay = "撤销被中断的修复";
inline std::string InPlaceWay(std::string_view state) {
    return "就地修复服务器上已登记的数据库（状态：" + std::string(state) + "）";
}

// The steps of a run, as the report names them.
inline constexpr std::string_view kStepServerCheck = "检查服务器";
inline constexpr std::string_view kStepCopy = "复制数据文件";
inline constexpr std::string_view kStepStubOffline = "使占位数据库脱机";
inline constexpr std::string_view kStepOfflineForDetach = "使数据库脱机以便分离";
inline constexpr std::string_view kStepDetach = "从服务器上分离数据库";
inline constexpr std::string_view kStepEmergencyForDetach = "进入紧急模式以便分离";
inline constexpr std::string_view kStepRemoveServerFiles = "删除服务器创建的文件并放回文件";
inline constexpr std::string_view kStepStub = "创建占位数据库（批处理 1）";
inline constexpr std::string_view kStepStubWithoutSize = "按服务器的默认大小创建占位数据库";
inline constexpr std::string_view kStepSwap = "删除占位文件并放回数据文件";
inline constexpr std::string_view kStepFinalChecks = "检查修复结果";
// On a 2000-generation server.
inline constexpr std::string_view kStepMoves = "移开原日志文件和数据文件";
inline constexpr std::string_view kStepUpdatesOnAgain = "单独发送：允许目录更新";
inline constexpr std::string_view kStepEmergencyStatusAgain = "单独发送：写入紧急状态";
inline constexpr std::string_view kStepOnlineAgain = "单独发送：启动数据库";
inline constexpr std::string_view kStepRebuildLogAgain = "单独发送：重建日志";
inline constexpr std::string_view kStepUpdatesOff = "禁止目录更新";
// In place.
inline constexpr std::string_view kStepOffline = "使数据库脱机以复制数据文件";
// On a server from 2005 on.
inline constexpr std::string_view kStepMoveLog = "移开原日志文件";
inline constexpr std::string_view kStepAttach = "附加数据库并重建日志";
inline constexpr std::string_view kStepMoveData = "移开数据文件";
inline constexpr std::string_view kStepOnline = "启动数据库";
inline constexpr std::string_view kStepEmergency = "进入紧急模式";
inline constexpr std::string_view kStepSingleUser = "设置单用户";
inline constexpr std::string_view kStepEmergencyCheck = "紧急模式修复检查";
inline constexpr std::string_view kStepVerifyCheck = "验证检查（DBCC CHECKDB）";
inline constexpr std::string_view kStepEmergencyCheckAgain = "第二次紧急模式修复检查";
inline constexpr std::string_view kStepVerifyCheckAgain = "第二次验证检查（DBCC CHECKDB）";
inline constexpr std::string_view kStepMultiUser = "恢复多用户";

// The status line.
inline constexpr std::string_view kStatusServerCheck = "正在检查服务器…";
inline constexpr std::string_view kStatusStub = "服务器正在创建占位数据库…";
inline constexpr std::string_view kStatusLogRebuild = "正在重建日志…";
inline constexpr std::string_view kStatusOptions = "正在设置数据库选项…";
inline constexpr std::string_view kStatusStopping = "正在停止修复检查…";
inline constexpr std::string_view kStatusReset = "正在恢复数据库状态和选项…";
inline constexpr std::string_view kStatusAttach = "正在尝试附加数据库并重建日志…";
inline constexpr std::string_view kStatusOffline = "正在使数据库脱机，以便复制数据文件…";
inline constexpr std::string_view kStatusStubOffline = "正在使占位数据库脱机…";
inline constexpr std::string_view kStatusUndo = "正在撤销被中断的修复…";
inline constexpr std::string_view kStatusPutBack = "服务器无法修复这个数据库，正在分离数据库并放回文件…";
inline constexpr std::string_view kStatusEmergency = "正在以紧急模式打开数据库…";
inline constexpr std::string_view kStatusFinalChecks = "正在检查修复结果…";
inline constexpr std::string_view kStatusCloseRefused = "修复进行中，请等待完成";
}  // namespace RepairText

}  // namespace quenlor::zh
