// bench/smart_folder_bench.cpp: ten smart folders over 200,000 stored items, rebuilt in full
// and kept current through one update's 50 arrivals.
//
// Twenty channels hold 10,000 items each. The ten smart folders are the six "My Views"
// defaults and four text, date and colour searches. "Full" drops every cached view and
// counts each smart folder (every container rebuilds its view from all its items). "Arrivals"
// adds 50 items through AddNews with the news actions installed, so each arrival is tested
// once per smart folder; it is timed with and without the smart folders, and the views must
// be the same objects afterwards (nothing was rebuilt, no stored item was looked at again).
// Figures are the median of several runs. Run: build/<dir>/bin/bench_smart_folder
#include "model/arrival_actions.h"
#include "model/clock.h"
#include "model/model_roots.h"
#include "model/smart_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace qs;

constexpr int kChannels = 20;
constexpr int kPerChannel = 10000;
constexpr int kArrivals = 50;
constexpr int kRuns = 5;

const TDateTime kNow = EncodeDateTime({2024, 3, 4, 12, 0, 0, 0});

TNewsItemPtr Item(int n) {
  auto item = std::make_shared<TNewsItem>();
  item->MessageId = "http://www.example.org/2024/news/article-" + std::to_string(n) + ".html";
  item->Title = (n % 7 == 0 ? "Breaking news: item " : "Item ") + std::to_string(n);
  item->Description = "<p>Body of item " + std::to_string(n) + " with some words</p>";
  item->Url = "http://example.org/news/" + std::to_string(n);
  item->Author = n % 3 == 0 ? "Ann Lee" : "Bob";
  item->Modified = item->Created = kNow - (n % 40) * 0.25;
  item->SetFlags(static_cast<uint16_t>(news_flag::kLoaded | (n % 2 ? news_flag::kUnread : 0) |
                                       (n % 11 == 0 ? news_flag::kFlagged : 0)));
  if (n % 13 == 0) {
    item->Attachments.push_back({"http://example.org/a.mp3"});
  }
  return item;
}

void AddViews(TModelRoots& roots) {
  using TC = std::vector<TSmartFolderCriterion>;
  const std::pair<const char*, TC> defaults[] = {
      {"Unread", {{0x40001, {}}}},     {"Flagged", {{0x40002, {}}}},
      {"Enclosures", {{0x40004, {}}}}, {"Today", {{0x30000, 0}}},
      {"Yesterday", {{0x30000, 1}}},   {"Last Week", {{0x30003, -1}, {0x30002, 7}}}};
  for (const auto& [name, criteria] : defaults) {
    roots.Views().Children().Add(
        MakeSmartFolder(name, std::string(name) == "Last Week", criteria, roots.Channels()));
  }
  const TFilterCriteria searches[] = {
      TFilterCriteria(0x10002, "NEWS"), TFilterCriteria(0x10103, "words"),
      TFilterCriteria(0x10300, "Ann Lee"), TFilterCriteria(0x20003, {}, 0, kNow - 3)};
  for (const TFilterCriteria& search : searches) {
    auto smart = MakeSmartFolder("Search", false, {}, roots.Channels());
    smart->Filter().AddCondition(search);
    roots.Views().Children().Add(std::move(smart));
  }
}

template <class F> double Seconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<TSmartFolder*> SmartFolders(TModelRoots& roots) {
  std::vector<TSmartFolder*> folders;
  for (const auto& node : roots.Views().Children()) {
    folders.push_back(static_cast<TSmartFolder*>(node.get()));
  }
  return folders;
}

std::vector<TNewsContainer*> BuildChannels(TModelRoots& roots) {
  std::vector<TNewsContainer*> channels;
  int n = 0;
  for (int c = 0; c < kChannels; ++c) {
    auto* channel = roots.Channels().Children().Add(std::make_unique<TNewsContainer>());
    for (int i = 0; i < kPerChannel; ++i) {
      channel->News().Add(Item(n++));
    }
    channels.push_back(channel);
  }
  return channels;
}

// Arrive adds one update's news to one channel and returns the seconds it took.
double Arrive(TNewsContainer& channel, int first) {
  return Seconds([&] {
    for (int i = 0; i < kArrivals; ++i) {
      channel.AddNews(Item(first + i), true, kNow);
    }
  });
}

} // namespace

int main() {
  TFixedClock clock(kNow);
  SetModelClock(&clock);
  TArrivalActions actions;

  // Without smart folders: what the arrivals cost the channel itself.
  std::vector<double> bare;
  {
    TModelRoots& roots = BuildRoots();
    roots.SetArrivalActions(&actions);
    std::vector<TNewsContainer*> channels = BuildChannels(roots);
    for (int run = 0; run < kRuns; ++run) {
      bare.push_back(Arrive(*channels[static_cast<size_t>(run)], 10000000 + run * kArrivals));
    }
  }

  TModelRoots& roots = BuildRoots();
  roots.SetArrivalActions(&actions);
  std::vector<TNewsContainer*> channels = BuildChannels(roots);
  AddViews(roots);
  const std::vector<TSmartFolder*> folders = SmartFolders(roots);

  std::vector<double> full;
  long members = 0;
  for (int run = 0; run < kRuns; ++run) {
    for (TSmartFolder* folder : folders) {
      folder->RefreshViews();
    }
    members = 0;
    full.push_back(Seconds([&] {
      for (TSmartFolder* folder : folders) {
        members += folder->GetFilteredTotal(nullptr);
      }
    }));
  }

  std::vector<double> incremental;
  bool viewsKept = true;
  for (int run = 0; run < kRuns; ++run) {
    TNewsContainer& channel = *channels[static_cast<size_t>(run)];
    std::vector<const TNewsList*> before;
    for (TSmartFolder* folder : folders) {
      before.push_back(&channel.GetView(&folder->Filter()));
    }
    incremental.push_back(Arrive(channel, 20000000 + run * kArrivals));
    for (size_t f = 0; f < folders.size(); ++f) {
      viewsKept = viewsKept && &channel.GetView(&folders[f]->Filter()) == before[f];
    }
  }

  const int stored = kChannels * kPerChannel;
  std::printf("smart folders: %zu, stored items: %d\n", folders.size(), stored);
  std::printf("full refresh of all views: %.1f ms (%.0f ns per item and folder), %ld members\n",
              Median(full) * 1e3,
              Median(full) * 1e9 / (stored * static_cast<double>(folders.size())), members);
  std::printf("one update's %d arrivals: %.3f ms with the smart folders, %.3f ms without "
              "(%.1f us per arrival for the ten views)\n",
              kArrivals, Median(incremental) * 1e3, Median(bare) * 1e3,
              (Median(incremental) - Median(bare)) * 1e6 / kArrivals);
  std::printf("views kept through the arrivals (no rescan): %s\n", viewsKept ? "yes" : "NO");
  SetModelClock(nullptr);
  return viewsKept ? 0 : 1;
}
