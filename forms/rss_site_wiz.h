// forms/rss_site_wiz.h: TfrmRSSSiteWiz, the logic of the "Add Newsfeed Channel" wizard: a
// feed address typed by the user, a weblog at a hosting service or a search-result feed
// becomes one new feed channel; several addresses handed over at once (a command line,
// dropped links) become one verification list. Before anything is created the feeds are
// downloaded and parsed once by ordinary channel updates, whose node messages the window
// passes to HandleMessage; Finish adds the channels to the chosen folder.
//
// Ownership: the wizard owns its feed channel and the candidates of the verification list
// until Finish hands them to the target folder. Their updates run on update threads that
// report to the wizard's notifier; Close stops them and the wizard must not be freed until
// every running update has reported its end (CanFree, OnFreeable).
#pragma once

#include "forms/search_engine.h"
#include "forms/site_wizard.h"
#include "foundation/base/notifier.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qs {

class TFeedList;
class THTTPSite;
class TOCS;
class TOCSChannel;
class TOCSChannelFormat;
class TSite;

// The four ways in of the start page.
enum class TFeedWizardOption { Address, Weblog, Directory, Search };

// TWeblogProvider is one entry of the weblog page's provider list.
struct TWeblogProvider {
  const char* Name;
  const char* Host;
  const char* Icon; // the service's icon, relative to the program's data folder
};

// WeblogProviders are the ten services, in the list's order.
const std::vector<TWeblogProvider>& WeblogProviders();
// WeblogFeedUrl is the feed address of a weblog: provider is the list index (0-9), atom
// chooses the Atom feed where the service offers both.
std::string WeblogFeedUrl(int provider, std::string_view user, std::string_view blog, bool atom);

// The marks of a verification row.
enum TVerifyMark : unsigned { kMarkNone = 0, kMarkVerified = 1, kMarkFailed = 2, kMarkStopped = 4 };

// TSelectRow is one row of the select page's tree, in display order: the directory (depth
// 0, no check box), its shown channels (depth 1) and, under a channel with several feeds,
// one row per feed (depth 2, "Format1", "Format2", ...). A channel with one feed is a
// single row bound to that feed.
struct TSelectRow {
  int Depth = 0;
  TOCSChannel* Channel = nullptr;      // null for the directory's row
  TOCSChannelFormat* Format = nullptr; // the feed the check box is bound to (null: none)
  std::string Text;
  std::string Description;
};

// TVerifyRow is one row of the verification list and its candidate channel.
struct TVerifyRow {
  std::unique_ptr<TSite> Site; // null once handed over on Finish
  bool Ticked = true;
  unsigned Mark = kMarkNone;
  std::string Status;
  std::string Name() const;
  std::string Address() const;
};

class TfrmRSSSiteWiz : public TfrmSiteWizard {
public:
  static constexpr const char* kCaption = "Add Newsfeed Channel";
  static constexpr const char* kUserPlaceholder = "_type_username_here_";
  static constexpr const char* kSearchPlaceholder = "_type_search_string_here_";
  static constexpr const char* kNoneSelected =
      "No channels selected. Check at least one channel to proceed.";
  static constexpr int kMaxVerifications = 5;

  // The pages, in order.
  enum TPage {
    kStart,
    kSearch,
    kWeblog,
    kLocation,
    kName,
    kDirectory,
    kSelect,
    kVerify,
    kProperties,
    kFolder,
    kFinish
  };

  // wizardNotifier receives the messages of the wizard's own downloads (the window passes
  // them back to HandleMessage); owner is the main window's.
  TfrmRSSSiteWiz(TFolder& root, TFolder* target, INotifier* owner, INotifier* wizardNotifier,
                 TSettingsStore store, bool checkAfterCreate);
  ~TfrmRSSSiteWiz() override;

  // Setup is the entry with the addresses handed over (names parallel, may be shorter):
  // none starts at the start page; one opens the location page with it (or, as a
  // directory, the directory page); several build the verification list and open it.
  void Setup(const std::vector<std::string>& addresses, bool directory,
             const std::vector<std::string>& names);

  // --- Start page ------------------------------------------------------------------------
  TFeedWizardOption Option() const { return fOption; }
  void SetOption(TFeedWizardOption option);
  // SimpleMode hides the directory choice and disables Manage...
  bool SimpleMode = false;
  // DirectoryOffered: the directory choice shows.
  bool DirectoryOffered() const { return !SimpleMode; }

  // --- Directory page --------------------------------------------------------------------
  // SetDirectoryList gives the wizard the user's directories (TFeedList nodes, as read
  // from the data folder's "ocs.qsw"); after the settings changed it is given again, and
  // the selection stays when its index still exists, else the first entry is selected.
  void SetDirectoryList(std::unique_ptr<TFolder> list);
  TFolder* DirectoryList() const { return fDirectoryList.get(); }
  std::vector<TFeedList*> DirectoryEntries() const;
  // DirectoryListChanged: an entry's cached document changed since the list was given or
  // last saved; the window saves the list when it closes and before Manage... opens.
  bool DirectoryListChanged() const { return fDirectoryListChanged; }
  void DirectoryListSaved() { fDirectoryListChanged = false; }
  int DirectoryIndex() const { return fDirectoryIndex; }
  // SelectDirectory selects an entry (-1: none) and shows its address.
  void SelectDirectory(int index);
  // DirectoryAddress is the address field; typing selects the entry with that address.
  std::string DirectoryAddress;
  void SetDirectoryAddress(std::string address);
  // DirectoryListVisible: false when the wizard was started for an address that is none of
  // the user's directories.
  bool DirectoryListVisible() const { return fDirectoryListVisible; }
  bool UseCachedEnabled() const;
  bool UseCached = false;
  bool ManageEnabled() const { return !SimpleMode; }
  // The page fetcher that downloads the directory, and the directory it held.
  THTTPSite& Fetcher() const { return *fFetcher; }
  TOCS& Directory() const { return *fDirectory; }

  // --- Select page -----------------------------------------------------------------------
  std::vector<TSelectRow> SelectRows() const;
  // Details is the text under the tree for a row.
  std::string Details(const TSelectRow& row) const;
  void SetSelected(TOCSChannelFormat& format, bool selected);
  // SelectAll ticks (or unticks) every feed of every shown channel.
  void SelectAll(bool selected);
  // SearchText is the search criteria field; the window runs Search a second after the
  // last change, or at once on Enter.
  std::string SearchText;
  void Search();

  // --- Search page -----------------------------------------------------------------------
  // SearchFolder is where the engine definitions are read from on the first forward entry.
  std::filesystem::path SearchFolder;
  const std::vector<TSearchEngine>& Engines() const { return fEngines; }
  int Engine() const { return fEngine; }
  void SetEngine(int index);
  std::string Keywords = kSearchPlaceholder;
  void SetKeywords(std::string keywords);
  std::string SearchUrl() const;

  // --- Weblog page -----------------------------------------------------------------------
  int Provider() const { return fProvider; }
  void SetProvider(int provider);
  std::string UserName = kUserPlaceholder;
  std::string BlogName;
  bool AtomFormat = false;
  // Set... of the three fields rebuild the address and the buttons.
  void SetUserName(std::string name);
  void SetBlogName(std::string name);
  void SetAtomFormat(bool atom);
  bool BlogNameEnabled() const { return fProvider == 4; }
  bool FormatEnabled() const { return fProvider <= 2 || fProvider == 7; }
  std::string WeblogUrl() const;

  // --- Location page ---------------------------------------------------------------------
  std::string Address;
  bool Logon = false;
  std::string User;
  std::string Password;
  bool DownloadAndVerify = true;
  void SetAddress(std::string address);
  // ClipboardText is asked on a forward entry with the address choice.
  std::function<std::string()> ClipboardText;

  // The status line, progress bar and Stop of the location, directory and verify pages.
  bool StatusVisible() const { return fStatusVisible; }
  const std::string& StatusText() const { return fStatusText; }
  int ProgressPosition() const { return fProgress; }
  int ProgressMaximum() const { return fProgressMax; }
  bool StopVisible() const { return fStopVisible; }
  bool StopEnabled() const { return fStopEnabled; }
  // Stop breaks off the running downloads of the active page.
  void Stop();

  // --- Name page -------------------------------------------------------------------------
  std::string Name;
  void SetName(std::string name);
  // FixupNote is shown under the name when the verified feed needed repairs (else empty).
  const std::string& FixupNote() const { return fFixupNote; }
  // FixupCountOf tells the repairs a verified feed needed (the window knows the feed kind).
  std::function<int(const TSite&)> FixupCountOf;

  // --- Verify page -----------------------------------------------------------------------
  const std::vector<TVerifyRow>& Rows() const { return fRows; }
  void SetTicked(size_t row, bool ticked);
  bool VerifyChannels = true;
  int ErrorCount() const { return fErrors; }
  // RowShown is told of the row whose verification starts (the list scrolls to it).
  std::function<void(size_t row)> OnRowStarted;

  // --- The wizard's own feed channel -------------------------------------------------------
  TSite& Channel() const { return *fChannel; }

  // HandleMessage is the window's handling of a node message (1134, 1135, 1136, 1137) for
  // the wizard's own nodes; messages about other nodes are ignored.
  void HandleMessage(TMessageId id, TMessageParam wParam, TMessageParam lParam);

  // Finish creates the channels in the target folder (none without one) and returns them.
  std::vector<TSite*> Finish();
  // Close stops every running download; true when the wizard may be freed now, otherwise
  // OnFreeable is told once the last update has reported its end.
  bool Close();
  bool CanFree() const { return RunningUpdates() == 0; }
  std::function<void()> OnFreeable;

protected:
  void PageShow(int page) override;
  bool LeavePage(int page) override;

private:
  void ApplyOption();
  void ShowLocation();
  void ShowName();
  void ShowVerify();
  void ShowSearch();
  void ShowDirectory();
  void ShowSelect();
  void DirectoryFetched();
  void ParseDirectory();
  TFeedList* SelectedDirectory() const;
  void RebuildRowsFromDirectory();
  void ShowWeblog();
  void LeaveLocation();
  void LeaveWeblog();
  void LeaveSearch();
  void StartVerification();
  void StartNextPending();
  void VerificationEnded(size_t row);
  void ChannelVerified();
  void SetStatus(std::string text);
  void HideStatus();
  void RebuildRows(const std::vector<std::string>& addresses,
                   const std::vector<std::string>& names);
  int RunningUpdates() const { return static_cast<int>(fRunning.size()); }
  void StartUpdateOf(TSite& site);
  TSite* FindSubscribed(const std::string& url) const;
  std::unique_ptr<TSite> NewChannel() const;
  int RowOf(TMessageParam node) const;

  INotifier* fWizardNotifier;
  bool fCheckAfterCreate;
  TFeedWizardOption fOption = TFeedWizardOption::Address;
  bool fMultipleAddresses = false;
  std::unique_ptr<TSite> fChannel;
  std::vector<TVerifyRow> fRows;
  std::vector<size_t> fPending;
  int fErrors = 0;
  std::vector<TSearchEngine> fEngines;
  bool fEnginesLoaded = false;
  int fEngine = -1;
  int fProvider = 0;
  bool fStatusVisible = false;
  std::string fStatusText;
  int fProgress = 0;
  int fProgressMax = 100;
  bool fStopVisible = false;
  bool fStopEnabled = false;
  std::string fFixupNote;
  bool fClosing = false;
  bool fChannelStopped = false;
  std::unique_ptr<TFolder> fDirectoryList;
  bool fDirectoryListChanged = false;
  int fDirectoryIndex = -1;
  bool fDirectoryListVisible = true;
  bool fKeepDirectorySelection = false;
  std::unique_ptr<THTTPSite> fFetcher;
  std::unique_ptr<TOCS> fDirectory;
  // The nodes whose update was started and has not yet reported its end (1136).
  std::set<const TNodeItem*> fRunning;
};

} // namespace qs
