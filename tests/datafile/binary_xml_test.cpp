// The decoder of xml values' binary form, on values of the tests' own writer: structure, names
// and namespaces, escaping, every typed value it reads, and values that lie or end too soon.
#include "datafile/binary_xml.h"
#include "tests/datafile/binary_xml_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quenlor::datafile {
namespace {

using test::BinaryXmlWriter;
using test::LittleEndian;
using test::MultiByte;

std::optional<std::string> Decode(const std::string& bytes) {
    std::string text;
    if (!BinaryXmlToText(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), text)) return std::nullopt;
    return text;
}

std::string Hex(std::initializer_list<int> bytes) {
    std::string out;
    for (const int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

// <a>VALUE</a> with the value one typed token and its bytes.
std::string TypedIn(std::uint8_t token, const std::string& bytes, int version = 1) {
    BinaryXmlWriter w(version);
    const std::uint32_t a = w.qname("a");
    w.element(a).typed(token, bytes).endElement();
    return w.bytes();
}

struct Case {
    const char* name;
    std::function<std::string()> bytes;
    std::optional<std::string> text;  // nullopt: unreadable
};

void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> text = Decode(c.bytes());
    if (!c.text) {
        EXPECT_FALSE(text) << *text;
    } else {
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, *c.text);
    }
}

TEST(BinaryXml, StructureNamesAndEscaping) {
    const Case cases[] = {
        {"header only", [] { return BinaryXmlWriter().bytes(); }, ""},
        {"version 2 header", [] { return BinaryXmlWriter(2).bytes(); }, ""},
        {"the published example",
         [] {
             return Hex({0xDF, 0xFF, 0x01, 0xB0, 0x04, 0xF0, 0x04, 0x72, 0, 0x6F, 0, 0x6F, 0, 0x74, 0, 0xEF, 0, 0, 1, 0xF8, 1,
                         0x11, 2, 0x0A, 0, 0x09, 0, 0xF0, 2, 0x70, 0, 0x69, 0, 0xF4, 2, 4, 0x74, 0, 0x65, 0, 0x78, 0, 0x74,
                         0, 0x11, 2, 0x0A, 0, 0x09, 0, 0xF3, 7, 0x63, 0, 0x6F, 0, 0x6D, 0, 0x6D, 0, 0x65, 0, 0x6E, 0, 0x74,
                         0, 0x11, 1, 0x0A, 0, 0xF7});
         },
         "<root>\n\t<?pi text?>\n\t<!--comment-->\n</root>"},
        {"nesting, empty elements and names used again",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a"), b = w.qname("b"), c = w.qname("c");
             w.element(a).element(b).element(c).endElement().endElement().element(b).endElement();
             w.element(b).text("x").endElement().endElement();
             return w.bytes();
         },
         "<a><b><c/></b><b/><b>x</b></a>"},
        {"attributes, one without a value",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a"), x = w.qname("x"), y = w.qname("y"), z = w.qname("z");
             w.element(a).attribute(x).text("1").attribute(y).text("two").attribute(z).endAttributes().text("t").endElement();
             return w.bytes();
         },
         "<a x=\"1\" y=\"two\" z=\"\">t</a>"},
        {"text escaped",
         [] {
             BinaryXmlWriter w;
             w.element(w.qname("a")).text("1 < 2 & 3 > 2 \"q\" 'a' cr\r lf\n tab\t").endElement();
             return w.bytes();
         },
         "<a>1 &lt; 2 &amp; 3 &gt; 2 \"q\" 'a' cr&#xD; lf\n tab\t</a>"},
        {"attribute values escaped",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a"), v = w.qname("v");
             w.element(a).attribute(v).text("<&>\"'\t\n\r").endAttributes().endElement();
             return w.bytes();
         },
         "<a v=\"&lt;&amp;&gt;&quot;'&#x9;&#xA;&#xD;\"/>"},
        {"text in pieces, a CDATA section in chunks with ]]> inside one and across two",
         [] {
             BinaryXmlWriter w;
             w.element(w.qname("a")).text("one ").ncharText("two").cdata("x]]>y").cdata("<z>]").cdata("]>").cdataEnd().endElement();
             return w.bytes();
         },
         "<a>one two<![CDATA[x]]]]><![CDATA[>y<z>]]]]><![CDATA[>]]></a>"},
        {"unicode text and names",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("客户"), n = w.qname("名");
             w.element(a).attribute(n).text("中文").endAttributes().text("\xF0\x9F\x98\x80 é").endElement();
             return w.bytes();
         },
         "<客户 名=\"中文\">\xF0\x9F\x98\x80 é</客户>"},
        {"a prefix declared by its attribute (the published names example)",
         [] {
             BinaryXmlWriter w;
             const auto e = w.qname("ns", "prefix", "localName"), d = w.qname("", "xmlns:prefix", "");
             w.element(e).attribute(d).text("ns").endAttributes().endElement();
             return w.bytes();
         },
         "<prefix:localName xmlns:prefix=\"ns\"/>"},
        {"a default namespace declared once, children in it",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("urn:x", "", "a"), b = w.qname("urn:x", "", "b"), d = w.qname("", "xmlns", "");
             w.element(a).attribute(d).text("urn:x").endAttributes().element(b).endElement().endElement();
             return w.bytes();
         },
         "<a xmlns=\"urn:x\"><b/></a>"},
        {"namespaces the names need and nothing declares are declared",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("urn:p", "p", "a"), b = w.qname("urn:d", "", "b"), c = w.qname("c");
             const auto at = w.qname("urn:q&", "q", "at");
             w.element(a).attribute(at).text("v").endAttributes();
             w.element(b).element(c).endElement().endElement().element(a).endElement().endElement();
             return w.bytes();
         },
         "<p:a q:at=\"v\" xmlns:p=\"urn:p\" xmlns:q=\"urn:q&amp;\"><b xmlns=\"urn:d\"><c xmlns=\"\"/></b><p:a/></p:a>"},
        {"the xml prefix needs no declaration",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a"), lang = w.qname("http://www.w3.org/XML/1998/namespace", "xml", "lang");
             w.element(a).attribute(lang).text("zh").endAttributes().endElement();
             return w.bytes();
         },
         "<a xml:lang=\"zh\"/>"},
        {"comments and instructions around the root, the declaration dropped, a DOCTYPE kept",
         [] {
             BinaryXmlWriter w;
             w.declaration("1.0", "utf-8", 1).comment(" c ").documentType("a", "a.dtd").instruction("go", "");
             w.element(w.qname("a")).endElement().comment("after");
             return w.bytes();
         },
         "<!-- c --><!DOCTYPE a SYSTEM \"a.dtd\"><?go?><a/><!--after-->"},
        {"a fragment: several roots and text between them",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a");
             w.element(a).endElement().text(" & ").element(a).endElement();
             return w.bytes();
         },
         "<a/> &amp; <a/>"},
        {"a nested document with names of its own",
         [] {
             BinaryXmlWriter w;
             const auto outer = w.qname("outer"), after = w.qname("after");
             w.element(outer).nest();
             const auto inner = w.qname("inner");  // index 1 again, in the nested document's table
             w.element(inner).text("i").endElement().nestEnd();
             w.element(after).endElement().element(outer).endElement().endElement();
             return w.bytes();
         },
         "<outer><inner>i</inner><after/><outer/></outer>"},
        {"names flushed and defined again from 1, an extension passed over",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a");
             w.element(a).extension("\x01\x02\x03").flushNames();
             const auto b = w.qname("b");
             w.element(b).endElement().endElement();
             return w.bytes();
         },
         "<a><b/></a>"},
        {"a typed list set apart by spaces, text joined as it is",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a"), v = w.qname("v");
             w.element(a).attribute(v).typed(0x02, LittleEndian(1, 4)).typed(0x02, LittleEndian(2, 4)).endAttributes();
             w.typed(0x02, LittleEndian(3, 4)).typed(0x02, LittleEndian(4, 4)).text("x").text("y").endElement();
             return w.bytes();
         },
         "<a v=\"1 2\">3 4xy</a>"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(BinaryXml, TypedValuesAsTheirText) {
    const struct {
        const char* name;
        std::uint8_t token;
        std::string bytes;
        const char* text;
        int version = 1;
    } cases[] = {
        {"smallint", 0x01, LittleEndian(static_cast<std::uint16_t>(-2), 2), "-2"},
        {"int", 0x02, LittleEndian(static_cast<std::uint32_t>(-123456), 4), "-123456"},
        {"real", 0x03, Hex({0x00, 0x00, 0xC0, 0x3F}), "1.5"},
        {"float", 0x04, Hex({0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}), "0.1"},
        {"float infinite", 0x04, Hex({0, 0, 0, 0, 0, 0, 0xF0, 0xFF}), "-INF"},
        {"money", 0x05, LittleEndian(static_cast<std::uint64_t>(-12345678), 8), "-1234.5678"},
        {"bit", 0x06, Hex({1}), "1"},
        {"tinyint (signed)", 0x07, Hex({0xFF}), "-1"},
        {"bigint", 0x08, LittleEndian(0x8000000000000000ull, 8), "-9223372036854775808"},
        {"uuid", 0x09, Hex({0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}),
         "00112233-4455-6677-8899-AABBCCDDEEFF"},
        {"decimal (the published example)", 0x0A, Hex({0x07, 0x06, 0x04, 0x01, 0x5E, 0x0D, 0x03, 0x00}), "20.0030"},
        {"numeric negative, 16 bytes", 0x0B,
         Hex({0x13, 38, 10, 0}) + Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}),
         "-2126764793255865396646091296.4485513215"},
        {"xsd decimal below one", 0x87, Hex({0x07, 5, 5, 1, 7, 0, 0, 0}), "0.00007"},
        {"binary as base64", 0x0C, MultiByte(4) + "\xDE\xAD\xBE\xEF", "3q2+7w=="},
        {"varbinary as base64", 0x0F, MultiByte(5) + "hello", "aGVsbG8="},
        {"image as base64", 0x17, MultiByte(0), ""},
        {"xsd base64", 0x85, MultiByte(1) + "\xFF", "/w=="},
        {"xsd binhex", 0x84, MultiByte(3) + "\x42\xAC\xEF", "42ACEF"},
        {"char in code page 1252", 0x0D, MultiByte(6) + LittleEndian(1252, 4) + "\xE9\x80", "\xC3\xA9\xE2\x82\xAC"},
        {"varchar in UTF-16", 0x10, MultiByte(8) + LittleEndian(1200, 4) + test::Utf16Le("中a"), "中a"},
        {"text in code page 936", 0x16, MultiByte(8) + LittleEndian(936, 4) + "\xD6\xD0\xCE\xC4", "中文"},
        {"nchar", 0x0E, MultiByte(2) + test::Utf16Le("<é"), "&lt;é"},
        {"ntext", 0x18, MultiByte(1) + test::Utf16Le("&"), "&amp;"},
        {"datetime", 0x12, LittleEndian(36524, 4) + LittleEndian(299, 4), "2000-01-01T00:00:00.997"},
        {"datetime before 1900", 0x12, LittleEndian(static_cast<std::uint32_t>(-1), 4) + LittleEndian(25919999, 4),
         "1899-12-31T23:59:59.997"},
        {"smalldatetime", 0x13, LittleEndian(1, 2) + LittleEndian(61, 2), "1900-01-02T01:01:00"},
        {"smallmoney", 0x14, LittleEndian(10000, 4), "1.0000"},
        {"udt as base64", 0x1B, MultiByte(2) + "\x01\x02", "AQI="},
        {"xsd boolean false", 0x86, Hex({0}), "false"},
        {"xsd boolean true", 0x86, Hex({2}), "true"},
        {"xsd unsigned byte", 0x88, Hex({0xFF}), "255"},
        {"xsd unsigned short", 0x89, LittleEndian(65535, 2), "65535"},
        {"xsd unsigned int", 0x8A, LittleEndian(4294967295u, 4), "4294967295"},
        {"xsd unsigned long", 0x8B, LittleEndian(18446744073709551615ull, 8), "18446744073709551615"},
        // 2003-11-09 at zone -04:30: TimeZoneAdj +270.
        {"xsd date with a zone", 0x83,
         LittleEndian(1 + 4 * ((60 * 14 + 270) + 60 * 29 * (9 - 1 + 31 * (11 - 1 + 12 * (2003 + 9999ull)))), 8), "2003-11-09-04:30"},
        {"xsd date in UTC", 0x83, LittleEndian(1 + 4 * ((60 * 14) + 60 * 29 * (0 + 31 * (0 + 12 * (1 + 9999ull)))), 8), "0001-01-01Z"},
        {"xsd dateTime", 0x82,
         LittleEndian(2 + 4 * (5 + 1000 * (6 + 60 * (7 + 60 * (8 + 24 * (29 - 1 + 31 * (2 - 1 + 12 * (2004 + 9999ull))))))), 8),
         "2004-02-29T08:07:06.005Z"},
        {"xsd time", 0x81, LittleEndian(4 * (0 + 1000 * (59 + 60 * (59 + 60 * 23ull))), 8), "23:59:59Z"},
        {"date", 0x7F, LittleEndian(730119, 3), "2000-01-01", 2},
        {"datetime2 of precision 7", 0x7E, Hex({7}) + LittleEndian(123456789012ull, 5) + LittleEndian(730119, 3),
         "2000-01-01T03:25:45.6789012", 2},
        {"time of precision 0", 0x7D, Hex({0}) + LittleEndian(3723, 3) + LittleEndian(693595, 3), "01:02:03", 2},
        {"datetimeoffset: stored in UTC, written local", 0x7B,
         Hex({3}) + LittleEndian(0, 4) + LittleEndian(730119, 3) + LittleEndian(static_cast<std::uint16_t>(-90), 2),
         "1999-12-31T22:30:00.000-01:30", 2},
        {"dateoffset", 0x7C, Hex({0}) + LittleEndian(0, 3) + LittleEndian(730119, 3) + LittleEndian(480, 2), "2000-01-01+08:00", 2},
        {"timeoffset", 0x7A, Hex({0}) + LittleEndian(3600, 3) + LittleEndian(693595, 3) + LittleEndian(0, 2), "01:00:00Z", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> text = Decode(TypedIn(c.token, c.bytes, c.version));
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, std::string("<a>") + c.text + "</a>");
    }

    // A qualified name as a value: its prefix and local name.
    BinaryXmlWriter w;
    const auto a = w.qname("a"), value = w.qname("urn:t", "t", "v");
    w.element(a).typed(0x8C, MultiByte(value)).endElement();
    EXPECT_EQ(Decode(w.bytes()), std::optional<std::string>("<a>t:v</a>"));
}

// A value that lies anywhere is unreadable as a whole: never text written half.
TEST(BinaryXml, LyingOrShortValuesAreUnreadable) {
    const Case cases[] = {
        {"no bytes", [] { return std::string(); }, std::nullopt},
        {"another signature", [] { return Hex({0xDF, 0xFE, 1, 0xB0, 4}); }, std::nullopt},
        {"an unknown version", [] { return Hex({0xDF, 0xFF, 3, 0xB0, 4}); }, std::nullopt},
        {"another encoding", [] { return Hex({0xDF, 0xFF, 1, 0xE9, 0xFD}); }, std::nullopt},
        {"a text longer than the bytes",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a");
             return w.element(a).raw("\x11\x7F").raw(test::Utf16Le("abc")).endElement().bytes();
         },
         std::nullopt},
        {"a length of six bytes",
         [] { return BinaryXmlWriter().raw("\xF0\x81\x81\x81\x81\x81\x01").bytes(); }, std::nullopt},
        {"a length past 2^31",
         [] { return BinaryXmlWriter().raw("\xF0\xFF\xFF\xFF\xFF\x0F").bytes(); }, std::nullopt},
        {"a 64-bit length with bits past 64",
         [] { return TypedIn(0x11, std::string(9, '\x80') + "\x02"); }, std::nullopt},
        {"a qualified name never defined", [] { return BinaryXmlWriter().element(1).endElement().bytes(); }, std::nullopt},
        {"qualified name 0",
         [] {
             BinaryXmlWriter w;
             w.qname("a");
             return w.element(0).endElement().bytes();
         },
         std::nullopt},
        {"a name never defined", [] { return BinaryXmlWriter().raw(Hex({0xEF, 0, 0, 5})).bytes(); }, std::nullopt},
        {"names flushed, then used",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a");
             return w.raw("\xE9").element(a).endElement().bytes();
         },
         std::nullopt},
        {"an element not ended",
         [] {
             BinaryXmlWriter w;
             return w.element(w.qname("a")).text("x").bytes();
         },
         std::nullopt},
        {"an end with no element", [] { return BinaryXmlWriter().endElement().bytes(); }, std::nullopt},
        {"an end of nesting with no nesting", [] { return BinaryXmlWriter().raw("\xEB").bytes(); }, std::nullopt},
        {"attributes not ended",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a"), x = w.qname("x");
             return w.element(a).attribute(x).text("1").element(a).endElement().endElement().bytes();
         },
         std::nullopt},
        {"an end of attributes without attributes",
         [] {
             BinaryXmlWriter w;
             return w.element(w.qname("a")).endAttributes().endElement().bytes();
         },
         std::nullopt},
        {"a token of no kind", [] { return TypedIn(0x20, ""); }, std::nullopt},
        {"a typed token this reader does not know", [] { return TypedIn(0x15, LittleEndian(0, 4)); }, std::nullopt},
        {"a decimal of another length", [] { return TypedIn(0x0A, Hex({0x08, 6, 4, 1, 0x5E, 0x0D, 0x03, 0x00, 0})); }, std::nullopt},
        {"a decimal of sign 2", [] { return TypedIn(0x0A, Hex({0x07, 6, 4, 2, 0x5E, 0x0D, 0x03, 0x00})); }, std::nullopt},
        {"a decimal's scale above its precision", [] { return TypedIn(0x0A, Hex({0x07, 3, 4, 1, 1, 0, 0, 0})); }, std::nullopt},
        {"a datetime past midnight", [] { return TypedIn(0x12, LittleEndian(0, 4) + LittleEndian(25920000, 4)); }, std::nullopt},
        {"an int cut short", [] { return BinaryXmlWriter().raw(Hex({0x02, 1, 0})).bytes(); }, std::nullopt},
        {"an xsd date of February 30",
         [] { return TypedIn(0x83, LittleEndian(1 + 4 * ((60 * 14) + 60 * 29 * (29 + 31 * (1 + 12 * (2001 + 9999ull)))), 8)); },
         std::nullopt},
        {"an xsd dateTime marked as a date", [] { return TypedIn(0x82, LittleEndian(1, 8)); }, std::nullopt},
        {"a time of precision 8", [] { return TypedIn(0x7D, Hex({8}) + LittleEndian(0, 5) + LittleEndian(0, 3), 2); }, std::nullopt},
        {"a zone of 15 hours",
         [] { return TypedIn(0x7B, Hex({0}) + LittleEndian(0, 3) + LittleEndian(0, 3) + LittleEndian(900, 2), 2); }, std::nullopt},
        {"an unpaired surrogate", [] { return TypedIn(0x11, MultiByte(1) + LittleEndian(0xD800, 2)); }, std::nullopt},
        {"a control character", [] { return TypedIn(0x11, MultiByte(1) + LittleEndian(0x01, 2)); }, std::nullopt},
        {"a code page not known", [] { return TypedIn(0x0D, MultiByte(5) + LittleEndian(12345, 4) + "\xE9"); }, std::nullopt},
        {"code page text shorter than its code page", [] { return TypedIn(0x0D, MultiByte(3) + LittleEndian(1252, 4)); }, std::nullopt},
        {"a comment holding --",
         [] { return BinaryXmlWriter().comment("a--b").bytes(); }, std::nullopt},
        {"a name that cannot stand in a tag",
         [] {
             BinaryXmlWriter w;
             return w.element(w.qname("a b")).endElement().bytes();
         },
         std::nullopt},
        {"a name beginning with a digit",
         [] {
             BinaryXmlWriter w;
             return w.element(w.qname("1a")).endElement().bytes();
         },
         std::nullopt},
        {"a colon in a local name",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a"), x = w.qname("x:y");
             return w.element(a).attribute(x).text("v").endAttributes().endElement().bytes();
         },
         std::nullopt},
        {"a prefix without a namespace",
         [] {
             BinaryXmlWriter w;
             return w.element(w.qname("", "p", "a")).endElement().bytes();
         },
         std::nullopt},
        {"one prefix bound to two namespaces in one element",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("urn:1", "p", "a"), x = w.qname("urn:2", "p", "x");
             return w.element(a).attribute(x).text("v").endAttributes().endElement().bytes();
         },
         std::nullopt},
        {"an instruction's target named xml", [] { return BinaryXmlWriter().instruction("XmL", "x").bytes(); }, std::nullopt},
        {"an instruction's target with a colon", [] { return BinaryXmlWriter().instruction("a:b", "x").bytes(); }, std::nullopt},
        {"the xml prefix bound elsewhere",
         [] {
             BinaryXmlWriter w;
             return w.element(w.qname("urn:other", "xml", "a")).endElement().bytes();
         },
         std::nullopt},
        {"a name with the xmlns prefix",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a"), x = w.qname("urn:x", "xmlns", "x");
             return w.element(a).attribute(x).text("v").endAttributes().endElement().bytes();
         },
         std::nullopt},
        {"an attribute twice",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a"), x = w.qname("x");
             return w.element(a).attribute(x).text("1").attribute(x).text("2").endAttributes().endElement().bytes();
         },
         std::nullopt},
        {"one attribute twice under two prefixes of one namespace",
         [] {
             BinaryXmlWriter w;
             const auto a = w.qname("a"), x = w.qname("urn:1", "p", "x"), y = w.qname("urn:1", "q", "x");
             return w.element(a).attribute(x).text("1").attribute(y).text("2").endAttributes().endElement().bytes();
         },
         std::nullopt},
        {"a nested document not ended",
         [] {
             BinaryXmlWriter w;
             return w.element(w.qname("a")).nest().endElement().bytes();
         },
         std::nullopt},
        {"a nested document without its header",
         [] {
             BinaryXmlWriter w;
             return w.element(w.qname("a")).raw("\xEC\xEB").endElement().bytes();
         },
         std::nullopt},
        {"a DOCTYPE after the root",
         [] {
             BinaryXmlWriter w;
             w.element(w.qname("a")).endElement();
             return w.documentType("a", "a.dtd").bytes();
         },
         std::nullopt},
    };
    for (const Case& c : cases) Check(c);
}

TEST(BinaryXml, EveryCutOfAValueIsUnreadable) {
    BinaryXmlWriter w;
    const auto root = w.qname("urn:r", "r", "root"), item = w.qname("item"), id = w.qname("id");
    const std::size_t start = w.bytes().size();
    w.element(root).attribute(id).typed(0x02, LittleEndian(7, 4)).endAttributes();
    w.element(item).text("中文 & more").cdata("c").cdataEnd().comment("n").endElement();
    w.element(item).typed(0x0A, Hex({0x07, 6, 4, 1, 0x5E, 0x0D, 0x03, 0x00})).endElement().endElement();
    const std::string whole = w.bytes();
    ASSERT_EQ(Decode(whole), std::optional<std::string>("<r:root id=\"7\" xmlns:r=\"urn:r\"><item>中文 &amp; more<![CDATA[c]]><!--n--></item>"
                                                        "<item>20.0030</item></r:root>"));
    for (std::size_t length = start + 1; length < whole.size(); ++length) {
        EXPECT_FALSE(Decode(whole.substr(0, length))) << "cut at " << length;
    }
    // The same with a byte too many at the end: no token begins with it.
    EXPECT_FALSE(Decode(whole + std::string(1, '\0')));
}

TEST(BinaryXml, DepthAndNameTablesAreBounded) {
    const auto nested = [](int depth) {
        BinaryXmlWriter w;
        const auto a = w.qname("a");
        for (int i = 0; i < depth; ++i) w.element(a);
        for (int i = 0; i < depth; ++i) w.endElement();
        return w.bytes();
    };
    EXPECT_TRUE(Decode(nested(kBinaryXmlMaximumDepth - 1)));  // the document itself is one level
    EXPECT_FALSE(Decode(nested(kBinaryXmlMaximumDepth + 1)));

    const auto names = [](std::size_t count) {
        BinaryXmlWriter w;
        std::string definitions;
        for (std::size_t i = 0; i < count; ++i) definitions += Hex({0xF0, 0});  // an empty name defined again and again
        return w.raw(definitions).bytes();
    };
    EXPECT_TRUE(Decode(names(kBinaryXmlMaximumNames)));
    EXPECT_FALSE(Decode(names(kBinaryXmlMaximumNames + 1)));
}

}  // namespace
}  // namespace quenlor::datafile
