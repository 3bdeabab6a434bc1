// model/news_item_filer.cpp: the stored form of news items and news lists.
//
// A news list is a List of item objects. An item object holds these named values in this
// order, each left out at its default (G Binary GUID, I integer, F Extended, T Utf8String,
// B True):
//
//   GUID G, ID I, FLAGS I, COLOR T, CRTDATE F, MDFDATE F, RCVDATE F, LSNDATE F, LRDDATE F,
//   ENCODING T, NUMBER I, TITLE T, TITLEENC T, AUTHOR T, AUTHORENC T, TO T, DEPARTMENT T,
//   SECTION T, COMMENTS T, URL T, BASEURL T, IMGURL T, WFWCOMMENT T, WFWCOMMENTRSS T,
//   WFWLASTMODIFIED T, WFWETAG T, MESSAGE-ID T, ISPERMALINK B, POSTID T, REFERENCES T,
//   SIZE I, COPYRIGHT T, DESC T, HTML T, PARENT I (the parent's ID),
//   ATTACHMENTS (a List of objects: URL T, MIMETYPE T, SIZE I, GUID T as braced text),
//   CATEGORIES (a List of objects: ID T, NAME T, URL T, DATA T, PRIM B)
//
// Older files may also hold PUBDATE (read and dropped) and SUBJECT (one more category).
#include "model/news_list.h"

#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/value_stream_helpers.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>

namespace qs {
namespace {

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void WriteAttachments(TQSWriter& writer, const std::vector<TNewsAttachment>& attachments) {
  if (attachments.empty()) {
    return;
  }
  writer.WriteIdent("ATTACHMENTS");
  writer.WriteListBegin();
  for (const TNewsAttachment& attachment : attachments) {
    writer.WriteListBegin();
    writer.WriteTextProp("URL", attachment.Url);
    writer.WriteTextProp("MIMETYPE", attachment.MimeType);
    writer.WriteIntProp("SIZE", ClampToInt32(attachment.Size));
    writer.WriteTextProp("GUID", attachment.Guid.ToString());
    writer.WriteListEnd();
  }
  writer.WriteListEnd();
}

void WriteCategories(TQSWriter& writer, const std::vector<TNewsCategory>& categories) {
  if (categories.empty()) {
    return;
  }
  writer.WriteIdent("CATEGORIES");
  writer.WriteListBegin();
  for (const TNewsCategory& category : categories) {
    writer.WriteListBegin();
    writer.WriteTextProp("ID", category.Id);
    writer.WriteTextProp("NAME", category.Name);
    writer.WriteTextProp("URL", category.Url);
    writer.WriteTextProp("DATA", category.Data);
    writer.WriteBoolProp("PRIM", category.Primary);
    writer.WriteListEnd();
  }
  writer.WriteListEnd();
}

void WriteItem(TQSWriter& writer, const TNewsItem& item) {
  writer.WriteListBegin();
  writer.WriteGuidProp("GUID", item.Guid);
  writer.WriteIntProp("ID", item.Id);
  writer.WriteIntProp("FLAGS", item.Flags());
  writer.WriteTextProp("COLOR", item.ColorGroup);
  writer.WriteFloatProp("CRTDATE", item.Created);
  writer.WriteFloatProp("MDFDATE", item.Modified);
  writer.WriteFloatProp("RCVDATE", item.Received);
  writer.WriteFloatProp("LSNDATE", item.LastSeen);
  writer.WriteFloatProp("LRDDATE", item.LastRead);
  writer.WriteTextProp("ENCODING", item.Encoding);
  writer.WriteIntProp("NUMBER", item.Number);
  writer.WriteTextProp("TITLE", item.Title);
  writer.WriteTextProp("TITLEENC", item.TitleRaw);
  writer.WriteTextProp("AUTHOR", item.Author);
  writer.WriteTextProp("AUTHORENC", item.AuthorRaw);
  writer.WriteTextProp("TO", item.To);
  writer.WriteTextProp("DEPARTMENT", item.Department);
  writer.WriteTextProp("SECTION", item.Section);
  writer.WriteTextProp("COMMENTS", item.Comments);
  writer.WriteTextProp("URL", item.Url);
  writer.WriteTextProp("BASEURL", item.BaseUrl);
  writer.WriteTextProp("IMGURL", item.ImageUrl);
  writer.WriteTextProp("WFWCOMMENT", item.CommentApiUrl);
  writer.WriteTextProp("WFWCOMMENTRSS", item.CommentFeedUrl);
  writer.WriteTextProp("WFWLASTMODIFIED", item.CommentFeedLastModified);
  writer.WriteTextProp("WFWETAG", item.CommentFeedETag);
  writer.WriteTextProp("MESSAGE-ID", item.MessageId);
  writer.WriteBoolProp("ISPERMALINK", item.IsPermalink);
  writer.WriteTextProp("POSTID", item.PostId);
  writer.WriteTextProp("REFERENCES", item.References);
  writer.WriteIntProp("SIZE", item.Size);
  writer.WriteTextProp("COPYRIGHT", item.Copyright);
  writer.WriteTextProp("DESC", item.Description);
  writer.WriteTextProp("HTML", item.OfflinePage);
  writer.WriteIntProp("PARENT", item.Parent() != nullptr ? item.Parent()->Id : 0);
  WriteAttachments(writer, item.Attachments);
  WriteCategories(writer, item.Categories);
  writer.WriteListEnd();
}

// ReadAttachments reads the attachment objects; an object that cannot be read drops the
// rest of the list without an error.
void ReadAttachments(TQSReader& reader, std::vector<TNewsAttachment>& attachments) {
  attachments.clear();
  ReadListElements(reader, [&] {
    TNewsAttachment attachment;
    ReadNamedList(reader, [&](const std::string& name) {
      if (name == "URL") {
        attachment.Url = reader.ReadUtf8();
      } else if (name == "MIMETYPE") {
        attachment.MimeType = reader.ReadUtf8();
      } else if (name == "SIZE") {
        attachment.Size = reader.ReadInt64();
      } else if (name == "GUID") {
        if (auto guid = TGuid::FromString(reader.ReadUtf8())) {
          attachment.Guid = *guid;
        }
      } else {
        return false;
      }
      return true;
    });
    attachments.push_back(std::move(attachment));
  });
}

void ReadCategories(TQSReader& reader, std::vector<TNewsCategory>& categories) {
  ReadListElements(reader, [&] {
    TNewsCategory category;
    ReadNamedList(reader, [&](const std::string& name) {
      if (name == "ID") {
        category.Id = reader.ReadUtf8();
      } else if (name == "NAME") {
        category.Name = reader.ReadUtf8();
      } else if (name == "URL") {
        category.Url = reader.ReadUtf8();
      } else if (name == "DATA") {
        category.Data = reader.ReadUtf8();
      } else if (name == "PRIM") {
        category.Primary = reader.ReadBoolean();
      } else {
        return false;
      }
      return true;
    });
    categories.push_back(std::move(category));
  });
}

// TItemKey says what the value of a stored item key is read into.
enum class TItemKey : uint8_t {
  Text,
  Date,
  Guid,
  Id,
  Flags,
  Encoding,
  Number,
  IsPermalink,
  Size,
  Parent,
  Attachments,
  Categories,
  PubDate,
  Subject
};

struct TItemField {
  std::string_view Name;
  TItemKey Key;
  std::string TNewsItem::*Text = nullptr;
  TDateTime TNewsItem::*Date = nullptr;
};

// kItemFields lists the keys of an item; a key is found through kItemSlots below with one
// hash and, as a rule, one comparison (a large folder reads millions of keys).
constexpr auto kItemFields = std::to_array<TItemField>({
    {"ATTACHMENTS", TItemKey::Attachments},
    {"AUTHOR", TItemKey::Text, &TNewsItem::Author},
    {"AUTHORENC", TItemKey::Text, &TNewsItem::AuthorRaw},
    {"BASEURL", TItemKey::Text, &TNewsItem::BaseUrl},
    {"CATEGORIES", TItemKey::Categories},
    {"COLOR", TItemKey::Text, &TNewsItem::ColorGroup},
    {"COMMENTS", TItemKey::Text, &TNewsItem::Comments},
    {"COPYRIGHT", TItemKey::Text, &TNewsItem::Copyright},
    {"CRTDATE", TItemKey::Date, nullptr, &TNewsItem::Created},
    {"DEPARTMENT", TItemKey::Text, &TNewsItem::Department},
    {"DESC", TItemKey::Text, &TNewsItem::Description},
    {"ENCODING", TItemKey::Encoding},
    {"FLAGS", TItemKey::Flags},
    {"GUID", TItemKey::Guid},
    {"HTML", TItemKey::Text, &TNewsItem::OfflinePage},
    {"ID", TItemKey::Id},
    {"IMGURL", TItemKey::Text, &TNewsItem::ImageUrl},
    {"ISPERMALINK", TItemKey::IsPermalink},
    {"LRDDATE", TItemKey::Date, nullptr, &TNewsItem::LastRead},
    {"LSNDATE", TItemKey::Date, nullptr, &TNewsItem::LastSeen},
    {"MDFDATE", TItemKey::Date, nullptr, &TNewsItem::Modified},
    {"MESSAGE-ID", TItemKey::Text, &TNewsItem::MessageId},
    {"NUMBER", TItemKey::Number},
    {"PARENT", TItemKey::Parent},
    {"POSTID", TItemKey::Text, &TNewsItem::PostId},
    {"PUBDATE", TItemKey::PubDate},
    {"RCVDATE", TItemKey::Date, nullptr, &TNewsItem::Received},
    {"REFERENCES", TItemKey::Text, &TNewsItem::References},
    {"SECTION", TItemKey::Text, &TNewsItem::Section},
    {"SIZE", TItemKey::Size},
    {"SUBJECT", TItemKey::Subject},
    {"TITLE", TItemKey::Text, &TNewsItem::Title},
    {"TITLEENC", TItemKey::Text, &TNewsItem::TitleRaw},
    {"TO", TItemKey::Text, &TNewsItem::To},
    {"URL", TItemKey::Text, &TNewsItem::Url},
    {"WFWCOMMENT", TItemKey::Text, &TNewsItem::CommentApiUrl},
    {"WFWCOMMENTRSS", TItemKey::Text, &TNewsItem::CommentFeedUrl},
    {"WFWETAG", TItemKey::Text, &TNewsItem::CommentFeedETag},
    {"WFWLASTMODIFIED", TItemKey::Text, &TNewsItem::CommentFeedLastModified},
});
// ItemKeyHash is FNV-1a of the key's bytes.
constexpr uint32_t ItemKeyHash(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (const char c : name) {
    hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  }
  return hash;
}

// kItemSlots is an open-addressed table (linear probing) of indexes into kItemFields, -1
// where empty; at least half of it stays empty, so a search for an unknown key ends soon.
constexpr size_t kItemSlotCount = 128;
static_assert(kItemSlotCount >= 2 * kItemFields.size());
constexpr auto kItemSlots = [] {
  std::array<int8_t, kItemSlotCount> slots{};
  slots.fill(-1);
  for (size_t i = 0; i < kItemFields.size(); ++i) {
    size_t slot = ItemKeyHash(kItemFields[i].Name) % kItemSlotCount;
    while (slots[slot] >= 0) {
      slot = (slot + 1) % kItemSlotCount;
    }
    slots[slot] = static_cast<int8_t>(i);
  }
  return slots;
}();

const TItemField* FindItemField(std::string_view name) {
  for (size_t slot = ItemKeyHash(name) % kItemSlotCount; kItemSlots[slot] >= 0;
       slot = (slot + 1) % kItemSlotCount) {
    const TItemField& field = kItemFields[static_cast<size_t>(kItemSlots[slot])];
    if (field.Name == name) {
      return &field;
    }
  }
  return nullptr;
}

// TItemLinks holds what an item's keys give beyond its own fields: the parent's ID (resolved
// by the list) and the categories of old SUBJECT keys (added after the CATEGORIES).
struct TItemLinks {
  int32_t ParentId = 0;
  std::vector<TNewsCategory> Subjects;
};

// ReadItemValue reads the value of one key into item; false for a key items do not have.
bool ReadItemValue(TQSReader& reader, std::string_view name, TNewsItem& item, TItemLinks& links) {
  const TItemField* field = FindItemField(name);
  if (field == nullptr) {
    return false;
  }
  switch (field->Key) {
  case TItemKey::Text:
    item.*field->Text = reader.ReadUtf8();
    break;
  case TItemKey::Date:
    item.*field->Date = reader.ReadFloat();
    break;
  case TItemKey::Guid:
    reader.ReadGuid(item.Guid);
    break;
  case TItemKey::Id:
    item.Id = reader.ReadInteger();
    break;
  case TItemKey::Flags:
    item.SetFlags(static_cast<uint16_t>(reader.ReadInteger()));
    break;
  case TItemKey::Encoding:
    item.Encoding = reader.ReadUtf8();
    if (item.Encoding == "default") {
      item.Encoding.clear();
    }
    break;
  case TItemKey::Number:
    item.Number = reader.ReadInteger();
    break;
  case TItemKey::IsPermalink:
    item.IsPermalink = reader.ReadBoolean();
    break;
  case TItemKey::Size:
    item.Size = reader.ReadInteger();
    break;
  case TItemKey::Parent:
    links.ParentId = reader.ReadInteger();
    break;
  case TItemKey::Attachments:
    ReadAttachments(reader, item.Attachments);
    break;
  case TItemKey::Categories:
    ReadCategories(reader, item.Categories);
    break;
  case TItemKey::PubDate:
    reader.ReadFloat();
    break;
  case TItemKey::Subject:
    links.Subjects.push_back(TNewsCategory{.Name = reader.ReadUtf8()});
    break;
  }
  return true;
}

} // namespace

void TNewsList::Write(TQSWriter& writer) {
  TGuard guard(*this);
  writer.WriteListBegin();
  for (const TNewsItemPtr& item : fItems) {
    WriteItem(writer, *item);
  }
  writer.WriteListEnd();
}

void TNewsList::Read(TQSReader& reader) {
  std::vector<TNewsItemPtr> items;
  ReadListElements(reader, [&] {
    auto item = std::make_shared<TNewsItem>(TNewsItem::TForReading{});
    item->Reset();
    TItemLinks links;
    ReadNamedList(
        reader, [&](const std::string& name) { return ReadItemValue(reader, name, *item, links); });
    item->fParentId = links.ParentId;
    std::move(links.Subjects.begin(), links.Subjects.end(), std::back_inserter(item->Categories));
    items.push_back(std::move(item));
  });

  TGuard guard(*this);
  for (const TNewsItemPtr& old : fItems) {
    if (fOwnsItems) {
      old->fOwner = nullptr;
      old->fParent = nullptr;
    }
  }
  fItems.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  if (fOwnsItems) {
    for (const TNewsItemPtr& item : fItems) {
      item->fOwner = this;
    }
  }
  ResolveParents();
}

} // namespace qs
