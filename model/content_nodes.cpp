// model/content_nodes.cpp: what the nodes of this layer write into the content document
// (the channel element of a node, a folder and a site, the item element of a container's
// news) and how they build a content of their own.
#include "model/content.h"

#include "model/base/format.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/news_container.h"
#include "presentation/text/feed_date.h"

namespace qs {
namespace {

const char* StatusName(TUpdateState state) {
  switch (state) {
  // Names the four update states; any other value falls through to "unknown".
  case TUpdateState::Idle:
    return "idle";
  case TUpdateState::Waiting:
    return "wait";
  case TUpdateState::Updating:
    return "update";
  case TUpdateState::Error:
    return "error";
  }
  return "unknown";
}

std::string StoreDaysText(const TSite& site) {
  // News kept with deletion switched off is reported as kept forever.
  if (!site.DeleteNews) {
    return "Forever";
  }
  switch (site.DeleteBy) {
  case 0:
    return Format("%d day(s) after being downloaded", site.StoreDays);
  case 1:
    return Format("%d latest item(s)", site.StoreNumber);
  default:
    // Keeping only the latest update's news is not a limit of age or number.
    return "Forever";
  }
}

std::string CheckIntervalText(const TSite& site) {
  const TUpdateSchedule& schedule = site.EffectiveSchedule();
  if (!schedule.Check) {
    return "Manual";
  }
  const TMinuteSplit split = SplitMinutes(schedule.CheckInterval);
  std::string text = Format("%lld day(s) %d hour(s) %d minute(s)",
                            static_cast<long long>(split.Days), split.Hours, split.Minutes);
  // The marker appears only for an inheriting site that has a parent; a site without a parent
  // shows its own schedule with no marker.
  if (site.InheritSchedule && site.Parent() != nullptr) {
    text += " /inherited/";
  }
  return text;
}

} // namespace

TXmlNode TNodeItem::WriteXML(TContent& content, TXmlNode parent) const {
  const TXmlNode channel = content.AddElement(parent, "channel");
  channel.SetAttribute("type", ClassIdent());
  channel.SetAttribute("guid", Guid.ToString());
  content.AddElement(channel, "title", ContentTitle());
  content.AddElement(channel, "qs:name", Name);
  content.AddElement(channel, "qs:namedir", NameRtl ? "rtl" : "ltr");
  content.AddElement(channel, "qs:status", StatusName(UpdateState()));
  // The extended status is written only when it adds something, that is, when it is non-empty and
  // differs from the plain status.
  const std::string status = StatusText();
  const std::string statusEx = StatusTextEx();
  if (!status.empty()) {
    content.AddElement(channel, "qs:status_str", status);
  }
  if (!statusEx.empty() && statusEx != status) {
    content.AddElement(channel, "qs:status_str_ex", statusEx);
  }
  return channel;
}

void TNodeItem::BuildContent(TContent& content, const std::filesystem::path& styleSheet) const {
  // Title and image index are set before the optional stylesheet is applied; without a stylesheet
  // the content stays the raw channel XML.
  WriteXML(content, content.StartDocument("channel"));
  content.Title = ContentTitle();
  content.ImageIndex = CurrentImage;
  if (!styleSheet.empty()) {
    content.Transform(styleSheet);
  }
}

TXmlNode TFolder::WriteXML(TContent& content, TXmlNode parent) const {
  const TXmlNode channel = TNodeItem::WriteXML(content, parent);
  // Folders extend the common channel element with a syndicate flag written as "true" or "false".
  channel.SetAttribute("syndicate", Syndicate ? "true" : "false");
  return channel;
}

std::string TSite::ContentTitle() const {
  return Title.empty() ? Name : Title;
}

TXmlNode TSite::WriteXML(TContent& content, TXmlNode parent) const {
  const TXmlNode channel = TNodeItem::WriteXML(content, parent);
  content.AddElement(channel, "qs:url", Url);
  content.AddElement(channel, "link", Link);
  content.AddElement(channel, "language", Language);
  content.AddElement(channel, "qs:dir", UseRtl ? "rtl" : "ltr");
  content.AddAuthor(channel, "webMaster", "qs:webmaster", WebMaster);
  content.AddAuthor(channel, "managingEditor", "qs:managingeditor", ManagingEditor);
  content.AddElement(channel, "copyright", Copyright);
  content.AddElement(channel, "category", Category);
  content.AddElement(channel, "generator", ChannelGenerator);
  content.AddElement(channel, "docs", Docs);
  // pubDate is parsed from the stored Published text, while lastBuildDate is the model clock at
  // the moment the content is built, not a stored date.
  content.AddDate(channel, "pubDate", "qs:date_published", FeedDateParse(Published, true));
  content.AddDate(channel, "lastBuildDate", "qs:date_modified", ModelNow());
  // The image element is written only when the channel has an image address.
  if (!ImageUrl.empty()) {
    const TXmlNode image = content.AddElement(channel, "image");
    content.AddElement(image, "title", ImageTitle);
    content.AddElement(image, "description", ImageDesc);
    content.AddElement(image, "link", ImageLink);
    content.AddElement(image, "url", ImageUrl);
  }
  content.AddElement(channel, "qs:storedays", StoreDaysText(*this));
  content.AddElement(channel, "qs:checkinterval", CheckIntervalText(*this));
  // A LastUpdated of 0 or less is shown as "Not updated" instead of a date.
  content.AddElement(channel, "qs:lastchecktime",
                     Schedule.LastUpdated > 0 ? content.DateTimeText(Schedule.LastUpdated)
                                              : std::string("Not updated"));
  content.AddElement(channel, "description", Description);
  return channel;
}

TXmlNode TNewsContainer::WriteNewsXML(const TNewsItem& item, TContent& content,
                                      TXmlNode parent) const {
  // An update thread may be merging new texts into the item meanwhile.
  if (TNewsList* owner = item.Owner()) {
    // The guard is held only while the item is being written; an item with no owning list is
    // written without a lock.
    TNewsList::TGuard guard(*owner);
    return content.WriteItem(parent, item, *this);
  }
  return content.WriteItem(parent, item, *this);
}

void TNewsContainer::BuildNewsContent(const TNewsItem& item, TContent& content,
                                      const std::filesystem::path& styleSheet) const {
  // A stored offline page replaces the generated XML entirely, so the stylesheet is not applied to
  // it.
  if (!item.OfflinePage.empty()) {
    content.SetStoredPage(item.OfflinePage);
    content.Title = item.DisplayTitle();
    content.ImageIndex = CurrentImage;
    return;
  }
  // The item element is nested inside the container's channel element, which in turn sits under
  // the "newsitem" document root.
  WriteNewsXML(item, content, WriteXML(content, content.StartDocument("newsitem")));
  content.Title = item.DisplayTitle();
  content.ImageIndex = CurrentImage;
  if (!styleSheet.empty()) {
    content.Transform(styleSheet);
  }
}

} // namespace qs
