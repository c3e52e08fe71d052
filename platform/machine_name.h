#pragma once

// This computer's name, by which a server on it may be named: a run trusts the certificate of a
// server on its own machine.

#include <string>

namespace quenlor {

// Empty when it cannot be had.
std::string MachineName();

}  // namespace quenlor
