// bench/merge_bench.cpp: merging one fetch into a large channel, with the stored items
// indexed by message ID and with a plain scan, in one run.
//
// A channel holds 50,000 stored items with message IDs; a fetch of 500 items brings 450 that
// the channel has (spread over the whole list, some in other letter case) and 50 new ones.
// Message IDs look like the permanent addresses most feeds use as their item IDs.
// Each search merges into its own fresh copy of the channel; the figures are the median of
// several runs. Run: build/<dir>/bin/bench_merge
#include "model/news_container.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kStored = 50000;
constexpr int kFetched = 500;
constexpr int kNew = 50;
constexpr int kRuns = 5;

std::string Id(int n) {
  return "http://www.example.org/2024/05/news/article-" + std::to_string(n) + ".html";
}

qs::TNewsItemPtr Item(const std::string& id, int n) {
  auto item = std::make_shared<qs::TNewsItem>();
  item->MessageId = id;
  item->Title = "Item number " + std::to_string(n);
  item->Url = "http://example.org/news/" + std::to_string(n);
  item->Description = "<p>Body of item " + std::to_string(n) + "</p>";
  return item;
}

std::unique_ptr<qs::TNewsContainer> StoredChannel() {
  auto channel = std::make_unique<qs::TNewsContainer>();
  for (int i = 0; i < kStored; ++i) {
    channel->News().Add(Item(Id(i), i));
  }
  return channel;
}

std::unique_ptr<qs::TNewsList> Fetch() {
  auto fetched = std::make_unique<qs::TNewsList>(true);
  for (int i = 0; i < kFetched - kNew; ++i) {
    const int n = i * (kStored / (kFetched - kNew));
    std::string id = Id(n);
    if (i % 3 == 0) {
      std::transform(id.begin(), id.end(), id.begin(), ::toupper);
    }
    fetched->Add(Item(id, n));
  }
  for (int i = 0; i < kNew; ++i) {
    fetched->Add(Item(Id(kStored + i), kStored + i));
  }
  return fetched;
}

double MedianMilliseconds(qs::TMergeSearch search, int& added) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    auto channel = StoredChannel();
    auto fetched = Fetch();
    const auto start = std::chrono::steady_clock::now();
    added = channel->Merge(*fetched, nullptr, qs::TNewsCompare{}, search);
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

} // namespace

int main() {
  int addedIndexed = 0;
  int addedScan = 0;
  const double indexed = MedianMilliseconds(qs::TMergeSearch::Indexed, addedIndexed);
  const double scan = MedianMilliseconds(qs::TMergeSearch::Scan, addedScan);
  std::printf("merge %d fetched into %d stored (median of %d runs)\n", kFetched, kStored, kRuns);
  std::printf("  indexed by message ID: %9.2f ms  (%d new)\n", indexed, addedIndexed);
  std::printf("  plain scan:            %9.2f ms  (%d new)\n", scan, addedScan);
  std::printf("  scan / indexed:        %9.1fx\n", scan / indexed);
  return addedIndexed == kNew && addedScan == kNew ? 0 : 1;
}
