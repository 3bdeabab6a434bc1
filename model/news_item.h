// model/news_item.h: one news item of a channel, with its attachments and categories.
//
// Every channel kind fills the same record: texts are UTF-8, dates are day counts (0 means
// unknown), and the state the user sees (read, flagged, deleted, ...) is the flags word. An
// item belongs to at most one owning TNewsList; its setters change a flag under that list's
// lock and then tell the list's container, outside the lock, through its hooks.
#pragma once

#include "foundation/base/date_time.h"
#include "foundation/base/guid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qs {

class TNewsList;
class TNewsContainer;

// The flags word. An item is visible when neither Deleted nor SyncMark is set; every count
// and every display considers visible items only.
namespace news_flag {
inline constexpr uint16_t kLoaded = 0x0001;            // the body is present
inline constexpr uint16_t kUnread = 0x0002;            //
inline constexpr uint16_t kErased = 0x0004;            // the source no longer has the content
inline constexpr uint16_t kOffline = 0x0008;           // the page is kept for offline reading
inline constexpr uint16_t kAttachmentsQueued = 0x0010; // handed to the download manager
inline constexpr uint16_t kFlagged = 0x0020;           //
inline constexpr uint16_t kError = 0x0040;             // fetching the content failed
inline constexpr uint16_t kDeleted = 0x0080;           // in the recycle bin, kept as a marker
inline constexpr uint16_t kWatch = 0x0100;             // the comments are watched
inline constexpr uint16_t kSyncMark = 0x0200;          // from another database, unconfirmed
} // namespace news_flag

// TNewsAttachment is an enclosure or attached file. Thumbnail and LocalFile are not stored.
struct TNewsAttachment {
  std::string Url;
  std::string MimeType;
  int64_t Size = 0;
  TGuid Guid = TGuid::NewGuid();
  std::string Thumbnail;
  std::string LocalFile;

  // FileName is the last segment of the URL, without query or fragment.
  std::string FileName() const;
};

struct TNewsCategory {
  std::string Id;
  std::string Name;
  std::string Url;  // the category's domain
  std::string Data; // a display label
  bool Primary = false;
};

class TNewsItem : public std::enable_shared_from_this<TNewsItem> {
public:
  TNewsItem();
  // TForReading makes an item with the null GUID, for a reader that sets every field next
  // (drawing a random GUID only to drop it costs a system call per stored item).
  struct TForReading {};
  explicit TNewsItem(TForReading);
  TNewsItem(const TNewsItem&) = delete;
  TNewsItem& operator=(const TNewsItem&) = delete;

  // Clone copies every stored field into a new item that belongs to no list; the copy keeps
  // the GUID (callers that need a new identity give it one) and has no parent.
  std::shared_ptr<TNewsItem> Clone() const;

  // Reset clears every stored field before the item is read.
  void Reset();

  // Flag tests.
  uint16_t Flags() const { return fFlags; }
  bool HasFlag(uint16_t mask) const { return (fFlags & mask) != 0; }
  bool IsVisible() const { return !HasFlag(news_flag::kDeleted | news_flag::kSyncMark); }
  bool IsRead() const { return !HasFlag(news_flag::kUnread); }
  bool IsFlagged() const { return HasFlag(news_flag::kFlagged); }
  bool IsOffline() const { return HasFlag(news_flag::kOffline); }
  bool IsWatched() const { return HasFlag(news_flag::kWatch); }
  bool IsDeleted() const { return HasFlag(news_flag::kDeleted); }
  bool IsSyncMarked() const { return HasFlag(news_flag::kSyncMark); }

  // SetFlags replaces the whole word without hooks (channel kinds filling a new item,
  // reading, merging). SetFlag changes bits the same way.
  void SetFlags(uint16_t flags) { fFlags = flags; }
  void SetFlag(uint16_t mask, bool on);

  // The user's setters: each does nothing when the value does not change; otherwise it
  // changes the flag under the owner list's lock, then calls the container's hook and its
  // NewsChanged.
  void SetRead(bool read);
  void SetFlagged(bool on);
  // Clearing Offline also drops the stored page.
  void SetOffline(bool on);
  void SetAttachmentsQueued(bool on);
  // Clearing Watch first broadcasts that the item's content changed.
  void SetWatched(bool on);

  // DownloadAttachments asks the container to hand the attachments to the download manager.
  void DownloadAttachments(int flags);

  // DisplayTitle is the title as plain text; without a title (and unless titleOnly), the
  // description as plain text, cut to 97 UTF-16 units plus "..." when over 100.
  std::string DisplayTitle(bool titleOnly = false) const;
  // DescriptionPreview is the description as plain text, cut to 400 UTF-16 units.
  std::string DescriptionPreview() const;

  // ListIcon: 16 with a description, 18 without, plus 1 when unread.
  int ListIcon() const;

  // NormalizeDates fills a missing Created from Modified (or Received), then a missing
  // Modified from Created.
  void NormalizeDates();

  // CategoriesText: the Data of each category (its Name when Data is empty), joined by ", ".
  std::string CategoriesText() const;

  // Shared is the shared pointer that holds the item (null for an item not made shared).
  std::shared_ptr<TNewsItem> Shared() { return weak_from_this().lock(); }

  // Owner is the list holding the item (null when none); Container is that list's channel.
  TNewsList* Owner() const { return fOwner; }
  TNewsContainer* Container() const;
  // Parent is the item this one replies to, within the same list; guarded by the list lock.
  TNewsItem* Parent() const { return fParent; }

  // Stored fields (their keys and order are in model/news_item_filer.cpp).
  TGuid Guid;
  std::string MessageId;
  std::string References;
  bool IsPermalink = false;
  TDateTime Created = 0;
  TDateTime Modified = 0;
  TDateTime Received = 0;
  TDateTime LastSeen = 0;
  TDateTime LastRead = 0;
  std::string Description;
  std::vector<TNewsAttachment> Attachments;
  std::vector<TNewsCategory> Categories;
  int32_t Id = 0;
  std::string ColorGroup;
  std::string Encoding;
  int32_t Number = 0;
  std::string PostId;
  std::string BaseUrl;
  std::string Url;
  std::string Title;
  std::string TitleRaw;
  std::string Author;
  std::string AuthorRaw;
  std::string To;
  std::string Department;
  std::string Section;
  std::string Comments;
  std::string ImageUrl;
  std::string Copyright;
  std::string OfflinePage;
  int32_t Size = 0;
  std::string CommentApiUrl;
  std::string CommentFeedUrl;
  std::string CommentFeedLastModified;
  std::string CommentFeedETag;

private:
  friend class TNewsList;

  // ChangeFlag sets or clears bits under the owner's lock; true when the word changed.
  bool ChangeFlag(uint16_t mask, bool on);

  uint16_t fFlags = 0;
  TNewsList* fOwner = nullptr;
  TNewsItem* fParent = nullptr;
  // fParentId holds the stored PARENT between reading and resolving it.
  int32_t fParentId = 0;
};

using TNewsItemPtr = std::shared_ptr<TNewsItem>;

} // namespace qs
