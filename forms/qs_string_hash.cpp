// forms/qs_string_hash.cpp: the thread hash's buckets and chains.
#include "forms/qs_string_hash.h"

#include "model/news_item.h"

#include <algorithm>
#include <functional>

namespace qs {

// Cuts at the first "#" only: "a#b#c" gives "a". When there is no "#", find returns npos and
// substr keeps the whole text.
std::string_view WithoutFragment(std::string_view url) {
  return url.substr(0, url.find('#'));
}

// A bucket count of zero becomes one, so the modulo in every lookup never divides by zero. Every
// bucket starts empty (kNone).
TQSStringHash::TQSStringHash(size_t bucketCount)
    : fBuckets(bucketCount == 0 ? 1 : bucketCount, kNone) {}

size_t TQSStringHash::HashOf(std::string_view key) {
  return std::hash<std::string_view>{}(WithoutFragment(key));
}

// The stored hash rejects most entries without comparing text. An entry with an item compares
// against the item's current Url, which is why Add leaves Key empty for such entries.
bool TQSStringHash::Matches(const TEntry& entry, std::string_view key, size_t hash) {
  if (entry.KeyHash != hash) {
    return false; // equal keys have equal hashes
  }
  if (entry.Item != nullptr) {
    return WithoutFragment(entry.Item->Url) == WithoutFragment(key);
  }
  return entry.Key == key;
}

// Add takes a slot from the free chain first and grows the pool only when that chain is empty.
// Growing can move entries, which is why pointers from Find do not survive an Add. Duplicate keys
// are not refused: adding the same key twice gives two entries, newest first, reached by Find with
// n = 1 and n = 2.
void TQSStringHash::Add(std::string_view key, int value, const TNewsItem* item, TNewsRow* row) {
  uint32_t index = fFree;
  if (index != kNone) {
    fFree = fPool[index].Next;
  } else {
    index = static_cast<uint32_t>(fPool.size());
    fPool.emplace_back();
  }
  TEntry& entry = fPool[index];
  entry.Key = item == nullptr ? std::string(key) : std::string();
  entry.Value = value;
  entry.Item = item;
  entry.Row = row;
  entry.KeyHash = HashOf(key);
  uint32_t& head = fBuckets[entry.KeyHash % fBuckets.size()];
  entry.Next = head;
  head = index;
  ++fCount;
}

// Clears the key and pointers so a freed slot holds no references, and reuses Next as the link of
// the free chain.
void TQSStringHash::Free(uint32_t index) {
  TEntry& entry = fPool[index];
  entry.Key.clear();
  entry.Item = nullptr;
  entry.Row = nullptr;
  entry.Next = fFree;
  fFree = index;
  --fCount;
}

const TQSStringHash::TEntry* TQSStringHash::Find(std::string_view key, int n) const {
  const size_t hash = HashOf(key);
  for (uint32_t index = fBuckets[hash % fBuckets.size()]; index != kNone;
       index = fPool[index].Next) {
    // Each match counts n down. With n = 1 the first match is returned, and any n of 0 or less
    // also returns the first match.
    if (Matches(fPool[index], key, hash) && --n <= 0) {
      return &fPool[index];
    }
  }
  return nullptr;
}

void TQSStringHash::Remove(std::string_view key) {
  const size_t hash = HashOf(key);
  // link points at the slot that holds the current index: either the bucket head or the previous
  // entry's Next. Unlinking is then one assignment, with no separate previous pointer.
  for (uint32_t* link = &fBuckets[hash % fBuckets.size()]; *link != kNone;
       link = &fPool[*link].Next) {
    if (Matches(fPool[*link], key, hash)) {
      const uint32_t index = *link;
      *link = fPool[index].Next;
      Free(index);
      return;
    }
  }
}

// A null row or item skips that test. link moves on only when nothing was removed, because after a
// removal *link already holds the next index.
void TQSStringHash::RemoveRefs(const TNewsRow* row, const TNewsItem* item) {
  for (uint32_t& bucket : fBuckets) {
    uint32_t* link = &bucket;
    while (*link != kNone) {
      const TEntry& entry = fPool[*link];
      if ((row != nullptr && entry.Row == row) || (item != nullptr && entry.Item == item)) {
        const uint32_t index = *link;
        *link = entry.Next;
        Free(index);
      } else {
        link = &fPool[*link].Next;
      }
    }
  }
}

// The pool is emptied rather than chained onto the free list, so indexes start again at zero. The
// bucket count stays as it was.
void TQSStringHash::Clear() {
  if (fPool.empty()) {
    return;
  }
  std::fill(fBuckets.begin(), fBuckets.end(), kNone);
  fPool.clear();
  fFree = kNone;
  fCount = 0;
}

} // namespace qs
