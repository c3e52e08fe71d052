#pragma once

// A column's value in a row, read out of its record and written as text for a CSV file:
// integers and decimals exact, money with four decimals, dates ISO 8601, bit 0/1, binary as 0x
// and upper-case hex, uniqueidentifier upper-case, text as UTF-8.

#include "datafile/catalogue.h"
#include "datafile/data_file.h"
#include "datafile/record.h"

#include <string>

namespace quenlor::datafile {

struct Cell {
    enum class State { Value, Null, Unreadable };
    State state = State::Null;
    std::string text;  // the value as text; for Unreadable, why
};

Cell ReadCell(DataFile& file, const Column& column, const Record& record);
// The same into `cell`, its text's storage reused (a table's rows read one after the other).
void ReadCell(DataFile& file, const Column& column, const Record& record, Cell& cell);

// Whether this reader reads the column's type.
bool TypeRead(const Column& column);
// The column's type as a table definition writes it: "varchar(40)", "decimal(9,2)", "nvarchar(max)".
std::string TypeDefinition(const Column& column);

// The value's text from its stored bytes (the fixed or variable part of the record, or the
// whole off-row value); false when the bytes cannot be a value of the type.
bool FormatValue(const Column& column, Bytes bytes, std::string& text);

// Upper-case hex digits of the bytes, two to a byte, with no prefix.
std::string UpperHex(Bytes bytes);
// A scaled integer exactly: the decimal digits of the little-endian magnitude, the point `scale`
// digits from the right, a minus sign only before a value other than zero ("-12.3400").
std::string ScaledDecimal(bool negative, Bytes magnitude, int scale);
// The same of a signed integer (money's ten-thousandths).
std::string SignedScaled(std::int64_t value, int scale);

// A date as days since 0001-01-01 written YYYY-MM-DD.
std::string DateText(std::int64_t daysSinceYearOne);

}  // namespace quenlor::datafile
