// presentation/newspaper.cpp: choosing the news of a newspaper and writing its document.
#include "presentation/newspaper.h"

#include "model/news_container.h"
#include "model/news_filter.h"
#include "model/news_item.h"
#include "presentation/content.h"
#include "presentation/node_content.h"

#include <algorithm>
#include <map>

namespace qs {
namespace {

// Keeps the container an item came from, so the group newspaper can place each chosen item under
// its own node's channel after the shared sort.
struct TChosen {
  TNewsItemPtr Item;
  const TNewsContainer* Container;
};

void SortAndLimit(std::vector<TChosen>& chosen, int maxNumber) {
  // A stable sort keeps items with equal Received times in the order they were collected.
  std::stable_sort(chosen.begin(), chosen.end(), [](const TChosen& a, const TChosen& b) {
    return a.Item->Received > b.Item->Received;
  });
  // A negative maxNumber means no limit. Zero leaves nothing, though the channel or title elements
  // are still written.
  if (maxNumber >= 0 && chosen.size() > static_cast<size_t>(maxNumber)) {
    chosen.resize(static_cast<size_t>(maxNumber));
  }
}

TXmlNode StartGroup(TContent& content) {
  return content.StartDocument("group");
}

} // namespace

bool InNewspaper(const TNewsItem& item, const TNewspaperRecord& record) {
  // With age n the n days up to and including the reference day: age 1 is that day alone.
  // (Received > day - age would also take in the whole day before.)
  const double first = record.ReferenceDay + 1.0 - static_cast<double>(record.AgeDays);
  return item.IsVisible() && item.Received < record.ReferenceDay + 1 && item.Received >= first &&
         (!record.UnreadOnly || !item.IsRead()) &&
         (record.QuickFilter == nullptr || record.QuickFilter->Matches(item));
}

void BuildContainerNewspaper(TContent& content, const TNewsContainer& container,
                             const std::vector<TNewsItemPtr>& items,
                             const TNewspaperRecord& record) {
  std::vector<TChosen> chosen;
  for (const TNewsItemPtr& item : items) {
    // Null entries in the list are skipped. The channel element is written even when no item is
    // chosen.
    if (item != nullptr && InNewspaper(*item, record)) {
      chosen.push_back({item, &container});
    }
  }
  SortAndLimit(chosen, record.MaxNumber);
  const TXmlNode channel = WriteXML(container, content, StartGroup(content));
  for (const TChosen& one : chosen) {
    WriteNewsXML(container, *one.Item, content, channel);
  }
  content.Title = container.ContentTitle();
  content.ImageIndex = container.CurrentImage;
}

void BuildGroupNewspaper(TContent& content, const std::vector<TNodeItem*>& nodes,
                         const TNewspaperRecord& record, const INewsFilter* criterion) {
  std::vector<TChosen> chosen;
  for (TNodeItem* node : nodes) {
    // Only containers hold news; other nodes are skipped here and get no channel below.
    auto* container = dynamic_cast<TNewsContainer*>(node);
    if (container == nullptr) {
      continue;
    }
    TNewsList news(false);
    container->CollectNews(news, criterion);
    for (const TNewsItemPtr& item : news.Items()) {
      if (InNewspaper(*item, record)) {
        chosen.push_back({item, container});
      }
    }
  }
  // The limit is applied to the items of all nodes together, before any of them is written.
  SortAndLimit(chosen, record.MaxNumber);
  const TXmlNode root = StartGroup(content);
  content.AddElement(root, "title", "Newspaper");
  for (TNodeItem* node : nodes) {
    TXmlNode channel;
    bool written = false;
    // Each node scans the whole sorted list, so its items keep the newest-first order. The node's
    // channel is written only once it has its first chosen item.
    for (const TChosen& one : chosen) {
      if (one.Container != node) {
        continue;
      }
      if (!written) {
        channel = WriteXML(*node, content, root);
        written = true;
      }
      WriteNewsXML(*one.Container, *one.Item, content, channel);
    }
  }
  content.Title = "Newspaper";
  content.ImageIndex = -1;
}

} // namespace qs
