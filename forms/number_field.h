// forms/number_field.h: reading the whole numbers users type into the number fields of the
// properties windows and wizards, with the messages shown when a field is refused.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace qs {

// TNumberField is what a number field holds: Value, or Error (the message to show before the
// field gets the focus back). An empty field (blanks only) has neither: it changes nothing.
struct TNumberField {
  std::optional<int32_t> Value;
  std::string Error;

  bool Refused() const { return !Error.empty(); }
};

// ParseNumberField reads a decimal integer (surrounding blanks allowed). Text that is no
// 32-bit decimal integer gives "'<text>' is not a valid integer value"; a negative number
// when min is 0 gives "Value must not be negative"; any other number outside [min, max]
// gives "Value must be between <min> and <max>".
TNumberField ParseNumberField(std::string_view text, int32_t min = 0,
                              int32_t max = std::numeric_limits<int32_t>::max());

} // namespace qs
