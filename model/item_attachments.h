// model/item_attachments.h: what a news item's attachments are (enclosure, podcast, downloaded)
// and the HTML block that shows one attachment in a rendered page.
//
// The download manager and the picture of a file type belong to higher layers; they answer
// through the two small interfaces below, and an absent one means "nothing downloaded" or
// "no picture".
#pragma once

#include "foundation/base/guid.h"

#include <optional>
#include <string>
#include <string_view>

namespace qs {

class TNewsItem;
struct TNewsAttachment;

// TAttachmentDownload is the download manager's entry for an attachment.
struct TAttachmentDownload {
  bool Downloaded = false;
  bool Downloading = false;
  std::string LocalFile; // the full path of the downloaded file; empty while there is none
};

// IAttachmentDownloads is implemented by the download manager.
class IAttachmentDownloads {
public:
  virtual ~IAttachmentDownloads() = default;
  // FindDownload is the entry for the attachment's URL, else the entry made for the news
  // item with that GUID; nullopt when there is neither.
  virtual std::optional<TAttachmentDownload> FindDownload(std::string_view attachmentUrl,
                                                          const TGuid& newsGuid) const = 0;
};

// IAttachmentIcons gives the picture shown for a file type: a 32 x 32 picture of the
// desktop's icon for the extension, kept in the temporary folder.
class IAttachmentIcons {
public:
  virtual ~IAttachmentIcons() = default;
  // IconUrl is the address of the picture for files with this extension (without the
  // dot); empty when there is none.
  virtual std::string IconUrl(std::string_view extension) = 0;
};

// TAttachmentServices bundles what the attachment helpers consult; both may be null.
struct TAttachmentServices {
  const IAttachmentDownloads* Downloads = nullptr;
  IAttachmentIcons* Icons = nullptr;
};

// TAttachmentKinds summarises an item's attachments for the news list's columns.
struct TAttachmentKinds {
  bool IsEnclosure = false; // an extension is in Attachments\AttachmentExtMask
  bool IsPodcast = false;   // an extension is in Attachments\PodcastExtMask
  bool Downloaded = false;  // the download manager has fetched one
  bool Downloading = false; // the download manager is fetching one
};

// AttachmentExtension is the text after the last dot of the attachment's file name; empty when
// the name has no dot.
std::string AttachmentExtension(const TNewsAttachment& attachment);

// AttachmentKinds looks at every attachment whose file name has an extension, with the
// masks of the current model options.
TAttachmentKinds AttachmentKinds(const TNewsItem& item, const TAttachmentServices& services);

// LocalAttachmentFile is the downloaded file of an attachment of the item; empty when the
// download manager has none.
std::string LocalAttachmentFile(const TNewsItem& item, const TNewsAttachment& attachment,
                                const IAttachmentDownloads* downloads);

// AttachmentHtml is the block shown for one attachment, followed by CR LF:
//   <p align="center"><a href="ADDRESS"><img src="ICON" border="0" alt=""/></a><br/>NAME</p>
// ADDRESS is the downloaded file as a "file:///" address when there is one, else the
// attachment's URL; without a picture the link holds the file name instead of the image
// and no line break follows. Every text taken from the attachment is escaped.
std::string AttachmentHtml(const TNewsItem& item, const TNewsAttachment& attachment,
                           const TAttachmentServices& services);

} // namespace qs
