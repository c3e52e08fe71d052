// What the repair makes of a chosen file's first pages.

#include "repair/setup/data_file_check.h"

#include "repair/telling/data_file_texts.h"
#include "repair/telling/run_texts.h"

namespace quenlor {

using namespace FileCheckText;

std::optional<DataFileHeader> ReadHeaderOfFile(const FileSystem& files, const std::string& path) {
    const std::optional<std::string> start = files.ReadStart(path, kFirstPagesBytes);
    if (!start) return std::nullopt;
    const std::string_view bytes(*start);
    const std::size_t bootPageStart = kBootPageNumber * kDataFilePageSize;
    return ReadDataFileHeader(bytes.substr(0, kDataFilePageSize),
                              bytes.size() > bootPageStart ? bytes.substr(bootPageStart) : std::string_view());
}

std::string FileLineFor(const FileSystem& files, const std::string& path, std::string_view proposedName) {
    const std::optional<DataFileHeader> header = ReadHeaderOfFile(files, path);
    if (!header) return std::string(kLineUnreadable);
    return DescribeDataFile(*header, files.FileSize(path).value_or(0), proposedName);
}

namespace {

// Where the file comes from: a release and its version, or, for a number no release wrote, the number.
std::string FileOrigin(int version) {
    const std::optional<std::string_view> release = ReleaseOfDatabaseVersion(version);
    if (!release) return std::string(kOfVersion) + std::to_string(version);
    return std::string(kFrom) + std::string(*release) + std::string(DataFileText::kVersionOpen) +
           std::to_string(version) + std::string(DataFileText::kVersionClose);
}

std::string ServersThatOpen(int version) {
    const std::vector<std::string_view> servers = ServersOpening(version);
    if (servers.empty()) return std::string(kOpenedByNone);
    std::string text(kOpenedBy);
    for (std::size_t i = 0; i < servers.size(); ++i) {
        if (i > 0) text += kListSeparator;
        text += servers[i];
    }
    return text + RunText::kListEnd;
}

}  // namespace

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
    const std::optional<FileVersionFit> fit = server ? FitOnServer(*server, *header.version) : std::nullopt;
    if (!fit) return {};
    const std::string serverRelease(ReleaseOfServer(*server).value_or(serverVersion));
    const std::string cannotOpen =
        FileOrigin(*header.version) + std::string(kServer) + serverRelease + std::string(kCannotOpen);
    switch (*fit) {
    case FileVersionFit::NewerThanServer: return {Action::Stop, cannotOpen};
    case FileVersionFit::OlderThanServer: return {Action::Stop, cannotOpen + ServersThatOpen(*header.version)};
    case FileVersionFit::ServerUpgrades:
        return {Action::AskUpgrade, std::string(kUpgradeOpen) + serverRelease + std::string(kUpgradeClose)};
    case FileVersionFit::SameVersion: break;
    }
    return {};
}

bool AttachFirst(const DataFileHeader& header) {
    return header.kind != DataFileKind::PrimaryData || header.cleanlyShutDown != false;
}

std::string_view WayOnLaterServer(const DataFileHeader& header) {
    if (!AttachFirst(header)) return kWayEmergency;
    return header.cleanlyShutDown == true ? kWayAttachClean : kWayAttachUnknown;
}

namespace {

std::string_view KindName(DataFileKind kind) {
    switch (kind) {
    case DataFileKind::PrimaryData: return RunText::kPrimaryDataFile;
    case DataFileKind::Log: return RunText::kLogFile;
    case DataFileKind::SecondaryData: return RunText::kSecondaryDataFile;
    case DataFileKind::Backup: return RunText::kBackupFile;
    case DataFileKind::Unrecognised: break;
    }
    return DataFileText::kUnrecognised;
}

std::string_view PageCheckName(PageCheck check) {
    switch (check) {
    case PageCheck::NotRead: return RunText::kPageNotRead;
    case PageCheck::Unprotected: return RunText::kPageUnprotected;
    case PageCheck::TornPageBits: return RunText::kPageTornBits;
    case PageCheck::ChecksumPassed: return RunText::kChecksumPassed;
    case PageCheck::ChecksumFailed: return RunText::kChecksumFailed;
    }
    return {};
}

std::string VersionFact(const std::optional<int>& version) {
    if (!version) return RunText::kUnknown.str();
    const std::optional<std::string_view> release = ReleaseOfDatabaseVersion(*version);
    return RunText::VersionOfRelease(*version, release.value_or(RunText::kUnknownRelease));
}

}  // namespace

std::vector<std::string> DataFileFacts(const DataFileHeader& header) {
    std::vector<std::string> facts;
    facts.push_back(RunText::kFileType + KindName(header.kind));
    if (header.kind == DataFileKind::Unrecognised || header.kind == DataFileKind::Backup) return facts;
    if (header.kind == DataFileKind::PrimaryData) {
        facts.push_back(RunText::kStoredName + header.databaseName.value_or(RunText::kUnknown.str()));
        facts.push_back(RunText::kDatabaseVersion + VersionFact(header.version));
        facts.push_back(RunText::kCreateVersion + VersionFact(header.createVersion));
        const Text& shutDown =
            header.cleanlyShutDown ? (*header.cleanlyShutDown ? RunText::kYes : RunText::kNo) : RunText::kUnknown;
        facts.push_back(RunText::kCleanlyShutDown + shutDown);
    }
    facts.push_back(RunText::PageFact(0, PageCheckName(header.fileHeaderPage)));
    if (header.kind == DataFileKind::PrimaryData) facts.push_back(RunText::PageFact(9, PageCheckName(header.bootPage)));
    return facts;
}

}  // namespace quenlor
