// forms/news_row_look.cpp: right-to-left cells, character set scripts and attachment pictures
// of the list's rows (see news_row_look.h).
#include "forms/news_row_look.h"

#include "model/news_container.h"
#include "model/news_item.h"

namespace qs {

// Only these four text sections are laid out right to left; every other section returns false.
bool IsRightToLeftSection(TNewsSection section) {
  switch (section) {
  case TNewsSection::Headline:
  case TNewsSection::Author:
  case TNewsSection::Category:
  case TNewsSection::Channel:
    return true;
  default:
    return false;
  }
}

bool IsRightToLeftNews(const TNewsItem& item) {
  // An item without a container is left to right.
  const TNewsContainer* container = item.Container();
  return container != nullptr && container->UseRtl;
}

TScript CharsetScript(int32_t charset) {
  switch (charset) {
  case 0:   // ANSI
  case 77:  // MAC
  case 162: // TURKISH
  case 186: // BALTIC
  case 238: // EASTEUROPE
    return TScript::Latin;
  case 2:
    return TScript::Symbol;
  case 128:
    return TScript::Japanese;
  case 129:
  case 130:
    return TScript::Korean;
  case 134:
    return TScript::SimplifiedChinese;
  case 136:
    return TScript::TraditionalChinese;
  case 161:
    return TScript::Greek;
  case 163:
    return TScript::Vietnamese;
  case 177:
    return TScript::Hebrew;
  case 178:
    return TScript::Arabic;
  case 204:
    return TScript::Cyrillic;
  case 222:
    return TScript::Thai;
  default: // 1 DEFAULT, 255 OEM and numbers of no character set
    return TScript::Any;
  }
}

int AttachmentPicture(const TNewsItem& item, const TAttachmentServices& services) {
  if (item.Attachments.empty()) {
    // An item without attachments gets no picture before its kinds are worked out, so
    // AttachmentKinds only sees items that have some.
    return kNoAttachmentPicture;
  }
  const TAttachmentKinds kinds = AttachmentKinds(item, services);
  if (!kinds.IsEnclosure) {
    return kPlainAttachmentPicture;
  }
  // The picture index adds 3 for a podcast, 1 while downloading and 2 when downloaded; example: a
  // downloaded podcast is 3 + 2 = 5, and an enclosure with nothing fetched is 0.
  return (kinds.IsPodcast ? 3 : 0) + (kinds.Downloading ? 1 : 0) + (kinds.Downloaded ? 2 : 0);
}

const char* CellClickCommand(TNewsSection section, bool rowCountsUnread) {
  switch (section) {
  case TNewsSection::Flag:
    return "actToggleFlagging";
  case TNewsSection::Watch:
    return "actToggleWatch";
  case TNewsSection::Content:
    return "actToggleDownloadLater";
  case TNewsSection::Attachments:
    return "actToggleSaveAttachments";
  case TNewsSection::ReadToggler:
    // The read toggler flips the row: a row that counts as unread gets the mark-read command, any
    // other row the mark-unread one.
    return rowCountsUnread ? "actNewsMarkAsRead" : "actNewsMarkAsUnread";
  default:
    // Other sections return null, so a click there runs no command.
    return nullptr;
  }
}

} // namespace qs
