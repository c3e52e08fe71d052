#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "testserver/server_generation.h"

namespace quenlor::testserver {

// A message the server sends: an ERROR token for severity above 10, an INFO token otherwise.
struct ServerMessage {
    int number = 0;
    int state = 1;
    int severity = 0;
    std::string text;
    int line = 1;

    bool IsError() const { return severity > 10; }
    // Severity 20 and above: the server ends the connection once the message is sent.
    bool EndsConnection() const { return severity >= 20; }
};

// The message with this number from the server's table, its %1, %2, ... replaced by the arguments.
// A number missing from the table gives a generic error of severity 16.
ServerMessage MakeMessage(int number, std::initializer_list<std::string_view> arguments = {});

// The same from a server of that generation: a later server's own text where its table differs.
ServerMessage MakeMessage(Generation generation, int number, std::initializer_list<std::string_view> arguments = {});

// The same from a server of that product version: a 2005 server (major version 9) keeps a few texts
// that later lists word otherwise.
ServerMessage MakeMessage(std::string_view productVersion, int number,
                          std::initializer_list<std::string_view> arguments = {});

// Numbers of the messages in the table, named for the code that raises them.
namespace msg {
inline constexpr int kIncorrectSyntax = 102;  // the later generation's syntax error
inline constexpr int kIdentifierTooLong = 103;
inline constexpr int kUnclosedQuote = 105;
inline constexpr int kColumnPrefix = 107;
inline constexpr int kTypeTooLong = 131;
inline constexpr int kUndeclaredVariable = 137;
inline constexpr int kSyntaxError = 170;
inline constexpr int kUnknownFunction = 195;
inline constexpr int kInvalidColumn = 207;
inline constexpr int kInvalidObject = 208;
inline constexpr int kUnknownType = 243;
inline constexpr int kConversionFailed = 245;
inline constexpr int kAdHocUpdates = 259;
inline constexpr int kUnknownDatabase = 911;
inline constexpr int kDatabaseSuspect = 926;
inline constexpr int kDatabaseOffline = 942;
inline constexpr int kDatabaseFilesInaccessible = 945;
inline constexpr int kDatabaseTooNew = 948;
inline constexpr int kDatabaseTooOld = 950;
inline constexpr int kLogicalIoError = 824;
inline constexpr int kEmptyName = 1038;
inline constexpr int kMirroringOrAvailabilityGroup = 1468;
inline constexpr int kDatabaseExists = 1801;
inline constexpr int kCreateDatabaseFailed = 1802;
inline constexpr int kPrimaryFileTooSmall = 1803;
inline constexpr int kCreateDatabaseAborted = 1813;
inline constexpr int kBadDbcc = 2526;
inline constexpr int kDbccCompleted = 2528;
inline constexpr int kDbccResultsFor = 2536;
inline constexpr int kDbccObjectRows = 2593;
inline constexpr int kIndexRebuilt = 2592;
inline constexpr int kUnknownProcedure = 2812;
inline constexpr int kLoginDatabase = 4060;
inline constexpr int kRebuildLogNeedsEmergency = 5023;
inline constexpr int kRebuildLogFileExists = 5025;
inline constexpr int kRebuildLogCannotActivate = 5028;
inline constexpr int kLogRebuilt = 5029;
inline constexpr int kNotExclusivelyLocked = 5030;
inline constexpr int kSingleUserAndDboUseOnly = 5066;
inline constexpr int kAlterDatabaseFailed = 5069;
inline constexpr int kDatabaseInUse = 5070;
inline constexpr int kRollingBack = 5060;
inline constexpr int kSwitchedToMaster = 5068;
inline constexpr int kDeviceActivation = 5105;
inline constexpr int kFileActivationFailure = 5111;
inline constexpr int kLogCannotBeRebuilt = 5113;
inline constexpr int kCannotOpenFile = 5120;
inline constexpr int kRebuildLogReadOnly = 5129;
inline constexpr int kCreateFileError = 5123;
inline constexpr int kFileExists = 5170;
inline constexpr int kNotPrimaryFile = 5171;
inline constexpr int kFilesDoNotMatch = 5173;
inline constexpr int kCouldNotRestart = 5181;
inline constexpr int kNewLogCreated = 5182;
inline constexpr int kRepairOfReadOnlyFiles = 5244;
inline constexpr int kChangedDatabase = 5701;
inline constexpr int kChangedLanguage = 5703;
inline constexpr int kReconfigureOverride = 5808;
inline constexpr int kWrongArguments = 8144;
inline constexpr int kErrorRepaired = 8911;
inline constexpr int kCheckFixed = 8912;
inline constexpr int kRepairFailed = 8921;
inline constexpr int kCouldNotRepair = 8922;
inline constexpr int kRepairBypassed = 8923;
inline constexpr int kPageNotProcessed = 8928;
inline constexpr int kTestFailed = 8939;
inline constexpr int kIndexWillBeRebuilt = 8945;
inline constexpr int kTableFixed = 8949;
inline constexpr int kMinimumRepairLevel = 8958;
inline constexpr int kMissingPreviousReference = 8978;
inline constexpr int kCheckFound = 8989;
inline constexpr int kTableFound = 8990;
inline constexpr int kRepairLevelInEmergency = 7901;
inline constexpr int kEmergencyRepairFailed = 7909;
inline constexpr int kPageDeallocated = 7911;
inline constexpr int kRecordDeleted = 7916;
inline constexpr int kNotSingleUser = 7919;
inline constexpr int kDetachInUse = 3703;
inline constexpr int kDetachSuspect = 3707;
inline constexpr int kDbOptionUnknownDatabase = 15010;
inline constexpr int kDbOptionUnknownOption = 15011;
inline constexpr int kUnknownOption = 15123;
inline constexpr int kDbOptionUsage = 15241;
inline constexpr int kConfigChanged = 15457;
inline constexpr int kProcedureFailed = 15627;
inline constexpr int kLoginFailed = 18456;
inline constexpr int kCertificateNotFound = 33111;
inline constexpr int kRebuildLogMemoryOptimized = 41836;
inline constexpr int kNotSupported = 50000;
}  // namespace msg

}  // namespace quenlor::testserver
