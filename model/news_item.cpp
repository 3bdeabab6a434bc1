// model/news_item.cpp: the news item's setters, hooks and derived values.
#include "model/news_item.h"

#include "foundation/base/notifier.h"
#include "foundation/base/unicode.h"
#include "foundation/text/html_text.h"
#include "foundation/text/text_util.h"
#include "model/news_container.h"
#include "model/news_list.h"

namespace qs {

std::string TNewsAttachment::FileName() const {
  std::string_view url = Url;
  const size_t end = url.find_first_of("?#");
  if (end != std::string_view::npos) {
    url = url.substr(0, end);
  }
  const size_t slash = url.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

TNewsItem::TNewsItem() : Guid(TGuid::NewGuid()) {}

TNewsItem::TNewsItem(TForReading) {}

// make_shared lets Shared() work on the copy. Owner, parent and fParentId are not copied, so the
// copy belongs to no list until one adopts it. Attachments keep their own GUIDs.
TNewsItemPtr TNewsItem::Clone() const {
  auto copy = std::make_shared<TNewsItem>();
  copy->Guid = Guid;
  copy->MessageId = MessageId;
  copy->References = References;
  copy->IsPermalink = IsPermalink;
  copy->Created = Created;
  copy->Modified = Modified;
  copy->Received = Received;
  copy->LastSeen = LastSeen;
  copy->LastRead = LastRead;
  copy->Description = Description;
  copy->Attachments = Attachments;
  copy->Categories = Categories;
  copy->Id = Id;
  copy->ColorGroup = ColorGroup;
  copy->Encoding = Encoding;
  copy->Number = Number;
  copy->PostId = PostId;
  copy->BaseUrl = BaseUrl;
  copy->Url = Url;
  copy->Title = Title;
  copy->TitleRaw = TitleRaw;
  copy->Author = Author;
  copy->AuthorRaw = AuthorRaw;
  copy->To = To;
  copy->Department = Department;
  copy->Section = Section;
  copy->Comments = Comments;
  copy->ImageUrl = ImageUrl;
  copy->Copyright = Copyright;
  copy->OfflinePage = OfflinePage;
  copy->Size = Size;
  copy->CommentApiUrl = CommentApiUrl;
  copy->CommentFeedUrl = CommentFeedUrl;
  copy->CommentFeedLastModified = CommentFeedLastModified;
  copy->CommentFeedETag = CommentFeedETag;
  copy->fFlags = fFlags;
  return copy;
}

// fOwner is left untouched, so an item still sitting in a list stays tied to it. fParentId is
// cleared so that a stale parent ID cannot be resolved.
void TNewsItem::Reset() {
  Guid = TGuid();
  MessageId.clear();
  References.clear();
  IsPermalink = false;
  Created = Modified = Received = LastSeen = LastRead = 0;
  Description.clear();
  Attachments.clear();
  Categories.clear();
  Id = 0;
  ColorGroup.clear();
  Encoding.clear();
  Number = 0;
  PostId.clear();
  BaseUrl.clear();
  Url.clear();
  Title.clear();
  TitleRaw.clear();
  Author.clear();
  AuthorRaw.clear();
  To.clear();
  Department.clear();
  Section.clear();
  Comments.clear();
  ImageUrl.clear();
  Copyright.clear();
  OfflinePage.clear();
  Size = 0;
  CommentApiUrl.clear();
  CommentFeedUrl.clear();
  CommentFeedLastModified.clear();
  CommentFeedETag.clear();
  fFlags = 0;
  fParentId = 0;
}

void TNewsItem::SetFlag(uint16_t mask, bool on) {
  fFlags = on ? static_cast<uint16_t>(fFlags | mask) : static_cast<uint16_t>(fFlags & ~mask);
}

// The owner is read once into a local, so the lock taken and the null test refer to the same list.
// The guard is released on return, before any caller runs the container hooks.
bool TNewsItem::ChangeFlag(uint16_t mask, bool on) {
  TNewsList* owner = fOwner;
  if (owner == nullptr) {
    const uint16_t before = fFlags;
    SetFlag(mask, on);
    return before != fFlags;
  }
  TNewsList::TGuard guard(*owner);
  const uint16_t before = fFlags;
  SetFlag(mask, on);
  return before != fFlags;
}

TNewsContainer* TNewsItem::Container() const {
  return fOwner != nullptr ? fOwner->Container() : nullptr;
}

// The hooks run only when the bit really changed. They run outside the list's lock, with
// ReadChanged before NewsChanged.
void TNewsItem::SetRead(bool read) {
  if (!ChangeFlag(news_flag::kUnread, !read)) {
    return;
  }
  if (TNewsContainer* container = Container()) {
    container->ReadChanged(*this);
    container->NewsChanged(*this);
  }
}

void TNewsItem::SetFlagged(bool on) {
  if (!ChangeFlag(news_flag::kFlagged, on)) {
    return;
  }
  if (TNewsContainer* container = Container()) {
    container->FlagChanged(*this);
    container->NewsChanged(*this);
  }
}

// Once the value differs, the hooks always run, even if the bit under the lock already matched.
// The stored page is cleared in the same locked step as the flag.
void TNewsItem::SetOffline(bool on) {
  if (IsOffline() == on) {
    return;
  }
  const auto apply = [&] {
    SetFlag(news_flag::kOffline, on);
    if (!on) {
      OfflinePage.clear();
    }
  };
  if (fOwner != nullptr) {
    TNewsList::TGuard guard(*fOwner);
    apply();
  } else {
    apply();
  }
  if (TNewsContainer* container = Container()) {
    container->OfflineChanged(*this);
    container->NewsChanged(*this);
  }
}

void TNewsItem::SetAttachmentsQueued(bool on) {
  if (!ChangeFlag(news_flag::kAttachmentsQueued, on)) {
    return;
  }
  if (TNewsContainer* container = Container()) {
    container->NewsChanged(*this);
  }
}

// The broadcast goes out while the item is still marked watched. If ChangeFlag then finds the bit
// already cleared, the broadcast has been sent but the hooks are skipped.
void TNewsItem::SetWatched(bool on) {
  if (IsWatched() == on) {
    return;
  }
  TNewsContainer* container = Container();
  if (!on && container != nullptr) {
    container->BroadcastItemContentChanged(*this);
  }
  if (!ChangeFlag(news_flag::kWatch, on)) {
    return;
  }
  if (container != nullptr) {
    container->WatchChanged(*this);
    container->NewsChanged(*this);
  }
}

// Without a container or attachments nothing is sent, and the front end's answer is dropped.
void TNewsItem::DownloadAttachments(int flags) {
  TNewsContainer* container = Container();
  if (container != nullptr && !Attachments.empty()) {
    container->DownloadAttachments(*this, flags);
  }
}

// A 150-unit description gives 97 units plus "..." (100 units in all). A description of exactly
// 100 units is kept whole. With titleOnly an empty title gives empty text.
std::string TNewsItem::DisplayTitle(bool titleOnly) const {
  if (titleOnly || !Title.empty()) {
    return TrimmedHtmlText(Title);
  }
  std::string text = TrimmedHtmlText(Description);
  if (Utf16Length(text) > 100) {
    text = TruncateUtf16(text, 97) + "...";
  }
  return text;
}

std::string TNewsItem::DescriptionPreview() const {
  return TruncateUtf16(TrimmedHtmlText(Description), 400);
}

// For example, an unread item without a description gives 18 + 1 = 19.
int TNewsItem::ListIcon() const {
  return (Description.empty() ? 18 : 16) + (IsRead() ? 0 : 1);
}

// With Created 0, Modified 0 and Received 5, Created becomes 5 and then Modified becomes 5. If all
// three dates are 0, both stay 0.
void TNewsItem::NormalizeDates() {
  if (Created == 0) {
    Created = Modified != 0 ? Modified : Received;
  }
  if (Modified == 0) {
    Modified = Created;
  }
}

// A category with Data "Tech" and another with only Name "News" give "Tech, News".
std::string TNewsItem::CategoriesText() const {
  std::string text;
  for (const TNewsCategory& category : Categories) {
    if (!text.empty()) {
      text += ", ";
    }
    text += category.Data.empty() ? category.Name : category.Data;
  }
  return text;
}

} // namespace qs
