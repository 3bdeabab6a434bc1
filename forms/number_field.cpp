// forms/number_field.cpp: the number fields of the properties windows: decimal integers with
// their range, and the messages for text that is refused.
#include "forms/number_field.h"

#include "foundation/base/format.h"

#include <charconv>
#include <limits>

namespace qs {

namespace {

std::string_view Trim(std::string_view text) {
  const auto isBlank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

} // namespace

TNumberField ParseNumberField(std::string_view text, int32_t min, int32_t max) {
  const std::string_view digits = Trim(text);
  TNumberField field;
  if (digits.empty()) {
    return field;
  }
  // from_chars takes no "+" sign; a leading "+" is still a number to the user.
  std::string_view unsigned_ = digits;
  if (unsigned_.front() == '+') {
    unsigned_.remove_prefix(1);
  }
  int32_t value = 0;
  const char* end = unsigned_.data() + unsigned_.size();
  const auto [stop, error] = std::from_chars(unsigned_.data(), end, value);
  if (unsigned_.empty() || error != std::errc() || stop != end ||
      (digits.front() == '+' && unsigned_.front() == '-')) {
    field.Error = Format("'%s' is not a valid integer value", std::string(digits).c_str());
    return field;
  }
  if (value < min || value > max) {
    if (min == 0 && value < 0) {
      field.Error = "Value must not be negative";
    } else {
      field.Error = Format("Value must be between %d and %d", min, max);
    }
    return field;
  }
  field.Value = value;
  return field;
}

} // namespace qs
