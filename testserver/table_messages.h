#pragma once

// The messages of the statements that create, fill and drop user tables, from the server's
// published list of errors (the later generation's wording: BULK INSERT's CSV format came with it).

#include <initializer_list>
#include <string_view>

#include "testserver/server_messages.h"

namespace quenlor::testserver {

namespace tmsg {
inline constexpr int kPrint = 0;
inline constexpr int kOperandClash = 206;
inline constexpr int kMoneySyntax = 235;
inline constexpr int kDateTimeSyntax = 241;
inline constexpr int kDateTimeRange = 242;
inline constexpr int kSmallIntegerOverflow = 244;
inline constexpr int kConversionFailed = 245;
inline constexpr int kIntOverflow = 248;
inline constexpr int kNotNull = 515;
inline constexpr int kTypeNotFound = 2715;
inline constexpr int kDuplicateKey = 2627;
inline constexpr int kTruncatedVerbose = 2628;
inline constexpr int kObjectExists = 2714;
inline constexpr int kMustBeFirstInBatch = 111;
inline constexpr int kCannotDrop = 3701;
inline constexpr int kStatementTerminated = 3621;
inline constexpr int kSchemaExists = 2759;
inline constexpr int kUnknownSchema = 2760;
inline constexpr int kColumnCountMismatch = 120;
inline constexpr int kInsertCountMismatch = 121;
inline constexpr int kBulkEndOfFile = 4832;
inline constexpr int kBulkNoFile = 4860;
inline constexpr int kBulkTruncation = 4863;
inline constexpr int kBulkConversion = 4864;
inline constexpr int kBulkTooManyErrors = 4865;
inline constexpr int kBulkNotNull = 4869;
inline constexpr int kBulkCsvValue = 4879;
inline constexpr int kBulkCodePage = 4868;
inline constexpr int kConversionError = 8114;
inline constexpr int kArithmeticOverflow = 8115;
inline constexpr int kTruncated = 8152;
inline constexpr int kGuidSyntax = 8169;
}  // namespace tmsg

// The message with this number, its %1, %2, ... replaced by the arguments.
ServerMessage TableMessage(int number, std::initializer_list<std::string_view> arguments = {});

}  // namespace quenlor::testserver
