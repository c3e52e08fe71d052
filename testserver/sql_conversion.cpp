// Conversions between data types, from text above all: the forms the CAST and CONVERT page and the
// data type pages give for each type, their ranges, rounding and errors.
#include "testserver/sql_conversion.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "testserver/table_messages.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

[[noreturn]] void Fail(int number, std::initializer_list<std::string_view> arguments) {
    throw ConversionError(TableMessage(number, arguments));
}

std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + length > text.size()) length = 1;
        char32_t point = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = length > 1 || lead < 0x80;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        points.push_back(valid ? point : U'\uFFFD');
        i += valid ? length : 1;
    }
    return points;
}

void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (point >> 6)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text shown in a message: the value as written.
std::string SourceName(const SqlValue& from) { return from.type.Name(); }

// ---- strings

Conversion ToString(const SqlValue& from, const std::string& text, const SqlType& to) {
    (void)from;
    Conversion result;
    result.value.type = to;
    std::string converted;
    std::size_t units = 0;
    const bool single = IsCharacterType(to.kind);
    const std::size_t limit = to.length == kMaxLength || to.kind == TypeKind::Text || to.kind == TypeKind::NText ||
                                      to.kind == TypeKind::Xml || to.kind == TypeKind::SqlVariant
                                  ? SIZE_MAX
                                  : static_cast<std::size_t>(to.length);
    const std::vector<char32_t> points = DecodeUtf8(text);
    std::size_t i = 0;
    for (; i < points.size(); ++i) {
        const char32_t point = single && !InCodePage1252(points[i]) ? U'?' : points[i];
        const std::size_t width = single ? 1 : point >= 0x10000 ? 2 : 1;
        if (units + width > limit) break;
        units += width;
        AppendUtf8(converted, point);
    }
    for (std::size_t rest = i; rest < points.size(); ++rest) {
        if (points[rest] != U' ') result.truncated = true;
    }
    if (to.kind == TypeKind::Char || to.kind == TypeKind::NChar) converted.append(limit - units, ' ');
    result.value.data = std::move(converted);
    return result;
}

// ---- integers and bit

Conversion ToInteger(const SqlValue& from, const std::string& text, const SqlType& to) {
    const std::string_view trimmed = Trimmed(text);
    std::string_view digits = trimmed;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (!trimmed.empty() && !AllDigits(digits)) Fail(tmsg::kConversionFailed, {SourceName(from), text, to.Name()});
    __int128 value = 0;
    bool overflow = false;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        if (value > (static_cast<__int128>(1) << 64)) overflow = true;
    }
    if (negative) value = -value;
    __int128 low = 0, high = 0;
    switch (to.kind) {
    case TypeKind::TinyInt: low = 0; high = 255; break;
    case TypeKind::SmallInt: low = -32768; high = 32767; break;
    case TypeKind::Int: low = INT32_MIN; high = INT32_MAX; break;
    default: low = INT64_MIN; high = INT64_MAX; break;
    }
    if (overflow || value < low || value > high) {
        if (to.kind == TypeKind::Int) Fail(tmsg::kIntOverflow, {SourceName(from), text});
        if (to.kind == TypeKind::BigInt) Fail(tmsg::kConversionError, {SourceName(from), to.Name()});
        Fail(tmsg::kSmallIntegerOverflow, {SourceName(from), text, to.Name()});
    }
    Conversion result;
    result.value.type = to;
    result.value.data = std::to_string(static_cast<std::int64_t>(value));
    return result;
}

Conversion ToBit(const SqlValue& from, const std::string& text, const SqlType& to) {
    const std::string upper = UpperAscii(Trimmed(text));
    Conversion result;
    result.value.type = to;
    if (upper == "TRUE" || upper == "FALSE") {
        result.value.data = upper == "TRUE" ? "1" : "0";
        return result;
    }
    std::string_view digits = upper;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    if (!upper.empty() && !AllDigits(digits)) Fail(tmsg::kConversionFailed, {SourceName(from), text, to.Name()});
    result.value.data = digits.find_first_not_of('0') == std::string_view::npos ? "0" : "1";
    return result;
}

// ---- exact numbers: decimal, numeric, money, smallmoney

// [sign] digits [. digits], rounded half away from zero to `scale` decimals: the digits of the
// integer part and the fraction, or empty when the text is no such number.
struct ExactNumber {
    bool negative = false;
    std::string whole;     // without leading zeros
    std::string fraction;  // exactly `scale` digits
};

std::optional<ExactNumber> ReadExact(std::string_view text, int scale, bool money) {
    ExactNumber number;
    if (money && !text.empty() && text[0] == '$') text.remove_prefix(1);
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        number.negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (money && !text.empty() && text[0] == '$') text.remove_prefix(1);
    const std::size_t point = text.find('.');
    std::string whole(text.substr(0, point));
    std::string fraction(point == std::string_view::npos ? std::string_view() : text.substr(point + 1));
    if (money) whole.erase(std::remove(whole.begin(), whole.end(), ','), whole.end());
    if ((whole.empty() && fraction.empty()) || (!whole.empty() && !AllDigits(whole)) ||
        (!fraction.empty() && !AllDigits(fraction))) {
        return std::nullopt;
    }
    const bool roundUp = static_cast<int>(fraction.size()) > scale && fraction[static_cast<std::size_t>(scale)] >= '5';
    fraction.resize(static_cast<std::size_t>(scale), '0');
    std::string digits = whole + fraction;
    if (roundUp) {
        std::size_t i = digits.size();
        for (;;) {
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                break;
            }
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
                continue;
            }
            ++digits[i];
            break;
        }
    }
    number.whole = digits.substr(0, digits.size() - static_cast<std::size_t>(scale));
    number.fraction = digits.substr(digits.size() - static_cast<std::size_t>(scale));
    number.whole.erase(0, std::min(number.whole.find_first_not_of('0'), number.whole.size()));
    if (number.whole.empty() && number.fraction.find_first_not_of('0') == std::string::npos) number.negative = false;
    return number;
}

std::string ExactText(const ExactNumber& number) {
    std::string text = number.negative ? "-" : "";
    text += number.whole.empty() ? "0" : number.whole;
    if (!number.fraction.empty()) text += "." + number.fraction;
    return text;
}

Conversion ToDecimal(const SqlValue& from, const std::string& text, const SqlType& to) {
    const std::optional<ExactNumber> number = ReadExact(Trimmed(text), to.scale, false);
    if (!number) Fail(tmsg::kConversionError, {SourceName(from), to.Name()});
    if (static_cast<int>(number->whole.size()) > to.precision - to.scale) {
        Fail(tmsg::kArithmeticOverflow, {SourceName(from), to.Name()});
    }
    Conversion result;
    result.value.type = to;
    result.value.data = ExactText(*number);
    return result;
}

Conversion ToMoney(const SqlValue& from, const std::string& text, const SqlType& to) {
    const std::string_view trimmed = Trimmed(text);
    Conversion result;
    result.value.type = to;
    if (trimmed.empty()) {
        result.value.data = "0.0000";
        return result;
    }
    const std::optional<ExactNumber> number = ReadExact(trimmed, 4, true);
    if (!number) Fail(tmsg::kMoneySyntax, {to.Name()});
    // money: -922,337,203,685,477.5808 to 922,337,203,685,477.5807; smallmoney: -214,748.3648 to 214,748.3647.
    const std::string limit = to.kind == TypeKind::Money ? (number->negative ? "9223372036854775808" : "9223372036854775807")
                                                         : (number->negative ? "2147483648" : "2147483647");
    const std::string digits = number->whole + number->fraction;
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) {
        Fail(tmsg::kArithmeticOverflow, {SourceName(from), to.Name()});
    }
    result.value.data = ExactText(*number);
    return result;
}

// ---- approximate numbers

std::string ShortestText(double value, bool single) {
    char text[64];
    for (int digits = single ? 6 : 15; digits <= (single ? 9 : 17); ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        const double back = std::strtod(text, nullptr);
        if (single ? static_cast<float>(back) == static_cast<float>(value) : back == value) break;
    }
    return text;
}

Conversion ToApproximate(const SqlValue& from, const std::string& text, const SqlType& to) {
    const std::string trimmed(Trimmed(text));
    Conversion result;
    result.value.type = to;
    double value = 0;
    if (!trimmed.empty()) {
        // [sign] digits [. digits] [E [sign] digits]: no hexadecimal, no words (inf, nan).
        std::size_t i = 0;
        if (trimmed[i] == '+' || trimmed[i] == '-') ++i;
        std::size_t digits = 0;
        while (i < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[i]))) ++i, ++digits;
        if (i < trimmed.size() && trimmed[i] == '.') {
            ++i;
            while (i < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[i]))) ++i, ++digits;
        }
        bool valid = digits > 0;
        if (valid && i < trimmed.size() && (trimmed[i] == 'e' || trimmed[i] == 'E')) {
            ++i;
            if (i < trimmed.size() && (trimmed[i] == '+' || trimmed[i] == '-')) ++i;
            valid = i < trimmed.size() && AllDigits(std::string_view(trimmed).substr(i));
            i = trimmed.size();
        }
        if (!valid || i != trimmed.size()) Fail(tmsg::kConversionError, {SourceName(from), to.Name()});
        value = std::strtod(trimmed.c_str(), nullptr);
        const double largest = to.kind == TypeKind::Real ? static_cast<double>(FLT_MAX) : DBL_MAX;
        if (!std::isfinite(value) || std::fabs(value) > largest) {
            Fail(tmsg::kArithmeticOverflow, {SourceName(from), to.Name()});
        }
    }
    if (to.kind == TypeKind::Real) value = static_cast<float>(value);
    if (value == 0) value = 0;  // no negative zero
    result.value.data = ShortestText(value, to.kind == TypeKind::Real);
    return result;
}

// ---- dates and times

struct DateTimeParts {
    int year = 1900, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    std::string fraction;  // the digits after the seconds' point
    bool hasDate = false, hasTime = false, hasOffset = false;
    int offsetMinutes = 0;
};

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

bool ReadNumber(std::string_view& text, int minDigits, int maxDigits, int& value) {
    int count = 0;
    value = 0;
    while (count < maxDigits && !text.empty() && text[0] >= '0' && text[0] <= '9') {
        value = value * 10 + (text[0] - '0');
        text.remove_prefix(1);
        ++count;
    }
    return count >= minDigits;
}

bool Accept(std::string_view& text, char c) {
    if (text.empty() || text[0] != c) return false;
    text.remove_prefix(1);
    return true;
}

// The forms read: yyyy-mm-dd, yyyymmdd, mm/dd/yyyy, each optionally followed by a time (after a
// space or T); a time alone hh:mi[:ss[.fffffff]]; then an offset +hh:mi, -hh:mi or Z.
std::optional<DateTimeParts> ReadDateTime(std::string_view text) {
    DateTimeParts parts;
    text = Trimmed(text);
    if (text.empty()) return parts;
    const auto readTime = [&](std::string_view& rest) {
        if (!ReadNumber(rest, 1, 2, parts.hour) || !Accept(rest, ':') || !ReadNumber(rest, 2, 2, parts.minute)) return false;
        if (Accept(rest, ':')) {
            if (!ReadNumber(rest, 2, 2, parts.second)) return false;
            if (Accept(rest, '.')) {
                while (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
                    parts.fraction.push_back(rest[0]);
                    rest.remove_prefix(1);
                }
            }
        }
        parts.hasTime = true;
        return true;
    };
    const std::size_t colon = text.find(':');
    const std::size_t dash = text.find_first_of("-/");
    const bool timeFirst = colon != std::string_view::npos && (dash == std::string_view::npos || colon < dash) &&
                           (text.size() < 8 || !AllDigits(text.substr(0, 8)));
    if (!timeFirst) {
        int first = 0;
        std::string_view probe = text;
        if (!ReadNumber(probe, 1, 8, first)) return std::nullopt;
        const std::size_t firstDigits = text.size() - probe.size();
        if (firstDigits == 8) {
            parts.year = first / 10000;
            parts.month = first / 100 % 100;
            parts.day = first % 100;
        } else if (firstDigits == 4 && Accept(probe, '-')) {
            parts.year = first;
            if (!ReadNumber(probe, 1, 2, parts.month) || !Accept(probe, '-') || !ReadNumber(probe, 1, 2, parts.day)) {
                return std::nullopt;
            }
        } else if (firstDigits <= 2 && Accept(probe, '/')) {
            parts.month = first;
            if (!ReadNumber(probe, 1, 2, parts.day) || !Accept(probe, '/') || !ReadNumber(probe, 4, 4, parts.year)) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
        parts.hasDate = true;
        text = probe;
        if (Accept(text, 'T') || Accept(text, ' ')) {
            while (Accept(text, ' ')) {
            }
            if (!text.empty() && text[0] != '+' && text[0] != '-' && text[0] != 'Z' && !readTime(text)) return std::nullopt;
        }
    } else if (!readTime(text)) {
        return std::nullopt;
    }
    while (Accept(text, ' ')) {
    }
    if (Accept(text, 'Z')) {
        parts.hasOffset = true;
    } else if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        const bool negative = text[0] == '-';
        text.remove_prefix(1);
        int hours = 0, minutes = 0;
        if (!ReadNumber(text, 2, 2, hours) || !Accept(text, ':') || !ReadNumber(text, 2, 2, minutes)) return std::nullopt;
        if (hours > 14 || minutes > 59 || (hours == 14 && minutes > 0)) return std::nullopt;
        parts.hasOffset = true;
        parts.offsetMinutes = (negative ? -1 : 1) * (hours * 60 + minutes);
    }
    if (!text.empty()) return std::nullopt;
    if (parts.month < 1 || parts.month > 12 || parts.day < 1 || parts.year < 1 ||
        parts.day > DaysInMonth(parts.year, parts.month)) {
        return std::nullopt;
    }
    if (parts.hour > 23 || parts.minute > 59 || parts.second > 59 || parts.fraction.size() > 7) return std::nullopt;
    return parts;
}

// Days since 0001-01-01 and back.
std::int64_t DayNumber(int year, int month, int day) {
    std::int64_t days = 0;
    const int y = year - 1;
    days = static_cast<std::int64_t>(y) * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    return days + day - 1;
}
void FromDayNumber(std::int64_t days, int& year, int& month, int& day) {
    year = static_cast<int>(days / 366) + 1;
    while (DayNumber(year + 1, 1, 1) <= days) ++year;
    month = 1;
    while (month < 12 && DayNumber(year, month + 1, 1) <= days) ++month;
    day = static_cast<int>(days - DayNumber(year, month, 1)) + 1;
}

std::string Two(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}
std::string DateText(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// A moment as a day number and units of 10^-scale seconds within the day, the fraction rounded to
// `scale` digits.
struct Moment {
    std::int64_t day = 0;
    std::int64_t units = 0;  // within the day
};

std::int64_t Power10(int n) {
    std::int64_t value = 1;
    while (n-- > 0) value *= 10;
    return value;
}

Moment MomentOf(const DateTimeParts& parts, int scale) {
    std::string digits = parts.fraction;
    const bool roundUp = static_cast<int>(digits.size()) > scale && digits[static_cast<std::size_t>(scale)] >= '5';
    digits.resize(static_cast<std::size_t>(scale), '0');
    std::int64_t fraction = digits.empty() ? 0 : std::stoll(digits);
    if (roundUp) ++fraction;
    const std::int64_t perSecond = Power10(scale);
    Moment moment;
    moment.day = DayNumber(parts.year, parts.month, parts.day);
    moment.units = ((parts.hour * 60 + parts.minute) * 60 + parts.second) * perSecond + fraction;
    const std::int64_t perDay = 86400 * perSecond;
    if (moment.units >= perDay) {
        moment.units -= perDay;
        ++moment.day;
    }
    return moment;
}

std::string TimeText(std::int64_t units, int scale) {
    const std::int64_t perSecond = Power10(scale);
    const std::int64_t seconds = units / perSecond;
    std::string text = Two(static_cast<int>(seconds / 3600)) + ":" + Two(static_cast<int>(seconds / 60 % 60)) + ":" +
                       Two(static_cast<int>(seconds % 60));
    if (scale > 0) {
        std::string fraction = std::to_string(units % perSecond);
        text += "." + std::string(static_cast<std::size_t>(scale) - fraction.size(), '0') + fraction;
    }
    return text;
}

std::string MomentText(const Moment& moment, int scale) {
    int year = 0, month = 0, day = 0;
    FromDayNumber(moment.day, year, month, day);
    return DateText(year, month, day) + " " + TimeText(moment.units, scale);
}

Conversion ToDateTime(const SqlValue& from, const std::string& text, const SqlType& to) {
    std::optional<DateTimeParts> parts = ReadDateTime(text);
    // datetime and smalldatetime take three digits of a second at most, and no offset.
    const bool older = to.kind == TypeKind::DateTime || to.kind == TypeKind::SmallDateTime;
    if (!parts || (older && (parts->fraction.size() > 3 || parts->hasOffset))) Fail(tmsg::kDateTimeSyntax, {});
    Conversion result;
    result.value.type = to;
    const auto outOfRange = [&] { Fail(tmsg::kDateTimeRange, {SourceName(from), to.Name()}); };
    switch (to.kind) {
    case TypeKind::Date:
        result.value.data = DateText(parts->year, parts->month, parts->day);
        return result;
    case TypeKind::Time:
        result.value.data = TimeText(MomentOf(*parts, to.scale).units, to.scale);
        return result;
    case TypeKind::DateTime2: case TypeKind::DateTimeOffset: {
        const Moment moment = MomentOf(*parts, to.scale);
        if (moment.day > DayNumber(9999, 12, 31)) outOfRange();
        std::string value = MomentText(moment, to.scale);
        if (to.kind == TypeKind::DateTimeOffset) {
            const int offset = parts->offsetMinutes;
            value += std::string(" ") + (offset < 0 ? "-" : "+") + Two(std::abs(offset) / 60) + ":" + Two(std::abs(offset) % 60);
        }
        result.value.data = value;
        return result;
    }
    case TypeKind::DateTime: {
        // Rounded to increments of .000, .003 or .007 seconds (1/300 s).
        Moment moment = MomentOf(*parts, 3);
        const std::int64_t ticks = (moment.units * 3 + 5) / 10;
        moment.units = (ticks * 10 + 1) / 3;
        if (moment.units >= 86400000) {
            moment.units -= 86400000;
            ++moment.day;
        }
        if (moment.day < DayNumber(1753, 1, 1) || moment.day > DayNumber(9999, 12, 31)) outOfRange();
        result.value.data = MomentText(moment, 3);
        return result;
    }
    default: {  // smalldatetime: to the minute, 29.998 seconds or less down, 29.999 or more up
        Moment moment = MomentOf(*parts, 3);
        std::int64_t minutes = moment.units / 60000;
        if (moment.units % 60000 >= 29999) ++minutes;
        if (minutes >= 1440) {
            minutes -= 1440;
            ++moment.day;
        }
        moment.units = minutes * 60000;
        if (moment.day < DayNumber(1900, 1, 1) || moment.day > DayNumber(2079, 6, 6)) outOfRange();
        result.value.data = MomentText(moment, 3);
        return result;
    }
    }
}

// ---- binary and uniqueidentifier

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Conversion FitBinary(std::string bytes, const SqlType& to) {
    Conversion result;
    result.value.type = to;
    if (to.kind != TypeKind::Image && to.length != kMaxLength && bytes.size() > static_cast<std::size_t>(to.length)) {
        result.truncated = true;
        bytes.resize(static_cast<std::size_t>(to.length));
    }
    if (to.kind == TypeKind::Binary) bytes.resize(static_cast<std::size_t>(to.length), '\0');
    result.value.data = std::move(bytes);
    return result;
}

Conversion ToBinary(const SqlValue& from, const std::string& text, const SqlType& to, int style) {
    std::string bytes;
    if (style == 1 || style == 2) {
        std::string_view digits = text;
        if (style == 1) {
            if (digits.size() < 2 || digits[0] != '0' || (digits[1] != 'x' && digits[1] != 'X')) {
                Fail(tmsg::kConversionError, {SourceName(from), to.Name()});
            }
            digits.remove_prefix(2);
        }
        if (digits.size() % 2 != 0) Fail(tmsg::kConversionError, {SourceName(from), to.Name()});
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            const int high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
            if (high < 0 || low < 0) Fail(tmsg::kConversionError, {SourceName(from), to.Name()});
            bytes.push_back(static_cast<char>(high * 16 + low));
        }
    } else if (IsUnicodeType(from.type.kind) || from.type.kind == TypeKind::SqlVariant) {
        // The characters' own bytes: UTF-16 little-endian for Unicode text.
        for (const char32_t point : DecodeUtf8(text)) {
            const auto unit = [&](char32_t u) {
                bytes.push_back(static_cast<char>(u & 0xFF));
                bytes.push_back(static_cast<char>((u >> 8) & 0xFF));
            };
            if (point >= 0x10000) {
                unit(0xD800 + ((point - 0x10000) >> 10));
                unit(0xDC00 + ((point - 0x10000) & 0x3FF));
            } else {
                unit(point);
            }
        }
    } else {
        for (const char32_t point : DecodeUtf8(text)) {
            bytes.push_back(static_cast<char>(point < 0x100 ? point : U'?'));
        }
    }
    return FitBinary(std::move(bytes), to);
}

Conversion ToGuid(const std::string& text, const SqlType& to) {
    std::string_view guid = text;
    if (guid.size() == 38 && guid.front() == '{' && guid.back() == '}') guid = guid.substr(1, 36);
    bool valid = guid.size() == 36;
    std::string upper;
    for (std::size_t i = 0; valid && i < guid.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        valid = dash ? guid[i] == '-' : HexDigit(guid[i]) >= 0;
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(guid[i]))));
    }
    if (!valid) Fail(tmsg::kGuidSyntax, {});
    Conversion result;
    result.value.type = to;
    result.value.data = upper;
    return result;
}

}  // namespace

bool InCodePage1252(char32_t point) {
    if (point < 0x80 || (point >= 0xA0 && point <= 0xFF)) return true;
    // The five bytes 1252 leaves undefined map to the C1 controls of the same value.
    if (point == 0x81 || point == 0x8D || point == 0x8F || point == 0x90 || point == 0x9D) return true;
    static constexpr std::array<char32_t, 27> kUpper{
        0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
        0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    return std::find(kUpper.begin(), kUpper.end(), point) != kUpper.end();
}

std::string CanonicalText(const SqlValue& value) {
    if (!value.data) return {};
    if (!IsBinaryType(value.type.kind)) return *value.data;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (const char c : *value.data) {
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 0x0F]);
    }
    return text;
}

Conversion Convert(const SqlValue& from, const SqlType& to, int style) {
    // sql_variant holds no large value: (max) types, text, ntext, image and xml clash with it.
    const bool large = from.type.length == kMaxLength || from.type.kind == TypeKind::Text ||
                       from.type.kind == TypeKind::NText || from.type.kind == TypeKind::Image ||
                       from.type.kind == TypeKind::Xml;
    if (to.kind == TypeKind::SqlVariant && large) {
        throw ConversionError(TableMessage(tmsg::kOperandClash, {from.type.Definition(), to.Name()}));
    }
    if (from.IsNull()) {
        Conversion result;
        result.value.type = to;
        return result;
    }
    if (IsBinaryType(from.type.kind)) {
        if (IsBinaryType(to.kind)) return FitBinary(*from.data, to);
        throw ConversionError(TableMessage(msg::kNotSupported, {}));
    }
    // Every other value converts by its text: a string's characters, a number's or a date's canonical form.
    const std::string text = CanonicalText(from);
    switch (to.kind) {
    case TypeKind::TinyInt: case TypeKind::SmallInt: case TypeKind::Int: case TypeKind::BigInt:
        return ToInteger(from, text, to);
    case TypeKind::Bit: return ToBit(from, text, to);
    case TypeKind::Decimal: case TypeKind::Numeric: return ToDecimal(from, text, to);
    case TypeKind::Money: case TypeKind::SmallMoney: return ToMoney(from, text, to);
    case TypeKind::Real: case TypeKind::Float: return ToApproximate(from, text, to);
    case TypeKind::Date: case TypeKind::Time: case TypeKind::DateTime: case TypeKind::SmallDateTime:
    case TypeKind::DateTime2: case TypeKind::DateTimeOffset:
        return ToDateTime(from, text, to);
    case TypeKind::Binary: case TypeKind::VarBinary: case TypeKind::Image: return ToBinary(from, text, to, style);
    case TypeKind::UniqueIdentifier: return ToGuid(text, to);
    default: return ToString(from, text, to);
    }
}

}  // namespace quenlor::testserver
