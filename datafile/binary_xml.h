#pragma once

// The server's binary form of an xml value turned back into XML text in UTF-8: elements,
// attributes, namespaces, text, CDATA, comments, processing instructions, the names defined once
// and then referenced, and the typed values written as their XML text. Every length is checked
// against the bytes there; a value that breaks the format anywhere gives no text at all.

#include "datafile/bytes.h"

#include <cstddef>
#include <string>

namespace quenlor::datafile {

// Limits that keep a lying value from making an unbounded read or text.
inline constexpr int kBinaryXmlMaximumDepth = 256;                // nested elements and documents
inline constexpr std::size_t kBinaryXmlMaximumNames = 1u << 20;   // names, and qualified names, of one table
inline constexpr std::size_t kBinaryXmlMaximumText = 1u << 30;    // bytes of the text written

// The XML text of the value in `text`; false (and `text` unspecified) when the bytes are not a
// whole value in the binary form. The XML declaration is not written (as the server writes none
// when it turns a value into text); namespace declarations the names need and the value lacks
// are added.
bool BinaryXmlToText(Bytes value, std::string& text);

}  // namespace quenlor::datafile
