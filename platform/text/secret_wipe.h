#pragma once

#include <cstddef>
#include <string>

namespace quenlor {

// Overwrites bytes that held a secret with zeros, in a way the compiler may not leave out.
void WipeBytes(void* bytes, std::size_t size);

// Overwrites a text that held a secret with zeros, in a way the compiler may not leave out, and
// empties it.
void WipeSecret(std::string& text);
void WipeSecret(std::u16string& text);

}  // namespace quenlor
