// presentation/node_content.cpp: the channel and item elements the nodes write into the
// content document, and the contents they build.
#include "presentation/node_content.h"

#include "foundation/base/format.h"
#include "foundation/text/feed_date.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/news_container.h"
#include "presentation/content.h"

#include <map>
#include <mutex>

namespace qs {
namespace {

// Values outside the four states fall through to "unknown".
const char* StatusName(TUpdateState state) {
  switch (state) {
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
  if (!site.DeleteNews) {
    return "Forever";
  }
  // DeleteBy 0 limits by age and 1 by count; any other value is reported as "Forever".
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
  // For example, a CheckInterval of 1500 minutes reads "1 day(s) 1 hour(s) 0 minute(s)".
  const TMinuteSplit split = SplitMinutes(schedule.CheckInterval);
  std::string text = Format("%lld day(s) %d hour(s) %d minute(s)",
                            static_cast<long long>(split.Days), split.Hours, split.Minutes);
  // The inherited mark needs a parent, because a site without one has nothing to inherit from.
  if (site.InheritSchedule && site.Parent() != nullptr) {
    text += " /inherited/";
  }
  return text;
}

// Function-local statics are created on first use, so registration from other static initializers
// does not depend on initialization order. The mutex guards the shared map across threads.
std::mutex& WritersLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, TChannelElementWriter>& Writers() {
  static std::map<std::string, TChannelElementWriter> writers;
  return writers;
}

void WriteNodeElements(const TNodeItem& node, TContent& content, TXmlNode channel) {
  channel.SetAttribute("type", node.ClassIdent());
  channel.SetAttribute("guid", node.Guid.ToString());
  content.AddElement(channel, "title", node.ContentTitle());
  content.AddElement(channel, "qs:name", node.Name);
  content.AddElement(channel, "qs:namedir", node.NameRtl ? "rtl" : "ltr");
  content.AddElement(channel, "qs:status", StatusName(node.UpdateState()));
  const std::string status = node.StatusText();
  const std::string statusEx = node.StatusTextEx();
  // The extended status is added only when it adds something beyond the plain status text.
  if (!status.empty()) {
    content.AddElement(channel, "qs:status_str", status);
  }
  if (!statusEx.empty() && statusEx != status) {
    content.AddElement(channel, "qs:status_str_ex", statusEx);
  }
}

void WriteSiteElements(const TSite& site, TContent& content, TXmlNode channel) {
  content.AddElement(channel, "qs:url", site.Url);
  content.AddElement(channel, "link", site.Link);
  content.AddElement(channel, "language", site.Language);
  content.AddElement(channel, "qs:dir", site.UseRtl ? "rtl" : "ltr");
  content.AddAuthor(channel, "webMaster", "qs:webmaster", site.WebMaster);
  content.AddAuthor(channel, "managingEditor", "qs:managingeditor", site.ManagingEditor);
  content.AddElement(channel, "copyright", site.Copyright);
  content.AddElement(channel, "category", site.Category);
  content.AddElement(channel, "generator", site.ChannelGenerator);
  content.AddElement(channel, "docs", site.Docs);
  // The published text is parsed as a feed date; a result that is not above 0 gives no pubDate
  // elements, because AddDate skips it.
  content.AddDate(channel, "pubDate", "qs:date_published", FeedDateParse(site.Published, true));
  // lastBuildDate is the time the document is written, not a property of the site.
  content.AddDate(channel, "lastBuildDate", "qs:date_modified", ModelNow());
  if (!site.ImageUrl.empty()) {
    const TXmlNode image = content.AddElement(channel, "image");
    content.AddElement(image, "title", site.ImageTitle);
    content.AddElement(image, "description", site.ImageDesc);
    content.AddElement(image, "link", site.ImageLink);
    content.AddElement(image, "url", site.ImageUrl);
  }
  content.AddElement(channel, "qs:storedays", StoreDaysText(site));
  content.AddElement(channel, "qs:checkinterval", CheckIntervalText(site));
  content.AddElement(channel, "qs:lastchecktime",
                     site.Schedule.LastUpdated > 0 ? content.DateTimeText(site.Schedule.LastUpdated)
                                                   : std::string("Not updated"));
  content.AddElement(channel, "description", site.Description);
}

} // namespace

TXmlNode WriteXML(const TNodeItem& node, TContent& content, TXmlNode parent) {
  const TXmlNode channel = content.AddElement(parent, "channel");
  WriteNodeElements(node, content, channel);
  // Folder and site children are mutually exclusive here. A node that is neither gets only the
  // common children and any registered writer's.
  if (const auto* folder = dynamic_cast<const TFolder*>(&node)) {
    channel.SetAttribute("syndicate", folder->Syndicate ? "true" : "false");
  } else if (const auto* site = dynamic_cast<const TSite*>(&node)) {
    WriteSiteElements(*site, content, channel);
  }
  TChannelElementWriter writer;
  {
    std::lock_guard guard(WritersLock());
    const auto found = Writers().find(node.ClassIdent());
    if (found != Writers().end()) {
      writer = found->second;
    }
  }
  if (writer) {
    writer(node, content, channel);
  }
  return channel;
}

void RegisterChannelElementWriter(const std::string& ident, TChannelElementWriter writer) {
  std::lock_guard guard(WritersLock());
  // Assignment through operator[] replaces any earlier writer registered for the same ident.
  Writers()[ident] = std::move(writer);
}

void BuildContent(const TNodeItem& node, TContent& content,
                  const std::filesystem::path& styleSheet) {
  WriteXML(node, content, content.StartDocument("channel"));
  content.Title = node.ContentTitle();
  content.ImageIndex = node.CurrentImage;
  // Transform puts either the HTML or a failure message into the content itself, so its return
  // value is not needed here.
  if (!styleSheet.empty()) {
    content.Transform(styleSheet);
  }
}

TXmlNode WriteNewsXML(const TNewsContainer& container, const TNewsItem& item, TContent& content,
                      TXmlNode parent) {
  // An update thread may be merging new texts into the item meanwhile.
  if (TNewsList* owner = item.Owner()) {
    TNewsList::TGuard guard(*owner);
    return content.WriteItem(parent, item, container);
  }
  return content.WriteItem(parent, item, container);
}

void BuildNewsContent(const TNewsContainer& container, const TNewsItem& item, TContent& content,
                      const std::filesystem::path& styleSheet) {
  // A stored page takes precedence over everything else: no document is built and the style sheet
  // is not applied.
  if (!item.OfflinePage.empty()) {
    content.SetStoredPage(item.OfflinePage);
    content.Title = item.DisplayTitle();
    content.ImageIndex = container.CurrentImage;
    return;
  }
  WriteNewsXML(container, item, content,
               WriteXML(container, content, content.StartDocument("newsitem")));
  content.Title = item.DisplayTitle();
  content.ImageIndex = container.CurrentImage;
  if (!styleSheet.empty()) {
    content.Transform(styleSheet);
  }
}

} // namespace qs
