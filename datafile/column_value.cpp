// A column's value read out of its record and written as CSV text.
#include "datafile/column_value.h"

#include "datafile/binary_xml.h"
#include "datafile/export_texts.h"
#include "datafile/lob.h"
#include "datafile/text_encoding.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace quenlor::datafile {

namespace {

enum SystemType : std::uint8_t {
    Image = 34, Text = 35, UniqueIdentifier = 36, Date = 40, Time = 41, DateTime2 = 42, DateTimeOffset = 43,
    TinyInt = 48, SmallInt = 52, Int = 56, SmallDateTime = 58, Real = 59, Money = 60, DateTime = 61, Float = 62,
    Variant = 98, NText = 99, Bit = 104, Decimal = 106, Numeric = 108, SmallMoney = 122, BigInt = 127,
    VarBinary = 165, VarChar = 167, Binary = 173, Char = 175, Timestamp = 189, NVarChar = 231, NChar = 239,
    Xml = 241,
};

constexpr std::int64_t kDaysYearOneTo1900 = 693595;

void PutTwo(char* at, unsigned value) {
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
}

std::string Two(unsigned value) {
    char text[2];
    PutTwo(text, value);
    return std::string(text, 2);
}

// The decimal digits of an unsigned little-endian integer of any width (decimal's up to 16 bytes),
// by long division; the 32-bit Windows build has no 128-bit integer.
std::string DecimalDigits(std::vector<std::uint8_t> magnitude) {
    std::string digits;
    for (;;) {
        bool zero = true;
        unsigned remainder = 0;
        for (std::size_t i = magnitude.size(); i-- > 0;) {
            const unsigned value = (remainder << 8) | magnitude[i];
            magnitude[i] = static_cast<std::uint8_t>(value / 10);
            remainder = value % 10;
            zero = zero && magnitude[i] == 0;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + remainder));
        if (zero) return digits;
    }
}

// An exact scaled integer: "-12.3400" for the digits 123400, scale 4, negative.
std::string Scaled(bool negative, std::string digits, int scale) {
    if (scale > 0) {
        if (digits.size() <= static_cast<std::size_t>(scale)) digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
    }
    return negative ? "-" + digits : digits;
}


template <typename Number>
std::string Shortest(Number value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// HH:MM:SS[.fraction] from units of 10^-scale seconds since midnight.
std::string TimeText(std::uint64_t units, int scale) {
    std::uint64_t perSecond = 1;
    for (int i = 0; i < scale; ++i) perSecond *= 10;
    const std::uint64_t seconds = units / perSecond;
    char text[20];
    PutTwo(text, static_cast<unsigned>(seconds / 3600 % 100));
    text[2] = ':';
    PutTwo(text + 3, static_cast<unsigned>(seconds / 60 % 60));
    text[5] = ':';
    PutTwo(text + 6, static_cast<unsigned>(seconds % 60));
    std::size_t length = 8;
    if (scale > 0) {
        text[length++] = '.';
        std::uint64_t fraction = units % perSecond;
        for (int i = scale - 1; i >= 0; --i) {
            text[length + static_cast<std::size_t>(i)] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        length += static_cast<std::size_t>(scale);
    }
    return std::string(text, length);
}

int TimeScale(const Column& column) { return column.scale <= 7 ? column.scale : 7; }

std::size_t TimeBytes(int scale) { return scale <= 2 ? 3 : scale <= 4 ? 4 : 5; }

bool CharacterText(const Column& column, Bytes bytes, std::string& text) {
    return CodePageToUtf8(column.codePage, bytes, text);
}

bool FormatVariant(Bytes bytes, std::string& text);

// Why a value could not be read: the code page of its collation unknown, or bytes that are no
// value of the type.
std::string ValueFault(const Column& column) {
    const bool eightBit = column.type == Char || column.type == VarChar || column.type == Text;
    if (eightBit && column.codePage == 0) {
        char collation[16];
        std::snprintf(collation, sizeof collation, "0x%08X", static_cast<unsigned>(column.collation));
        return ExportText::CodePageUnknown(column.name, std::string(collation));
    }
    if (eightBit) return ExportText::NotInCodePage(column.name, column.codePage);
    if (column.type == Xml) return ExportText::XmlUnreadable(column.name);
    return ExportText::ColumnUnreadable(column.name);
}

}  // namespace

std::string UpperHex(Bytes bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    }
    return text;
}

std::string ScaledDecimal(bool negative, Bytes magnitude, int scale) {
    const std::string digits = DecimalDigits(std::vector<std::uint8_t>(magnitude.begin(), magnitude.end()));
    return Scaled(negative && digits != "0", digits, scale);
}

std::string SignedScaled(std::int64_t value, int scale) {
    const bool negative = value < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return Scaled(negative, std::to_string(magnitude), scale);
}

std::string DateText(std::int64_t days) {
    // Days since 0001-01-01 to a civil date (the proleptic Gregorian calendar).
    std::int64_t z = days - 719162 + 719468;  // to days since 1970-01-01, then since 0000-03-01
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = era * 400 + yoe + (month <= 2 ? 1 : 0);
    if (year < 0 || year > 9999) return std::to_string(year) + "-" + Two(static_cast<unsigned>(month)) + "-" + Two(static_cast<unsigned>(day));
    const unsigned y = static_cast<unsigned>(year);
    char text[10];
    PutTwo(text, y / 100);
    PutTwo(text + 2, y % 100);
    text[4] = '-';
    PutTwo(text + 5, static_cast<unsigned>(month));
    text[7] = '-';
    PutTwo(text + 8, static_cast<unsigned>(day));
    return std::string(text, 10);
}

bool TypeRead(const Column& column) {
    switch (column.type) {
    case Image: case Text: case UniqueIdentifier: case Date: case Time: case DateTime2: case DateTimeOffset:
    case TinyInt: case SmallInt: case Int: case SmallDateTime: case Real: case Money: case DateTime: case Float:
    case Variant: case NText: case Bit: case Decimal: case Numeric: case SmallMoney: case BigInt:
    case VarBinary: case VarChar: case Binary: case Char: case Timestamp: case NVarChar: case NChar: case Xml:
        return !column.sparse;
    default:
        return false;
    }
}

std::string TypeDefinition(const Column& column) {
    const auto sized = [&](const char* name, int divisor) {
        if (column.length < 0) return std::string(name) + "(max)";
        return std::string(name) + "(" + std::to_string(column.length / divisor) + ")";
    };
    switch (column.type) {
    case Image: return "image";
    case Text: return "text";
    case UniqueIdentifier: return "uniqueidentifier";
    case Date: return "date";
    case Time: return "time(" + std::to_string(column.scale) + ")";
    case DateTime2: return "datetime2(" + std::to_string(column.scale) + ")";
    case DateTimeOffset: return "datetimeoffset(" + std::to_string(column.scale) + ")";
    case TinyInt: return "tinyint";
    case SmallInt: return "smallint";
    case Int: return "int";
    case SmallDateTime: return "smalldatetime";
    case Real: return "real";
    case Money: return "money";
    case DateTime: return "datetime";
    case Float: return "float";
    case Variant: return "sql_variant";
    case NText: return "ntext";
    case Bit: return "bit";
    case Decimal: return "decimal(" + std::to_string(column.precision) + "," + std::to_string(column.scale) + ")";
    case Numeric: return "numeric(" + std::to_string(column.precision) + "," + std::to_string(column.scale) + ")";
    case SmallMoney: return "smallmoney";
    case BigInt: return "bigint";
    case VarBinary: return sized("varbinary", 1);
    case VarChar: return sized("varchar", 1);
    case Binary: return sized("binary", 1);
    case Char: return sized("char", 1);
    case Timestamp: return "binary(8)";  // a server stamps its own values into a new timestamp column
    case NVarChar: return sized("nvarchar", 2);
    case NChar: return sized("nchar", 2);
    case Xml: return "xml";
    default: return "varbinary(max)";
    }
}

bool FormatValue(const Column& column, Bytes bytes, std::string& text) {
    const auto need = [&](std::size_t size) { return bytes.size() == size; };
    switch (column.type) {
    case TinyInt:
        if (!need(1)) return false;
        text = std::to_string(bytes[0]);
        return true;
    case SmallInt:
        if (!need(2)) return false;
        text = std::to_string(static_cast<std::int16_t>(Le16(bytes, 0)));
        return true;
    case Int:
        if (!need(4)) return false;
        text = std::to_string(static_cast<std::int32_t>(Le32(bytes, 0)));
        return true;
    case BigInt:
        if (!need(8)) return false;
        text = std::to_string(static_cast<std::int64_t>(Le64(bytes, 0)));
        return true;
    case Money:
        if (!need(8)) return false;
        text = SignedScaled(static_cast<std::int64_t>(Le64(bytes, 0)), 4);
        return true;
    case SmallMoney:
        if (!need(4)) return false;
        text = SignedScaled(static_cast<std::int32_t>(Le32(bytes, 0)), 4);
        return true;
    case Real: {
        if (!need(4)) return false;
        const std::uint32_t bits = Le32(bytes, 0);
        float value;
        static_assert(sizeof value == 4);
        __builtin_memcpy(&value, &bits, 4);
        text = Shortest(value);
        return true;
    }
    case Float: {
        if (!need(8)) return false;
        const std::uint64_t bits = Le64(bytes, 0);
        double value;
        __builtin_memcpy(&value, &bits, 8);
        text = Shortest(value);
        return true;
    }
    case Decimal:
    case Numeric: {
        if (bytes.size() < 5 || bytes.size() > 17 || bytes[0] > 1) return false;
        text = ScaledDecimal(bytes[0] == 0, bytes.subspan(1), column.scale);
        return true;
    }
    case DateTime: {
        if (!need(8)) return false;
        const std::int32_t days = static_cast<std::int32_t>(Le32(bytes, 4));
        const std::uint32_t ticks = Le32(bytes, 0);
        if (ticks >= 25920000) return false;
        const std::uint64_t milliseconds = (std::uint64_t{ticks} * 1000 + 150) / 300;
        text = DateText(kDaysYearOneTo1900 + days + static_cast<std::int64_t>(milliseconds / 86400000)) + " " +
               TimeText(milliseconds % 86400000, 3);
        return true;
    }
    case SmallDateTime: {
        if (!need(4)) return false;
        const std::uint16_t minutes = Le16(bytes, 0);
        if (minutes >= 1440) return false;
        text = DateText(kDaysYearOneTo1900 + Le16(bytes, 2)) + " " + TimeText(std::uint64_t{minutes} * 60, 0);
        return true;
    }
    case Date:
        if (!need(3)) return false;
        text = DateText(static_cast<std::int64_t>(Le(bytes, 0, 3)));
        return true;
    case Time: {
        const int scale = TimeScale(column);
        if (!need(TimeBytes(scale))) return false;
        text = TimeText(Le(bytes, 0, bytes.size()), scale);
        return true;
    }
    case DateTime2: {
        const int scale = TimeScale(column);
        const std::size_t timeBytes = TimeBytes(scale);
        if (!need(timeBytes + 3)) return false;
        text = DateText(static_cast<std::int64_t>(Le(bytes, timeBytes, 3))) + " " + TimeText(Le(bytes, 0, timeBytes), scale);
        return true;
    }
    case DateTimeOffset: {
        const int scale = TimeScale(column);
        const std::size_t timeBytes = TimeBytes(scale);
        if (!need(timeBytes + 5)) return false;
        std::uint64_t perSecond = 1;
        for (int i = 0; i < scale; ++i) perSecond *= 10;
        const std::int16_t offset = static_cast<std::int16_t>(Le16(bytes, timeBytes + 3));
        // Stored in UTC: the local time is the stored one moved by the offset.
        const std::int64_t perDay = static_cast<std::int64_t>(86400 * perSecond);
        std::int64_t units = static_cast<std::int64_t>(Le(bytes, 0, timeBytes)) + std::int64_t{offset} * 60 * static_cast<std::int64_t>(perSecond);
        std::int64_t days = static_cast<std::int64_t>(Le(bytes, timeBytes, 3));
        while (units < 0) { units += perDay; --days; }
        while (units >= perDay) { units -= perDay; ++days; }
        const int magnitude = offset < 0 ? -offset : offset;
        text = DateText(days) + " " + TimeText(static_cast<std::uint64_t>(units), scale) + " " + (offset < 0 ? "-" : "+") +
               Two(static_cast<unsigned>(magnitude / 60)) + ":" + Two(static_cast<unsigned>(magnitude % 60));
        return true;
    }
    case Bit:
        if (!need(1)) return false;
        text = bytes[0] ? "1" : "0";
        return true;
    case UniqueIdentifier: {
        if (!need(16)) return false;
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", Le32(bytes, 0),
                      Le16(bytes, 4), Le16(bytes, 6), bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13],
                      bytes[14], bytes[15]);
        text = buffer;
        return true;
    }
    case Binary: case VarBinary: case Image: case Timestamp:
        text = "0x" + UpperHex(bytes);
        return true;
    case Char: case VarChar: case Text:
        return CharacterText(column, bytes, text);  // 8-bit text beyond ASCII needs its code page
    case NChar: case NVarChar: case NText:
        if (bytes.size() % 2 != 0) return false;
        text = Utf16LeToUtf8(bytes);
        return true;
    case Variant:
        return FormatVariant(bytes, text);
    case Xml:
        return BinaryXmlToText(bytes, text);  // typed or untyped alike
    default:
        return false;
    }
}

namespace {

// sql_variant: the base type, a version byte, the type's properties, then the value.
bool FormatVariant(Bytes bytes, std::string& text) {
    if (bytes.size() < 2) return false;
    Column inner;
    inner.type = bytes[0];
    std::size_t properties = 0;
    switch (inner.type) {
    case Decimal: case Numeric:
        if (bytes.size() < 4) return false;
        inner.precision = bytes[2];
        inner.scale = bytes[3];
        properties = 2;
        break;
    case Time: case DateTime2: case DateTimeOffset:
        if (bytes.size() < 3) return false;
        inner.scale = bytes[2];
        properties = 1;
        break;
    case Binary: case VarBinary:
        properties = 2;
        break;
    case Char: case VarChar: case NChar: case NVarChar:
        if (bytes.size() < 9) return false;
        inner.collation = Le32(bytes, 4);
        inner.codePage = CollationCodePage(inner.collation).value_or(0);
        properties = 7;
        break;
    case Variant: case Text: case NText: case Image: case Xml:
        return false;
    default:
        break;
    }
    if (bytes.size() < 2 + properties) return false;
    return FormatValue(inner, bytes.subspan(2 + properties), text);
}

}  // namespace

Cell ReadCell(DataFile& file, const Column& column, const Record& record) {
    Cell cell;
    ReadCell(file, column, record, cell);
    return cell;
}

void ReadCell(DataFile& file, const Column& column, const Record& record, Cell& cell) {
    cell.state = Cell::State::Null;
    const auto unreadable = [&](std::string why) {
        cell.state = Cell::State::Unreadable;
        cell.text = std::move(why);
    };
    // A column added after the row was written: NULL if it may be; else its value is the default
    // kept in the catalogue, which this reader does not read (never a NULL it could not hold).
    if (column.nullBit > static_cast<int>(record.columnCount) && !column.nullable) {
        return unreadable(ExportText::ColumnAddedLater(column.name));
    }
    if (record.isNull(column.nullBit)) return;
    if (column.variable) {
        if (column.variableIndex < 1) return unreadable(ExportText::ColumnUnreadable(column.name));
        if (static_cast<std::size_t>(column.variableIndex) > record.variables.size()) return;  // trailing NULLs are not kept
        const VariableColumn& stored = record.variables[static_cast<std::size_t>(column.variableIndex) - 1];
        Bytes bytes = stored.data;
        std::string offRow;
        if (stored.complex) {
            std::string why;
            const bool lobType = column.type == Text || column.type == NText || column.type == Image;
            const bool read = lobType && bytes.size() == 16 ? ReadTextPointerValue(file, bytes, offRow, why)
                                                            : ReadOverflowValue(file, bytes, offRow, why);
            if (!read) return unreadable(column.name + ": " + why);
            bytes = Bytes(reinterpret_cast<const std::uint8_t*>(offRow.data()), offRow.size());
        }
        cell.state = Cell::State::Value;
        if (!FormatValue(column, bytes, cell.text)) unreadable(ValueFault(column));
        return;
    }
    std::size_t size = column.type == Bit ? 1 : static_cast<std::size_t>(column.length > 0 ? column.length : 0);
    if (column.fixedOffset < 4 || size == 0 || static_cast<std::size_t>(column.fixedOffset) + size > record.fixed.size()) {
        return unreadable(ExportText::ColumnUnreadable(column.name));
    }
    Bytes bytes = record.fixed.subspan(static_cast<std::size_t>(column.fixedOffset), size);
    std::uint8_t bit = 0;
    if (column.type == Bit) {
        bit = static_cast<std::uint8_t>((bytes[0] >> (column.bitPosition & 7)) & 1u);
        bytes = Bytes(&bit, 1);
    }
    cell.state = Cell::State::Value;
    if (!FormatValue(column, bytes, cell.text)) unreadable(ValueFault(column));
}

}  // namespace quenlor::datafile
