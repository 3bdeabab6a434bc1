// model/news_actions.cpp: the stored form of a node's news actions and what each action
// does to an arriving item.
#include "model/news_actions.h"

#include "foundation/base/notifier.h"
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/folder.h"
#include "model/news_container.h"

namespace qs {

// These key names must match the ones ReadProperty compares against. A value written under any
// other name would not be assigned when the list is read back.
void TNewsActions::Write(TQSWriter& writer) const {
  writer.WriteListBegin();
  writer.WriteBoolProp("F_READ", SetRead);
  writer.WriteBoolProp("F_FLAG", SetFlag);
  writer.WriteBoolProp("F_OFFLINEHTML", SetOfflineHTML);
  writer.WriteBoolProp("F_WATCH", SetWatch);
  writer.WriteBoolProp("F_DELETED", SetDeleted);
  writer.WriteBoolProp("CG_COLORS", ColorUse);
  writer.WriteTextProp("CG_NAME", ColorGroup);
  writer.WriteBoolProp("SF_SHOWPOPUP", ShowPopup);
  writer.WriteBoolProp("SF_SUMMARY", ShowSummary);
  writer.WriteBoolProp("SF_SHOWTICKER", ShowTicker);
  writer.WriteBoolProp("SF_PLAYSOUND", PlaySound);
  writer.WriteTextProp("SF_PLAYSOUNDFILENAME", PlaySoundFileName);
  writer.WriteBoolProp("SF_PRONOUNCE", Pronounce);
  writer.WriteBoolProp("ENC_DOWNLOAD", AttDownload);
  writer.WriteBoolProp("FAV_COPY", FavCopy);
  writer.WriteGuidProp("FAV_NAME", FavTarget);
  writer.WriteBoolProp("OUT_COPY", OutCopy);
  writer.WriteGuidProp("OUT_NAME", OutTarget);
  writer.WriteBoolProp("EMAIL_SEND", EmailSend);
  writer.WriteTextProp("EMAIL_TO", EmailAddress);
  writer.WriteBoolProp("EMAIL_ASATT", EmailAsAttachment);
  writer.WriteBoolProp("PRN_MESSAGE", PrintMessage);
  writer.WriteBoolProp("PRG_RUN", PrgRun);
  writer.WriteTextProp("PRG_COMMAND", PrgCommand);
  writer.WriteBoolProp("PRG_MIN", PrgRunMinimized);
  writer.WriteBoolProp("PRG_WAIT", PrgWait);
  writer.WriteListEnd();
}

bool TNewsActions::ReadProperty(const std::string& name, TQSReader& reader) {
  // "FLAGS" is the older node-level integer, and only bits 0 to 2 are used. For example, flags 5
  // sets ShowPopup and ShowTicker and clears ShowSummary. All three switches are assigned, so a
  // FLAGS read after ACTIONS overrides the popup, summary and ticker values that ACTIONS set.
  if (name == "FLAGS") {
    const int32_t flags = reader.ReadInteger();
    ShowPopup = (flags & 1) != 0;
    ShowSummary = (flags & 2) != 0;
    ShowTicker = (flags & 4) != 0;
    return true;
  }
  if (name != "ACTIONS") {
    return false;
  }
  // Reset is handed to ReadObject along with the per-key handler, so the stored list is read into
  // freshly defaulted actions rather than on top of earlier values.
  reader.ReadObject([&] { Reset(); },
                    [&](const std::string& key) {
                      // Each recognised key selects exactly one target. Its type decides which
                      // reader call fetches the value.
                      bool* flag = nullptr;
                      std::string* text = nullptr;
                      TGuid* guid = nullptr;
                      if (key == "F_READ")
                        flag = &SetRead;
                      else if (key == "F_FLAG")
                        flag = &SetFlag;
                      else if (key == "F_OFFLINEHTML")
                        flag = &SetOfflineHTML;
                      else if (key == "F_WATCH")
                        flag = &SetWatch;
                      else if (key == "F_DELETED")
                        flag = &SetDeleted;
                      else if (key == "CG_COLORS")
                        flag = &ColorUse;
                      else if (key == "CG_NAME")
                        text = &ColorGroup;
                      else if (key == "SF_SHOWPOPUP")
                        flag = &ShowPopup;
                      else if (key == "SF_SUMMARY")
                        flag = &ShowSummary;
                      else if (key == "SF_SHOWTICKER")
                        flag = &ShowTicker;
                      else if (key == "SF_PLAYSOUND")
                        flag = &PlaySound;
                      else if (key == "SF_PLAYSOUNDFILENAME")
                        text = &PlaySoundFileName;
                      else if (key == "SF_PRONOUNCE")
                        flag = &Pronounce;
                      else if (key == "ENC_DOWNLOAD")
                        flag = &AttDownload;
                      else if (key == "FAV_COPY")
                        flag = &FavCopy;
                      else if (key == "FAV_NAME")
                        guid = &FavTarget;
                      else if (key == "OUT_COPY")
                        flag = &OutCopy;
                      else if (key == "OUT_NAME")
                        guid = &OutTarget;
                      else if (key == "EMAIL_SEND")
                        flag = &EmailSend;
                      else if (key == "EMAIL_TO")
                        text = &EmailAddress;
                      else if (key == "EMAIL_ASATT")
                        flag = &EmailAsAttachment;
                      else if (key == "PRN_MESSAGE")
                        flag = &PrintMessage;
                      else if (key == "PRG_RUN")
                        flag = &PrgRun;
                      else if (key == "PRG_COMMAND")
                        text = &PrgCommand;
                      else if (key == "PRG_MIN")
                        flag = &PrgRunMinimized;
                      else if (key == "PRG_WAIT")
                        flag = &PrgWait;
                      // A key that matches none of the names leaves all three pointers null, and
                      // this handler reads nothing for it.
                      if (flag != nullptr) {
                        *flag = reader.ReadBoolean();
                      } else if (text != nullptr) {
                        *text = reader.ReadUtf8();
                      } else if (guid != nullptr) {
                        reader.ReadGuid(*guid);
                      }
                    });
  // ACTIONS counts as handled whatever keys it held, even none.
  return true;
}

bool TNewsActions::ChangesItems() const {
  // Only the flag and colour-group actions that ApplyToItem carries out count here; notifications,
  // copies and downloads do not.
  return SetRead || SetFlag || SetOfflineHTML || SetWatch || SetDeleted || ColorUse;
}

bool TNewsActions::NotifiesItems() const {
  // The conditions match NotifyItem's steps. Email and program count only with a non-empty address
  // or command. ShowPopup counts only without ShowSummary, since the summary goes out once per
  // update from NotifyArrival instead. SetDeleted, ColorUse, FavCopy and OutCopy are absent
  // because NotifyItem has no step for them.
  return (ShowPopup && !ShowSummary) || Pronounce || (EmailSend && !EmailAddress.empty()) ||
         PrintMessage || (PrgRun && !PrgCommand.empty()) || SetRead || SetFlag || SetOfflineHTML ||
         AttDownload || SetWatch;
}

void TNewsActions::ApplyToItem(TNewsItem& item) const {
  if (SetRead) {
    item.SetFlag(news_flag::kUnread, false);
  }
  if (SetFlag) {
    item.SetFlag(news_flag::kFlagged, true);
  }
  if (SetOfflineHTML) {
    item.SetFlag(news_flag::kOffline, true);
  }
  if (SetWatch) {
    item.SetFlag(news_flag::kWatch, true);
  }
  if (SetDeleted) {
    // The item arrives directly in the recycle bin, read.
    item.SetFlag(news_flag::kUnread, false);
    item.SetFlag(news_flag::kDeleted, true);
  }
  if (ColorUse) {
    // The group name is copied as stored, replacing whatever group the item had.
    item.ColorGroup = ColorGroup;
  }
}

void TNewsActions::NotifyItem(INotifier* window, TNodeItem& node, TNewsItem& item) const {
  // An item that is not visible gets neither messages nor hooks.
  if (!item.IsVisible()) {
    return;
  }
  if (window != nullptr) {
    const TMessageParam wParam = ToParam(&node);
    const TMessageParam lParam = ToParam(&item);
    // With ShowSummary also set, no pop-up is sent per item; NotifyArrival sends one summary for
    // the update.
    if (ShowPopup && !ShowSummary) {
      window->Send(msg::kActionShowPopup, wParam, lParam);
    }
    if (Pronounce) {
      window->Send(msg::kActionPronounce, wParam, lParam);
    }
    if (EmailSend && !EmailAddress.empty()) {
      window->Send(msg::kActionEmail, wParam, lParam);
    }
    if (PrintMessage) {
      window->Send(msg::kActionPrint, wParam, lParam);
    }
    if (PrgRun && !PrgCommand.empty()) {
      window->Send(msg::kActionRunProgram, wParam, lParam);
    }
  }
  // The hooks are always those of the item's own container, whichever node's actions run.
  TNewsContainer* container = item.Container();
  // Without a container the window messages have still been sent; only the hooks are skipped.
  if (container == nullptr) {
    return;
  }
  // Each hook is called only when the item still holds the state the action sets, so an item whose
  // flag no longer matches gets no hook.
  if (SetRead && item.IsRead()) {
    container->ReadChanged(item);
  }
  if (SetFlag && item.IsFlagged()) {
    container->FlagChanged(item);
  }
  if (SetOfflineHTML && item.IsOffline()) {
    container->OfflineChanged(item);
  }
  // DownloadAttachments returns -1 when the container has no notifier. Otherwise it returns the
  // handler's answer, and only an answer of 0 marks the attachments as queued.
  if (AttDownload && !item.Attachments.empty() && container->DownloadAttachments(item, 0) == 0) {
    item.SetAttachmentsQueued(true);
  }
  if (SetWatch && item.IsWatched()) {
    container->WatchChanged(item);
  }
}

void TNewsActions::NotifyArrival(INotifier* window, TNodeItem& node) const {
  // The per-update messages go out only when the node counts at least one new item.
  if (window == nullptr || node.NewCount <= 0) {
    return;
  }
  if (ShowSummary) {
    window->Send(msg::kActionShowSummary, ToParam(&node), 0);
  }
  if (PlaySound && !PlaySoundFileName.empty()) {
    window->Send(msg::kActionPlaySound, ToParam(&node), 0);
  }
}

// Walks from the node up through each Parent until null and stops at the first ShowTicker found. A
// setting on any ancestor therefore covers every node beneath it.
bool HasTickerInPath(const TNodeItem& node) {
  if (node.Actions.ShowTicker) {
    return true;
  }
  for (const TFolder* folder = node.Parent(); folder != nullptr; folder = folder->Parent()) {
    if (folder->Actions.ShowTicker) {
      return true;
    }
  }
  return false;
}

} // namespace qs
