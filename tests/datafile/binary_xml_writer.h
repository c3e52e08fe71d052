#pragma once

// A writer of xml values in the server's binary form for the reader's tests, from the format's
// published description: the header, name and qualified-name definitions (each name defined once,
// then referenced), elements, attributes, text and typed values, CDATA, comments, processing
// instructions, nested documents. It writes whatever it is told, a lie included, so that the
// tests can make broken values too. It never becomes part of the reader.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace quenlor::test {

class BinaryXmlWriter {
public:
    // The header: signature, version, the UTF-16LE code page.
    explicit BinaryXmlWriter(int version = 1);

    // A qualified name by its namespace, prefix and local name: defined (its names too) the first
    // time, then the same index; its index.
    std::uint32_t qname(const std::string& uri, const std::string& prefix, const std::string& local);
    std::uint32_t qname(const std::string& local) { return qname("", "", local); }
    // A name's index, defined the first time.
    std::uint32_t name(const std::string& text);

    BinaryXmlWriter& element(std::uint32_t qname);
    BinaryXmlWriter& attribute(std::uint32_t qname);
    BinaryXmlWriter& endAttributes();
    BinaryXmlWriter& endElement();
    BinaryXmlWriter& text(const std::string& utf8);    // as the server writes text: nvarchar, a 64-bit length
    BinaryXmlWriter& ncharText(const std::string& utf8);
    BinaryXmlWriter& codePageText(std::uint8_t token, std::uint32_t codePage, const std::string& bytes);
    BinaryXmlWriter& comment(const std::string& utf8);
    BinaryXmlWriter& instruction(const std::string& target, const std::string& data);
    BinaryXmlWriter& cdata(const std::string& utf8);   // one chunk; end it with cdataEnd()
    BinaryXmlWriter& cdataEnd();
    BinaryXmlWriter& declaration(const std::string& version, const std::string& encoding, std::uint8_t standalone);
    BinaryXmlWriter& documentType(const std::string& name, const std::string& system);
    BinaryXmlWriter& flushNames();
    BinaryXmlWriter& extension(const std::string& bytes);
    // A nested document: its header, then names of its own until nestEnd().
    BinaryXmlWriter& nest(int version = 1);
    BinaryXmlWriter& nestEnd();
    // A typed value: its token and its bytes as stored.
    BinaryXmlWriter& typed(std::uint8_t token, const std::string& bytes);
    BinaryXmlWriter& raw(const std::string& bytes);

    const std::string& bytes() const { return bytes_; }

private:
    struct Scope {
        std::map<std::string, std::uint32_t> names;
        std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::uint32_t> qnames;
    };
    void header(int version);
    void textdata(const std::string& utf8);

    std::string bytes_;
    std::vector<Scope> scopes_;
};

// Multi-byte integers: seven bits a byte, the low ones first, the high bit set while more follow.
std::string MultiByte(std::uint64_t value);
// A little-endian number of `bytes` bytes.
std::string LittleEndian(std::uint64_t value, std::size_t bytes);
// UTF-16LE of UTF-8 text.
std::string Utf16Le(const std::string& utf8);

}  // namespace quenlor::test
