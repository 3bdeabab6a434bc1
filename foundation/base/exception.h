// foundation/base/exception.h: the program's error type, an exception carrying a message.
//
// Errors are raised as Exception and caught at the boundaries the design names: update
// threads put the message into a node's status text, windows show it in an "Error" box,
// storage turns it into the abort/retry/ignore prompt.
#pragma once

#include <stdexcept>
#include <string>

namespace qs {

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}

  // Message is the text shown to the user.
  std::string Message() const { return what(); }
};

} // namespace qs
