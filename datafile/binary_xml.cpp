// The binary form of xml values decoded into XML text: a reader of its tokens that writes the
// text as it goes, with its tables of names and the namespaces in scope.
#include "datafile/binary_xml.h"

#include "datafile/column_value.h"
#include "datafile/text_encoding.h"
#include "platform/text/utf16.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace quenlor::datafile {

namespace {

enum Token : std::uint8_t {
    SqlSmallInt = 0x01, SqlInt = 0x02, SqlReal = 0x03, SqlFloat = 0x04, SqlMoney = 0x05, SqlBit = 0x06,
    SqlTinyInt = 0x07, SqlBigInt = 0x08, SqlUuid = 0x09, SqlDecimal = 0x0A, SqlNumeric = 0x0B, SqlBinary = 0x0C,
    SqlChar = 0x0D, SqlNChar = 0x0E, SqlVarBinary = 0x0F, SqlVarChar = 0x10, SqlNVarChar = 0x11,
    SqlDateTime = 0x12, SqlSmallDateTime = 0x13, SqlSmallMoney = 0x14, SqlText = 0x16, SqlImage = 0x17,
    SqlNText = 0x18, SqlUdt = 0x1B,
    XsdTimeOffset = 0x7A, XsdDateTimeOffset = 0x7B, XsdDateOffset = 0x7C, XsdTime2 = 0x7D, XsdDateTime2 = 0x7E,
    XsdDate2 = 0x7F, XsdTime = 0x81, XsdDateTime = 0x82, XsdDate = 0x83, XsdBinHex = 0x84, XsdBase64 = 0x85,
    XsdBoolean = 0x86, XsdDecimal = 0x87, XsdByte = 0x88, XsdUnsignedShort = 0x89, XsdUnsignedInt = 0x8A,
    XsdUnsignedLong = 0x8B, XsdQName = 0x8C,
    FlushNames = 0xE9, Extension = 0xEA, EndNest = 0xEB, Nest = 0xEC, QNameDefinition = 0xEF,
    NameDefinition = 0xF0, CdataEnd = 0xF1, Cdata = 0xF2, Comment = 0xF3, ProcessingInstruction = 0xF4,
    EndAttributes = 0xF5, Attribute = 0xF6, EndElement = 0xF7, Element = 0xF8, Subset = 0xF9, Public = 0xFA,
    System = 0xFB, DocumentType = 0xFC, Encoding = 0xFD, XmlDeclaration = 0xFE,
};

constexpr std::int64_t kDaysYearOneTo1900 = 693595;
constexpr std::int64_t kLastDay = 3652058;  // 9999-12-31 in days since 0001-01-01
constexpr const char* kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

bool IsMetadata(std::uint8_t token) {
    return token == NameDefinition || token == QNameDefinition || token == Extension || token == FlushNames;
}

// UTF-8 of UTF-16LE text that XML can hold: no unpaired surrogate, no control character but tab,
// line feed and carriage return, no U+FFFE or U+FFFF.
bool AppendUtf16(Bytes units, std::string& out) {
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        const std::uint32_t unit = Le16(units, i);
        if (unit >= 0xD800 && unit < 0xDC00) {
            if (i + 3 >= units.size()) return false;
            const std::uint32_t low = Le16(units, i + 2);
            if (low < 0xDC00 || low >= 0xE000) return false;
            AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
            i += 2;
            continue;
        }
        if (unit >= 0xDC00 && unit < 0xE000) return false;
        if ((unit < 0x20 && unit != 0x09 && unit != 0x0A && unit != 0x0D) || unit == 0xFFFE || unit == 0xFFFF) return false;
        AppendUtf8(unit, out);
    }
    return true;
}

// 8-bit text already in UTF-8: the same control characters refused.
bool XmlCharacters(const std::string& text) {
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) return false;
    }
    return true;
}

void EscapeText(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#xD;"; break;  // a parser would make a bare one a line feed
        default: out.push_back(c);
        }
    }
}

// An attribute's value between double quotes: white space other than the space kept as
// references, which a parser would otherwise make spaces.
void EscapeAttribute(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#x9;"; break;
        case '\n': out += "&#xA;"; break;
        case '\r': out += "&#xD;"; break;
        default: out.push_back(c);
        }
    }
}

bool NameStart(std::uint32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) ||
           (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool NameCharacter(std::uint32_t c) {
    return NameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
           c == 0x203F || c == 0x2040;
}

// Whether UTF-8 text (as this decoder writes it) is an XML name; with `colons`, a name with colons.
bool XmlName(const std::string& name, bool colons) {
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char lead = static_cast<unsigned char>(name[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < name.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        const bool allowed = c == ':' ? colons : i == 0 ? NameStart(c) : NameCharacter(c);
        if (!allowed) return false;
        i += length;
    }
    return true;
}

// A prefix: none, or a name without colons.
bool XmlPrefix(const std::string& prefix) { return prefix.empty() || XmlName(prefix, false); }

void PutDigits(std::string& out, std::uint64_t value, int width) {
    char digits[24];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = length; i < width; ++i) out.push_back('0');
    while (length > 0) out.push_back(digits[--length]);
}

// HH:MM:SS, then the fraction's digits when there are any.
void PutTime(std::string& out, std::uint64_t seconds, std::uint64_t fraction, int digits) {
    PutDigits(out, seconds / 3600, 2);
    out.push_back(':');
    PutDigits(out, seconds / 60 % 60, 2);
    out.push_back(':');
    PutDigits(out, seconds % 60, 2);
    if (digits > 0) {
        out.push_back('.');
        PutDigits(out, fraction, digits);
    }
}

// A time zone as XML Schema writes it: Z for UTC, else +HH:MM or -HH:MM.
void PutZone(std::string& out, int minutes) {
    if (minutes == 0) {
        out.push_back('Z');
        return;
    }
    out.push_back(minutes < 0 ? '-' : '+');
    const int magnitude = minutes < 0 ? -minutes : minutes;
    PutDigits(out, static_cast<std::uint64_t>(magnitude / 60), 2);
    out.push_back(':');
    PutDigits(out, static_cast<std::uint64_t>(magnitude % 60), 2);
}

bool LeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool ValidDate(std::int64_t year, std::int64_t month, std::int64_t day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    return day <= kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
}

// A year of -9999 to 9999 as XML Schema writes it: four digits at least, a minus sign before.
void PutYearMonthDay(std::string& out, std::int64_t year, std::int64_t month, std::int64_t day) {
    if (year < 0) out.push_back('-');
    PutDigits(out, static_cast<std::uint64_t>(year < 0 ? -year : year), 4);
    out.push_back('-');
    PutDigits(out, static_cast<std::uint64_t>(month), 2);
    out.push_back('-');
    PutDigits(out, static_cast<std::uint64_t>(day), 2);
}

std::string Base64(Bytes bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                    (left > 2 ? std::uint32_t{bytes[i + 2]} : 0);
        text.push_back(kAlphabet[group >> 18]);
        text.push_back(kAlphabet[(group >> 12) & 63]);
        text.push_back(left > 1 ? kAlphabet[(group >> 6) & 63] : '=');
        text.push_back(left > 2 ? kAlphabet[group & 63] : '=');
    }
    return text;
}

// A floating-point number as XML Schema writes it: the shortest digits that read back the same,
// INF, -INF and NaN.
template <typename Number>
std::string FloatingText(Number value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

struct QualifiedName {
    std::string uri;
    std::string prefix;
    std::string local;
    std::string text;   // as a tag writes it: prefix:local, or local, or (a declaration) the prefix
    bool declaration = false;  // xmlns="..." or xmlns:p="..."
};

// A qualified name as its table keeps it: the indexes of its names, so that many qualified names
// of one long name cost no more than their definitions' bytes.
struct QualifiedNameEntry {
    std::uint32_t uri = 0;
    std::uint32_t prefix = 0;
    std::uint32_t local = 0;
};

struct NameTables {
    std::vector<std::string> names{std::string()};  // index 0: the empty name
    std::vector<QualifiedNameEntry> qnames{QualifiedNameEntry()};  // index 0: none
};

class Decoder {
public:
    Decoder(Bytes in, std::string& out) : in_(in), out_(out) {}

    bool run() {
        out_.clear();
        return document(false) && at_ == in_.size();
    }

private:
    enum class Level { Root, Element, Nested };

    bool more() const { return at_ < in_.size(); }
    bool byte(std::uint8_t& value) {
        if (!more()) return false;
        value = in_[at_++];
        return true;
    }
    bool peek(std::uint8_t& value) const {
        if (!more()) return false;
        value = in_[at_];
        return true;
    }
    bool take(std::size_t count, Bytes& bytes) {
        if (count > in_.size() - at_) return false;
        bytes = in_.subspan(at_, count);
        at_ += count;
        return true;
    }
    // A multi-byte integer of at most `bytes` bytes, seven bits each, the low ones first, that
    // fits under `limit`.
    bool multiByte(std::uint64_t& value, int bytes, std::uint64_t limit) {
        value = 0;
        for (int i = 0; i < bytes; ++i) {
            std::uint8_t b;
            if (!byte(b)) return false;
            if (7 * i + 7 > 64 && (b & 0x7Fu) >> (64 - 7 * i) != 0) return false;  // bits past 64
            value |= std::uint64_t{b & 0x7Fu} << (7 * i);
            if ((b & 0x80) == 0) return value <= limit;
        }
        return false;
    }
    bool mb32(std::uint64_t& value) { return multiByte(value, 5, 0x7FFFFFFF); }
    bool mb64(std::uint64_t& value) { return multiByte(value, 10, 0x7FFFFFFFFFFFFFFF); }
    bool fixed(std::size_t count, std::uint64_t& value) {
        Bytes bytes;
        if (!take(count, bytes)) return false;
        value = Le(bytes, 0, count);
        return true;
    }
    // Text of `length` UTF-16 code units.
    bool utf16(std::uint64_t length, std::string& text) {
        Bytes units;
        if (length > (in_.size() - at_) / 2 || !take(static_cast<std::size_t>(length) * 2, units)) return false;
        text.clear();
        return AppendUtf16(units, text);
    }
    bool textdata(std::string& text) {
        std::uint64_t length;
        return mb32(length) && utf16(length, text);
    }
    bool textdata64(std::string& text) {
        std::uint64_t length;
        return mb64(length) && utf16(length, text);
    }

    NameTables& tables() { return tables_.back(); }
    bool nameIndex(std::uint32_t& index) {
        std::uint64_t value;
        if (!mb32(value) || value >= tables().names.size()) return false;
        index = static_cast<std::uint32_t>(value);
        return true;
    }
    bool name(const std::string*& found) {
        std::uint32_t index;
        if (!nameIndex(index)) return false;
        found = &tables().names[index];
        return true;
    }
    // The qualified name referenced here, its names copied out (the table may be flushed while
    // the name is in use).
    bool qname(QualifiedName& found) {
        std::uint64_t index;
        if (!mb32(index) || index == 0 || index >= tables().qnames.size()) return false;
        const QualifiedNameEntry entry = tables().qnames[static_cast<std::size_t>(index)];
        const std::vector<std::string>& names = tables().names;
        found.uri = names[entry.uri];
        found.prefix = names[entry.prefix];
        found.local = names[entry.local];
        found.declaration = found.local.empty() && found.uri.empty() &&
                            (found.prefix == "xmlns" || found.prefix.rfind("xmlns:", 0) == 0);
        found.text = found.declaration ? found.prefix : found.prefix.empty() ? found.local : found.prefix + ":" + found.local;
        return true;
    }

    bool metadata(std::uint8_t token);
    bool document(bool nested);
    bool documentType();
    bool content(Level level);
    bool element();
    bool atomicValue(std::uint8_t token, std::string& text, bool& typed);
    bool sqlTime(std::uint64_t& seconds, std::uint64_t& fraction, int& digits);

    // The start tag left open until the element is known to have content or not.
    void openContent() {
        if (startTagOpen_) {
            out_.push_back('>');
            startTagOpen_ = false;
        }
    }
    bool withinBounds() const { return out_.size() <= kBinaryXmlMaximumText; }

    // The namespace bound to a prefix where the writing is; none when nothing binds it.
    const std::string* boundUri(const std::string& prefix) const {
        for (std::size_t i = bindings_.size(); i-- > 0;) {
            if (bindings_[i].first == prefix) return &bindings_[i].second;
        }
        return nullptr;
    }

    Bytes in_;
    std::size_t at_ = 0;
    std::string& out_;
    std::vector<NameTables> tables_;
    std::vector<std::pair<std::string, std::string>> bindings_;  // prefix, namespace: the declarations in scope
    int depth_ = 0;
    bool startTagOpen_ = false;
};

bool Decoder::metadata(std::uint8_t token) {
    switch (token) {
    case NameDefinition: {
        std::string text;
        if (!textdata(text) || tables().names.size() > kBinaryXmlMaximumNames) return false;
        tables().names.push_back(std::move(text));
        return true;
    }
    case QNameDefinition: {
        QualifiedNameEntry entry;
        if (!nameIndex(entry.uri) || !nameIndex(entry.prefix) || !nameIndex(entry.local) ||
            tables().qnames.size() > kBinaryXmlMaximumNames) {
            return false;
        }
        tables().qnames.push_back(entry);
        return true;
    }
    case Extension: {
        // An application's own bytes, which a reader that does not know them passes over.
        std::uint64_t length;
        Bytes ignored;
        return mb32(length) && take(static_cast<std::size_t>(length), ignored);
    }
    case FlushNames:
        tables() = NameTables();
        return true;
    default:
        return false;
    }
}

bool Decoder::document(bool nested) {
    if (++depth_ > kBinaryXmlMaximumDepth) return false;
    std::uint8_t b0, b1, version, e0, e1;
    if (!byte(b0) || !byte(b1) || b0 != 0xDF || b1 != 0xFF) return false;
    if (!byte(version) || version > 2) return false;  // 0 is read as 1, as the server does
    if (!byte(e0) || !byte(e1) || e0 != 0xB0 || e1 != 0x04) return false;  // UTF-16LE, code page 1200
    tables_.emplace_back();

    std::uint8_t token;
    if (peek(token) && token == XmlDeclaration) {
        // Kept for the original text's sake only; the text written has no declaration.
        ++at_;
        std::string versionText, encoding;
        std::uint8_t standalone;
        if (!textdata(versionText)) return false;
        if (peek(token) && token == Encoding && (++at_, !textdata(encoding))) return false;
        if (!byte(standalone) || standalone > 2) return false;
    }
    if (!content(nested ? Level::Nested : Level::Root)) return false;
    tables_.pop_back();
    --depth_;
    return true;
}

bool Decoder::documentType() {
    std::string name, system, publicId, subset;
    bool hasSystem = false, hasPublic = false, hasSubset = false;
    std::uint8_t token;
    if (!textdata(name) || !XmlName(name, true)) return false;
    if (peek(token) && token == System && (++at_, hasSystem = true, !textdata(system))) return false;
    if (peek(token) && token == Public && (++at_, hasPublic = true, !textdata(publicId))) return false;
    if (peek(token) && token == Subset && (++at_, hasSubset = true, !textdata(subset))) return false;
    if ((system.find('"') != std::string::npos && system.find('\'') != std::string::npos) ||
        publicId.find('"') != std::string::npos) {
        return false;
    }
    const auto literal = [](const std::string& text) {
        const char quote = text.find('"') == std::string::npos ? '"' : '\'';
        return quote + text + quote;
    };
    out_ += "<!DOCTYPE " + name;
    if (hasPublic) {
        out_ += " PUBLIC " + literal(publicId) + " " + literal(system);
    } else if (hasSystem) {
        out_ += " SYSTEM " + literal(system);
    }
    if (hasSubset) out_ += " [" + subset + "]";
    out_ += ">";
    return true;
}

bool Decoder::content(Level level) {
    bool typedBefore = false;  // a typed value just written: the next is set apart by a space
    bool prologue = level == Level::Root;  // only comments, instructions and names so far: a DOCTYPE may come
    for (;;) {
        if (!withinBounds()) return false;
        std::uint8_t token;
        if (!byte(token)) return level == Level::Root;
        if (IsMetadata(token)) {
            if (!metadata(token)) return false;
            continue;
        }
        if (token != Comment && token != ProcessingInstruction) {
            const bool wasPrologue = prologue;
            prologue = false;
            if (token == DocumentType) {
                if (!wasPrologue || !documentType()) return false;
                continue;
            }
        }
        switch (token) {
        case EndElement:
            return level == Level::Element;
        case EndNest:
            return level == Level::Nested;
        case Element:
            openContent();
            if (!element()) return false;
            break;
        case Nest: {
            openContent();
            // A document of its own names, in the namespaces of the place it stands.
            if (!document(true)) return false;
            break;
        }
        case Cdata: {
            openContent();
            // One section of all its chunks; "]]>" cannot stand inside it, so the section is closed
            // and opened again around each.
            std::string section, chunk;
            std::uint8_t next = Cdata;
            while (next == Cdata) {
                if (!textdata(chunk) || out_.size() + section.size() > kBinaryXmlMaximumText) return false;
                section += chunk;
                if (!byte(next)) return false;
            }
            if (next != CdataEnd) return false;
            out_ += "<![CDATA[";
            for (std::size_t at = 0;;) {
                const std::size_t end = section.find("]]>", at);
                if (end == std::string::npos) {
                    out_.append(section, at, std::string::npos);
                    break;
                }
                out_.append(section, at, end - at);
                out_ += "]]]]><![CDATA[>";
                at = end + 3;
            }
            out_ += "]]>";
            break;
        }
        case Comment: {
            openContent();
            std::string text;
            if (!textdata(text)) return false;
            if (text.find("--") != std::string::npos || (!text.empty() && text.back() == '-')) return false;
            out_ += "<!--" + text + "-->";
            break;
        }
        case ProcessingInstruction: {
            openContent();
            const std::string* target;
            std::string data;
            if (!name(target) || !textdata(data)) return false;
            // The target a name without colons, and not "xml" in any case, which XML keeps for itself.
            const bool reserved = target->size() == 3 && (((*target)[0] | 0x20) == 'x') && (((*target)[1] | 0x20) == 'm') &&
                                  (((*target)[2] | 0x20) == 'l');
            if (!XmlName(*target, false) || reserved || data.find("?>") != std::string::npos) return false;
            out_ += "<?" + *target + (data.empty() ? "" : " " + data) + "?>";
            break;
        }
        default: {
            std::string text;
            bool typed = false;
            if (!atomicValue(token, text, typed)) return false;
            openContent();
            if (typed && typedBefore) out_.push_back(' ');
            EscapeText(out_, text);
            typedBefore = typed;
            continue;
        }
        }
        typedBefore = false;
    }
}

bool Decoder::element() {
    if (++depth_ > kBinaryXmlMaximumDepth) return false;
    QualifiedName tag;
    if (!qname(tag)) return false;
    if (tag.declaration || !XmlName(tag.local, false) || !XmlPrefix(tag.prefix)) return false;

    struct WrittenAttribute {
        QualifiedName name;
        std::string value;
    };
    std::vector<WrittenAttribute> attributes;
    std::size_t held = 0;  // the bytes of the attributes held until the tag is written: bounded as the text is
    for (;;) {
        if (out_.size() + held > kBinaryXmlMaximumText) return false;
        std::uint8_t token;
        if (!byte(token)) return false;
        if (IsMetadata(token)) {
            if (!metadata(token)) return false;
            continue;
        }
        if (token == EndAttributes && !attributes.empty()) break;
        if (token != Attribute) {
            if (!attributes.empty()) return false;  // attributes end with their own token
            --at_;  // the element's content begins
            break;
        }
        WrittenAttribute attribute;
        if (!qname(attribute.name)) return false;
        if (!attribute.name.declaration && (!XmlName(attribute.name.local, false) || !XmlPrefix(attribute.name.prefix))) {
            return false;
        }
        bool typedBefore = false;
        for (;;) {
            if (out_.size() + held + attribute.value.size() > kBinaryXmlMaximumText) return false;
            std::uint8_t next;
            if (!peek(next)) return false;
            if (IsMetadata(next)) {
                ++at_;
                if (!metadata(next)) return false;
                continue;
            }
            if (next == Attribute || next == EndAttributes) break;
            ++at_;
            std::string text;
            bool typed = false;
            if (!atomicValue(next, text, typed)) return false;
            if (typed && typedBefore) attribute.value.push_back(' ');
            attribute.value += text;
            typedBefore = typed;
        }
        held += attribute.name.text.size() + attribute.name.uri.size() + attribute.value.size();
        attributes.push_back(std::move(attribute));
    }

    // No attribute twice, by its name as written or by its namespace and local name.
    std::set<std::string> written;
    std::set<std::pair<std::string, std::string>> expanded;
    for (const WrittenAttribute& attribute : attributes) {
        if (!written.insert(attribute.name.text).second) return false;
        if (!attribute.name.declaration && !expanded.emplace(attribute.name.uri, attribute.name.local).second) return false;
    }

    // The namespaces: those the element declares, then those its names need and nothing declares.
    const std::size_t scope = bindings_.size();
    for (const WrittenAttribute& attribute : attributes) {
        if (!attribute.name.declaration) continue;
        const bool named = attribute.name.prefix != "xmlns";
        const std::string prefix = named ? attribute.name.prefix.substr(6) : std::string();
        if (named && (!XmlName(prefix, false) || attribute.value.empty() || prefix == "xmlns")) return false;
        if (prefix == "xml") {
            if (attribute.value != kXmlNamespace) return false;
            continue;  // bound everywhere already
        }
        bindings_.emplace_back(prefix, attribute.value);
    }
    std::vector<std::pair<std::string, std::string>> added;
    const auto need = [&](const QualifiedName& name, bool isElement) {
        if (name.prefix == "xml") return name.uri == kXmlNamespace;
        if (name.prefix == "xmlns") return false;  // a prefix no name may have
        if (name.prefix.empty() && !isElement) return name.uri.empty();  // an attribute without a prefix has no namespace
        if (!name.prefix.empty() && name.uri.empty()) return false;      // a prefix needs a namespace
        const std::string* bound = boundUri(name.prefix);
        if (bound ? *bound == name.uri : name.uri.empty()) return true;
        for (std::size_t i = scope; i < bindings_.size(); ++i) {
            if (bindings_[i].first == name.prefix) return false;  // one prefix, two namespaces in one element
        }
        bindings_.emplace_back(name.prefix, name.uri);
        added.emplace_back(name.prefix, name.uri);
        return true;
    };
    if (!need(tag, true)) return false;
    for (const WrittenAttribute& attribute : attributes) {
        if (!attribute.name.declaration && !need(attribute.name, false)) return false;
    }

    out_ += "<" + tag.text;
    for (const WrittenAttribute& attribute : attributes) {
        out_ += " " + attribute.name.text + "=\"";
        EscapeAttribute(out_, attribute.value);
        out_ += "\"";
    }
    for (const auto& [prefix, uri] : added) {
        out_ += prefix.empty() ? " xmlns=\"" : " xmlns:" + prefix + "=\"";
        EscapeAttribute(out_, uri);
        out_ += "\"";
    }
    startTagOpen_ = true;
    if (!content(Level::Element)) return false;
    if (startTagOpen_) {
        out_ += "/>";
        startTagOpen_ = false;
    } else {
        out_ += "</" + tag.text + ">";
    }
    bindings_.resize(scope);
    --depth_;
    return true;
}

// The time of the newer date and time types: its precision, then 3 to 5 bytes of units of
// 10^-precision seconds.
bool Decoder::sqlTime(std::uint64_t& seconds, std::uint64_t& fraction, int& digits) {
    std::uint8_t precision;
    if (!byte(precision) || precision > 7) return false;
    std::uint64_t units;
    if (!fixed(precision <= 2 ? 3 : precision <= 4 ? 4 : 5, units)) return false;
    std::uint64_t perSecond = 1;
    for (int i = 0; i < precision; ++i) perSecond *= 10;
    seconds = units / perSecond;
    fraction = units % perSecond;
    digits = precision;
    return true;
}

bool Decoder::atomicValue(std::uint8_t token, std::string& text, bool& typed) {
    typed = true;
    std::uint64_t value;
    switch (token) {
    case SqlNVarChar: case SqlNText:
        typed = false;
        return textdata64(text);
    case SqlNChar:
        typed = false;
        return textdata(text);
    case SqlChar: case SqlVarChar: case SqlText: {
        // The length counts the four bytes of the code page too.
        typed = false;
        std::uint64_t length, codePage;
        Bytes bytes;
        if (!(token == SqlChar ? mb32(length) : mb64(length)) || length < 4 || !fixed(4, codePage) ||
            !take(static_cast<std::size_t>(std::min<std::uint64_t>(length - 4, in_.size())), bytes) || bytes.size() != length - 4) {
            return false;
        }
        if (codePage == 1200) return bytes.size() % 2 == 0 && AppendUtf16(bytes, text);
        return CodePageToUtf8(static_cast<unsigned>(codePage), bytes, text) && XmlCharacters(text);
    }
    case SqlBit: case XsdByte:
        if (!fixed(1, value)) return false;
        text = std::to_string(value);
        return true;
    case SqlTinyInt:
        if (!fixed(1, value)) return false;
        text = std::to_string(static_cast<std::int8_t>(value));
        return true;
    case SqlSmallInt:
        if (!fixed(2, value)) return false;
        text = std::to_string(static_cast<std::int16_t>(value));
        return true;
    case SqlInt:
        if (!fixed(4, value)) return false;
        text = std::to_string(static_cast<std::int32_t>(value));
        return true;
    case SqlBigInt:
        if (!fixed(8, value)) return false;
        text = std::to_string(static_cast<std::int64_t>(value));
        return true;
    case XsdUnsignedShort: case XsdUnsignedInt: case XsdUnsignedLong:
        if (!fixed(token == XsdUnsignedShort ? 2 : token == XsdUnsignedInt ? 4 : 8, value)) return false;
        text = std::to_string(value);
        return true;
    case XsdBoolean:
        if (!fixed(1, value)) return false;
        text = value ? "true" : "false";
        return true;
    case SqlReal: {
        if (!fixed(4, value)) return false;
        const std::uint32_t bits = static_cast<std::uint32_t>(value);
        float number;
        std::memcpy(&number, &bits, 4);
        text = FloatingText(number);
        return true;
    }
    case SqlFloat: {
        if (!fixed(8, value)) return false;
        double number;
        std::memcpy(&number, &value, 8);
        text = FloatingText(number);
        return true;
    }
    case SqlMoney:
        if (!fixed(8, value)) return false;
        text = SignedScaled(static_cast<std::int64_t>(value), 4);
        return true;
    case SqlSmallMoney:
        if (!fixed(4, value)) return false;
        text = SignedScaled(static_cast<std::int32_t>(value), 4);
        return true;
    case SqlDecimal: case SqlNumeric: case XsdDecimal: {
        // Its length, precision, scale, sign (1 positive), then a 4-, 8-, 12- or 16-byte magnitude.
        std::uint64_t length, precision, scale, sign;
        Bytes magnitude;
        if (!mb32(length) || (length != 7 && length != 11 && length != 15 && length != 19)) return false;
        if (!fixed(1, precision) || !fixed(1, scale) || !fixed(1, sign)) return false;
        if (precision < 1 || precision > 38 || scale > precision || sign > 1 || !take(static_cast<std::size_t>(length - 3), magnitude)) return false;
        text = ScaledDecimal(sign == 0, magnitude, static_cast<int>(scale));
        return true;
    }
    case SqlUuid: {
        Bytes bytes;
        if (!take(16, bytes)) return false;
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", Le32(bytes, 0),
                      Le16(bytes, 4), Le16(bytes, 6), bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13],
                      bytes[14], bytes[15]);
        text = buffer;
        return true;
    }
    case SqlBinary: case SqlUdt: case XsdBase64: case XsdBinHex: case SqlVarBinary: case SqlImage: {
        // Binary data is written as base64 (hexadecimal digits for a value typed that way).
        std::uint64_t length;
        Bytes bytes;
        const bool wide = token == SqlVarBinary || token == SqlImage;
        if (!(wide ? mb64(length) : mb32(length)) || length > in_.size() - at_ || !take(static_cast<std::size_t>(length), bytes)) return false;
        text = token == XsdBinHex ? UpperHex(bytes) : Base64(bytes);
        return true;
    }
    case SqlDateTime: {
        // Days since 1900-01-01, then 1/300 s since midnight.
        std::uint64_t days, ticks;
        if (!fixed(4, days) || !fixed(4, ticks) || ticks >= 25920000) return false;
        const std::uint64_t milliseconds = (ticks * 1000 + 150) / 300;
        const std::int64_t day = kDaysYearOneTo1900 + static_cast<std::int32_t>(days) + static_cast<std::int64_t>(milliseconds / 86400000);
        if (day < 0 || day > kLastDay) return false;
        text = DateText(day) + "T";
        PutTime(text, milliseconds % 86400000 / 1000, milliseconds % 1000, 3);
        return true;
    }
    case SqlSmallDateTime: {
        std::uint64_t days, minutes;
        if (!fixed(2, days) || !fixed(2, minutes) || minutes >= 1440) return false;
        text = DateText(kDaysYearOneTo1900 + static_cast<std::int64_t>(days)) + "T";
        PutTime(text, minutes * 60, 0, 0);
        return true;
    }
    case XsdDate: case XsdDateTime: case XsdTime: {
        // One 8-byte number: its low two bits the kind (1 date, 2 date and time, 0 time), the
        // rest the parts in mixed radix. Date and time values carry no zone: they are UTC.
        if (!fixed(8, value)) return false;
        const unsigned kind = token == XsdDate ? 1 : token == XsdDateTime ? 2 : 0;
        if ((value & 3) != kind) return false;
        std::uint64_t rest = value >> 2;
        if (token == XsdDate) {
            const std::int64_t adjustment = static_cast<std::int64_t>(rest % (60 * 29)) - 60 * 14;
            if (adjustment > 60 * 14) return false;
            rest /= 60 * 29;
            const std::int64_t day = static_cast<std::int64_t>(rest % 31) + 1;
            const std::int64_t month = static_cast<std::int64_t>(rest / 31 % 12) + 1;
            const std::uint64_t years = rest / 31 / 12;
            if (years > 2 * 9999) return false;
            const std::int64_t year = static_cast<std::int64_t>(years) - 9999;
            if (!ValidDate(year, month, day)) return false;
            PutYearMonthDay(text, year, month, day);
            PutZone(text, static_cast<int>(-adjustment));
            return true;
        }
        const std::uint64_t milliseconds = rest % 1000;
        rest /= 1000;
        const std::uint64_t seconds = rest % 60;
        rest /= 60;
        const std::uint64_t minutes = rest % 60;
        rest /= 60;
        if (token == XsdTime) {
            if (rest >= 24) return false;
            PutTime(text, rest * 3600 + minutes * 60 + seconds, milliseconds, milliseconds ? 3 : 0);
            text.push_back('Z');
            return true;
        }
        const std::uint64_t hour = rest % 24;
        rest /= 24;
        const std::int64_t day = static_cast<std::int64_t>(rest % 31) + 1;
        const std::int64_t month = static_cast<std::int64_t>(rest / 31 % 12) + 1;
        const std::uint64_t years = rest / 31 / 12;
        if (years > 2 * 9999) return false;
        const std::int64_t year = static_cast<std::int64_t>(years) - 9999;
        if (!ValidDate(year, month, day)) return false;
        PutYearMonthDay(text, year, month, day);
        text.push_back('T');
        PutTime(text, hour * 3600 + minutes * 60 + seconds, milliseconds, milliseconds ? 3 : 0);
        text.push_back('Z');
        return true;
    }
    case XsdDate2: {
        if (!fixed(3, value) || value > static_cast<std::uint64_t>(kLastDay)) return false;
        text = DateText(static_cast<std::int64_t>(value));
        return true;
    }
    case XsdTime2: case XsdDateTime2: case XsdDateTimeOffset: case XsdDateOffset: case XsdTimeOffset: {
        std::uint64_t seconds, fraction, days;
        int digits;
        if (!sqlTime(seconds, fraction, digits) || !fixed(3, days)) return false;
        const bool zoned = token == XsdDateTimeOffset || token == XsdDateOffset || token == XsdTimeOffset;
        std::int64_t zone = 0;
        if (zoned) {
            std::uint64_t stored;
            if (!fixed(2, stored)) return false;
            zone = static_cast<std::int16_t>(stored);
            if (zone < -14 * 60 || zone > 14 * 60) return false;
        }
        // Stored in UTC when zoned: the local time is the stored one moved by the zone, a time
        // past midnight moves the date on.
        std::int64_t second = static_cast<std::int64_t>(seconds) + (token == XsdDateOffset ? 0 : zone * 60);
        std::int64_t day = static_cast<std::int64_t>(days);
        if (token != XsdDateOffset) {
            day += second >= 0 ? second / 86400 : -((-second + 86399) / 86400);
            second = ((second % 86400) + 86400) % 86400;
        }
        if (token != XsdTime2 && token != XsdTimeOffset) {
            if (day < 0 || day > kLastDay) return false;
            text = DateText(day);
            if (token != XsdDateOffset) text.push_back('T');
        }
        if (token != XsdDateOffset) PutTime(text, static_cast<std::uint64_t>(second), fraction, digits);
        if (zoned) PutZone(text, static_cast<int>(zone));
        return true;
    }
    case XsdQName: {
        QualifiedName found;
        if (!qname(found) || found.declaration) return false;
        text = found.text;
        return true;
    }
    default:
        return false;  // no token of the format, or one this reader does not know
    }
}

}  // namespace

bool BinaryXmlToText(Bytes value, std::string& text) {
    Decoder decoder(value, text);
    return decoder.run();
}

}  // namespace quenlor::datafile
