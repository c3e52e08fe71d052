// The texts of the table statements' messages: numbers, severities and texts from "Database Engine
// events and errors"; states resting on memory (1 unless noted).
#include "testserver/table_messages.h"

#include <array>
#include <string>

namespace quenlor::testserver {

namespace {

struct Template {
    int number;
    int severity;
    const char* text;
};

constexpr std::array kTemplates{
    Template{tmsg::kMustBeFirstInBatch, 15, "'%1' must be the first statement in a query batch."},
    Template{tmsg::kColumnCountMismatch, 15,
             "The select list for the INSERT statement contains fewer items than the insert list. The number of "
             "SELECT values must match the number of INSERT columns."},
    Template{tmsg::kInsertCountMismatch, 15,
             "The select list for the INSERT statement contains more items than the insert list. The number of "
             "SELECT values must match the number of INSERT columns."},
    Template{tmsg::kOperandClash, 16, "Operand type clash: %1 is incompatible with %2"},
    Template{tmsg::kMoneySyntax, 16, "Cannot convert a char value to %1. The char value has incorrect syntax."},
    Template{tmsg::kDateTimeSyntax, 16, "Conversion failed when converting date and/or time from character string."},
    Template{tmsg::kDateTimeRange, 16,
             "The conversion of a %1 data type to a %2 data type resulted in an out-of-range value."},
    Template{tmsg::kSmallIntegerOverflow, 16,
             "The conversion of the %1 value '%2' overflowed an %3 column. Use a larger integer column."},
    Template{tmsg::kConversionFailed, 16, "Conversion failed when converting the %1 value '%2' to data type %3."},
    Template{tmsg::kIntOverflow, 16, "The conversion of the %1 value '%2' overflowed an int column."},
    Template{tmsg::kNotNull, 16,
             "Cannot insert the value NULL into column '%1', table '%2'; column does not allow nulls. %3 fails."},
    Template{tmsg::kDuplicateKey, 14,
             "Violation of PRIMARY KEY constraint '%1'. Cannot insert duplicate key in object '%2'. The duplicate "
             "key value is (%3)."},
    Template{tmsg::kTruncatedVerbose, 16,
             "String or binary data would be truncated in table '%1', column '%2'. Truncated value: '%3'."},
    Template{tmsg::kObjectExists, 16, "There is already an object named '%1' in the database."},
    Template{tmsg::kTypeNotFound, 16, "Column, parameter, or variable #%1: Cannot find data type %2."},
    Template{tmsg::kCannotDrop, 11, "Cannot drop the table '%1', because it does not exist or you do not have permission."},
    Template{tmsg::kStatementTerminated, 0, "The statement has been terminated."},
    Template{tmsg::kUnknownSchema, 16,
             "The specified schema name \"%1\" either does not exist or you do not have permission to use it."},
    Template{tmsg::kBulkEndOfFile, 16, "Bulk load: An unexpected end of file was encountered in the data file."},
    Template{tmsg::kBulkNoFile, 16, "Cannot bulk load. The file \"%1\" does not exist."},
    Template{tmsg::kBulkTruncation, 16, "Bulk load data conversion error (truncation) for row %1, column %2 (%3)."},
    Template{tmsg::kBulkConversion, 16,
             "Bulk load data conversion error (type mismatch or invalid character for the specified codepage) for "
             "row %1, column %2 (%3)."},
    Template{tmsg::kBulkTooManyErrors, 16, "Cannot bulk load because the maximum number of errors (%1) was exceeded."},
    Template{tmsg::kBulkCodePage, 16,
             "The bulk load failed. The codepage \"%1\" is not installed. Install the codepage and run the command "
             "again."},
    Template{tmsg::kBulkNotNull, 16,
             "The bulk load failed. Unexpected NULL value in data file row %1, column %2. The destination column "
             "(%3) is defined as NOT NULL."},
    Template{tmsg::kBulkCsvValue, 16, "Bulk load failed due to invalid column value in CSV data file %1 in row %2, column %3."},
    Template{tmsg::kConversionError, 16, "Error converting data type %1 to %2."},
    Template{tmsg::kArithmeticOverflow, 16, "Arithmetic overflow error converting %1 to data type %2."},
    Template{tmsg::kTruncated, 16, "String or binary data would be truncated."},
    Template{tmsg::kGuidSyntax, 16, "Conversion failed when converting from a character string to uniqueidentifier."},
};

}  // namespace

ServerMessage TableMessage(int number, std::initializer_list<std::string_view> arguments) {
    if (number == tmsg::kPrint) return ServerMessage{0, 1, 0, std::string(arguments.size() ? *arguments.begin() : ""), 1};
    for (const Template& entry : kTemplates) {
        if (entry.number != number) continue;
        std::string text;
        for (const char* p = entry.text; *p != '\0'; ++p) {
            if (*p == '%' && p[1] >= '1' && p[1] <= '9') {
                const std::size_t index = static_cast<std::size_t>(p[1] - '1');
                if (index < arguments.size()) text += *(arguments.begin() + index);
                ++p;
                continue;
            }
            text.push_back(*p);
        }
        return ServerMessage{number, 1, entry.severity, text, 1};
    }
    return MakeMessage(number, arguments);
}

}  // namespace quenlor::testserver
