// forms/qs_string_hash.cpp: the thread hash's buckets and chains.
#include "forms/qs_string_hash.h"

#include "model/news_item.h"

#include <bit>

namespace qs {

std::string_view WithoutFragment(std::string_view url) {
  return url.substr(0, url.find('#'));
}

TQSStringHash::TQSStringHash(size_t bucketCount) : fBuckets(bucketCount == 0 ? 1 : bucketCount) {}

TQSStringHash::~TQSStringHash() {
  Clear();
}

uint32_t TQSStringHash::HashOf(std::string_view key) {
  uint32_t h = 0;
  for (const char c : WithoutFragment(key)) {
    h = std::rotl(h, 2) ^ static_cast<unsigned char>(c);
  }
  return h;
}

bool TQSStringHash::Matches(const TEntry& entry, std::string_view key, uint32_t hash) {
  if (entry.KeyHash != hash) {
    return false; // equal keys have equal hashes
  }
  if (entry.Item != nullptr) {
    return WithoutFragment(entry.Item->Url) == WithoutFragment(key);
  }
  return entry.Key == key;
}

void TQSStringHash::Add(std::string_view key, int value, const TNewsItem* item, TNewsRow* row) {
  auto entry = std::make_unique<TEntry>();
  if (item == nullptr) {
    entry->Key = key;
  }
  entry->Value = value;
  entry->Item = item;
  entry->Row = row;
  entry->KeyHash = HashOf(key);
  std::unique_ptr<TEntry>& head = fBuckets[BucketOf(key)];
  entry->Next = std::move(head);
  head = std::move(entry);
  ++fCount;
}

const TQSStringHash::TEntry* TQSStringHash::Find(std::string_view key, int n) const {
  const uint32_t hash = HashOf(key);
  for (const TEntry* entry = fBuckets[hash % fBuckets.size()].get(); entry != nullptr;
       entry = entry->Next.get()) {
    if (Matches(*entry, key, hash) && --n <= 0) {
      return entry;
    }
  }
  return nullptr;
}

void TQSStringHash::Remove(std::string_view key) {
  const uint32_t hash = HashOf(key);
  for (std::unique_ptr<TEntry>* link = &fBuckets[hash % fBuckets.size()]; *link != nullptr;
       link = &(*link)->Next) {
    if (Matches(**link, key, hash)) {
      *link = std::move((*link)->Next);
      --fCount;
      return;
    }
  }
}

void TQSStringHash::RemoveRefs(const TNewsRow* row, const TNewsItem* item) {
  for (std::unique_ptr<TEntry>& bucket : fBuckets) {
    std::unique_ptr<TEntry>* link = &bucket;
    while (*link != nullptr) {
      const TEntry& entry = **link;
      if ((row != nullptr && entry.Row == row) || (item != nullptr && entry.Item == item)) {
        *link = std::move((*link)->Next);
        --fCount;
      } else {
        link = &(*link)->Next;
      }
    }
  }
}

void TQSStringHash::Clear() {
  if (fCount == 0) {
    return;
  }
  for (std::unique_ptr<TEntry>& bucket : fBuckets) {
    // Unlinks the chain iteratively: a long chain freed recursively could exhaust the stack.
    while (bucket != nullptr) {
      bucket = std::move(bucket->Next);
    }
  }
  fCount = 0;
}

} // namespace qs
