// app/cli/cmd_parse.cpp: "parse FILE|- [--base URL] [--json]", which parses one feed document
// the way a feed update does and prints the channel and its items.
//
// The JSON form names each value by its stored key: {"FORMAT", "FIXUPCOUNT", "channel":
// {"TITLE", "LINK", ...}, "items": [{"ID", "MESSAGE-ID", "TITLE", "URL", "CRTDATE", ...,
// "ATTACHMENTS": [{"URL", "MIMETYPE", "SIZE"}], "CATEGORIES": [{"NAME", "URL", "DATA"}]}]};
// dates are ISO 8601 local time with the offset, and empty values are left out. A document
// that cannot be used exits with status 1 and its message on stderr.
#include "app/cli/cli_command.h"

#include "feeds/feed_document.h"
#include "foundation/base/exception.h"
#include "foundation/text/feed_date.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>

namespace qs::cli {
namespace {

using TJson = nlohmann::ordered_json;

// "-" reads all of standard input. Files are opened in binary mode, so the parser sees the bytes
// unchanged.
std::string ReadInput(const std::string& path) {
  if (path == "-")
    return std::string(std::istreambuf_iterator<char>(std::cin), {});
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw Exception("cannot read '" + path + "'");
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A zero date means unset and gives an empty string, which TRecord::Text then leaves out.
std::string DateText(TDateTime date) {
  return date == 0 ? std::string() : FormatIso8601(date);
}

// TRecord collects the named values of one channel or item in order, skipping empty ones.
class TRecord {
public:
  // An empty string is not recorded, so its key is missing from both the JSON and the text output.
  void Text(const char* key, const std::string& value) {
    if (!value.empty())
      fValues.emplace_back(key, value);
  }
  // A zero is not recorded, so for example a TTL of 0 does not appear at all.
  void Number(const char* key, int64_t value) {
    if (value != 0)
      fValues.emplace_back(key, value);
  }
  // Only true flags are kept, and they are stored as the JSON value true.
  void Flag(const char* key, bool value) {
    if (value)
      fValues.emplace_back(key, true);
  }
  void Date(const char* key, TDateTime value) { Text(key, DateText(value)); }

  // TJson is ordered_json, so the keys keep the order in which ChannelRecord or ItemRecord added
  // them.
  TJson Json() const {
    TJson json = TJson::object();
    for (const auto& [key, value] : fValues)
      json[key] = value;
    return json;
  }
  // Strings are printed without quotes. Other values are dumped compactly, and invalid UTF-8 is
  // replaced so that broken feed text cannot throw.
  void Print(std::ostream& out, const char* indent) const {
    for (const auto& [key, value] : fValues)
      out << indent << key << ": "
          << (value.is_string() ? value.get<std::string>()
                                : value.dump(-1, ' ', false, TJson::error_handler_t::replace))
          << "\n";
  }

private:
  // A vector of key/value pairs keeps the insertion order for both Json and Print.
  std::vector<std::pair<std::string, TJson>> fValues;
};

TRecord ChannelRecord(const TNewsFeedSite& channel) {
  TRecord record;
  record.Text("URL", channel.Url);
  record.Flag("REDIRECT", channel.Redirected);
  record.Text("TITLE", channel.Title);
  record.Text("LINK", channel.Link);
  record.Text("DESC", channel.Description);
  record.Text("LANG", channel.Language);
  record.Text("CATEGORY", channel.Category);
  record.Text("WEBMASTER", channel.WebMaster);
  record.Text("MANAGINGEDITOR", channel.ManagingEditor);
  record.Text("COPYRIGHT", channel.Copyright);
  record.Text("CHANNELGENERATOR", channel.ChannelGenerator);
  record.Text("DOCS", channel.Docs);
  record.Text("PUBLISHED", channel.Published);
  record.Text("IMGLINK", channel.ImageLink);
  record.Text("IMGURL", channel.ImageUrl);
  record.Text("IMGTITLE", channel.ImageTitle);
  record.Text("IMGDESC", channel.ImageDesc);
  record.Number("TTL", channel.Schedule.Ttl);
  record.Number("SKIPDAYS", channel.Schedule.SkipDays);
  record.Number("SKIPHOURS", channel.Schedule.SkipHours);
  return record;
}

// ids maps each listed item to its 1-based position. PARENT is written only when the parent is
// itself among the listed items, so it always refers to an ID in the same output.
TRecord ItemRecord(const TNewsItem& item, const std::map<const TNewsItem*, size_t>& ids) {
  TRecord record;
  record.Number("ID", static_cast<int64_t>(ids.at(&item)));
  record.Text("MESSAGE-ID", item.MessageId);
  record.Flag("ISPERMALINK", item.IsPermalink);
  record.Text("REFERENCES", item.References);
  record.Text("TITLE", item.Title);
  record.Text("URL", item.Url);
  record.Text("BASEURL", item.BaseUrl);
  record.Text("AUTHOR", item.Author);
  record.Text("COMMENTS", item.Comments);
  record.Text("COPYRIGHT", item.Copyright);
  record.Text("DEPARTMENT", item.Department);
  record.Text("SECTION", item.Section);
  record.Text("IMGURL", item.ImageUrl);
  record.Text("WFWCOMMENT", item.CommentApiUrl);
  record.Text("WFWCOMMENTRSS", item.CommentFeedUrl);
  record.Date("CRTDATE", item.Created);
  record.Date("MDFDATE", item.Modified);
  record.Date("RCVDATE", item.Received);
  record.Date("LSNDATE", item.LastSeen);
  if (item.Parent() != nullptr && ids.contains(item.Parent()))
    record.Number("PARENT", static_cast<int64_t>(ids.at(item.Parent())));
  record.Text("DESC", item.Description);
  return record;
}

// Each attachment always carries all three keys, even when a value is empty.
TJson AttachmentsJson(const TNewsItem& item) {
  TJson list = TJson::array();
  for (const TNewsAttachment& attachment : item.Attachments)
    list.push_back(
        {{"URL", attachment.Url}, {"MIMETYPE", attachment.MimeType}, {"SIZE", attachment.Size}});
  return list;
}

// NAME is always written, while URL and DATA appear only when they are not empty.
TJson CategoriesJson(const TNewsItem& item) {
  TJson list = TJson::array();
  for (const TNewsCategory& category : item.Categories) {
    TJson json = {{"NAME", category.Name}};
    if (!category.Url.empty())
      json["URL"] = category.Url;
    if (!category.Data.empty())
      json["DATA"] = category.Data;
    list.push_back(std::move(json));
  }
  return list;
}

void PrintJson(std::ostream& out, const TParsedFeed& feed, const std::vector<TNewsItemPtr>& items,
               const std::map<const TNewsItem*, size_t>& ids) {
  // FIXUPCOUNT is always present in the JSON. The text form prints "Repairs" only when the count
  // is above zero.
  TJson json = {{"FORMAT", FeedFormatName(feed.Format)},
                {"FIXUPCOUNT", feed.Channel->FixupCount},
                {"channel", ChannelRecord(*feed.Channel).Json()},
                {"items", TJson::array()}};
  for (const TNewsItemPtr& item : items) {
    TJson record = ItemRecord(*item, ids).Json();
    if (!item->Attachments.empty())
      record["ATTACHMENTS"] = AttachmentsJson(*item);
    if (!item->Categories.empty())
      record["CATEGORIES"] = CategoriesJson(*item);
    json["items"].push_back(std::move(record));
  }
  // Text from broken feeds is never allowed to stop the output.
  out << json.dump(2, ' ', false, TJson::error_handler_t::replace) << "\n";
}

// Categories and attachments are printed after each item's record, one line each, indented like
// the record.
void PrintText(std::ostream& out, const TParsedFeed& feed, const std::vector<TNewsItemPtr>& items,
               const std::map<const TNewsItem*, size_t>& ids) {
  out << "Format: " << FeedFormatName(feed.Format) << "\n";
  if (feed.Channel->FixupCount > 0)
    out << "Repairs: " << feed.Channel->FixupCount << "\n";
  ChannelRecord(*feed.Channel).Print(out, "");
  out << "Items: " << items.size() << "\n";
  for (const TNewsItemPtr& item : items) {
    out << "\n";
    ItemRecord(*item, ids).Print(out, "  ");
    for (const TNewsCategory& category : item->Categories)
      out << "  CATEGORY: " << category.Name
          << (category.Url.empty() ? "" : " (" + category.Url + ")") << "\n";
    for (const TNewsAttachment& attachment : item->Attachments)
      out << "  ATTACHMENT: " << attachment.Url << " " << attachment.MimeType << " "
          << attachment.Size << "\n";
  }
}

int Parse(TCliContext& context, std::vector<std::string> args) {
  const bool json = TakeFlag(args, "--json");
  const std::string base = TakeOption(args, "--base");
  RejectUnknownOptions(args);
  if (args.size() != 1)
    throw Exception("parse needs one FILE (or - for standard input)");
  const std::string bytes = ReadInput(args[0]);
  TParsedFeed feed;
  // Only an Exception from the parser becomes status 1 with its message on Err. A file that cannot
  // be read fails in ReadInput, before this point, and propagates out of Parse.
  try {
    feed = ParseFeedDocument(bytes, base);
  } catch (const Exception& e) {
    context.Err << e.Message() << "\n";
    return 1;
  }
  // IDs follow the order of the news list: the first item gets 1 and the third gets 3, and these
  // are the numbers PARENT refers to.
  const std::vector<TNewsItemPtr> items = feed.Channel->News().Items();
  std::map<const TNewsItem*, size_t> ids;
  for (size_t i = 0; i < items.size(); ++i)
    ids[items[i].get()] = i + 1;
  if (json)
    PrintJson(context.Out, feed, items, ids);
  else
    PrintText(context.Out, feed, items, ids);
  return 0;
}

// The command is registered when this static object is constructed.
const TCliCommandRegistration kParse({"parse", "FILE|- [--base URL] [--json]",
                                      "parse a feed document and print its channel and items",
                                      Parse});

} // namespace
} // namespace qs::cli
