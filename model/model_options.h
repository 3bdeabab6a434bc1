// model/model_options.h: the settings the data model consults, as one immutable snapshot.
//
// The front end fills a TModelOptions from the settings store when the program starts and
// whenever the user applies new settings; update threads read the snapshot that was current
// when they asked, so a change of settings never tears a merge in half.
#pragma once

#include <memory>
#include <string>

namespace qs {

struct TModelOptions {
  // General: which fields the duplicate test compares for items without message IDs.
  bool NewsCompareTitle = true;
  bool NewsCompareURL = true;
  bool NewsCompareAuthor = false;
  bool NewsCompareDesc = false;
  // General: days a deleted item is kept after it was last seen.
  int DeletedNewsStoreDays = 30;
  // General: automatic checking and the offline switch, shown in a channel's state text.
  bool OfflineMode = false;
  bool DisableAutomaticChecking = false;
  // General: channel icons are neither loaded nor shown.
  bool DoNotDownloadFavicon = false;
  // Synchronize: what AssignFrom takes over from another database.
  bool SyncNodesProps = true;
  bool SyncNews = true;
  // Attachments: the extensions (";"-separated, "*" for all) of enclosures and podcasts.
  std::string AttachmentExtMask = "*";
  std::string PodcastExtMask = "mp3;mp4;m4b;aac;wma";
};

// ModelOptions is the current snapshot; never null.
std::shared_ptr<const TModelOptions> ModelOptions();

// SetModelOptions replaces the snapshot; readers holding the old one keep it.
void SetModelOptions(const TModelOptions& options);

} // namespace qs
