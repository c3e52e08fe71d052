#pragma once

// The program's errors: one general class and the database client's.

#include <stdexcept>
#include <string>

namespace quenlor {

// The program's one general error class: every error that the run time, the
// database client or the window system raises reaches a handler as one of these.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error of the database client or of the server it talks to.
class DatabaseError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace quenlor
