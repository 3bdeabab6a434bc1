// model/cleanup.cpp: the duplicate and dead-channel searches of the cleanup wizard.
#include "model/cleanup.h"

#include "foundation/base/format.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"

#include <cmath>
#include <list>

namespace qs {
namespace {

std::string TitleOf(const TSite& site) {
  return site.Title.empty() ? site.Name : site.Title;
}

TDateTime LastNewArrivalOf(const TNodeItem& node) {
  const auto* container = dynamic_cast<const TNewsContainer*>(&node);
  return container != nullptr ? container->LastNewArrival : 0;
}

template <class TVisit> void ForEachRow(std::vector<TCleanupRow>& rows, const TVisit& visit) {
  for (TCleanupRow& row : rows) {
    visit(row);
    ForEachRow(row.Children, visit);
  }
}

template <class TVisit> void ForEachRow(const std::vector<TCleanupRow>& rows, const TVisit& visit) {
  for (const TCleanupRow& row : rows) {
    visit(row);
    ForEachRow(row.Children, visit);
  }
}

} // namespace

bool IsFeedChannelNode(const TNodeItem& node) {
  return node.ClassIdent() == "NewsFeedSite";
}

std::vector<TCleanupRow> TCleanupFinder::FindDuplicates(TFolder& root,
                                                        const TChannelTest& isFeedChannel) {
  std::list<TSite*> channels;
  root.ForEach(
      [&](TNodeItem& node) {
        auto* site = dynamic_cast<TSite*>(&node);
        if (site != nullptr && isFeedChannel(node)) {
          channels.push_back(site);
        }
        return true;
      },
      true);
  std::vector<TCleanupRow> rows;
  while (!channels.empty()) {
    TSite* first = channels.front();
    channels.pop_front();
    TCleanupRow top{first, TitleOf(*first), first->Path(), LastNewArrivalOf(*first), false, {}};
    for (auto it = channels.begin(); it != channels.end();) {
      if ((*it)->Url == first->Url) {
        TSite* same = *it;
        top.Children.push_back(
            {same, TitleOf(*same), same->Path(), LastNewArrivalOf(*same), true, {}});
        it = channels.erase(it);
      } else {
        ++it;
      }
    }
    if (!top.Children.empty()) {
      rows.push_back(std::move(top));
    }
  }
  return rows;
}

std::vector<TCleanupRow>
TCleanupFinder::FindDeadChannels(TFolder& root, const TDeadChannelSearch& search, TDateTime now) {
  const TDateTime limit = std::floor(now) - search.Days;
  std::vector<TCleanupRow> rows;
  root.ForEach(
      [&](TNodeItem& node) {
        auto* container = dynamic_cast<TNewsContainer*>(&node);
        if (container == nullptr) {
          return true;
        }
        const TDateTime date = search.By == TDeadChannelDate::LastUpdated
                                   ? container->LastNewArrival
                                   : container->LastReadDate;
        const bool found = date == 0 ? search.IncludeNeverUpdated : limit > date;
        if (found) {
          rows.push_back({container, container->Name, container->Path(), date, true, {}});
        }
        return true;
      },
      true);
  return rows;
}

void TCleanupFinder::CheckAll(std::vector<TCleanupRow>& rows, bool checked) {
  ForEachRow(rows, [checked](TCleanupRow& row) { row.Checked = checked; });
}

void TCleanupFinder::InvertChecks(std::vector<TCleanupRow>& rows) {
  ForEachRow(rows, [](TCleanupRow& row) { row.Checked = !row.Checked; });
}

bool TCleanupFinder::AnyChecked(const std::vector<TCleanupRow>& rows) {
  bool any = false;
  ForEachRow(rows, [&any](const TCleanupRow& row) { any = any || row.Checked; });
  return any;
}

std::vector<TNodeItem*> TCleanupFinder::CheckedNodes(const std::vector<TCleanupRow>& rows) {
  std::vector<TNodeItem*> nodes;
  ForEachRow(rows, [&nodes](const TCleanupRow& row) {
    if (row.Checked && row.Node != nullptr) {
      nodes.push_back(row.Node);
    }
  });
  return nodes;
}

int TCleanupFinder::RemoveChecked(const std::vector<TCleanupRow>& rows) {
  int removed = 0;
  for (TNodeItem* node : CheckedNodes(rows)) {
    if (node->Owner() == nullptr) {
      continue; // already gone with a folder removed before it
    }
    node->StopUpdate(false);
    node->UnqueueUpdate();
    Roots().MoveToDeleted(*node);
    ++removed;
  }
  return removed;
}

std::string CleanupDateText(TDateTime date) {
  if (date == 0) {
    return "Never";
  }
  return FormatDay(date);
}

} // namespace qs
