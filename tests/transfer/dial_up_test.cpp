// Tests of the dial-up connection: online machines never dial; an offline one that may
// dial is told that dial-up networking is unavailable.
#include "transfer/dial_up.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qs {
namespace {

using ::testing::ElementsAre;

TEST(DialUpTest, DialsOnlyWhenOfflineAllowedAndConfigured) {
  const struct {
    bool IsDialUp;
    bool Online;
    bool Allowed;
    bool Connected;
    bool ShowsError;
  } cases[] = {
      {false, false, true, true, false}, // not a dial-up machine
      {true, true, true, true, false},   // online already
      {true, false, false, true, false}, // the caller does not allow dialling
      {true, false, true, false, true},  // would dial: no dialler here
  };
  for (const auto& c : cases) {
    TConfiguration settings;
    settings.SetIsDialUp(c.IsDialUp);
    TDialUp dialUp([&] { return c.Online; });
    std::vector<std::string> progress, messages;
    TDialUpUi ui{[&](const std::string& text) { progress.push_back(text); },
                 [&](const std::string& caption, const std::string& text) {
                   messages.push_back(caption + ": " + text);
                 }};
    EXPECT_EQ(dialUp.ConnectDialUp(settings, ui, c.Allowed), c.Connected);
    EXPECT_TRUE(dialUp.Connecting());
    EXPECT_FALSE(dialUp.Dialled());
    EXPECT_TRUE(progress.empty());
    if (c.ShowsError) {
      EXPECT_THAT(messages, ElementsAre(std::string("Error: ") + kDialUpUnavailable));
      // The message names no library or other system's component.
      for (const char* word : {".dll", ".DLL", "RAS", "rasapi", "Windows"})
        EXPECT_EQ(messages[0].find(word), std::string::npos) << word;
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST(DialUpTest, HangUpClearsTheMarksOnlyWhenIdle) {
  TConfiguration settings;
  settings.SetIsDialUp(true);
  TDialUp dialUp([] { return true; });
  dialUp.ConnectDialUp(settings, {}, true);
  dialUp.HangUpDialUp(settings, /*idle=*/false);
  EXPECT_TRUE(dialUp.Connecting());
  dialUp.HangUpDialUp(settings, /*idle=*/true);
  EXPECT_FALSE(dialUp.Connecting());
}

} // namespace
} // namespace qs
