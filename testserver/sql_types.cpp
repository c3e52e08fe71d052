// The server's data types: their names, sizes and defaults as the data type pages describe them.
#include "testserver/sql_types.h"

#include <array>
#include <utility>

namespace quenlor::testserver {

namespace {

struct TypeName {
    std::string_view name;
    TypeKind kind;
};

constexpr std::array kTypeNames{
    TypeName{"TINYINT", TypeKind::TinyInt},       TypeName{"SMALLINT", TypeKind::SmallInt},
    TypeName{"INT", TypeKind::Int},               TypeName{"INTEGER", TypeKind::Int},
    TypeName{"BIGINT", TypeKind::BigInt},         TypeName{"BIT", TypeKind::Bit},
    TypeName{"DECIMAL", TypeKind::Decimal},       TypeName{"DEC", TypeKind::Decimal},
    TypeName{"NUMERIC", TypeKind::Numeric},       TypeName{"MONEY", TypeKind::Money},
    TypeName{"SMALLMONEY", TypeKind::SmallMoney}, TypeName{"REAL", TypeKind::Real},
    TypeName{"FLOAT", TypeKind::Float},           TypeName{"DATE", TypeKind::Date},
    TypeName{"TIME", TypeKind::Time},             TypeName{"DATETIME", TypeKind::DateTime},
    TypeName{"SMALLDATETIME", TypeKind::SmallDateTime}, TypeName{"DATETIME2", TypeKind::DateTime2},
    TypeName{"DATETIMEOFFSET", TypeKind::DateTimeOffset}, TypeName{"CHAR", TypeKind::Char},
    TypeName{"CHARACTER", TypeKind::Char},        TypeName{"VARCHAR", TypeKind::VarChar},
    TypeName{"TEXT", TypeKind::Text},             TypeName{"NCHAR", TypeKind::NChar},
    TypeName{"NVARCHAR", TypeKind::NVarChar},     TypeName{"NTEXT", TypeKind::NText},
    TypeName{"BINARY", TypeKind::Binary},         TypeName{"VARBINARY", TypeKind::VarBinary},
    TypeName{"IMAGE", TypeKind::Image},           TypeName{"UNIQUEIDENTIFIER", TypeKind::UniqueIdentifier},
    TypeName{"XML", TypeKind::Xml},               TypeName{"SQL_VARIANT", TypeKind::SqlVariant},
    TypeName{"SYSNAME", TypeKind::NVarChar},
};

}  // namespace

bool IsCharacterType(TypeKind kind) {
    return kind == TypeKind::Char || kind == TypeKind::VarChar || kind == TypeKind::Text;
}
bool IsUnicodeType(TypeKind kind) {
    return kind == TypeKind::NChar || kind == TypeKind::NVarChar || kind == TypeKind::NText || kind == TypeKind::Xml;
}
bool IsStringType(TypeKind kind) { return IsCharacterType(kind) || IsUnicodeType(kind) || kind == TypeKind::SqlVariant; }
bool IsBinaryType(TypeKind kind) {
    return kind == TypeKind::Binary || kind == TypeKind::VarBinary || kind == TypeKind::Image;
}
bool IsIntegerType(TypeKind kind) {
    return kind == TypeKind::TinyInt || kind == TypeKind::SmallInt || kind == TypeKind::Int || kind == TypeKind::BigInt;
}

std::string SqlType::Name() const {
    switch (kind) {
    case TypeKind::TinyInt: return "tinyint";
    case TypeKind::SmallInt: return "smallint";
    case TypeKind::Int: return "int";
    case TypeKind::BigInt: return "bigint";
    case TypeKind::Bit: return "bit";
    case TypeKind::Decimal: case TypeKind::Numeric: return "numeric";
    case TypeKind::Money: return "money";
    case TypeKind::SmallMoney: return "smallmoney";
    case TypeKind::Real: return "real";
    case TypeKind::Float: return "float";
    case TypeKind::Date: return "date";
    case TypeKind::Time: return "time";
    case TypeKind::DateTime: return "datetime";
    case TypeKind::SmallDateTime: return "smalldatetime";
    case TypeKind::DateTime2: return "datetime2";
    case TypeKind::DateTimeOffset: return "datetimeoffset";
    case TypeKind::Char: return "char";
    case TypeKind::VarChar: return "varchar";
    case TypeKind::Text: return "text";
    case TypeKind::NChar: return "nchar";
    case TypeKind::NVarChar: return "nvarchar";
    case TypeKind::NText: return "ntext";
    case TypeKind::Binary: return "binary";
    case TypeKind::VarBinary: return "varbinary";
    case TypeKind::Image: return "image";
    case TypeKind::UniqueIdentifier: return "uniqueidentifier";
    case TypeKind::Xml: return "xml";
    case TypeKind::SqlVariant: return "sql_variant";
    }
    return "sql_variant";
}

std::string SqlType::Definition() const {
    switch (kind) {
    case TypeKind::Decimal: case TypeKind::Numeric:
        return (kind == TypeKind::Decimal ? "decimal(" : "numeric(") + std::to_string(precision) + "," +
               std::to_string(scale) + ")";
    case TypeKind::Time: case TypeKind::DateTime2: case TypeKind::DateTimeOffset:
        return Name() + "(" + std::to_string(scale) + ")";
    case TypeKind::Char: case TypeKind::VarChar: case TypeKind::NChar: case TypeKind::NVarChar:
    case TypeKind::Binary: case TypeKind::VarBinary:
        return Name() + "(" + (length == kMaxLength ? std::string("max") : std::to_string(length)) + ")";
    default:
        return Name();
    }
}

std::optional<SqlType> TypeByName(std::string_view upperName, const std::optional<int>& first,
                                  const std::optional<int>& second, bool inConvert, int& tooLong) {
    tooLong = 0;
    const TypeName* found = nullptr;
    for (const TypeName& known : kTypeNames) {
        if (known.name == upperName) found = &known;
    }
    if (found == nullptr) return std::nullopt;
    SqlType type;
    type.kind = found->kind;
    if (upperName == "SYSNAME") {
        type.length = 128;
        return first ? std::nullopt : std::optional<SqlType>(type);
    }
    switch (type.kind) {
    case TypeKind::Decimal: case TypeKind::Numeric:
        type.precision = first.value_or(18);
        type.scale = second.value_or(0);
        if (type.precision < 1 || type.precision > 38 || type.scale < 0 || type.scale > type.precision) return std::nullopt;
        return type;
    case TypeKind::Float:
        if (second) return std::nullopt;
        if (first && (*first < 1 || *first > 53)) return std::nullopt;
        if (first && *first <= 24) type.kind = TypeKind::Real;
        return type;
    case TypeKind::Time: case TypeKind::DateTime2: case TypeKind::DateTimeOffset:
        if (second || (first && (*first < 0 || *first > 7))) return std::nullopt;
        type.scale = first.value_or(7);
        return type;
    case TypeKind::Char: case TypeKind::VarChar: case TypeKind::Binary: case TypeKind::VarBinary:
    case TypeKind::NChar: case TypeKind::NVarChar: {
        if (second) return std::nullopt;
        const bool unicode = type.kind == TypeKind::NChar || type.kind == TypeKind::NVarChar;
        const bool variable = type.kind == TypeKind::VarChar || type.kind == TypeKind::VarBinary ||
                              type.kind == TypeKind::NVarChar;
        const int largest = unicode ? 4000 : 8000;
        if (first && *first == kMaxLength) {
            if (!variable) return std::nullopt;
            type.length = kMaxLength;
            return type;
        }
        type.length = first.value_or(inConvert ? 30 : 1);
        if (type.length < 1) return std::nullopt;
        if (type.length > largest) {
            tooLong = largest;
            return std::nullopt;
        }
        return type;
    }
    default:
        if (first || second) return std::nullopt;
        return type;
    }
}

}  // namespace quenlor::testserver
