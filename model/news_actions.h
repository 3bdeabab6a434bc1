// model/news_actions.h: TNewsActions, the actions a node applies to news arriving in it.
//
// ApplyToItem, NotifyItem and NotifyArrival carry out one node's actions; the order in which
// a container, its folders and the smart folders run theirs is TArrivalActions'
// (model/arrival_actions.h). The node writes
// it as Ident "ACTIONS" followed by a List holding these named values in this order, each
// left out at its default (so a record with nothing chosen is an empty list):
//
//   F_READ B, F_FLAG B, F_OFFLINEHTML B, F_WATCH B, F_DELETED B, CG_COLORS B, CG_NAME T,
//   SF_SHOWPOPUP B, SF_SUMMARY B, SF_SHOWTICKER B, SF_PLAYSOUND B, SF_PLAYSOUNDFILENAME T,
//   SF_PRONOUNCE B, ENC_DOWNLOAD B, FAV_COPY B, FAV_NAME G, OUT_COPY B, OUT_NAME G,
//   EMAIL_SEND B, EMAIL_TO T, EMAIL_ASATT B, PRN_MESSAGE B, PRG_RUN B, PRG_COMMAND T,
//   PRG_MIN B, PRG_WAIT B
//
// (B True, T Utf8String, G Binary GUID.) Older files keep the pop-up switches in a node-level
// integer "FLAGS": bit 0 ShowPopup, bit 1 ShowSummary, bit 2 ShowTicker.
#pragma once

#include "foundation/base/guid.h"

#include <string>

namespace qs {

class INotifier;
class TNewsItem;
class TNodeItem;
class TQSReader;
class TQSWriter;

struct TNewsActions {
  bool SetRead = false;
  bool SetFlag = false;
  bool SetOfflineHTML = false;
  bool SetWatch = false;
  bool SetDeleted = false;
  bool ShowPopup = false;
  bool ShowSummary = false;
  bool ShowTicker = false;
  bool Pronounce = false;
  bool PlaySound = false;
  std::string PlaySoundFileName;
  bool ColorUse = false;
  std::string ColorGroup;
  bool AttDownload = false;
  bool FavCopy = false;
  TGuid FavTarget;
  bool OutCopy = false;
  TGuid OutTarget;
  bool EmailSend = false;
  std::string EmailAddress;
  bool EmailAsAttachment = false;
  bool PrintMessage = false;
  bool PrgRun = false;
  std::string PrgCommand;
  bool PrgRunMinimized = false;
  bool PrgWait = false;

  void Reset() { *this = TNewsActions{}; }
  // ChangesItems: ApplyToItem would change an item; NotifiesItems: NotifyItem would send a
  // message or call a hook. A node whose actions do neither need not be asked about an item.
  bool ChangesItems() const;
  bool NotifiesItems() const;
  // Write writes the List that follows "ACTIONS".
  void Write(TQSWriter& writer) const;
  // ReadProperty handles the node-level names "ACTIONS" and "FLAGS"; false for any other.
  bool ReadProperty(const std::string& name, TQSReader& reader);

  // ApplyToItem changes the item's flags and colour group as the actions say, without hooks
  // or notifications (the item is not yet in its list).
  void ApplyToItem(TNewsItem& item) const;
  // NotifyItem, for a visible item only: sends the per-item messages to window (none when
  // null) with wParam node and lParam the item, then calls the hooks of the item's own
  // container for the flags the actions set.
  void NotifyItem(INotifier* window, TNodeItem& node, TNewsItem& item) const;
  // NotifyArrival sends the per-update messages (summary, sound) when node got news.
  void NotifyArrival(INotifier* window, TNodeItem& node) const;

  friend bool operator==(const TNewsActions&, const TNewsActions&) = default;
};

// HasTickerInPath: ShowTicker is set in the actions of the node or of a folder above it.
bool HasTickerInPath(const TNodeItem& node);

} // namespace qs
