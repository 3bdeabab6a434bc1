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

#include "model/value_stream_helpers.h"
#include "storage/filer/qs_reader.h"
#include "storage/filer/qs_writer.h"

#include <algorithm>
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

std::string* ItemText(TNewsItem& item, const std::string& name) {
  if (name == "COLOR")
    return &item.ColorGroup;
  if (name == "TITLE")
    return &item.Title;
  if (name == "TITLEENC")
    return &item.TitleRaw;
  if (name == "AUTHOR")
    return &item.Author;
  if (name == "AUTHORENC")
    return &item.AuthorRaw;
  if (name == "TO")
    return &item.To;
  if (name == "DEPARTMENT")
    return &item.Department;
  if (name == "SECTION")
    return &item.Section;
  if (name == "COMMENTS")
    return &item.Comments;
  if (name == "URL")
    return &item.Url;
  if (name == "BASEURL")
    return &item.BaseUrl;
  if (name == "IMGURL")
    return &item.ImageUrl;
  if (name == "WFWCOMMENT")
    return &item.CommentApiUrl;
  if (name == "WFWCOMMENTRSS")
    return &item.CommentFeedUrl;
  if (name == "WFWLASTMODIFIED")
    return &item.CommentFeedLastModified;
  if (name == "WFWETAG")
    return &item.CommentFeedETag;
  if (name == "MESSAGE-ID")
    return &item.MessageId;
  if (name == "POSTID")
    return &item.PostId;
  if (name == "REFERENCES")
    return &item.References;
  if (name == "COPYRIGHT")
    return &item.Copyright;
  if (name == "DESC")
    return &item.Description;
  if (name == "HTML")
    return &item.OfflinePage;
  return nullptr;
}

TDateTime* ItemDate(TNewsItem& item, const std::string& name) {
  if (name == "CRTDATE")
    return &item.Created;
  if (name == "MDFDATE")
    return &item.Modified;
  if (name == "RCVDATE")
    return &item.Received;
  if (name == "LSNDATE")
    return &item.LastSeen;
  if (name == "LRDDATE")
    return &item.LastRead;
  return nullptr;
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
    auto item = std::make_shared<TNewsItem>();
    item->Reset();
    std::vector<TNewsCategory> subjects;
    ReadNamedList(reader, [&](const std::string& name) {
      if (std::string* text = ItemText(*item, name)) {
        *text = reader.ReadUtf8();
      } else if (TDateTime* date = ItemDate(*item, name)) {
        *date = reader.ReadFloat();
      } else if (name == "GUID") {
        reader.ReadGuid(item->Guid);
      } else if (name == "ID") {
        item->Id = reader.ReadInteger();
      } else if (name == "FLAGS") {
        item->SetFlags(static_cast<uint16_t>(reader.ReadInteger()));
      } else if (name == "ENCODING") {
        item->Encoding = reader.ReadUtf8();
        if (item->Encoding == "default") {
          item->Encoding.clear();
        }
      } else if (name == "NUMBER") {
        item->Number = reader.ReadInteger();
      } else if (name == "ISPERMALINK") {
        item->IsPermalink = reader.ReadBoolean();
      } else if (name == "SIZE") {
        item->Size = reader.ReadInteger();
      } else if (name == "PARENT") {
        item->fParentId = reader.ReadInteger();
      } else if (name == "ATTACHMENTS") {
        ReadAttachments(reader, item->Attachments);
      } else if (name == "CATEGORIES") {
        ReadCategories(reader, item->Categories);
      } else if (name == "PUBDATE") {
        reader.ReadFloat();
      } else if (name == "SUBJECT") {
        subjects.push_back(TNewsCategory{.Name = reader.ReadUtf8()});
      } else {
        return false;
      }
      return true;
    });
    item->Categories.insert(item->Categories.end(), subjects.begin(), subjects.end());
    items.push_back(std::move(item));
  });

  TGuard guard(*this);
  for (const TNewsItemPtr& old : fItems) {
    if (fOwnsItems) {
      old->fOwner = nullptr;
      old->fParent = nullptr;
    }
  }
  fItems.assign(items.begin(), items.end());
  if (fOwnsItems) {
    for (const TNewsItemPtr& item : fItems) {
      item->fOwner = this;
    }
  }
  ResolveParents();
}

} // namespace qs
