// The tests' writer of xml values in the server's binary form, from the format's description.
#include "tests/datafile/binary_xml_writer.h"

#include "platform/text/utf16.h"

namespace quenlor::test {

namespace {

enum : std::uint8_t {
    kFlush = 0xE9, kExtension = 0xEA, kEndNest = 0xEB, kNest = 0xEC, kQNameDef = 0xEF, kNameDef = 0xF0,
    kCdataEnd = 0xF1, kCdata = 0xF2, kComment = 0xF3, kInstruction = 0xF4, kEndAttributes = 0xF5,
    kAttribute = 0xF6, kEndElement = 0xF7, kElement = 0xF8, kSystem = 0xFB, kDocumentType = 0xFC,
    kEncoding = 0xFD, kDeclaration = 0xFE, kNChar = 0x0E, kNVarChar = 0x11,
};

}  // namespace

std::string MultiByte(std::uint64_t value) {
    std::string out;
    do {
        std::uint8_t low = value & 0x7F;
        value >>= 7;
        if (value) low |= 0x80;
        out.push_back(static_cast<char>(low));
    } while (value);
    return out;
}

std::string LittleEndian(std::uint64_t value, std::size_t bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
    return out;
}

std::string Utf16Le(const std::string& utf8) {
    std::string out;
    for (const char16_t unit : Utf8ToUtf16(utf8)) out += LittleEndian(unit, 2);
    return out;
}

BinaryXmlWriter::BinaryXmlWriter(int version) { header(version); }

void BinaryXmlWriter::header(int version) {
    bytes_ += "\xDF\xFF";
    bytes_.push_back(static_cast<char>(version));
    bytes_ += "\xB0\x04";
    scopes_.emplace_back();
}

// A length in UTF-16 code units (the 32- and 64-bit lengths share their form), then the units.
void BinaryXmlWriter::textdata(const std::string& utf8) {
    const std::string units = Utf16Le(utf8);
    bytes_ += MultiByte(units.size() / 2);
    bytes_ += units;
}

std::uint32_t BinaryXmlWriter::name(const std::string& text) {
    if (text.empty()) return 0;
    Scope& scope = scopes_.back();
    const auto found = scope.names.find(text);
    if (found != scope.names.end()) return found->second;
    bytes_.push_back(static_cast<char>(kNameDef));
    textdata(text);
    const std::uint32_t index = static_cast<std::uint32_t>(scope.names.size() + 1);
    scope.names[text] = index;
    return index;
}

std::uint32_t BinaryXmlWriter::qname(const std::string& uri, const std::string& prefix, const std::string& local) {
    const auto key = std::make_tuple(name(uri), name(prefix), name(local));
    Scope& scope = scopes_.back();
    const auto found = scope.qnames.find(key);
    if (found != scope.qnames.end()) return found->second;
    bytes_.push_back(static_cast<char>(kQNameDef));
    bytes_ += MultiByte(std::get<0>(key)) + MultiByte(std::get<1>(key)) + MultiByte(std::get<2>(key));
    const std::uint32_t index = static_cast<std::uint32_t>(scope.qnames.size() + 1);
    scope.qnames[key] = index;
    return index;
}

BinaryXmlWriter& BinaryXmlWriter::element(std::uint32_t qname) {
    bytes_.push_back(static_cast<char>(kElement));
    bytes_ += MultiByte(qname);
    return *this;
}
BinaryXmlWriter& BinaryXmlWriter::attribute(std::uint32_t qname) {
    bytes_.push_back(static_cast<char>(kAttribute));
    bytes_ += MultiByte(qname);
    return *this;
}
BinaryXmlWriter& BinaryXmlWriter::endAttributes() { return raw(std::string(1, static_cast<char>(kEndAttributes))); }
BinaryXmlWriter& BinaryXmlWriter::endElement() { return raw(std::string(1, static_cast<char>(kEndElement))); }
BinaryXmlWriter& BinaryXmlWriter::text(const std::string& utf8) {
    bytes_.push_back(static_cast<char>(kNVarChar));
    textdata(utf8);
    return *this;
}
BinaryXmlWriter& BinaryXmlWriter::ncharText(const std::string& utf8) {
    bytes_.push_back(static_cast<char>(kNChar));
    textdata(utf8);
    return *this;
}
BinaryXmlWriter& BinaryXmlWriter::codePageText(std::uint8_t token, std::uint32_t codePage, const std::string& bytes) {
    bytes_.push_back(static_cast<char>(token));
    bytes_ += MultiByte(bytes.size() + 4) + LittleEndian(codePage, 4) + bytes;
    return *this;
}
BinaryXmlWriter& BinaryXmlWriter::comment(const std::string& utf8) {
    bytes_.push_back(static_cast<char>(kComment));
    textdata(utf8);
    return *this;
}
BinaryXmlWriter& BinaryXmlWriter::instruction(const std::string& target, const std::string& data) {
    const std::uint32_t index = name(target);
    bytes_.push_back(static_cast<char>(kInstruction));
    bytes_ += MultiByte(index);
    textdata(data);
    return *this;
}
BinaryXmlWriter& BinaryXmlWriter::cdata(const std::string& utf8) {
    bytes_.push_back(static_cast<char>(kCdata));
    textdata(utf8);
    return *this;
}
BinaryXmlWriter& BinaryXmlWriter::cdataEnd() { return raw(std::string(1, static_cast<char>(kCdataEnd))); }
BinaryXmlWriter& BinaryXmlWriter::declaration(const std::string& version, const std::string& encoding, std::uint8_t standalone) {
    bytes_.push_back(static_cast<char>(kDeclaration));
    textdata(version);
    if (!encoding.empty()) {
        bytes_.push_back(static_cast<char>(kEncoding));
        textdata(encoding);
    }
    bytes_.push_back(static_cast<char>(standalone));
    return *this;
}
BinaryXmlWriter& BinaryXmlWriter::documentType(const std::string& name, const std::string& system) {
    bytes_.push_back(static_cast<char>(kDocumentType));
    textdata(name);
    bytes_.push_back(static_cast<char>(kSystem));
    textdata(system);
    return *this;
}
BinaryXmlWriter& BinaryXmlWriter::flushNames() {
    scopes_.back() = Scope();
    return raw(std::string(1, static_cast<char>(kFlush)));
}
BinaryXmlWriter& BinaryXmlWriter::extension(const std::string& bytes) {
    bytes_.push_back(static_cast<char>(kExtension));
    bytes_ += MultiByte(bytes.size()) + bytes;
    return *this;
}
BinaryXmlWriter& BinaryXmlWriter::nest(int version) {
    bytes_.push_back(static_cast<char>(kNest));
    header(version);
    return *this;
}
BinaryXmlWriter& BinaryXmlWriter::nestEnd() {
    scopes_.pop_back();
    return raw(std::string(1, static_cast<char>(kEndNest)));
}
BinaryXmlWriter& BinaryXmlWriter::typed(std::uint8_t token, const std::string& bytes) {
    bytes_.push_back(static_cast<char>(token));
    bytes_ += bytes;
    return *this;
}
BinaryXmlWriter& BinaryXmlWriter::raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
}

}  // namespace quenlor::test
