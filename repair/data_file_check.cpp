// What the repair makes of a chosen file's first pages.

#include "repair/data_file_check.h"

#include "repair/data_file_texts.h"

namespace quenlor {

using namespace FileCheckText;

// Reads the start of the file once and cuts both pages out of it. No value means the file could
// not be read; a file that is merely short still goes to the header reader with the bytes it has.
std::optional<DataFileHeader> ReadHeaderOfFile(const FileSystem& files, const std::string& path) {
    const std::optional<std::string> start = files.ReadStart(path, kFirstPagesBytes);
    if (!start) return std::nullopt;
    const std::string_view bytes(*start);
    const std::size_t bootPageStart = kBootPageNumber * kDataFilePageSize;
    // A file ending at or before the boot page passes an empty view, since substr with a start
    // past the end would throw.
    return ReadDataFileHeader(bytes.substr(0, kDataFilePageSize),
                              bytes.size() > bootPageStart ? bytes.substr(bootPageStart) : std::string_view());
}

std::string FileLineFor(const FileSystem& files, const std::string& path, std::string_view proposedName) {
    const std::optional<DataFileHeader> header = ReadHeaderOfFile(files, path);
    if (!header) return std::string(kLineUnreadable);
    // A size that cannot be read is passed on as 0, so the line is still written from the header.
    return DescribeDataFile(*header, files.FileSize(path).value_or(0), proposedName);
}

namespace {

// "来自 SQL Server 2019（版本 904）" or, for a number no release wrote, "的版本为 999".
std::string FileOrigin(int version) {
    const std::optional<std::string_view> release = ReleaseOfDatabaseVersion(version);
    if (!release) return std::string(kOfVersion) + std::to_string(version);
    return std::string(kFrom) + std::string(*release) + std::string(DataFileText::kVersionOpen) +
           std::to_string(version) + std::string(DataFileText::kVersionClose);
}

// Joins the names with the separator between them and a full stop at the end; an empty list gets a
// sentence of its own instead.
std::string ServersThatOpen(int version) {
    const std::vector<std::string_view> servers = ServersOpening(version);
    if (servers.empty()) return std::string(kOpenedByNone);
    std::string text(kOpenedBy);
    for (std::size_t i = 0; i < servers.size(); ++i) {
        if (i > 0) text += kListSeparator;
        text += servers[i];
    }
    return text + "。";
}

}  // namespace

// Judges by kind first, and only for a primary file by its version against the server's. The
// default verdict at the end covers a matching version, and an unreadable server version or
// unknown fit gets the same one, so missing knowledge is not reported as a mismatch.
FileVerdict JudgeDataFile(const DataFileHeader& header, std::string_view serverVersion) {
    using Action = FileVerdict::Action;
    switch (header.kind) {
    case DataFileKind::Log: return {Action::Stop, std::string(kLogFile)};
    case DataFileKind::SecondaryData: return {Action::Stop, std::string(kSecondaryDataFile)};
    case DataFileKind::Backup: return {Action::Stop, std::string(kBackupFile)};
    case DataFileKind::Unrecognised: return {Action::AskUnrecognised, std::string(kUnrecognisedQuestion)};
    case DataFileKind::PrimaryData: break;
    }
    // A primary file without a readable boot page says nothing of its version.
    if (!header.version) return {Action::AskUnrecognised, std::string(kUnrecognisedQuestion)};
    const std::optional<ServerProductVersion> server = ReadServerProductVersion(serverVersion);
    // A fit exists only when the server's version was read, which is what allows *server to be
    // dereferenced below.
    const std::optional<FileVersionFit> fit = server ? FitOnServer(*server, *header.version) : std::nullopt;
    if (!fit) return {};
    // A server of no known release is named by the version text it gave.
    const std::string serverRelease(ReleaseOfServer(*server).value_or(serverVersion));
    const std::string cannotOpen =
        FileOrigin(*header.version) + std::string(kServer) + serverRelease + std::string(kCannotOpen);
    switch (*fit) {
    case FileVersionFit::NewerThanServer: return {Action::Stop, cannotOpen};
    // Only a file too old for this server gets the list of servers that open it; for one that is
    // too new the message ends with the mismatch.
    case FileVersionFit::OlderThanServer: return {Action::Stop, cannotOpen + ServersThatOpen(*header.version)};
    case FileVersionFit::ServerUpgrades:
        return {Action::AskUpgrade, std::string(kUpgradeOpen) + serverRelease + std::string(kUpgradeClose)};
    case FileVersionFit::SameVersion: break;
    }
    return {};
}

bool AttachFirst(const DataFileHeader& header) {
    // cleanlyShutDown has three states, and an empty optional compares unequal to false. Yes and
    // unknown therefore both give true, and only a primary file known not to be cleanly shut down
    // gives false.
    return header.kind != DataFileKind::PrimaryData || header.cleanlyShutDown != false;
}

std::string_view WayOnLaterServer(const DataFileHeader& header) {
    if (!AttachFirst(header)) return kWayEmergency;
    // An unknown state fails this comparison and gets the way for unknown; a known false has
    // already left above.
    return header.cleanlyShutDown == true ? kWayAttachClean : kWayAttachUnknown;
}

namespace {

std::string_view KindName(DataFileKind kind) {
    switch (kind) {
    case DataFileKind::PrimaryData: return "主数据文件";
    case DataFileKind::Log: return "日志文件";
    case DataFileKind::SecondaryData: return "辅助数据文件";
    case DataFileKind::Backup: return "备份文件";
    case DataFileKind::Unrecognised: break;
    }
    return DataFileText::kUnrecognised;
}

std::string_view PageCheckName(PageCheck check) {
    switch (check) {
    case PageCheck::NotRead: return "未读到";
    case PageCheck::Unprotected: return "无校验和";
    case PageCheck::TornPageBits: return "残缺页保护（未检查）";
    case PageCheck::ChecksumPassed: return "校验和相符";
    case PageCheck::ChecksumFailed: return "校验和不符";
    }
    // Reached only by a value outside the enumeration, as each listed case returns.
    return {};
}

std::string VersionFact(const std::optional<int>& version) {
    if (!version) return "未知";
    const std::optional<std::string_view> release = ReleaseOfDatabaseVersion(*version);
    // The number stays visible even when no release is known for it: 999 gives "999（未知版本）".
    return std::to_string(*version) + "（" + std::string(release.value_or("未知版本")) + "）";
}

}  // namespace

// The number of facts depends on the kind: one for a backup or unrecognised file, two for a log or
// secondary file, whose page 0 check is added, and seven for a primary file, which alone has the
// boot page's facts and the page 9 check.
std::vector<std::string> DataFileFacts(const DataFileHeader& header) {
    std::vector<std::string> facts;
    facts.push_back("文件类型：" + std::string(KindName(header.kind)));
    if (header.kind == DataFileKind::Unrecognised || header.kind == DataFileKind::Backup) return facts;
    if (header.kind == DataFileKind::PrimaryData) {
        facts.push_back("文件中的数据库名：" + header.databaseName.value_or("未知"));
        facts.push_back("数据库版本：" + VersionFact(header.version));
        facts.push_back("创建时的版本：" + VersionFact(header.createVersion));
        // The outer test asks whether the state is known, the inner one what it is; testing only
        // the first would report a known false as yes.
        facts.push_back(std::string("已正常关闭：") +
                        (header.cleanlyShutDown ? (*header.cleanlyShutDown ? "是" : "否") : "未知"));
    }
    facts.push_back("第 0 页：" + std::string(PageCheckName(header.fileHeaderPage)));
    if (header.kind == DataFileKind::PrimaryData) facts.push_back("第 9 页：" + std::string(PageCheckName(header.bootPage)));
    return facts;
}

}  // namespace quenlor
