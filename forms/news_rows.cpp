// forms/news_rows.cpp: building, threading, grouping and sorting the news list's rows.
#include "forms/news_rows.h"

#include "foundation/text/author.h"
#include "model/news_container.h"

#include <algorithm>
#include <cmath>

namespace qs {
namespace {

// Searches the whole subtree depth first and stops at the first unread item, so an unread
// grandchild below a read child is still found.
bool AnyUnreadBelow(const TNewsRow& row) {
  for (const TNewsRow* child : row.Children) {
    if (!child->Item->IsRead() || AnyUnreadBelow(*child)) {
      return true;
    }
  }
  return false;
}

// Orders the children of every row at every depth by Created in whole seconds, with ties going to
// the lower item Id. It leaves Position untouched, so the caller must renumber afterwards.
void SortChildrenByCreated(std::vector<TNewsRow*>& rows) {
  for (TNewsRow* row : rows) {
    if (row->Children.size() > 1) {
      std::stable_sort(row->Children.begin(), row->Children.end(),
                       [](const TNewsRow* a, const TNewsRow* b) {
                         const int64_t da = DateSeconds(a->Item->Created);
                         const int64_t db = DateSeconds(b->Item->Created);
                         return da != db ? da < db : a->Item->Id < b->Item->Id;
                       });
    }
    SortChildrenByCreated(row->Children);
  }
}

} // namespace

// The date is counted in days: 1.5 gives 1.5 × 86400 = 129600 seconds. Rounding to the nearest
// second makes dates that round to the same second compare equal.
int64_t DateSeconds(TDateTime date) {
  return std::llround(date * 86400.0);
}

// Each section fills either Number or Text and leaves the other at its default, so the comparison
// of the unused field is always equal. Id is always set, to break ties. Boolean flags become 0 or
// 1.
TNewsSortKey NewsSortKey(const TNewsRow& row, TNewsSection section, std::string& storage) {
  const TNewsItem& item = *row.Item;
  TNewsSortKey key;
  key.Id = item.Id;
  switch (section) {
  case TNewsSection::Flag:
    key.Number = item.IsFlagged();
    break;
  case TNewsSection::Watch:
    key.Number = item.IsWatched();
    break;
  case TNewsSection::Content:
    key.Number = item.IsOffline();
    break;
  case TNewsSection::Attachments:
    key.Number = item.HasFlag(news_flag::kAttachmentsQueued);
    break;
  case TNewsSection::Headline:
    // An empty stored title is replaced by the title as shown. That text is built here, so it
    // lives in storage and the view stays valid after this returns.
    if (item.Title.empty()) {
      storage = item.DisplayTitle();
      key.Text = storage;
    } else {
      key.Text = item.Title;
    }
    break;
  case TNewsSection::Author:
    // A display form of the author is made here, so the key views storage rather than the item's
    // field.
    storage = DisplayAuthor(item.Author);
    key.Text = storage;
    break;
  case TNewsSection::Received:
    key.Number = DateSeconds(item.Received);
    break;
  case TNewsSection::Created:
    key.Number = DateSeconds(item.Created);
    break;
  case TNewsSection::Modified:
    key.Number = DateSeconds(item.Modified);
    break;
  case TNewsSection::LastPresent:
    key.Number = DateSeconds(item.LastSeen);
    break;
  case TNewsSection::Category:
    storage = item.CategoriesText();
    key.Text = storage;
    break;
  case TNewsSection::Channel: {
    const TNewsContainer* container = item.Container();
    // A row whose item has no container gets an empty text, which sorts before any name when
    // ascending.
    key.Text = container != nullptr ? std::string_view(container->Name) : std::string_view();
    break;
  }
  case TNewsSection::ReadToggler:
    // Sorting by the Read Toggler uses CountsUnread, so a collapsed thread with unread replies
    // sorts with the unread rows.
    key.Number = TNewsRows::CountsUnread(row);
    break;
  }
  return key;
}

// Keys compare by Number, then Text, then Id. For example, {5, "", 7} against {5, "", 3} gives 1,
// so the row with Id 3 comes first.
int CompareNewsKeys(const TNewsSortKey& a, const TNewsSortKey& b) {
  if (a.Number != b.Number) {
    return a.Number < b.Number ? -1 : 1;
  }
  if (const int text = a.Text.compare(b.Text); text != 0) {
    return text < 0 ? -1 : 1;
  }
  if (a.Id != b.Id) {
    return a.Id < b.Id ? -1 : 1;
  }
  return 0;
}

TNewsRows::TNewsRows() = default;

void TNewsRows::Clear() {
  fTop.clear();
  fIndex.clear();
  fThreadHash.Clear();
  fStore.clear();
}

// fStore is a deque, so emplace_back leaves earlier rows where they are, and the pointers held in
// fIndex, fTop and Children stay valid.
TNewsRow& TNewsRows::NewRow(const TNewsItemPtr& item) {
  TNewsRow& row = fStore.emplace_back();
  row.Item = item;
  fIndex[item.get()] = &row;
  return row;
}

std::vector<TNewsRow*>& TNewsRows::SiblingsOf(TNewsRow* parent) {
  return parent != nullptr ? parent->Children : fTop;
}

const std::vector<TNewsRow*>& TNewsRows::Children(const TNewsRow* parent) const {
  return parent != nullptr ? parent->Children : fTop;
}

// Detach and Remove erase by Position, so Position must equal each row's index after any insertion
// or removal.
void TNewsRows::Renumber(std::vector<TNewsRow*>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i]->Position = static_cast<int>(i);
  }
}

void TNewsRows::Attach(TNewsRow& row, TNewsRow* parent) {
  std::vector<TNewsRow*>& siblings = SiblingsOf(parent);
  row.Parent = parent;
  row.Position = static_cast<int>(siblings.size());
  siblings.push_back(&row);
  if (parent != nullptr && fOptions.AutoExpandThreads) {
    parent->Expanded = true;
  }
}

// This relies on row.Position being current. Renumbering the remaining siblings keeps it current
// for the next Detach.
void TNewsRows::Detach(TNewsRow& row) {
  std::vector<TNewsRow*>& siblings = SiblingsOf(row.Parent);
  siblings.erase(siblings.begin() + row.Position);
  Renumber(siblings);
  row.Parent = nullptr;
}

// Every row is created before any threading is done, so a parent item is found even when it comes
// after its reply in the list.
void TNewsRows::Fill(const std::vector<TNewsItemPtr>& items, const TNewsRowOptions& options) {
  Clear();
  fOptions = options;
  fTop.reserve(items.size());
  fIndex.reserve(items.size());
  for (const TNewsItemPtr& item : items) {
    NewRow(item);
  }
  bool threaded = false;
  for (TNewsRow& row : fStore) {
    TNewsRow* parent = nullptr;
    if (options.GroupArticles && row.Item->Parent() != nullptr) {
      parent = Find(row.Item->Parent());
      threaded = threaded || parent != nullptr;
    }
    Attach(row, parent);
  }
  // Similar articles are grouped only when no reply thread exists. At that point every row is a
  // top row.
  if (threaded || !options.GroupSimilarArticles) {
    return;
  }
  // Later top rows with the address of an earlier top row go below it.
  std::vector<TNewsRow*> top;
  // The swap empties fTop so that Attach can rebuild it in the original order, leaving out the
  // rows that go below another row.
  top.swap(fTop);
  for (TNewsRow* row : top) {
    const std::string& url = row->Item->Url;
    // The first top row with a given non-empty address is registered in the hash, and later rows
    // with that address attach directly below it, one level deep. Rows with an empty address never
    // group.
    const TQSStringHash::TEntry* first = url.empty() ? nullptr : fThreadHash.Find(url);
    if (first != nullptr) {
      Attach(*row, first->Row);
    } else {
      Attach(*row, nullptr);
      if (!url.empty()) {
        fThreadHash.Add(url, 0, row->Item.get(), row);
      }
    }
  }
}

TNewsRow* TNewsRows::Find(const TNewsItem* item) const {
  const auto found = fIndex.find(item);
  return found != fIndex.end() ? found->second : nullptr;
}

// An item that already has a row is returned unchanged, so adding it twice does nothing.
TNewsRow* TNewsRows::Add(const TNewsItemPtr& item) {
  if (TNewsRow* existing = Find(item.get())) {
    return existing;
  }
  TNewsRow& row = NewRow(item);
  TNewsRow* parent = nullptr;
  if (fOptions.GroupArticles && item->Parent() != nullptr) {
    parent = Find(item->Parent());
  }
  // Unlike Fill, similar grouping here applies whenever no parent row was found, even if reply
  // threads exist.
  if (parent == nullptr && fOptions.GroupSimilarArticles && !item->Url.empty()) {
    if (const TQSStringHash::TEntry* first = fThreadHash.Find(item->Url)) {
      parent = first->Row;
    } else {
      fThreadHash.Add(item->Url, 0, item.get(), &row);
    }
  }
  Attach(row, parent);
  if (fOptions.GroupArticles) {
    // Replies that arrived before the item they answer move below it.
    std::vector<TNewsRow*> replies;
    // The replies are collected first because Detach erases from fTop, which would upset this
    // loop.
    for (TNewsRow* top : fTop) {
      if (top != &row && top->Item->Parent() == item.get()) {
        replies.push_back(top);
      }
    }
    for (TNewsRow* reply : replies) {
      Detach(*reply);
      Attach(*reply, &row);
    }
  }
  return &row;
}

bool TNewsRows::Remove(const TNewsItem* item) {
  TNewsRow* row = Find(item);
  if (row == nullptr) {
    return false;
  }
  fThreadHash.RemoveRefs(row, item);
  std::vector<TNewsRow*>& siblings = SiblingsOf(row->Parent);
  const auto at = siblings.begin() + row->Position;
  for (TNewsRow* child : row->Children) {
    child->Parent = row->Parent;
  }
  // erase returns the position after the removed row, so the children land where it was. For
  // example, siblings A, R, B, with R holding c1 and c2, become A, c1, c2, B.
  siblings.insert(siblings.erase(at), row->Children.begin(), row->Children.end());
  Renumber(siblings);
  row->Children.clear();
  row->Parent = nullptr;
  fIndex.erase(item);
  row->Item.reset(); // the row's storage stays until the next fill; the item goes now
  return true;
}

void TNewsRows::Sort(TNewsSection section, bool descending) {
  // Texts that are not stored as shown are made once per row; the vector never grows past
  // its reserve, so the keys' views of its strings stay valid.
  std::vector<std::string> storage(fTop.size());
  // Each key is paired with its row so that the sort moves keys and rows together. The strings
  // behind the keys stay in storage by index.
  std::vector<std::pair<TNewsSortKey, TNewsRow*>> keyed;
  keyed.reserve(fTop.size());
  for (size_t i = 0; i < fTop.size(); ++i) {
    keyed.emplace_back(NewsSortKey(*fTop[i], section, storage[i]), fTop[i]);
  }
  // Descending only flips the comparison, and the Id tie applies in the reversed direction as
  // well.
  std::sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
    const int order = CompareNewsKeys(a.first, b.first);
    return descending ? order > 0 : order < 0;
  });
  for (size_t i = 0; i < keyed.size(); ++i) {
    fTop[i] = keyed[i].second;
  }
  Renumber(fTop);
  // Children are always ordered by Created ascending, whatever section and direction the top rows
  // use.
  SortChildrenByCreated(fTop);
  // SortChildrenByCreated does not set Position, so every stored row's children are renumbered
  // here.
  for (TNewsRow& row : fStore) {
    Renumber(row.Children);
  }
}

bool TNewsRows::CountsUnread(const TNewsRow& row) {
  if (!row.Item->IsRead()) {
    return true;
  }
  // The unread replies of an expanded thread are visible rows of their own, so only a collapsed
  // thread counts as unread through them.
  return !row.Expanded && AnyUnreadBelow(row);
}

void TNewsRows::AllBelow(const TNewsRow& row, std::vector<TNewsRow*>& rows) {
  for (TNewsRow* child : row.Children) {
    rows.push_back(child);
    AllBelow(*child, rows);
  }
}

std::vector<TNewsRow*> TNewsRows::VisibleRows() const {
  std::vector<TNewsRow*> rows;
  rows.reserve(fIndex.size());
  // The top rows are pushed in reverse, so the first one is popped first. Each expanded row's
  // children are pushed reversed too, giving depth-first order: T1, its children, then T2.
  std::vector<TNewsRow*> stack(fTop.rbegin(), fTop.rend());
  while (!stack.empty()) {
    TNewsRow* row = stack.back();
    stack.pop_back();
    rows.push_back(row);
    if (row->Expanded) {
      stack.insert(stack.end(), row->Children.rbegin(), row->Children.rend());
    }
  }
  return rows;
}

std::optional<size_t> FindUnreadRow(const std::vector<TNewsRow*>& rows, std::optional<size_t> from,
                                    bool forward) {
  if (rows.empty()) {
    return std::nullopt;
  }
  if (forward) {
    // Forward search starts just after from, or at row 0 when from is empty.
    for (size_t i = from ? *from + 1 : 0; i < rows.size(); ++i) {
      if (TNewsRows::CountsUnread(*rows[i])) {
        return i;
      }
    }
    return std::nullopt;
  }
  // Testing i-- > 0 steps backward from the row before from, or from the last row when from is
  // empty. For example, from = 5 checks rows 4 down to 0.
  for (size_t i = from ? *from : rows.size(); i-- > 0;) {
    if (TNewsRows::CountsUnread(*rows[i])) {
      return i;
    }
  }
  return std::nullopt;
}

} // namespace qs
