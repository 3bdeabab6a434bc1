// tests/storage/database_test_support.h: builders of filled nodes and small trees for the
// database tests, and the stored bytes of a node for comparing round trips.
#pragma once

#include "foundation/filer/qs_writer.h"
#include "model/feed_list.h"
#include "model/folder.h"
#include "model/news_container.h"

#include <memory>
#include <string>
#include <utility>

namespace qs::test {

// PropertyBytes is what the node writes to its node file.
inline std::string PropertyBytes(const TNodeItem& node) {
  TQSWriter writer;
  writer.WriteListBegin();
  node.WriteProperties(writer, true);
  writer.WriteListEnd();
  return writer.Take();
}

// StableBytes is PropertyBytes with the password (whose stored form starts with a random
// byte) written out in clear after the bytes, so that two writes of the same node compare
// equal.
inline std::string StableBytes(TNodeItem& node) {
  std::string* password = nullptr;
  if (auto* site = dynamic_cast<TSite*>(&node)) {
    password = &site->Password;
  } else if (auto* list = dynamic_cast<TFeedList*>(&node)) {
    password = &list->Password;
  }
  if (password == nullptr) {
    return PropertyBytes(node);
  }
  const std::string saved = std::exchange(*password, std::string());
  std::string bytes = PropertyBytes(node) + "|password:" + saved;
  *password = saved;
  return bytes;
}

// FillNode sets every TNodeItem field off its default.
inline void FillNode(TNodeItem& node, const std::string& name) {
  node.Name = name;
  node.NameRtl = true;
  node.Style = "Dark.qsxsl";
  node.Expanded = true;
  node.NoSync = true;
  node.Actions.SetRead = true;
  node.Actions.ColorGroup = "Red";
  node.Actions.FavTarget = TGuid::NewGuid();
  node.InheritSchedule = true;
  node.InheritBlackout = true;
  node.AddDate = 45000.5;
  node.RemoveDate = 45001.25;
  node.LastReadDate = 45002.75;
  node.ReadCounter = 7;
  node.UseOwnColumns = true;
  node.GlobalColumnsGuid = TGuid::NewGuid();
  node.NewsGuid = TGuid::NewGuid();
  node.Schedule.Check = true;
  node.Schedule.CheckAtStart = true;
  node.Schedule.CheckInterval = 0.5;
  node.Schedule.LastChecked = 45003.0;
  node.Schedule.LastUpdated = 45003.5;
  node.Schedule.Blackout = true;
  node.Schedule.SkipDays = 3;
  node.Schedule.SkipHours = 0x00ff00;
  node.Schedule.Ttl = 60;
  node.Schedule.UserSkipDays = 64;
  node.Schedule.UserSkipHours = 1;
  node.Schedule.UserTtl = 30;
  node.Columns.SectionsOrder = "0,1,2";
  node.Columns.SortSection = 2;
}

// FillSite sets every TSite field off its default (retention values at 0, which must be
// written and read back as 0).
inline void FillSite(TSite& site, const std::string& name) {
  FillNode(site, name);
  site.Url = "http://example.org/" + name + ".xml";
  site.LastModified = "Tue, 01 Jul 2025 10:00:00 GMT";
  site.ETag = "\"abc\"";
  site.Published = "yes";
  site.Logon = true;
  site.User = "me";
  site.Password = "s3cret";
  site.Title = "Title of " + name;
  site.Link = "http://example.org/";
  site.Description = "Ünïcode description";
  site.Language = "de";
  site.WebMaster = "web@example.org";
  site.ManagingEditor = "ed@example.org";
  site.Category = "News";
  site.Copyright = "(c) 2025";
  site.ChannelGenerator = "gen";
  site.Docs = "http://docs/";
  site.ImageLink = "http://img/link";
  site.ImageUrl = "http://img/url.png";
  site.ImageTitle = "img title";
  site.ImageDesc = "img desc";
  site.DeleteNews = true;
  site.DeleteReadOnly = true;
  site.DeleteBy = 1;
  site.StoreDays = 0;
  site.StoreNumber = 0;
  site.AutoRead = true;
  site.AutoReadDays = 4;
  site.SetEncoding("windows-1252");
  site.ServerResponse = true;
  site.Charset = 0;
  site.UseRtl = true;
  site.LangId = 1031;
  site.Post = true;
  site.Icon().IconUrl = "http://example.org/favicon.ico";
  site.Icon().LastChecked = 45004.0;
  site.Icon().ETag = "icon-etag";
  site.Icon().LastModified = "icon-date";
}

// MakeItem is an item with every stored text, date, attachment and category filled.
inline TNewsItemPtr MakeFullItem(int id) {
  auto item = std::make_shared<TNewsItem>();
  const std::string n = std::to_string(id);
  item->Guid = TGuid::NewGuid();
  item->Id = id;
  item->SetFlags(news_flag::kLoaded | news_flag::kUnread | news_flag::kFlagged);
  item->ColorGroup = "Blue";
  item->Created = 45000.0 + id;
  item->Modified = 45000.5 + id;
  item->Received = 45001.0 + id;
  item->LastSeen = 45002.0 + id;
  item->LastRead = 45003.0 + id;
  item->Encoding = "utf-8";
  item->Number = id;
  item->Title = "Title " + n;
  item->TitleRaw = "Raw " + n;
  item->Author = "Author " + n;
  item->AuthorRaw = "RawAuthor " + n;
  item->To = "to@example.org";
  item->Department = "dept";
  item->Section = "section";
  item->Comments = "http://example.org/c/" + n;
  item->Url = "http://example.org/" + n;
  item->BaseUrl = "http://example.org/";
  item->ImageUrl = "http://example.org/i.png";
  item->CommentApiUrl = "http://example.org/wfw/" + n;
  item->CommentFeedUrl = "http://example.org/rss/" + n;
  item->CommentFeedLastModified = "lm";
  item->CommentFeedETag = "et";
  item->MessageId = "<" + n + "@example.org>";
  item->IsPermalink = true;
  item->PostId = "post" + n;
  item->References = "<0@example.org>";
  item->Size = 1234;
  item->Copyright = "(c)";
  item->Description = "<p>Description " + n + "</p>";
  item->Attachments.push_back({"http://example.org/a.mp3", "audio/mpeg", 99, TGuid::NewGuid()});
  item->Categories.push_back({"7", "Tech", "http://dom", "label", true});
  return item;
}

// FilledContainer is a news container with every field set and `items` items.
inline std::unique_ptr<TNewsContainer> FilledContainer(const std::string& name, int items) {
  auto container = std::make_unique<TNewsContainer>();
  FillSite(*container, name);
  container->PurgeDate = 45000;
  container->LastNewArrival = 45005.5;
  container->News().SetNumberGenerator(items + 1);
  for (int i = 1; i <= items; ++i) {
    container->News().Add(MakeFullItem(i));
  }
  return container;
}

inline std::unique_ptr<TFeedList> FilledFeedList(const std::string& name) {
  auto list = std::make_unique<TFeedList>();
  FillNode(*list, name);
  list->Title = "News server " + name;
  list->Url = "news.example.org";
  list->Port = 0;
  list->UseSsl = true;
  list->LastModified = "lm";
  list->ETag = "etag";
  list->Cache = "groups.txt";
  list->Logon = true;
  list->User = "reader";
  list->Password = "pw";
  return list;
}

} // namespace qs::test
