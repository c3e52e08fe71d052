// The refusals of the server, explained: message numbers (and the operating-system errors inside
// 5120 and 5123) mapped to a cause and a remedy.

#include "repair/server/server_refusals.h"

#include "repair/telling/connection_texts.h"
#include "repair/telling/refusal_texts.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace quenlor {

namespace {

using namespace RefusalText;

// "Unable to open the physical file ...", "CREATE FILE encountered operating system error ...".
constexpr int kCannotOpenFile = 5120;
constexpr int kCreateFileError = 5123;

std::string_view ForOperatingSystemError(std::optional<int> error) {
    switch (error.value_or(0)) {
    case 2: return kFileNotFound;
    case 3: return kFolderNotFound;
    case 5: return kAccessDenied;
    case 32: return kFileInUse;
    default: return kFileNotOpened;
    }
}

// Messages known by number; the published lists name them.
std::optional<std::string_view> ForNumber(int number) {
    switch (number) {
    case 5129:  // The log cannot be rebuilt when the primary file is read-only.
    case 5244:
        return kReadOnly;
    case 5118: return kCompressed;   // ... is compressed but does not reside in a read-only database or filegroup.
    case 5110: return kNetworkPath;  // ... is on a network path that is not supported for database files.
    case 1468:                       // ... involved in a database mirroring session or an availability group.
    case 5130:
        return kMirroredOrInGroup;
    case 33111: return kEncrypted;  // Cannot find server certificate with thumbprint ...
    case 5173: return kFilesDoNotMatch;  // One or more files do not match the primary file of the database.
    case 5111:                      // File activation failure.
    case 5113:                      // The log cannot be rebuilt because the database was not cleanly shut down.
    case 1813:                      // Could not open new database. CREATE DATABASE is aborted.
    case 945:                       // Database cannot be opened due to inaccessible files ...
        return kNotCleanlyShutDown;
    case 7909:  // The emergency-mode repair failed.
    case 7985:
    case 7986:
    case 7987:
    case 7988:
    case 7995:
    case 8930:
        return kUnrepairable;
    case 8921:  // Check terminated. A failure was detected while collecting facts.
    case 8967:  // An internal error occurred in DBCC that prevented further processing.
        return kCheckCouldNotStart;
    case 9004:  // An error occurred while processing the log.
    case 824:   // A logical consistency-based I/O error.
        return kDamaged;
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<int> OperatingSystemErrorIn(std::string_view text) {
    // ASCII only: the server writes these words in English, whatever the locale.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    const std::string_view marker = "operating system error ";
    const std::size_t at = lower.find(marker);
    if (at == std::string::npos) return std::nullopt;
    std::size_t digit = at + marker.size();
    int value = 0;
    bool any = false;
    while (digit < lower.size() && lower[digit] >= '0' && lower[digit] <= '9' && value < 1000000) {
        value = value * 10 + (lower[digit++] - '0');
        any = true;
    }
    return any ? std::optional(value) : std::nullopt;
}

std::optional<std::string> FileNamedIn(const ServerMessage& message) {
    if (message.number != kCannotOpenFile) return std::nullopt;
    // "Unable to open the physical file "PATH". ..."; the path in double quotes, or in single ones.
    for (const char quote : {'"', '\''}) {
        const std::size_t open = message.text.find(quote);
        const std::size_t close = open == std::string::npos ? open : message.text.find(quote, open + 1);
        if (close != std::string::npos && close > open + 1) return message.text.substr(open + 1, close - open - 1);
    }
    return std::nullopt;
}

std::optional<std::string> ExplainServerMessage(const ServerMessage& message) {
    if (message.number == kCannotOpenFile || message.number == kCreateFileError)
        return std::string(ForOperatingSystemError(OperatingSystemErrorIn(message.text)));
    // The log rebuild's refusal for In-Memory OLTP has no number the lists give; its words are known.
    if (message.text.find("MEMORY_OPTIMIZED_DATA") != std::string::npos) return std::string(kMemoryOptimized);
    if (const std::optional<std::string_view> text = ForNumber(message.number)) return std::string(*text);
    return std::nullopt;
}

bool IsBlockingCause(std::string_view explanation) {
    static const std::string_view kBlocking[] = {kFileNotFound, kFolderNotFound,    kAccessDenied,    kFileInUse,
                                                 kFileNotOpened, kReadOnly,         kCompressed,      kNetworkPath,
                                                 kEncrypted,     kMirroredOrInGroup, kMemoryOptimized, kFilesDoNotMatch};
    return std::find(std::begin(kBlocking), std::end(kBlocking), explanation) != std::end(kBlocking);
}

bool BlocksEveryRepair(const ServerMessage& message) {
    const std::optional<std::string> cause = ExplainServerMessage(message);
    return cause && IsBlockingCause(*cause);
}

std::vector<std::string> WithoutFollowUps(std::vector<std::string> explanations) {
    if (std::any_of(explanations.begin(), explanations.end(), [](const std::string& e) { return IsBlockingCause(e); }))
        std::erase(explanations, std::string(kNotCleanlyShutDown));
    return explanations;
}

std::vector<std::string> ExplainServerMessages(const std::vector<ServerMessage>& messages) {
    std::vector<std::string> explained;
    for (const ServerMessage& message : messages) {
        const std::optional<std::string> text = ExplainServerMessage(message);
        if (text && std::find(explained.begin(), explained.end(), *text) == explained.end()) explained.push_back(*text);
    }
    return explained;
}

namespace {

// What a state of 18456 means, as the server's documentation of the error lists them; a server gives
// the client state 1 and keeps the true one for its error log, so most often none is known.
std::optional<std::string_view> LoginFailureState(int state) {
    using namespace ConnectionText;
    switch (state) {
    case 2:
    case 5: return kStateUnknownUser.view();
    case 6: return kStateWindowsName.view();
    case 7: return kStateDisabledWrongPassword.view();
    case 8:
    case 9: return kStateWrongPassword.view();
    case 11:
    case 12: return kStateNoServerAccess.view();
    case 13: return kStatePaused.view();
    case 18: return kStateMustChange.view();
    case 38:
    case 40:
    case 46: return kStateDatabase.view();
    case 58: return kStateWindowsOnly.view();
    default: return std::nullopt;
    }
}

bool HasText(const ServerMessage& message, std::string_view lowerText) {
    std::string lower(message.text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower.find(lowerText) != std::string::npos;
}

}  // namespace

std::vector<std::string> ExplainConnectionFailure(const std::vector<ServerMessage>& messages,
                                                  const ConnectionAttempt& attempt) {
    using namespace ConnectionText;
    std::vector<std::string> explained;
    const auto add = [&explained](std::string text) {
        if (std::find(explained.begin(), explained.end(), text) == explained.end()) explained.push_back(std::move(text));
    };
    const auto any = [&messages](auto predicate) { return std::any_of(messages.begin(), messages.end(), predicate); };
    const auto number = [&any](int wanted) { return any([wanted](const ServerMessage& m) { return m.number == wanted; }); };
    // The server's own refusals of the login come first: the most particular cause.
    if (number(18470)) add(kLoginDisabled.str());
    if (number(18487)) add(kPasswordExpired.str());
    if (number(18488)) add(kPasswordMustChange.str());
    if (number(4060) || number(4064)) add(kLoginDatabase.str());
    for (const ServerMessage& message : messages) {
        if (message.number != 18456 || !explained.empty()) continue;
        add(kLoginFailed.str());
        if (const std::optional<std::string_view> meaning = LoginFailureState(message.state))
            add(LoginFailedState(message.state, *meaning));
    }
    if (!explained.empty()) return explained;
    if (number(kStrictEncryptionFinding)) return {kStrictEncryption.str()};
    // The drivers' own findings: FreeTDS's numbers (20009, 20013, 20017, 20002), Microsoft's (17 and
    // the socket errors 10061, 11001), and the time-out each names in its words.
    if (any([](const ServerMessage& m) { return HasText(m, "timeout expired") || HasText(m, "timed out"); }))
        return {kNoAnswer.str()};
    if (number(20013) || number(11001) || number(11004)) return {kNameNotResolved.str()};
    if (number(20009) || number(10061) || number(17)) return {kNothingListens.str()};
    if (number(20002) && !number(20017)) {
        if (attempt.certificateChecked) return {kCertificateRefused.str()};
        if (attempt.encryptionRequired) return {kServerCannotEncrypt.str()};
    }
    if (number(20017) || number(20002)) return {kClosedAtLogin.str()};
    return explained;
}

}  // namespace quenlor
