// fuzz/feeds/parse_feed_fuzz.cpp: feeds arbitrary bytes to the feed parse entry.
//
// A parse either fills the channel or raises the program's Exception. Whatever it fills is
// valid UTF-8 (text goes on to node files and XML builders), and never more than the allowed
// number of repairs was made.
#include "feeds/feed_document.h"
#include "feeds/xml_loader.h"
#include "foundation/base/exception.h"
#include "foundation/base/unicode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckText(const std::string& text) {
  if (!qs::IsValidUtf8(text))
    std::abort();
}

void CheckChannel(const qs::TNewsFeedSite& channel) {
  if (channel.FixupCount < 0 || channel.FixupCount > qs::kMaxXmlRepairs)
    std::abort();
  for (const std::string* text : {&channel.Title, &channel.Link, &channel.Description,
                                  &channel.Copyright, &channel.ImageUrl, &channel.Url})
    CheckText(*text);
}

void CheckItem(const qs::TNewsItem& item) {
  for (const std::string* text : {&item.Title, &item.Url, &item.Description, &item.Author,
                                  &item.MessageId, &item.BaseUrl, &item.References})
    CheckText(*text);
  for (const qs::TNewsAttachment& attachment : item.Attachments)
    CheckText(attachment.Url);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const qs::TParsedFeed feed = qs::ParseFeedDocument(bytes, "http://example.org/dir/feed.xml");
    CheckChannel(*feed.Channel);
    for (const qs::TNewsItemPtr& item : feed.Channel->News().Items())
      CheckItem(*item);
  } catch (const qs::Exception&) {
  }
  return 0;
}
