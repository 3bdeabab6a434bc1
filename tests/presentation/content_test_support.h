// tests/presentation/content_test_support.h: helpers of the content document tests: the
// attachment stand-ins and canonical XML of the model's tests, and a stand-in for the colour
// groups.
#pragma once

#include "presentation/content.h"
#include "tests/model/attachment_fakes.h"

#include <optional>
#include <string_view>

namespace qs::test {

class TFakeColorGroups : public IColorGroups {
public:
  std::optional<uint32_t> GroupColor(std::string_view name) const override {
    if (name == "Important") {
      return 0x000000FFu; // red, stored as 0x00BBGGRR
    }
    return std::nullopt;
  }
};

} // namespace qs::test
