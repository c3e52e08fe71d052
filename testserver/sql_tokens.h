#pragma once

// A batch's tokens as the server reads them: words, bracketed names, string literals, numbers and
// symbols, with blanks and comments skipped and each token's place and line kept. The batch parser
// and the table statements' parser read the same tokens.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::testserver {

enum class TokenKind { Word, Delimited, String, Number, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string value;  // the word, the name inside brackets, the literal's text, the digits, the symbol
    std::string upper;  // value upper-cased, for keywords
    std::size_t begin = 0;
    std::size_t end = 0;
    int line = 1;
};

// Every token of the batch, ended by one of kind End; throws BatchCompileError for an unclosed
// quote or bracket, an empty bracketed name and a name longer than 128 characters.
std::vector<Token> TokenizeBatch(std::string_view batch);

}  // namespace quenlor::testserver
