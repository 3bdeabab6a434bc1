// forms/qs_string_hash.h: TQSStringHash, the news list's thread hash: a chained hash table
// with a fixed bucket count that maps a key (a news item's address) to a list row, so that
// grouping similar articles on insertion costs one bucket walk.
//
// Keys are taken without their "#" fragment. An entry with an item matches a key when the
// item's Url and the key are equal after each is cut before its first "#"; an entry without
// an item matches its key exactly. Buckets are chosen by a strong hash of the key (a
// rotate-by-two XOR hash put 50,000 typical feed addresses into some 2,500 of 65,536
// buckets, making every walk long).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class TNewsItem;
struct TNewsRow;

class TQSStringHash {
public:
  struct TEntry {
    std::string Key; // kept only when the entry has no item
    int Value = 0;
    TNewsRow* Row = nullptr;
    const TNewsItem* Item = nullptr;
    // KeyHash is the hash of the key without fragment: a walk passes entries of other keys
    // by this number instead of comparing their texts.
    size_t KeyHash = 0;
    // Next is the pool index of the next entry of the chain (kNone at its end).
    uint32_t Next = 0;
  };

  explicit TQSStringHash(size_t bucketCount = 65536);

  // HashOf hashes the key without its fragment.
  static size_t HashOf(std::string_view key);
  size_t BucketOf(std::string_view key) const { return HashOf(key) % fBuckets.size(); }

  // Add puts a new entry at the head of its bucket's chain.
  void Add(std::string_view key, int value, const TNewsItem* item, TNewsRow* row);
  // Find is the n-th matching entry of the key's bucket (n = 1: the first), or null. The
  // entry stays valid until the next Add, Remove, RemoveRefs or Clear.
  const TEntry* Find(std::string_view key, int n = 1) const;
  // Remove unlinks the first match.
  void Remove(std::string_view key);
  // RemoveRefs unlinks every entry, in all buckets, that refers to the row or the item.
  void RemoveRefs(const TNewsRow* row, const TNewsItem* item);
  void Clear();
  size_t Count() const { return fCount; }

private:
  static constexpr uint32_t kNone = UINT32_MAX;
  static bool Matches(const TEntry& entry, std::string_view key, size_t hash);
  void Free(uint32_t index);

  // Entries live in one pool (one allocation for a whole list instead of one per entry);
  // unlinked entries are reused through the free chain.
  std::vector<uint32_t> fBuckets;
  std::vector<TEntry> fPool;
  uint32_t fFree = kNone;
  size_t fCount = 0;
};

// WithoutFragment is the text before its first "#".
std::string_view WithoutFragment(std::string_view url);

} // namespace qs
