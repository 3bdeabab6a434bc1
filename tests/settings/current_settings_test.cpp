// Tests of the published preferences: readers on other threads always see one whole set.
#include "settings/current_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qs {
namespace {

// Generation builds a configuration whose values all carry the number n, so a reader can tell
// a torn or half-changed set from a whole one.
TConfiguration Generation(int32_t n) {
  TConfiguration config;
  config.SetNewsCount(n);
  config.SetMarkAsReadDelay(n);
  config.SetUserName("reader " + std::to_string(n));
  config.SetLastUpdateCheck(n + 0.5);
  return config;
}

bool IsWhole(const TConfiguration& config) {
  const int32_t n = config.NewsCount();
  return config.MarkAsReadDelay() == n && config.UserName() == "reader " + std::to_string(n) &&
         config.LastUpdateCheck() == n + 0.5;
}

TEST(CurrentSettingsTest, ReadersSeeWholeSetsWhileTheMainThreadPublishes) {
  PublishSettings(Generation(0));
  constexpr int32_t kGenerations = 2000;
  std::atomic<bool> done = false;
  std::atomic<int> torn = 0;
  std::atomic<int> backwards = 0;

  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      int32_t last = 0;
      while (!done.load()) {
        const std::shared_ptr<const TConfiguration> settings = CurrentSettings();
        if (!IsWhole(*settings))
          ++torn;
        if (settings->NewsCount() < last)
          ++backwards;
        last = settings->NewsCount();
      }
    });
  }
  for (int32_t n = 1; n <= kGenerations; ++n)
    PublishSettings(Generation(n));
  done = true;
  for (std::thread& reader : readers)
    reader.join();

  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(backwards.load(), 0);
  EXPECT_EQ(CurrentSettings()->NewsCount(), kGenerations);
}

TEST(CurrentSettingsTest, AHeldSetDoesNotChangeUnderItsReader) {
  PublishSettings(Generation(1));
  const std::shared_ptr<const TConfiguration> held = CurrentSettings();
  PublishSettings(Generation(2));
  EXPECT_EQ(held->NewsCount(), 1);
  EXPECT_TRUE(IsWhole(*held));
  EXPECT_EQ(CurrentSettings()->NewsCount(), 2);
}

} // namespace
} // namespace qs
