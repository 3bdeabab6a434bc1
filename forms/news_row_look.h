// forms/news_row_look.h: what a news row or a channel row looks like beyond its texts: the
// cells drawn right to left, the script a channel's character set number names (the font
// that draws the row must cover it), the picture of the Attachments cell, and what a click
// on a picture cell does.
#pragma once

#include "forms/columns_settings_list.h"
#include "model/item_attachments.h"

#include <cstdint>

namespace qs {

class TNewsItem;

// IsRightToLeftSection: the section's text follows the channel's right-to-left switch
// (Headline, Author, Category, Channel); the dates and the pictures never do.
bool IsRightToLeftSection(TNewsSection section);
// IsRightToLeftNews: the item's channel shows its news right to left (UseRtl).
bool IsRightToLeftNews(const TNewsItem& item);

// TScript is the writing system a character set number names. The numbers are the stored
// `Charset` values of channels (the character set identifiers of the system the data files
// come from): 0 ANSI, 1 DEFAULT, 2 SYMBOL, 77 MAC, 128 SHIFTJIS, 129 HANGEUL, 130 JOHAB,
// 134 GB2312, 136 CHINESEBIG5, 161 GREEK, 162 TURKISH, 163 VIETNAMESE, 177 HEBREW,
// 178 ARABIC, 186 BALTIC, 204 RUSSIAN, 222 THAI, 238 EASTEUROPE, 255 OEM.
enum class TScript {
  Any, // the default character set, or a number nobody knows: the list's own font
  Latin,
  Greek,
  Cyrillic,
  Hebrew,
  Arabic,
  Thai,
  Vietnamese,
  SimplifiedChinese,
  TraditionalChinese,
  Japanese,
  Korean,
  Symbol,
};
TScript CharsetScript(int32_t charset);

// Pictures of the Attachments cell: none (no attachments), the plain attachment picture (no
// attachment's extension is in AttachmentExtMask), else picture podcast x 3 + downloading +
// downloaded x 2 of the enclosure series (0: an enclosure not downloaded, 3: a podcast not
// downloaded).
inline constexpr int kNoAttachmentPicture = -2;
inline constexpr int kPlainAttachmentPicture = -1;
int AttachmentPicture(const TNewsItem& item, const TAttachmentServices& services);

// CellClickCommand is the command a plain left click on a picture cell runs on the row's
// item: Flag, Watch, Content and Attachments toggle their state; Read Toggler marks the row
// read when it counts as unread (also a collapsed thread with unread replies), else unread.
// Null for the other cells, where a click only selects.
const char* CellClickCommand(TNewsSection section, bool rowCountsUnread);

} // namespace qs
