// model/item_attachments.cpp: attachment kinds from the extension masks and the download
// manager, and the escaped HTML block of one attachment.
#include "model/item_attachments.h"

#include "foundation/text/file_mask.h"
#include "foundation/text/html_text.h"
#include "foundation/text/url_coding.h"
#include "foundation/xml/xml_text.h"
#include "model/model_options.h"
#include "model/news_item.h"

namespace qs {
namespace {

// EscapeHtml makes text safe inside an HTML attribute value or element: malformed UTF-8 and
// characters XML forbids are cleaned first, then the markup characters are referenced.
std::string EscapeHtml(std::string_view text) {
  return EscapeMarkup(SanitizeXmlText(text));
}

} // namespace

// The last dot is used: "show.tar.gz" gives "gz", and "show.mp3" has its dot at 4, so it gives
// substr(5), "mp3"; "README" gives empty.
std::string AttachmentExtension(const TNewsAttachment& attachment) {
  const std::string name = attachment.FileName();
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

TAttachmentKinds AttachmentKinds(const TNewsItem& item, const TAttachmentServices& services) {
  TAttachmentKinds kinds;
  // The options are taken once, so every attachment is matched against the same masks.
  const auto options = ModelOptions();
  for (const TNewsAttachment& attachment : item.Attachments) {
    const std::string extension = AttachmentExtension(attachment);
    // An attachment without an extension is skipped entirely, so its download entry is never
    // consulted for Downloaded or Downloading.
    if (extension.empty()) {
      continue;
    }
    // The flags are OR-ed over all attachments, so one match sets a flag and a later attachment
    // never clears it.
    kinds.IsEnclosure |= MatchesMaskList(extension, options->AttachmentExtMask);
    kinds.IsPodcast |= MatchesMaskList(extension, options->PodcastExtMask);
    // Without a download manager, only the two mask flags can be set.
    if (services.Downloads == nullptr) {
      continue;
    }
    if (const auto entry = services.Downloads->FindDownload(attachment.Url, item.Guid)) {
      kinds.Downloaded |= entry->Downloaded;
      kinds.Downloading |= entry->Downloading;
    }
  }
  return kinds;
}

std::string LocalAttachmentFile(const TNewsItem& item, const TNewsAttachment& attachment,
                                const IAttachmentDownloads* downloads) {
  if (downloads == nullptr) {
    return {};
  }
  const auto entry = downloads->FindDownload(attachment.Url, item.Guid);
  // An entry still downloading gives empty even if it already names a LocalFile, so the page links
  // to the remote URL until the download is done.
  return entry && entry->Downloaded ? entry->LocalFile : std::string();
}

std::string AttachmentHtml(const TNewsItem& item, const TNewsAttachment& attachment,
                           const TAttachmentServices& services) {
  const std::string localFile = LocalAttachmentFile(item, attachment, services.Downloads);
  // A downloaded file is linked as a local file address; otherwise the attachment's own URL is
  // used.
  const std::string address = localFile.empty() ? attachment.Url : PathToFileUrl(localFile);
  const std::string name = EscapeHtml(attachment.FileName());
  std::string icon;
  if (services.Icons != nullptr) {
    icon = services.Icons->IconUrl(AttachmentExtension(attachment));
  }
  // The thumbnail is the fallback when there is no icon service or it has no picture for the
  // extension.
  if (icon.empty()) {
    icon = attachment.Thumbnail;
  }
  // The address is escaped because it sits inside a quoted attribute; the name was escaped above.
  std::string html = "<p align=\"center\"><a href=\"" + EscapeHtml(address) + "\">";
  if (icon.empty()) {
    html += name + "</a>";
  } else {
    html += "<img src=\"" + EscapeHtml(icon) + "\" border=\"0\" alt=\"\"/></a><br/>" + name;
  }
  html += "</p>\r\n";
  return html;
}

} // namespace qs
