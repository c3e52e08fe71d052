#pragma once

// The server's data types as a column or a CONVERT names them, and the values the stand-in stores.

#include <optional>
#include <string>
#include <string_view>

namespace quenlor::testserver {

enum class TypeKind {
    TinyInt, SmallInt, Int, BigInt, Bit, Decimal, Numeric, Money, SmallMoney, Real, Float,
    Date, Time, DateTime, SmallDateTime, DateTime2, DateTimeOffset,
    Char, VarChar, Text, NChar, NVarChar, NText,
    Binary, VarBinary, Image, UniqueIdentifier, Xml, SqlVariant,
};

inline constexpr int kMaxLength = -1;  // (max)

struct SqlType {
    TypeKind kind = TypeKind::NVarChar;
    int length = 0;     // characters (nchar/nvarchar too) or bytes; kMaxLength for (max)
    int precision = 0;  // decimal, numeric
    int scale = 0;      // decimal, numeric; fractional digits of time, datetime2, datetimeoffset

    // The name as the server writes it in its messages: int, nvarchar, numeric (also for decimal)...
    std::string Name() const;
    // The name with its length or precision: varchar(11), decimal(4,2), nvarchar(max).
    std::string Definition() const;
};

bool IsCharacterType(TypeKind kind);  // char, varchar, text
bool IsUnicodeType(TypeKind kind);    // nchar, nvarchar, ntext, xml
bool IsStringType(TypeKind kind);     // both of those, and sql_variant (which holds text here)
bool IsBinaryType(TypeKind kind);     // binary, varbinary, image
bool IsIntegerType(TypeKind kind);    // tinyint, smallint, int, bigint

// A type by its name (upper case) and the numbers in parentheses after it (none, one or two;
// -1 for max). `inConvert`: the defaults of CAST and CONVERT (a length of 30) rather than of a
// column (1). Empty when the name is no type; `tooLong` set to the largest size when the size
// exceeds it.
std::optional<SqlType> TypeByName(std::string_view upperName, const std::optional<int>& first,
                                  const std::optional<int>& second, bool inConvert, int& tooLong);

// A value: NULL, or its content. Strings hold their characters in UTF-8 (char padded to its length),
// binary types their bytes, every other type its canonical text (see CanonicalText in
// sql_conversion.h).
struct SqlValue {
    SqlType type;
    std::optional<std::string> data;
    bool IsNull() const { return !data.has_value(); }
};

}  // namespace quenlor::testserver
