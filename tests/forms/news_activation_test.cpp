// Tests of what a double-click or Enter on a news row does with the item's address.
#include "forms/news_activation.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(NewsActivationTest, ThePreferenceChoosesWhereTheAddressOpens) {
  const struct {
    int Choice;
    const char* Url;
    TNewsOpening Expected;
  } cases[] = {
      {0, "https://example.org/a", TNewsOpening::Preview},
      {2, "http://example.org/a", TNewsOpening::Preview},
      {3, "https://example.org/a", TNewsOpening::Desktop},
      {4, "FTP://example.org/a", TNewsOpening::Desktop},
      {17, "https://example.org/a", TNewsOpening::Preview}, // an unknown choice stays inside
      {4, "", TNewsOpening::Nothing},
      {4, "file:///etc/passwd", TNewsOpening::Nothing},
      {4, "javascript://x%0Aalert(1)", TNewsOpening::Nothing},
      {4, "--help", TNewsOpening::Nothing},
      {4, "https://", TNewsOpening::Nothing},
      {4, "https://example.org/a b", TNewsOpening::Nothing},
      {2, "mailto:someone@example.org", TNewsOpening::Nothing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NewsActivation(c.Choice, c.Url), c.Expected) << c.Choice << " " << c.Url;
  }
}

} // namespace
} // namespace qs
