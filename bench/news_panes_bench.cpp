// bench/news_panes_bench.cpp: the channel tree and the news list on 1,000 channels and
// 200,000 items, offscreen: building the tree, selecting the channel of 50,000 items (its list
// filled and sorted), sorting it again by another column, applying a quick filter, and what
// the list's rows take in memory beside the items (they copy none of their texts).
//
// Each figure is the median of several runs, each including the views' layout and a paint
// of the visible rows (QWidget::grab). Target: every one under 50 ms.
// Run: QT_QPA_PLATFORM=offscreen build/<dir>/bin/bench_news_panes
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "settings/configuration.h"
#include "shell/channel_tree_model.h"
#include "shell/channel_tree_pane.h"
#include "shell/news_list_model.h"
#include "shell/news_list_pane.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeView>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qs;

// The big channel takes 50,000 of the 200,000 items; the other 999 share the rest evenly.
constexpr int kFolders = 20;
constexpr int kChannels = 1000;
constexpr int kBigChannel = 50000;
constexpr int kTotalItems = 200000;
constexpr int kRuns = 7;

// Item numbers run on from first, so they are unique across channels; every fifth title holds
// "weather", which the quick filter looks for, and every fourth item is unread.
void AddItems(TNewsContainer& channel, int count, int first) {
  TNewsList fetched(false);
  for (int n = first; n < first + count; ++n) {
    auto item = std::make_shared<TNewsItem>();
    item->Title = "News item " + std::to_string(n) + (n % 5 == 0 ? " about the weather" : "");
    // URLs repeat every 45,000 items, so items n and n + 45000 share one.
    item->Url = "http://example.org/news/" + std::to_string(n % 45000);
    item->Author = n % 3 == 0 ? "Ann Lee <ann@example.org>" : "Bob";
    item->Description = "<p>Body of item " + std::to_string(n) + "</p>";
    // Dates repeat every 9,973 items, 0.01 apart within a cycle.
    item->Created = item->Modified = 45000 + (n % 9973) * 0.01;
    item->SetFlags(news_flag::kLoaded | (n % 4 == 0 ? news_flag::kUnread : 0));
    item->Id = n;
    channel.News().Add(item);
  }
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  // With kRuns at 7 the median is the fourth value of the sorted seven.
  return times[times.size() / 2];
}

// TimeMs is the median time of work, each run after an untimed setup.
double TimeMs(
    const std::function<void()>& work, const std::function<void()>& setup = [] {}) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    // Setup runs before the clock starts, so a switch to another channel in setup makes each timed
    // Show a real change.
    setup();
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  return Median(times);
}

} // namespace

int main(int argc, char** argv) {
  // The platform is set before QApplication exists, since it is chosen when the application is
  // built.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TModelRoots& roots = BuildRoots();
  std::vector<TFolder*> folders;
  for (int f = 0; f < kFolders; ++f) {
    auto* folder = roots.Channels().Children().Add(std::make_unique<TFolder>());
    folder->Name = "Folder " + std::to_string(f);
    folder->Expanded = true;
    folders.push_back(folder);
  }
  TNewsContainer* big = nullptr;
  // (200,000 - 50,000) / 999 gives 150 items per small channel, so the model holds 50,000 + 999 *
  // 150 = 199,850 items.
  const int perSmall = (kTotalItems - kBigChannel) / (kChannels - 1);
  int next = 0;
  for (int c = 0; c < kChannels; ++c) {
    // Channels go round the folders in turn: channel 0, the big one, in folder 0, channel 1 in
    // folder 1.
    auto* channel = folders[static_cast<size_t>(c % kFolders)]->Children().Add(
        std::make_unique<TNewsContainer>());
    channel->Name = "Channel " + std::to_string(c);
    const int count = c == 0 ? kBigChannel : perSmall;
    AddItems(*channel, count, next);
    next += count;
    if (c == 0) {
      big = channel;
    }
  }
  // The first child of folder 1 is channel 1, one of the 150-item channels.
  TNewsContainer* small = dynamic_cast<TNewsContainer*>(folders[1]->Children().At(0));
  std::printf("model: %d channels in %d folders, %d items (%d in the largest channel)\n", kChannels,
              kFolders, next, kBigChannel);

  const TConfiguration settings;
  TChannelTreePane tree;
  tree.resize(300, 800);
  tree.ApplySettings(settings);
  tree.show();
  TNewsListPane list;
  list.resize(900, 600);
  list.ApplySettings(settings);
  list.show();
  // Processing events lets the shown panes do their first layout before anything is timed.
  QApplication::processEvents();

  const double treeMs = TimeMs([&] {
    tree.Rebuild();
    // grab paints the visible rows, so each figure includes a paint.
    tree.grab();
  });
  std::printf("tree built for %zu rows (1,000 channels):   %7.2f ms\n",
              tree.Model()->Rows().Count(), treeMs);

  const double treeModelMs = TimeMs([&] { tree.Model()->Rebuild(roots, {}, nullptr); });
  std::printf("  of which the rows and the model reset:     %7.2f ms\n", treeModelMs);
  tree.Rebuild();

  // Each timed run switches from the small channel to the big one; the next figure times the
  // reverse switch.
  const double selectMs = TimeMs(
      [&] {
        list.Show(big);
        list.grab();
      },
      [&] { list.Show(small); });
  const double smallMs = TimeMs(
      [&] {
        list.Show(small);
        list.grab();
      },
      [&] { list.Show(big); });
  std::printf(
      "select the 50,000-item channel (filled, sorted): %7.2f ms (a %d-item channel: %.2f ms)\n",
      selectMs, perSmall, smallMs);
  // These figures time the list's steps one by one: collecting the items, building rows from them,
  // and sorting the rows.
  std::vector<TNewsItemPtr> items;
  std::printf("  of which collecting the news:              %7.2f ms\n", TimeMs([&] {
                TNewsList news(false);
                big->CollectNews(news, nullptr);
                items = news.Items();
              }));
  const TNewsRowOptions options{settings.GroupArticles(), settings.GroupSimilarArticles(),
                                settings.AutoExpandThreads()};
  TNewsRows rows;
  std::printf("  of which the rows (threads, similar ones): %7.2f ms\n",
              TimeMs([&] { rows.Fill(items, options); }));
  std::printf("  (the rows without grouping:                %7.2f ms)\n",
              TimeMs([&] { rows.Fill(items, {}); }));
  // The rows are filled once outside the timing, so the next figure covers sorting alone.
  rows.Fill(items, options);
  std::printf("  of which sorting them:                     %7.2f ms\n",
              TimeMs([&] { rows.Sort(TNewsSection::Modified, true); }));
  rows.Clear();
  items.clear();

  list.Show(big);
  bool headline = false;
  // Each run alternates between column 4 ascending and column 8 descending, so every run actually
  // reorders the rows.
  const double sortMs = TimeMs([&] {
    headline = !headline;
    list.View()->sortByColumn(headline ? 4 : 8,
                              headline ? Qt::AscendingOrder : Qt::DescendingOrder);
    list.grab();
  });
  std::printf("re-sort 50,000 rows (headline / modified):  %7.2f ms\n", sortMs);

  bool filtered = false;
  // Runs alternate the filter on and off; with seven runs the last one turns it on, so the printed
  // row count is the filtered one.
  const double filterMs = TimeMs([&] {
    filtered = !filtered;
    list.SetQuickFilter(filtered ? "weather" : "", filtered ? 1 : 0, 0);
    list.grab();
  });
  std::printf("quick filter on / off (keyword and unread):    %7.2f ms (%d rows shown last)\n",
              filterMs, list.Model()->rowCount());

  // The list is cleared first, so the heap bytes in use before and after Show(big) differ only by
  // what its rows and model allocate; dividing by the row count gives bytes a row.
  list.SetQuickFilter("", 0, 0);
  list.Show(nullptr);
  const size_t before = mallinfo2().uordblks;
  list.Show(big);
  const size_t after = mallinfo2().uordblks;
  std::printf(
      "list rows of 50,000 items: %.1f MB, %.0f bytes a row (the items' texts are not copied)\n",
      static_cast<double>(after - before) / 1e6,
      static_cast<double>(after - before) / list.Model()->Rows().Count());
  list.Show(nullptr);
  BuildRoots();
  return 0;
}
