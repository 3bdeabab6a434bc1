// forms/qs_string_hash.h: TQSStringHash, the news list's thread hash: a chained hash table
// with a fixed bucket count that maps a key (a news item's address) to a list row, so that
// grouping similar articles on insertion costs one bucket walk.
//
// The bucket of a key is h mod (bucket count), h computed over the key's bytes before its
// first "#": h starts at 0 and for each byte b becomes (h rotated left by 2 bits) XOR b, on
// 32 bits. An entry with an item matches a key when the item's Url and the key are equal
// after each is cut before its first "#"; an entry without an item matches its key exactly.
#pragma once

#include <cstdint>
#include <memory>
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
    std::unique_ptr<TEntry> Next;
    // KeyHash is HashOf(key): entries of other keys in the chain are passed over without
    // comparing texts.
    uint32_t KeyHash = 0;
  };

  explicit TQSStringHash(size_t bucketCount = 65536);
  ~TQSStringHash();

  static uint32_t HashOf(std::string_view key);
  size_t BucketOf(std::string_view key) const { return HashOf(key) % fBuckets.size(); }

  // Add puts a new entry at the head of its bucket's chain.
  void Add(std::string_view key, int value, const TNewsItem* item, TNewsRow* row);
  // Find is the n-th matching entry of the key's bucket (n = 1: the first), or null.
  const TEntry* Find(std::string_view key, int n = 1) const;
  // Remove unlinks the first match.
  void Remove(std::string_view key);
  // RemoveRefs unlinks every entry, in all buckets, that refers to the row or the item.
  void RemoveRefs(const TNewsRow* row, const TNewsItem* item);
  void Clear();
  size_t Count() const { return fCount; }

private:
  static bool Matches(const TEntry& entry, std::string_view key, uint32_t hash);

  std::vector<std::unique_ptr<TEntry>> fBuckets;
  size_t fCount = 0;
};

// WithoutFragment is the text before its first "#".
std::string_view WithoutFragment(std::string_view url);

} // namespace qs
