// The decoder of xml values' binary form: any bytes, after a valid header or none, give text or
// a refusal, never a crash, an unbounded read or text beyond the limit; text given is valid UTF-8
// without a character XML cannot hold.

#include "datafile/binary_xml.h"
#include "fuzz/fuzz_check.h"
#include "platform/text/utf16.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace quenlor::datafile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input as it is, and after the header a real value starts with, so that the fuzzer
    // need not find the header before it reaches the tokens.
    std::vector<std::uint8_t> headed{0xDF, 0xFF, 0x01, 0xB0, 0x04};
    headed.insert(headed.end(), data, data + size);
    for (const Bytes bytes : {Bytes(data, size), Bytes(headed)}) {
        std::string text;
        if (!BinaryXmlToText(bytes, text)) continue;
        QUENLOR_FUZZ_CHECK(text.size() <= kBinaryXmlMaximumText);
        QUENLOR_FUZZ_CHECK(quenlor::Utf16ToUtf8(quenlor::Utf8ToUtf16(text)) == text);
        for (const char c : text) {
            const unsigned char u = static_cast<unsigned char>(c);
            QUENLOR_FUZZ_CHECK(u >= 0x20 || u == '\t' || u == '\n' || u == '\r');
        }
    }
    return 0;
}
