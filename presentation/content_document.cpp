// presentation/content_document.cpp: building the content document: the root, text, date and
// author elements, and the item element of one news item.
//
// Date texts are formatted by ICU from the local wall-clock time taken as if it were UTC,
// so the result never depends on ICU's own idea of the time zone.
#include "presentation/content.h"

#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/text/author.h"
#include "foundation/text/feed_date.h"
#include "foundation/text/list_format.h"
#include "foundation/text/palette.h"
#include "foundation/text/url_coding.h"
#include "model/clock.h"
#include "model/news_item.h"
#include "model/site.h"
#include "qs_version.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace qs {
namespace {

// Holds the three ICU formatters of one locale; Long is set only while all three are valid, so it
// marks a usable entry.
struct TContentDateFormats {
  std::string Locale;
  std::unique_ptr<icu::DateFormat> Long, ShortDate, MediumTime;
};

// Each thread keeps the formatters of the last locale asked for and builds new ones only when the
// locale name changes. Switching back and forth between two locales rebuilds them each time.
const TContentDateFormats& DateFormatsFor(const std::string& localeName) {
  thread_local TContentDateFormats cache;
  // A cached Long is reset whenever building fails, so a failed locale is never returned from the
  // cache; the next call tries again.
  if (cache.Long && cache.Locale == localeName) {
    return cache;
  }
  const icu::Locale locale =
      localeName.empty() ? icu::Locale::getDefault() : icu::Locale(localeName.c_str());
  UErrorCode status = U_ZERO_ERROR;
  // The long form uses a fixed pattern with English-style field order, while the short date and
  // medium time follow the locale's own patterns.
  cache.Long = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("EEEE, MMMM d, yyyy"),
                                                       locale, status);
  cache.ShortDate.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  cache.MediumTime.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
  // Only the SimpleDateFormat constructor reports through status; the two create calls signal
  // failure by returning null, so both are checked here as well.
  if (U_FAILURE(status) || !cache.ShortDate || !cache.MediumTime) {
    cache.Long.reset();
    throw Exception(
        Format("The date formats of locale \"%s\" are not available", locale.getName()));
  }
  // With GMT on every formatter, the wall-clock value from ApplyFormat is printed unchanged and
  // never shifted by the system time zone.
  for (icu::DateFormat* format :
       {cache.Long.get(), cache.ShortDate.get(), cache.MediumTime.get()}) {
    format->setTimeZone(*icu::TimeZone::getGMT());
  }
  // The locale name is stored last, so it matches only after all three formatters were built and
  // set to GMT.
  cache.Locale = localeName;
  return cache;
}

// Turns a TDateTime (days) into ICU milliseconds since the Unix epoch. For example, a value half a
// day past kUnixEpochDays gives 43200000 ms, which the GMT formatters print as 12:00:00.
std::string ApplyFormat(const icu::DateFormat& format, TDateTime date) {
  // Rounded to the millisecond: 11:41:01 must not become 11:41:00.999.
  const UDate wallClock = std::round((date - kUnixEpochDays) * kSecondsPerDay * 1000.0);
  icu::UnicodeString text;
  format.format(wallClock, text);
  std::string out;
  return text.toUTF8String(out);
}

// std::to_chars ignores the C locale, so the decimal separator is always a dot and there are
// always six decimals: 0.5 gives "0.500000".
std::string FixedPoint6(double value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

const char* Flag(bool on) {
  return on ? "1" : "0";
}

const char* Direction(bool rtl) {
  return rtl ? "rtl" : "ltr";
}

} // namespace

// The new document is parsed into a local first, so fDocument and fKind change only after the root
// has loaded. Declaring the qs prefix on the root lets every later qs: element reuse that
// declaration.
TXmlNode TContent::StartDocument(std::string_view type) {
  Clear();
  TXmlDocument document;
  const std::string root = "<content xmlns:qs=\"" + std::string(kContentNamespace) + "\"/>";
  if (!document.Load(root)) {
    throw Exception("The content document cannot be created: " + document.ParseError().Reason);
  }
  fDocument = std::move(document);
  fKind = TContentKind::Document;
  const TXmlNode element = fDocument.DocumentElement();
  element.SetAttribute("generator", "Quillstream");
  element.SetAttribute("version", Format("%d.%d", QS_VERSION_MAJOR, QS_VERSION_MINOR));
  element.SetAttribute("type", type);
  return element;
}

// An element is appended even when text is empty, so style sheets see an empty element rather than
// none at all. Only the text node is skipped.
TXmlNode TContent::AddElement(TXmlNode parent, std::string_view name, std::string_view text) {
  const bool own = name.starts_with("qs:");
  const TXmlNode element = parent.AppendChild(
      fDocument.CreateElement(own ? kContentNamespace : std::string_view(), name));
  if (!text.empty()) {
    element.AppendChild(fDocument.CreateTextNode(text));
  }
  return element;
}

void TContent::AddDate(TXmlNode parent, std::string_view plainName, std::string_view qsName,
                       TDateTime date) {
  // Written as a negated comparison so that NaN is rejected along with zero and negative dates; an
  // unset date produces no elements at all.
  if (!(date > 0)) {
    return;
  }
  const std::string rfc1123 = FormatRfc822(date);
  if (!plainName.empty()) {
    AddElement(parent, plainName, rfc1123);
  }
  // The formatters are fetched once for this date. DateFormatsFor may throw when the locale has no
  // formats; the plain element has already been appended by then.
  const TContentDateFormats& formats = DateFormatsFor(fEnvironment.Locale);
  const std::string day = ApplyFormat(*formats.ShortDate, date);
  const std::string time = ApplyFormat(*formats.MediumTime, date);
  const TXmlNode element = AddElement(parent, qsName);
  AddElement(element, "long", ApplyFormat(*formats.Long, date));
  AddElement(element, "medium", DateTimeText(date));
  // The short form depends on the current model time, so the same date can read differently in
  // documents built at different times.
  AddElement(element, "short", FormatListDate(date, ModelNow(), fEnvironment.Locale));
  AddElement(element, "rfc1123", rfc1123);
  AddElement(element, "iso8601", FormatIso8601(date));
  AddElement(element, "float", FixedPoint6(date));
  AddElement(element, "date", day);
  AddElement(element, "time", time);
}

// Shares the per-thread formatters with AddDate, so "medium" in a qs: date matches the texts built
// here, for example lastchecktime.
std::string TContent::DateTimeText(TDateTime date) const {
  const TContentDateFormats& formats = DateFormatsFor(fEnvironment.Locale);
  return ApplyFormat(*formats.ShortDate, date) + " " + ApplyFormat(*formats.MediumTime, date);
}

void TContent::AddAuthor(TXmlNode parent, std::string_view plainName, std::string_view qsName,
                         std::string_view author) {
  if (author.empty()) {
    return;
  }
  if (!plainName.empty()) {
    AddElement(parent, plainName, author);
  }
  // A field without an address ("Ann Smith") gives no address, rather than a mail link to
  // the name.
  std::string email = ExtractEmail(author);
  // Whatever ExtractEmail returns counts as an address only when it contains '@'.
  if (email.find('@') == std::string::npos) {
    email.clear();
  }
  const TXmlNode element = AddElement(parent, qsName);
  AddElement(element, "name", DisplayAuthor(author));
  // The email element is always present, possibly empty. The url element appears only together
  // with a real address.
  AddElement(element, "email", email);
  if (!email.empty()) {
    AddElement(element, "url", "mailto:" + email);
  }
}

// Writes the RSS-style children first and then the qs: extensions. The attachments are written
// twice: as enclosure elements for plain RSS sheets, and as detailed qs:attachment elements.
TXmlNode TContent::WriteItem(TXmlNode parent, const TNewsItem& item, const TSite& channel) {
  const TXmlNode element = AddElement(parent, "item");
  element.SetAttribute("guid", item.Guid.ToString());
  AddElement(element, "title", item.Title);
  AddElement(element, "link", item.Url);
  AddElement(element, "qs:dir", Direction(channel.UseRtl));

  const TXmlNode status = AddElement(element, "qs:status");
  // Each flag becomes "1" or "0", so sheets can test every status attribute without checking
  // whether it exists.
  status.SetAttribute("read", Flag(item.IsRead()));
  status.SetAttribute("download_content", Flag(item.IsOffline()));
  status.SetAttribute("download_attachments", Flag(item.HasFlag(news_flag::kAttachmentsQueued)));
  status.SetAttribute("flagged", Flag(item.IsFlagged()));
  status.SetAttribute("watch", Flag(item.IsWatched()));
  status.SetAttribute("erased", Flag(item.HasFlag(news_flag::kErased)));
  status.SetAttribute("deleted", Flag(item.IsDeleted()));
  status.SetAttribute("error", Flag(item.HasFlag(news_flag::kError)));

  AddElement(element, "qs:baseurl", item.BaseUrl);
  const TXmlNode guid = AddElement(element, "guid", item.MessageId);
  // The guid counts as a permalink only when the message id equals the item's address; an empty id
  // never counts.
  if (!item.MessageId.empty() && item.MessageId == item.Url) {
    guid.SetAttribute("isPermalink", "true");
  }
  AddElement(element, "qs:messageid", item.MessageId);
  AddElement(element, "qs:references", item.References);

  AddDate(element, "pubDate", "qs:date_created", item.Created);
  AddDate(element, {}, "qs:date_modified", item.Modified);
  AddDate(element, {}, "qs:date_received", item.Received);
  AddDate(element, {}, "qs:date_lastseen", item.LastSeen);
  AddAuthor(element, "author", "qs:author", item.Author);
  AddAuthor(element, {}, "qs:toauthor", item.To);

  for (const TNewsCategory& category : item.Categories) {
    const TXmlNode node = AddElement(element, "category", category.Name);
    if (!category.Url.empty()) {
      node.SetAttribute("domain", category.Url);
    }
  }
  AddElement(element, "description", item.Description);
  AddElement(element, "department", item.Department);
  AddElement(element, "copyright", item.Copyright);
  AddElement(element, "comments", item.Comments);

  const TAttachmentServices& services = fEnvironment.Attachments;
  for (const TNewsAttachment& attachment : item.Attachments) {
    const std::string localFile = LocalAttachmentFile(item, attachment, services.Downloads);
    const std::string localUrl = localFile.empty() ? std::string() : PathToFileUrl(localFile);
    // A size of zero or below is written as "1", so length is always a positive number.
    const std::string length = std::to_string(std::max<int64_t>(attachment.Size, 1));
    const TXmlNode enclosure = AddElement(element, "enclosure");
    // A downloaded copy takes precedence over the remote address, so the enclosure opens the local
    // file when one exists.
    enclosure.SetAttribute("url", localUrl.empty() ? attachment.Url : localUrl);
    enclosure.SetAttribute("type", attachment.MimeType);
    enclosure.SetAttribute("length", length);
  }
  for (const TNewsAttachment& attachment : item.Attachments) {
    const std::string localFile = LocalAttachmentFile(item, attachment, services.Downloads);
    const TXmlNode node = AddElement(element, "qs:attachment");
    AddElement(node, "guid", attachment.Guid.ToString());
    AddElement(node, "filename", attachment.FileName());
    AddElement(node, "type", attachment.MimeType);
    AddElement(node, "url", attachment.Url);
    if (!localFile.empty()) {
      AddElement(node, "localurl", PathToFileUrl(localFile));
      AddElement(node, "localfilename", std::filesystem::path(localFile).filename().string());
    }
    AddElement(node, "iconurl", attachment.Thumbnail);
    AddElement(node, "size", std::to_string(std::max<int64_t>(attachment.Size, 1)));
    AddElement(node, "description", AttachmentHtml(item, attachment, services));
  }

  if (!item.ColorGroup.empty()) {
    const TXmlNode group = AddElement(element, "qs:colorgroup", item.ColorGroup);
    // The colour attribute needs both a color-group source in the environment and a known group;
    // otherwise only the group name is written.
    if (fEnvironment.ColorGroups != nullptr) {
      if (const auto color = fEnvironment.ColorGroups->GroupColor(item.ColorGroup)) {
        group.SetAttribute("color", ColorToHtml(*color));
      }
    }
  }
  const TXmlNode source = AddElement(element, "source", channel.ContentTitle());
  source.SetAttribute("url", channel.Url);
  source.SetAttribute("htmlUrl", channel.Link);
  return element;
}

} // namespace qs
