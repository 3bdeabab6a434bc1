// A stress test of the news list's locking: an update thread merges fetches into a channel
// while the window thread marks items read, counts, refreshes a cached view and removes
// items. Run under ThreadSanitizer (see the report of the data model) it must be race-free;
// in a normal build it checks that the view still equals its filter applied to the list.
#include "model/model_roots.h"
#include "model/news_container.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qs {
namespace {

using test::MakeItem;
using test::TFunctionFilter;
using test::TRecordingNotifier;

TEST(NewsListStressTest, UpdateThreadMergesWhileTheWindowReadsAndMarks) {
  BuildRoots();
  TNewsContainer channel;
  TRecordingNotifier window;
  std::atomic<size_t> titleBytes{0};
  // The window reads the item a message names, under the list's lock as every reader does.
  window.OnSend = [&](TMessageId id, TMessageParam, TMessageParam lParam) {
    if ((id == msg::kNewsAdded || id == msg::kNewsChanged) && lParam != 0) {
      TNewsList::TGuard guard(channel.News());
      titleBytes += FromParam<TNewsItem>(lParam)->Title.size();
    }
  };
  channel.SetNotifier(&window);
  const TFunctionFilter unread([](const TNewsItem& item) { return !item.IsRead(); });
  channel.GetView(&unread);

  std::atomic<bool> done{false};
  std::thread updater([&] {
    for (int round = 0; round < 150; ++round) {
      TNewsList fetched(true);
      for (int k = 0; k < 20; ++k) {
        const int n = (round * 7 + k) % 300;
        fetched.Add(MakeItem("<" + std::to_string(n) + ">", "Title " + std::to_string(round)));
      }
      channel.Merge(fetched, nullptr, TNewsCompare{});
    }
    done = true;
  });
  int loops = 0;
  while (!done || loops < 10) {
    const auto items = channel.News().Items();
    for (size_t i = 0; i < items.size(); i += 3) {
      items[i]->SetRead(true);
    }
    channel.GetTotalCount();
    channel.GetFilteredUnread(&unread);
    channel.HasFlagged();
    if (loops % 5 == 0) {
      channel.SetAllRead(nullptr, nullptr, false);
    }
    if (loops % 7 == 0 && !items.empty()) {
      channel.RemoveNews(*items.back());
    }
    ++loops;
  }
  updater.join();

  std::vector<TNewsItemPtr> expected;
  for (const auto& item : channel.News().Items()) {
    if (!item->IsRead()) {
      expected.push_back(item);
    }
  }
  EXPECT_EQ(channel.GetView(&unread).Items(), expected);
  EXPECT_GT(titleBytes.load(), 0u);
}

} // namespace
} // namespace qs
