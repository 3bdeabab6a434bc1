// forms/news_rows.h: TNewsRows, the rows of the news list: one per shown item, top rows and
// the replies or similar articles grouped below them, in the order the header's sort gives.
//
// A row holds a shared reference to its item and nothing of its texts: every cell is read
// from the item when it is drawn. Threads: with GroupArticles an item whose parent item is
// also listed becomes that row's child; when no thread was built and GroupSimilarArticles is
// on, later top rows whose address (without "#" fragment) equals an earlier top row's go
// below it. Sorting orders top rows by the sort section, ties by the item's Id; replies are
// ordered by Created date among their siblings. Dates less than one second apart compare
// equal (they are compared in whole seconds, so that the order is a strict weak order).
#pragma once

#include "forms/columns_settings_list.h"
#include "forms/qs_string_hash.h"
#include "model/news_item.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qs {

struct TNewsRow {
  TNewsItemPtr Item;
  TNewsRow* Parent = nullptr;
  std::vector<TNewsRow*> Children;
  // Position is the row's place among its siblings.
  int Position = 0;
  bool Expanded = false;
};

struct TNewsRowOptions {
  bool GroupArticles = false;
  bool GroupSimilarArticles = false;
  bool AutoExpandThreads = false;
};

class TNewsRows {
public:
  TNewsRows();

  // Fill replaces the rows by one per item (given in list order, already filtered).
  void Fill(const std::vector<TNewsItemPtr>& items, const TNewsRowOptions& options);
  void Clear();

  // Children of a row, or the top rows for null.
  const std::vector<TNewsRow*>& Children(const TNewsRow* parent) const;
  size_t Count() const { return fIndex.size(); }
  TNewsRow* Find(const TNewsItem* item) const;

  // Add gives a new item a row: below its parent's row when threads are grouped, else below
  // the first top row with the same address when similar articles are grouped, else at the
  // end of the top rows; rows of items that reply to it move below it. The caller sorts.
  TNewsRow* Add(const TNewsItemPtr& item);
  // Remove takes the item's row out; its children take its place among its siblings.
  bool Remove(const TNewsItem* item);

  // Sort orders the rows by the section (descending or ascending).
  void Sort(TNewsSection section, bool descending);

  // CountsUnread: the row's item is unread, or the row is a collapsed thread with an unread
  // item below it.
  static bool CountsUnread(const TNewsRow& row);
  // VisibleRows lists the rows a user sees, in order: top rows and the rows below expanded
  // rows.
  std::vector<TNewsRow*> VisibleRows() const;
  // AllBelow appends the row's descendants, each after its parent.
  static void AllBelow(const TNewsRow& row, std::vector<TNewsRow*>& rows);

private:
  TNewsRow& NewRow(const TNewsItemPtr& item);
  void Attach(TNewsRow& row, TNewsRow* parent);
  void Detach(TNewsRow& row);
  std::vector<TNewsRow*>& SiblingsOf(TNewsRow* parent);
  static void Renumber(std::vector<TNewsRow*>& rows);

  TNewsRowOptions fOptions;
  std::deque<TNewsRow> fStore;
  std::vector<TNewsRow*> fTop;
  std::unordered_map<const TNewsItem*, TNewsRow*> fIndex;
  TQSStringHash fThreadHash{65536};
};

// NewsSortKey is what a section compares of a row: a number (flags, dates in whole seconds,
// unread state) or a text (headline, author, category, channel). The text is a view of the
// item's own field where the section shows one as stored, else of storage, which must stay
// in place while the key is used.
struct TNewsSortKey {
  int64_t Number = 0;
  std::string_view Text;
  int32_t Id = 0;
};
TNewsSortKey NewsSortKey(const TNewsRow& row, TNewsSection section, std::string& storage);
// CompareNewsKeys orders two keys of the same section ascending: below zero when a sorts
// first; equal keys by Id.
int CompareNewsKeys(const TNewsSortKey& a, const TNewsSortKey& b);
// DateSeconds is a date in whole seconds, the unit dates are compared in.
int64_t DateSeconds(TDateTime date);

// FindUnreadRow is the first row after `from` (before it when backward; from the first or
// the last row when from is empty) that counts as unread.
std::optional<size_t> FindUnreadRow(const std::vector<TNewsRow*>& rows, std::optional<size_t> from,
                                    bool forward);

} // namespace qs
