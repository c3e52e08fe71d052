#pragma once

// Conversions between the server's data types as CAST and CONVERT (and an INSERT's implicit
// conversion) make them, written from the CAST and CONVERT page and the data type pages.

#include <stdexcept>
#include <string>

#include "testserver/server_messages.h"
#include "testserver/sql_types.h"

namespace quenlor::testserver {

// A value that does not convert: the server's message (245, 241, 8114, 8115, 8169 ...).
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(ServerMessage message) : std::runtime_error(message.text), message_(std::move(message)) {}
    const ServerMessage& Message() const { return message_; }

private:
    ServerMessage message_;
};

struct Conversion {
    SqlValue value;
    bool truncated = false;  // characters or bytes other than trailing blanks were cut off to fit
};

// The value in the other type; `style` as CONVERT's third argument (0 when none). A string cut to a
// shorter type is marked truncated (an explicit CONVERT keeps the cut value; an INSERT refuses it).
// Throws ConversionError.
Conversion Convert(const SqlValue& from, const SqlType& to, int style = 0);

// A value as text: strings as their characters, binary types as 0x and upper-case hex, the others in
// the forms of CONVERT's style 121 (dates and times), 2 (money: four decimals) and 3 (float and real:
// every digit needed to read the value back); NULL is empty (see IsNull).
std::string CanonicalText(const SqlValue& value);

// Whether a code point has a place in code page 1252, the stand-in's only code page for char,
// varchar and text (the collation SQL_Latin1_General_CP1_CI_AS); other characters become '?'.
bool InCodePage1252(char32_t codePoint);

}  // namespace quenlor::testserver
