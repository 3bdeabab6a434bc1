// forms/rss_site_wiz.cpp: the pages of the "Add Newsfeed Channel" wizard, the verification
// of its feeds and its Finish.
#include "forms/rss_site_wiz.h"

#include "feeds/http_site.h"
#include "feeds/ocs.h"
#include "forms/quick_filter.h"
#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/text/html_text.h"
#include "foundation/text/text_util.h"
#include "model/clock.h"
#include "model/feed_list.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "model/node_factory.h"
#include "transfer/url_tools.h"

#include <algorithm>
#include <cctype>

namespace qs {
namespace {

// Upper-cases bytes with std::toupper, so only single-byte letters change. It is used for
// case-blind address comparisons.
std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

std::string Trimmed(std::string_view text) {
  return std::string(Trim(text));
}

// HasSchemeAndHost: text is an address with both, as the clipboard offers one.
bool HasSchemeAndHost(const std::string& text) {
  // Trimming first means spaces or line ends around clipboard text do not stop it from counting as
  // an address.
  TUrlParts parts;
  return SplitUrl(Trim(text), parts) && !parts.Scheme.empty() && !parts.Host.empty();
}

} // namespace

// The position of each entry is the provider index that WeblogFeedUrl switches on and that
// SetProvider clamps to. Reordering entries changes which address form each provider gets.
const std::vector<TWeblogProvider>& WeblogProviders() {
  static const std::vector<TWeblogProvider> providers = {
      {"Blogger", "blogspot.com", "Providers/blogger.png"},
      {"LiveJournal", "www.livejournal.com", "Providers/livejournal.png"},
      {"DeadJournal", "www.deadjournal.com", "Providers/deadjournal.png"},
      {"TypePad", "typepad.com", "Providers/typepad.png"},
      {"AOL", "journals.aol.com", "Providers/aol.png"},
      {"Blogware", "blogware.com", "Providers/blogware.png"},
      {"blogNation", "blognation.com", "Providers/blognation.png"},
      {"ASP.NET weblogs", "weblogs.asp.net", "Providers/aspnet-weblogs.png"},
      {"mBlog", "mblog.com", "Providers/mblog.png"},
      {"MSN Spaces", "spaces.msn.com", "Providers/msn-spaces.png"},
  };
  return providers;
}

std::string WeblogFeedUrl(int provider, std::string_view user, std::string_view blog, bool atom) {
  const std::string u = Trimmed(user);
  const std::string b = Trimmed(blog);
  const std::string host = WeblogProviders().at(static_cast<size_t>(provider)).Host;
  const std::string format = provider == 7 ? (atom ? "Atom" : "Rss") : (atom ? "atom" : "rss");
  switch (provider) {
  case 0:
    return "http://" + u + "." + host + "/" + format + ".xml";
  case 1:
  case 2:
    return "http://" + host + "/users/" + u + "/data/" + format;
  case 3:
    return "http://" + u + "." + host + "/blog/index.rss";
  case 4:
    return "http://" + host + "/" + u + "/" + b + "/rss.xml";
  case 5:
  case 6:
    return "http://" + u + "." + host + "/blog/index.xml";
  case 7:
    return "http://" + host + "/" + u + "/" + format + ".aspx";
  case 8:
    return "http://" + host + "/" + u + "/index.rdf";
  default:
    return "http://" + host + "/members/" + u + "/feed.rss";
  }
}

// Empty when the row has no site, as after Finish has handed the site over or deleted it.
std::string TVerifyRow::Name() const {
  return Site ? Site->Name : std::string();
}

std::string TVerifyRow::Address() const {
  return Site ? Site->Url : std::string();
}

// The pages are added in wizard order, and AddBasePages puts its pages between the verification
// page and Finish. ApplyOption then marks the pages skipped under the starting option.
TfrmRSSSiteWiz::TfrmRSSSiteWiz(TFolder& root, TFolder* target, INotifier* owner,
                               INotifier* wizardNotifier, TSettingsStore store,
                               bool checkAfterCreate)
    : TfrmSiteWizard(root, target, owner, std::move(store)), fWizardNotifier(wizardNotifier),
      fCheckAfterCreate(checkAfterCreate), fChannel(NewChannel()),
      fDirectoryList(std::make_unique<TFolder>()), fFetcher(std::make_unique<THTTPSite>()),
      fDirectory(std::make_unique<TOCS>()) {
  AddPage("New Channel");
  AddPage("Search Result Channel");
  AddPage("User Weblog");
  AddPage("Channel Location");
  AddPage("Channel Name");
  AddPage("Select OCS\\OPML Directory");
  AddPage("Select Channels");
  AddPage("Download And Verify");
  AddBasePages();
  AddPage("Finish");
  ApplyOption();
}

TfrmRSSSiteWiz::~TfrmRSSSiteWiz() {
  // The window waits for the running updates (Close, OnFreeable); should it not have, the
  // updates are ended here, without their end messages, before their channels go.
  auto stop = [this](TSite* site) {
    if (site != nullptr && fRunning.count(site) > 0) {
      site->StopUpdate(true);
    }
  };
  stop(fChannel.get());
  stop(fFetcher.get());
  for (TVerifyRow& row : fRows) {
    stop(row.Site.get());
  }
}

// The node is released from its unique_ptr only after the cast proves it is a TSite. If the
// exception is thrown, the node is deleted instead. Each call gives a fresh Guid and AddDate.
std::unique_ptr<TSite> TfrmRSSSiteWiz::NewChannel() const {
  std::unique_ptr<TNodeItem> node = CreateNode("NewsFeedSite");
  auto* site = dynamic_cast<TSite*>(node.get());
  if (site == nullptr) {
    throw Exception("The feed channel kind is not registered");
  }
  node.release();
  std::unique_ptr<TSite> channel(site);
  channel->Guid = TGuid::NewGuid();
  channel->AddDate = ModelNow();
  return channel;
}

// The addresses passed in choose the first page. Several go straight to verification rows, one
// with directory goes to the directory page, one without it goes to the location page, and none
// shows Start.
void TfrmRSSSiteWiz::Setup(const std::vector<std::string>& addresses, bool directory,
                           const std::vector<std::string>& names) {
  if (addresses.size() > 1) {
    // The flag is set before SetOption so that ApplyOption skips the directory and select pages.
    fMultipleAddresses = true;
    SetOption(TFeedWizardOption::Directory);
    RebuildRows(addresses, names);
    GoToPage(kVerify);
    return;
  }
  if (addresses.size() == 1 && directory) {
    SetOption(TFeedWizardOption::Directory);
    const std::string wanted = Upper(Trim(addresses.front()));
    const std::vector<TFeedList*> entries = DirectoryEntries();
    int found = -1;
    for (size_t i = 0; i < entries.size() && found < 0; ++i) {
      if (Upper(Trim(entries[i]->Url)) == wanted) {
        found = static_cast<int>(i);
      }
    }
    if (found >= 0) {
      SelectDirectory(found);
    } else {
      // An address that is not in the list keeps its typed text with no entry selected and the
      // list hidden. fKeepDirectorySelection stops ShowDirectory from resetting this on arrival.
      SelectDirectory(-1);
      DirectoryAddress = Trimmed(addresses.front());
      fDirectoryListVisible = false;
    }
    fKeepDirectorySelection = true;
    GoToPage(kDirectory);
    return;
  }
  if (addresses.size() == 1) {
    SetOption(TFeedWizardOption::Address);
    Address = addresses.front();
    if (!names.empty()) {
      Name = names.front();
    }
    GoToPage(kLocation);
    return;
  }
  Start();
}

// --- Start page ------------------------------------------------------------------------

void TfrmRSSSiteWiz::SetOption(TFeedWizardOption option) {
  fOption = option;
  ApplyOption();
}

// Search shows only under Search, and Weblog only under Weblog. Location and name are skipped
// under Directory. Directory and select show only under Directory without several addresses, and
// verify shows only under Directory.
void TfrmRSSSiteWiz::ApplyOption() {
  const bool search = fOption == TFeedWizardOption::Search;
  const bool weblog = fOption == TFeedWizardOption::Weblog;
  const bool directory = fOption == TFeedWizardOption::Directory;
  SetSkip(kSearch, !search);
  SetSkip(kWeblog, !weblog);
  SetSkip(kLocation, directory);
  SetSkip(kName, directory);
  SetSkip(kDirectory, !directory || fMultipleAddresses);
  SetSkip(kSelect, !directory || fMultipleAddresses);
  SetSkip(kVerify, !directory);
}

// --- Pages -------------------------------------------------------------------------------

void TfrmRSSSiteWiz::PageShow(int page) {
  switch (page) {
  case kStart:
    ApplyOption();
    break;
  case kSearch:
    ShowSearch();
    break;
  case kWeblog:
    ShowWeblog();
    break;
  case kLocation:
    ShowLocation();
    break;
  case kName:
    ShowName();
    break;
  case kDirectory:
    ShowDirectory();
    break;
  case kSelect:
    ShowSelect();
    break;
  case kVerify:
    ShowVerify();
    break;
  default:
    TfrmSiteWizard::PageShow(page);
    break;
  }
}

// Returning true lets the wizard leave. The name page copies Name into the channel and also uses
// it as the title when the feed supplied none.
bool TfrmRSSSiteWiz::LeavePage(int page) {
  switch (page) {
  case kSearch:
    LeaveSearch();
    return true;
  case kWeblog:
    LeaveWeblog();
    return true;
  case kLocation:
    LeaveLocation();
    return true;
  case kName:
    fChannel->Name = Name;
    if (fChannel->Title.empty()) {
      fChannel->Title = Name;
    }
    return true;
  default:
    return TfrmSiteWizard::LeavePage(page);
  }
}

// --- Search page -------------------------------------------------------------------------

void TfrmRSSSiteWiz::ShowSearch() {
  // Going back to the page keeps its state. The engines are loaded once, on the first forward
  // visit, and the first one is chosen (-1 when none exist).
  if (Direction() != TWizardDirection::Forward) {
    return;
  }
  if (!fEnginesLoaded) {
    fEnginesLoaded = true;
    fEngines = LoadSearchEngines(SearchFolder);
    fEngine = fEngines.empty() ? -1 : 0;
  }
  SetKeywords(Keywords);
}

void TfrmRSSSiteWiz::SetEngine(int index) {
  // An index out of range becomes -1, which blocks Next and makes SearchUrl empty.
  fEngine = index >= 0 && index < static_cast<int>(fEngines.size()) ? index : -1;
  SetKeywords(Keywords);
}

void TfrmRSSSiteWiz::SetKeywords(std::string keywords) {
  Keywords = std::move(keywords);
  if (ActivePage() == kSearch) {
    const std::string trimmed = Trimmed(Keywords);
    // Next needs an engine and keywords that are neither empty nor the placeholder. It is changed
    // only while the search page is showing.
    SetNextAllowed(fEngine >= 0 && !trimmed.empty() && trimmed != kSearchPlaceholder);
  }
  Changed();
}

std::string TfrmRSSSiteWiz::SearchUrl() const {
  return fEngine >= 0 ? SearchFeedUrl(fEngines[fEngine], Keywords) : std::string();
}

void TfrmRSSSiteWiz::LeaveSearch() {
  // Setting Address and Name as the page is left gives the location and name pages their values.
  Address = SearchUrl();
  Name = "Search results for " + Trimmed(Keywords);
}

// --- Weblog page -------------------------------------------------------------------------

void TfrmRSSSiteWiz::ShowWeblog() {
  if (Direction() == TWizardDirection::Forward) {
    // Coming forward resets to the first provider, while coming back keeps the user's choice.
    SetProvider(0);
  }
}

void TfrmRSSSiteWiz::SetProvider(int provider) {
  // Clamping keeps the index inside the table that WeblogFeedUrl reads with at().
  fProvider = std::clamp(provider, 0, static_cast<int>(WeblogProviders().size()) - 1);
  SetUserName(UserName);
}

void TfrmRSSSiteWiz::SetUserName(std::string name) {
  UserName = std::move(name);
  if (ActivePage() == kWeblog) {
    const std::string user = Trimmed(UserName);
    SetNextAllowed(!user.empty() && user != kUserPlaceholder);
  }
  Changed();
}

void TfrmRSSSiteWiz::SetBlogName(std::string name) {
  BlogName = std::move(name);
  Changed();
}

void TfrmRSSSiteWiz::SetAtomFormat(bool atom) {
  AtomFormat = atom;
  Changed();
}

std::string TfrmRSSSiteWiz::WeblogUrl() const {
  // The blog name and the Atom choice count only while their controls are enabled. Otherwise the
  // blog is empty and the format is RSS.
  return WeblogFeedUrl(fProvider, UserName, BlogNameEnabled() ? BlogName : std::string(),
                       FormatEnabled() && AtomFormat);
}

void TfrmRSSSiteWiz::LeaveWeblog() {
  Address = WeblogUrl();
  Name = Trimmed(UserName);
}

// --- Location page -----------------------------------------------------------------------

void TfrmRSSSiteWiz::SetAddress(std::string address) {
  Address = std::move(address);
  // While the channel's update is running, typing does not re-enable Next.
  if (ActivePage() == kLocation && fRunning.count(fChannel.get()) == 0) {
    SetNextAllowed(IsValidUrl(Trim(Address)));
  }
  Changed();
}

void TfrmRSSSiteWiz::ShowLocation() {
  // Arriving on the page sets Hold, so a later call with Hold set runs the page's Next action.
  // Clearing Hold before Next() lets the wizard move on.
  if (Hold()) {
    // Next: check for a duplicate, then verify the feed or move on.
    const std::string url = Trimmed(Address);
    if (const TSite* existing = FindSubscribed(url)) {
      const std::string name = existing->Name.empty() ? existing->Url : existing->Name;
      // Declining leaves the page and its Hold as they were.
      if (!Question(Format("Channel \"%s\" already exists. Add it anyway?", name.c_str()))) {
        return;
      }
    }
    fChannel->Url = url;
    fChannel->Logon = Logon;
    fChannel->User = User;
    fChannel->Password = Password;
    // With verification unchecked, the channel moves on without any download.
    if (!DownloadAndVerify) {
      SetHold(false);
      Next();
      return;
    }
    fStatusVisible = true;
    fProgress = 0;
    fProgressMax = 100;
    fStopVisible = fStopEnabled = true;
    fStatusText.clear();
    SetButtonsAllowed(false);
    fChannelStopped = false;
    // Clearing the content first keeps news from an earlier verification out of this one. The
    // outcome arrives as kUpdateFinished in HandleMessage, which calls ChannelVerified.
    fChannel->ClearContent();
    StartUpdateOf(*fChannel);
    Changed();
    return;
  }
  // Only a forward arrival under the Address option reads the clipboard, and only when that
  // callback is set. The text replaces Address only when it has both a scheme and a host.
  if (Direction() == TWizardDirection::Forward && fOption == TFeedWizardOption::Address &&
      ClipboardText) {
    if (const std::string text = ClipboardText(); HasSchemeAndHost(text)) {
      Address = Trimmed(text);
    }
  }
  fChannel->Url = Trimmed(Address);
  // Each arrival turns verification back on, hides the old status and holds the page for its Next
  // action.
  DownloadAndVerify = true;
  HideStatus();
  SetHold(true);
  SetNextAllowed(IsValidUrl(Trim(Address)));
}

void TfrmRSSSiteWiz::LeaveLocation() {
  // FixupCountOf is an optional callback, and no callback counts as 0 fixups. A title from the
  // feed replaces the name typed so far.
  const int fixups = FixupCountOf ? FixupCountOf(*fChannel) : 0;
  fFixupNote = fixups > 0
                   ? Format("Successfully parsed but contains %d error(s). Please inform the feed "
                            "author about it.",
                            fixups)
                   : std::string();
  if (!fChannel->Title.empty()) {
    Name = fChannel->TitleAsName();
  }
}

// UpdateDone, the button state and the status text are set even while closing. Only the move to
// the next page is left out.
void TfrmRSSSiteWiz::ChannelVerified() {
  fChannel->UpdateDone();
  fStopEnabled = false;
  SetButtonsAllowed(true);
  fStatusText = fChannel->StatusText();
  if (fClosing) {
    return;
  }
  // A failed or stopped verification leaves the user on the page with its status.
  if (fChannel->UpdateState() != TUpdateState::Error && !fChannelStopped &&
      ActivePage() == kLocation) {
    SetHold(false);
    Next();
    return;
  }
  Changed();
}

// --- Name page ---------------------------------------------------------------------------

void TfrmRSSSiteWiz::ShowName() {
  if (Direction() == TWizardDirection::Forward) {
    SetNextAllowed(!Name.empty());
  }
}

void TfrmRSSSiteWiz::SetName(std::string name) {
  Name = std::move(name);
  if (ActivePage() == kName) {
    SetNextAllowed(!Name.empty());
  }
  Changed();
}

// --- Verify page -------------------------------------------------------------------------

void TfrmRSSSiteWiz::RebuildRows(const std::vector<std::string>& addresses,
                                 const std::vector<std::string>& names) {
  // Missing names stay empty. Each address is trimmed and used as both Url and Link of a new
  // channel with its own Guid.
  fRows.clear();
  for (size_t i = 0; i < addresses.size(); ++i) {
    TVerifyRow row;
    row.Site = NewChannel();
    row.Site->Name = i < names.size() ? names[i] : std::string();
    row.Site->Title = row.Site->Name;
    row.Site->Url = row.Site->Link = Trimmed(addresses[i]);
    fRows.push_back(std::move(row));
  }
}

void TfrmRSSSiteWiz::SetTicked(size_t row, bool ticked) {
  fRows.at(row).Ticked = ticked;
  Changed();
}

// With Hold set this is the page's Next action. Coming back does not rebuild the rows. Coming
// forward rebuilds them from the directory selection, unless Setup supplied the addresses.
void TfrmRSSSiteWiz::ShowVerify() {
  if (Hold()) {
    StartVerification();
    return;
  }
  if (Direction() == TWizardDirection::Back) {
    return;
  }
  if (!fMultipleAddresses) {
    RebuildRowsFromDirectory();
  }
  VerifyChannels = true;
  HideStatus();
  SetHold(true);
}

// The run is repeated until every ticked row carries a mark. Example: three ticked rows, one
// verified, one failed and one unmarked: because one is unmarked, all marks are reset and every
// ticked row is verified again. With VerifyChannels off, every ticked row counts as verified.
void TfrmRSSSiteWiz::StartVerification() {
  int ticked = 0;
  int unmarked = 0;
  int verified = 0;
  int failed = 0;
  for (const TVerifyRow& row : fRows) {
    if (!row.Ticked) {
      continue;
    }
    ++ticked;
    unmarked += (row.Mark & (kMarkVerified | kMarkFailed)) == 0 ? 1 : 0;
    verified += (row.Mark & kMarkVerified) != 0 ? 1 : 0;
    failed += (row.Mark & kMarkFailed) != 0 ? 1 : 0;
  }
  fErrors = 0;
  SetStatus(Format("Errors found: %d", fErrors));
  if (!VerifyChannels) {
    verified = ticked;
    failed = 0;
  } else if (unmarked > 0) {
    fPending.clear();
    for (size_t i = 0; i < fRows.size(); ++i) {
      TVerifyRow& row = fRows[i];
      // Marks are reset on every row, so rows verified in an earlier run are verified again.
      row.Mark = kMarkNone;
      if (!row.Ticked) {
        row.Status = "Skipped";
      } else if (FindSubscribed(row.Address()) != nullptr) {
        row.Status = "Already exists";
        row.Ticked = false;
        // Both marks make an already subscribed row count as both checked and failed, so it is
        // never queued. It is unticked so Finish does not add it.
        row.Mark = kMarkVerified | kMarkFailed;
        ++fErrors;
        SetStatus(Format("Errors found: %d", fErrors));
      } else {
        row.Status.clear();
        fPending.push_back(i);
      }
    }
    if (!fPending.empty()) {
      fProgressMax = static_cast<int>(fPending.size());
      fProgress = 0;
      fStatusVisible = true;
      SetButtonsAllowed(false);
      fStopVisible = fStopEnabled = true;
      // Starts at most kMaxVerifications updates. When fewer rows are pending, the extra calls
      // find nothing left to start.
      for (int i = 0; i < kMaxVerifications; ++i) {
        StartNextPending();
      }
    }
    Changed();
    return;
  }
  // Reached only when every ticked row is marked. If none is verified the error is shown, and
  // failed rows need the user's consent.
  if (verified == 0) {
    Error(kNoneSelected);
    return;
  }
  if (failed > 0 && !Question("Some channels has errors. Add them anyway?")) {
    return;
  }
  SetHold(false);
  Next();
}

// fPending holds the rows still unfinished, so the first one whose update is not running is
// started. Finished rows have already left fPending in VerificationEnded.
void TfrmRSSSiteWiz::StartNextPending() {
  for (const size_t index : fPending) {
    TSite& site = *fRows[index].Site;
    if (fRunning.count(&site) == 0) {
      StartUpdateOf(site);
      if (OnRowStarted) {
        OnRowStarted(index);
      }
      return;
    }
  }
}

void TfrmRSSSiteWiz::StartUpdateOf(TSite& site) {
  // fRunning is the set whose end messages HandleMessage accepts. Finish messages for any other
  // site are ignored.
  fRunning.insert(&site);
  site.StartUpdate(fWizardNotifier);
  // A started update stays in the running queue until its end message is handled; its state
  // cannot tell, as an update that failed at once may have ended already.
  if (!Roots().RunningQueue().Contains(&site)) {
    // The update could not start (the program is closing): it reports no end.
    fRunning.erase(&site);
    site.SetStatusText("Stopped");
    if (&site == fFetcher.get()) {
      DirectoryFetched();
    } else if (&site == fChannel.get()) {
      fChannelStopped = true;
      ChannelVerified();
    } else {
      // The Stopped mark makes VerificationEnded count an error and keep the status "Stopped"
      // without marking the row verified.
      fRows[static_cast<size_t>(RowOf(ToParam(&site)))].Mark |= kMarkStopped;
      VerificationEnded(static_cast<size_t>(RowOf(ToParam(&site))));
    }
  }
}

// A stopped row keeps its tick and gets no Verified mark, so the next StartVerification finds it
// unmarked and runs again. A failed row is unticked and marked both verified and failed. A good
// row takes its name from the feed's title.
void TfrmRSSSiteWiz::VerificationEnded(size_t index) {
  TVerifyRow& row = fRows[index];
  TSite& site = *row.Site;
  site.UpdateDone();
  if (fClosing) {
    return;
  }
  if ((row.Mark & kMarkStopped) != 0) {
    ++fErrors;
    row.Status = site.StatusText();
  } else {
    row.Mark |= kMarkVerified;
    if (site.UpdateState() == TUpdateState::Error) {
      ++fErrors;
      row.Ticked = false;
      row.Mark |= kMarkFailed;
      row.Status = site.StatusText();
    } else {
      if (!site.Title.empty()) {
        site.Name = site.TitleAsName();
      }
      const int fixups = FixupCountOf ? FixupCountOf(site) : 0;
      row.Status = fixups > 0 ? Format("Successfully parsed but contains %d error(s)", fixups)
                              : site.StatusText();
    }
  }
  // Progress counts every finished row. When the last pending row ends, the page holds only if
  // errors were counted; otherwise the wizard moves on. Example: five rows with one error hold the
  // page at "Errors found: 1".
  ++fProgress;
  SetStatus(Format("Errors found: %d", fErrors));
  std::erase(fPending, index);
  if (fPending.empty()) {
    fStopEnabled = false;
    SetButtonsAllowed(true);
    SetHold(fErrors > 0);
    if (!Hold()) {
      Next();
      return;
    }
  } else {
    StartNextPending();
  }
  Changed();
}

void TfrmRSSSiteWiz::Stop() {
  // Stopping the channel sets fChannelStopped, so ChannelVerified keeps the user on the location
  // page.
  if (ActivePage() == kLocation) {
    if (fRunning.count(fChannel.get()) > 0) {
      fChannelStopped = true;
      fChannel->StopUpdate(false);
    }
    return;
  }
  if (ActivePage() == kDirectory) {
    if (fRunning.count(fFetcher.get()) > 0) {
      fFetcher->StopUpdate(false); // its end message follows
    }
    return;
  }
  if (ActivePage() != kVerify) {
    return;
  }
  // The loop walks a copy because rows are erased from fPending inside it. Running rows are marked
  // and stopped, and their end messages finish them. Rows not yet started are finished here as
  // stopped errors.
  for (const size_t index : std::vector<size_t>(fPending)) {
    TVerifyRow& row = fRows[index];
    if (fRunning.count(row.Site.get()) > 0) {
      row.Mark |= kMarkStopped;
      row.Site->StopUpdate(false); // its end message follows
    } else if (row.Mark == kMarkNone) {
      ++fErrors;
      ++fProgress;
      row.Status = "Stopped";
      std::erase(fPending, index);
    }
  }
  SetStatus(Format("Errors found: %d", fErrors));
  // Hold stays set, so pressing Next again runs StartVerification anew.
  if (fPending.empty()) {
    // Nothing was running: no end message will finish the run.
    fStopEnabled = false;
    SetButtonsAllowed(true);
    SetHold(true);
  }
  Changed();
}

// --- Messages ----------------------------------------------------------------------------

int TfrmRSSSiteWiz::RowOf(TMessageParam node) const {
  // Matches the message parameter against each row's site pointer. The result is -1 when the node
  // is no row, and rows whose site was handed over never match a nonzero parameter.
  for (size_t i = 0; i < fRows.size(); ++i) {
    if (ToParam(fRows[i].Site.get()) == node) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// wParam names the node the message is about. It is checked against the fetcher first, then the
// channel, then the rows, and messages about any other node are ignored.
void TfrmRSSSiteWiz::HandleMessage(TMessageId id, TMessageParam wParam, TMessageParam /*lParam*/) {
  if (wParam != 0 && ToParam(static_cast<TNodeItem*>(fFetcher.get())) == wParam) {
    TSite& fetcher = *fFetcher;
    if (id == msg::kNodeStateChanged || id == msg::kNodeRepaint) {
      if (!fClosing && fRunning.count(&fetcher) > 0) {
        // A negative progress shows as 0.
        fProgress = std::max(fetcher.Progress(), 0);
        // The fetcher's password is hidden from the status text shown to the user.
        fStatusText = HideCredentials(fetcher.StatusText(), fetcher.Password);
        Changed();
      }
    } else if (id == msg::kUpdateFinished && fRunning.erase(&fetcher) > 0) {
      DirectoryFetched();
      // While closing, the end of the last running update lets the owner free the window through
      // OnFreeable.
      if (fClosing && CanFree() && OnFreeable) {
        OnFreeable();
      }
    }
    return;
  }
  const bool own = wParam != 0 && ToParam(fChannel.get()) == wParam;
  const int row = own ? -1 : RowOf(wParam);
  if (!own && row < 0) {
    return;
  }
  TSite& site = own ? *fChannel : *fRows[static_cast<size_t>(row)].Site;
  switch (id) {
  case msg::kNodeStateChanged:
  case msg::kNodeRepaint:
    if (fClosing || fRunning.count(&site) == 0) {
      return;
    }
    if (own) {
      fProgress = std::max(site.Progress(), 0);
      fStatusText = site.StatusText();
    } else {
      fRows[static_cast<size_t>(row)].Status = site.StatusText();
    }
    Changed();
    break;
  case msg::kUpdateFinished:
    if (fRunning.erase(&site) == 0) {
      return;
    }
    if (own) {
      ChannelVerified();
    } else {
      VerificationEnded(static_cast<size_t>(row));
    }
    if (fClosing && CanFree() && OnFreeable) {
      OnFreeable();
    }
    break;
  default:
    break;
  }
}

// --- Finish and close ----------------------------------------------------------------------

std::vector<TSite*> TfrmRSSSiteWiz::Finish() {
  std::vector<TSite*> created;
  TFolder* target = TargetFolder();
  if (target == nullptr) {
    return created;
  }
  auto handOver = [&](std::unique_ptr<TSite> site) {
    ApplyProperties(*site);
    TSite* added = target->Children().Add(std::move(site));
    added->SetModified(true);
    created.push_back(added);
    if (Owner() != nullptr) {
      Owner()->Send(msg::kContentChanged, ToParam(added), 0);
    }
  };
  // Ticked rows are handed over and the rest are deleted, so every row's Site ends up null.
  if (fOption == TFeedWizardOption::Directory) {
    for (TVerifyRow& row : fRows) {
      if (row.Ticked && row.Site) {
        handOver(std::move(row.Site));
      } else {
        row.Site.reset();
      }
    }
  } else {
    handOver(std::move(fChannel));
    // A fresh channel keeps fChannel non-null for the destructor, Close and HandleMessage, which
    // use it.
    fChannel = NewChannel();
  }
  if (Owner() != nullptr) {
    Owner()->Send(msg::kRebuildTree, 0, 0);
  }
  if (fCheckAfterCreate) {
    // kStartWaiting is posted once, and only when at least one channel was queued.
    bool queued = false;
    for (TSite* site : created) {
      auto* container = dynamic_cast<TNewsContainer*>(site);
      // A verified channel already holds the news of its verification.
      if (container != nullptr && container->News().Count() == 0) {
        site->QueueUpdate();
        queued = true;
      }
    }
    if (queued && Owner() != nullptr) {
      Owner()->Post(msg::kStartWaiting, 0, 0);
    }
  }
  return created;
}

// fClosing makes the end handlers skip all page work. The return value says whether the window can
// be freed now; otherwise OnFreeable follows the last end message.
bool TfrmRSSSiteWiz::Close() {
  fClosing = true;
  if (fRunning.count(fChannel.get()) > 0) {
    fChannel->StopUpdate(false);
  }
  if (fRunning.count(fFetcher.get()) > 0) {
    fFetcher->StopUpdate(false);
  }
  for (TVerifyRow& row : fRows) {
    if (row.Site && fRunning.count(row.Site.get()) > 0) {
      row.Site->StopUpdate(false);
    }
  }
  return CanFree();
}

// --- Directory page ------------------------------------------------------------------------

void TfrmRSSSiteWiz::SetDirectoryList(std::unique_ptr<TFolder> list) {
  // A null list becomes an empty folder so that DirectoryEntries can always iterate. The previous
  // selection is kept when still in range; otherwise the first entry is chosen if the list is
  // visible, else none.
  const int previous = fDirectoryIndex;
  fDirectoryList = list ? std::move(list) : std::make_unique<TFolder>();
  fDirectoryListChanged = false;
  const int count = static_cast<int>(DirectoryEntries().size());
  if (previous >= 0 && previous < count) {
    SelectDirectory(previous);
  } else {
    SelectDirectory(count > 0 && fDirectoryListVisible ? 0 : -1);
  }
}

// Only TFeedList children count, so directory indexes skip any other node kind.
std::vector<TFeedList*> TfrmRSSSiteWiz::DirectoryEntries() const {
  std::vector<TFeedList*> entries;
  for (const auto& node : fDirectoryList->Children()) {
    if (auto* entry = dynamic_cast<TFeedList*>(node.get())) {
      entries.push_back(entry);
    }
  }
  return entries;
}

TFeedList* TfrmRSSSiteWiz::SelectedDirectory() const {
  const std::vector<TFeedList*> entries = DirectoryEntries();
  return fDirectoryIndex >= 0 && fDirectoryIndex < static_cast<int>(entries.size())
             ? entries[static_cast<size_t>(fDirectoryIndex)]
             : nullptr;
}

// An index out of range becomes -1 and keeps the typed address. UseCached is switched off when the
// selected entry has no cached document.
void TfrmRSSSiteWiz::SelectDirectory(int index) {
  const std::vector<TFeedList*> entries = DirectoryEntries();
  fDirectoryIndex = index >= 0 && index < static_cast<int>(entries.size()) ? index : -1;
  if (fDirectoryIndex >= 0) {
    DirectoryAddress = entries[static_cast<size_t>(fDirectoryIndex)]->Url;
  }
  UseCached = UseCached && UseCachedEnabled();
  if (ActivePage() == kDirectory && fRunning.count(fFetcher.get()) == 0) {
    SetNextAllowed(!Trim(DirectoryAddress).empty());
  }
  Changed();
}

// Typing reselects the first entry whose address is equal apart from case and surrounding spaces,
// or none.
void TfrmRSSSiteWiz::SetDirectoryAddress(std::string address) {
  DirectoryAddress = std::move(address);
  const std::string wanted = Upper(Trim(DirectoryAddress));
  const std::vector<TFeedList*> entries = DirectoryEntries();
  fDirectoryIndex = -1;
  for (size_t i = 0; i < entries.size() && fDirectoryIndex < 0; ++i) {
    if (Upper(Trim(entries[i]->Url)) == wanted) {
      fDirectoryIndex = static_cast<int>(i);
    }
  }
  SelectDirectory(fDirectoryIndex);
}

bool TfrmRSSSiteWiz::UseCachedEnabled() const {
  const TFeedList* entry = SelectedDirectory();
  return entry != nullptr && !entry->Cache.empty();
}

// The page works in two steps like the location page: arrival sets Hold, and the later call with
// Hold set fetches the directory.
void TfrmRSSSiteWiz::ShowDirectory() {
  if (!Hold()) {
    if (Direction() == TWizardDirection::Forward && !fKeepDirectorySelection) {
      SelectDirectory(fDirectoryListVisible && !DirectoryEntries().empty() ? 0 : -1);
    }
    fKeepDirectorySelection = false;
    HideStatus();
    SetHold(true);
    SetNextAllowed(!Trim(DirectoryAddress).empty());
    return;
  }
  // Next: take the cached document or download the directory.
  fStatusVisible = true;
  fStatusText.clear();
  fProgress = 0;
  fProgressMax = 100;
  fStopVisible = true;
  fStopEnabled = false;
  SetButtonsAllowed(false);
  TFeedList* entry = SelectedDirectory();
  // Using the cache needs no download. If parsing fails, ParseDirectory sets Hold again and the
  // user stays on the page.
  if (UseCached && UseCachedEnabled()) {
    fProgress = 100;
    fFetcher->Page = entry->Cache;
    SetHold(false);
    ParseDirectory();
    SetButtonsAllowed(true);
    if (!Hold()) {
      Next();
      return;
    }
    Changed();
    return;
  }
  fStopEnabled = true;
  THTTPSite& fetcher = *fFetcher;
  fetcher.Url = Trimmed(DirectoryAddress);
  fetcher.InsertBaseTag = false;
  fetcher.FetchIcon = false;
  // A typed address with no entry sends no credentials and no cached document or validators.
  fetcher.Logon = entry != nullptr && entry->Logon;
  fetcher.User = entry != nullptr ? entry->User : std::string();
  fetcher.Password = entry != nullptr ? entry->Password : std::string();
  // The cached document and its validators go with the request. When the server answers not
  // modified, Page still holds the cached document.
  fetcher.Page = entry != nullptr ? entry->Cache : std::string();
  fetcher.LastModified = entry != nullptr ? entry->LastModified : std::string();
  fetcher.ETag = entry != nullptr ? entry->ETag : std::string();
  StartUpdateOf(fetcher);
  Changed();
}

void TfrmRSSSiteWiz::DirectoryFetched() {
  THTTPSite& fetcher = *fFetcher;
  const bool failed = fetcher.UpdateState() == TUpdateState::Error;
  fetcher.UpdateDone();
  fStopEnabled = false;
  SetButtonsAllowed(true);
  fStatusText = HideCredentials(fetcher.StatusText(), fetcher.Password);
  if (fClosing || ActivePage() != kDirectory) {
    return;
  }
  // A failed or stopped download leaves the user on the page with its status.
  if (failed || (!fetcher.NotModified && fetcher.StatusText() != "OK")) {
    Changed();
    return;
  }
  // Only a newly downloaded document replaces the entry's cache and validators.
  if (!fetcher.NotModified) {
    if (TFeedList* entry = SelectedDirectory()) {
      entry->Cache = fetcher.Page;
      entry->LastModified = fetcher.LastModified;
      entry->ETag = fetcher.ETag;
      entry->SetModified(true);
    }
  }
  SetHold(false);
  ParseDirectory();
  if (!Hold()) {
    Next();
    return;
  }
  Changed();
}

// A parse error empties the directory, holds the page and shows the error's message. The list is
// flagged as changed either way.
void TfrmRSSSiteWiz::ParseDirectory() {
  fStopEnabled = false;
  fStatusText = "Parsing. Please wait.";
  Changed();
  try {
    fDirectory->LoadDirectory(fFetcher->Page);
  } catch (const std::exception& error) {
    fDirectory->Clear();
    SetHold(true);
    fStatusText = error.what();
  }
  fDirectoryListChanged = true;
}

// --- Select page ---------------------------------------------------------------------------

void TfrmRSSSiteWiz::ShowSelect() {
  // Next needs at least one selected format in any channel, including channels hidden by a search.
  if (Hold()) {
    bool any = false;
    for (const auto& channel : fDirectory->Channels) {
      for (const auto& format : channel->Formats) {
        any = any || format->Selected;
      }
    }
    if (!any) {
      Error(kNoneSelected);
      return;
    }
    SetHold(false);
    Next();
    return;
  }
  // Coming forward clears the search and shows every channel. Selections are kept.
  if (Direction() == TWizardDirection::Forward) {
    SearchText.clear();
    for (const auto& channel : fDirectory->Channels) {
      channel->Shown = true;
    }
  }
  SetHold(true);
  SetNextAllowed(true);
}

// The root row at depth 0 carries the directory title. A channel with a single format carries that
// format on its own row; a channel with more formats gets child rows "Format1", "Format2" and so
// on. Example: a channel with 3 formats gives 4 rows.
std::vector<TSelectRow> TfrmRSSSiteWiz::SelectRows() const {
  std::vector<TSelectRow> rows;
  TSelectRow root;
  root.Text = fDirectory->Title;
  rows.push_back(root);
  for (const auto& channel : fDirectory->Channels) {
    if (!channel->Shown) {
      continue;
    }
    TSelectRow row;
    row.Depth = 1;
    row.Channel = channel.get();
    row.Text = channel->Title;
    row.Description = channel->Description;
    if (channel->Formats.size() == 1) {
      row.Format = channel->Formats.front().get();
    }
    rows.push_back(row);
    if (channel->Formats.size() > 1) {
      for (size_t i = 0; i < channel->Formats.size(); ++i) {
        TSelectRow child;
        child.Depth = 2;
        child.Channel = channel.get();
        child.Format = channel->Formats[i].get();
        child.Text = "Format" + std::to_string(i + 1);
        rows.push_back(child);
      }
    }
  }
  return rows;
}

// A format row shows format details, a channel row channel details, and the root row directory
// details. Empty optional values are left out, and the final newline is dropped.
std::string TfrmRSSSiteWiz::Details(const TSelectRow& row) const {
  std::string text;
  auto line = [&](const char* label, const std::string& value) {
    if (!value.empty()) {
      text += label + value + "\n";
    }
  };
  auto description = [&](const std::string& value) {
    if (!value.empty()) {
      text += "Description:\n" + value + "\n";
    }
  };
  if (row.Format != nullptr) {
    const TOCSChannelFormat& format = *row.Format;
    text += "Format: " + format.Format + "\n";
    text += "Link: " + format.About + "\n";
    line("Language: ", format.Language);
    line("Update period: ", format.UpdatePeriod);
    line("Update frequency: ", format.UpdateFrequency);
    line("Update base: ", format.UpdateBase);
  } else if (row.Channel != nullptr) {
    const TOCSChannel& channel = *row.Channel;
    text += "Channel: " + channel.Title + "\n";
    text += "Link: " + channel.About + "\n";
    line("Creator: ", channel.Creator);
    line("Subject: ", channel.Subject);
    description(channel.Description);
  } else {
    text += "OCS Directory: " + fDirectory->Title + "\n";
    text += "Link: " + fDirectory->About + "\n";
    line("Creator: ", fDirectory->Creator);
    description(fDirectory->Description);
  }
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

void TfrmRSSSiteWiz::SetSelected(TOCSChannelFormat& format, bool selected) {
  format.Selected = selected;
  Changed();
}

// Only channels shown by the current search are changed.
void TfrmRSSSiteWiz::SelectAll(bool selected) {
  for (const auto& channel : fDirectory->Channels) {
    if (channel->Shown) {
      for (const auto& format : channel->Formats) {
        format->Selected = selected;
      }
    }
  }
  Changed();
}

// Words are split on spaces, tabs, semicolons and commas and upper-cased. A channel is shown when
// its title, as plain text, contains every word, so an empty search shows all channels. Example:
// "news, sport" shows "Sport News Daily".
void TfrmRSSSiteWiz::Search() {
  std::vector<std::string> words;
  std::string rest = SearchText;
  while (!rest.empty()) {
    const std::string word = Trimmed(NextToken(rest, " \t;,"));
    if (!word.empty()) {
      words.push_back(UpperText(word));
    }
  }
  for (const auto& channel : fDirectory->Channels) {
    const std::string title = UpperText(HtmlToText(channel->Title));
    channel->Shown = std::all_of(words.begin(), words.end(), [&](const std::string& word) {
      return title.find(word) != std::string::npos;
    });
  }
  Changed();
}

// --- Verify page from the directory ---------------------------------------------------------

void TfrmRSSSiteWiz::RebuildRowsFromDirectory() {
  fRows.clear();
  for (const auto& channel : fDirectory->Channels) {
    for (const auto& format : channel->Formats) {
      if (!format->Selected) {
        continue;
      }
      TVerifyRow row;
      row.Site = NewChannel();
      row.Site->Name = row.Site->Title = channel->Title;
      row.Site->Url = row.Site->Link = Trimmed(format->About);
      fRows.push_back(std::move(row));
    }
  }
}

// --- Helpers -------------------------------------------------------------------------------

TSite* TfrmRSSSiteWiz::FindSubscribed(const std::string& url) const {
  // The comparison ignores byte case but needs the whole address to be equal, and only sites of
  // the feed channel kind are checked. The callback returns false once a match is found, keeping
  // the first one.
  const std::string wanted = Upper(url);
  TSite* found = nullptr;
  RootFolder().ForEach(
      [&](TNodeItem& node) {
        auto* site = dynamic_cast<TSite*>(&node);
        if (site != nullptr && site->ClassIdent() == "NewsFeedSite" && Upper(site->Url) == wanted) {
          found = site;
        }
        return found == nullptr;
      },
      true);
  return found;
}

// Setting a status also makes the status area visible.
void TfrmRSSSiteWiz::SetStatus(std::string text) {
  fStatusText = std::move(text);
  fStatusVisible = true;
}

void TfrmRSSSiteWiz::HideStatus() {
  fStatusVisible = false;
  fStopVisible = false;
  fStopEnabled = false;
  fStatusText.clear();
}

} // namespace qs
