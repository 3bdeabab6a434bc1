// forms/rss_site_wiz.cpp: the pages of the "Add Newsfeed Channel" wizard, the verification
// of its feeds and its Finish.
#include "forms/rss_site_wiz.h"

#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/text/text_util.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/news_container.h"
#include "model/node_factory.h"
#include "transfer/url_tools.h"

#include <algorithm>
#include <cctype>

namespace qs {
namespace {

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
  TUrlParts parts;
  return SplitUrl(Trim(text), parts) && !parts.Scheme.empty() && !parts.Host.empty();
}

} // namespace

const std::vector<TWeblogProvider>& WeblogProviders() {
  static const std::vector<TWeblogProvider> providers = {
      {"Blogger", "blogspot.com"},
      {"LiveJournal", "www.livejournal.com"},
      {"DeadJournal", "www.deadjournal.com"},
      {"TypePad", "typepad.com"},
      {"AOL", "journals.aol.com"},
      {"Blogware", "blogware.com"},
      {"blogNation", "blognation.com"},
      {"ASP.NET weblogs", "weblogs.asp.net"},
      {"mBlog", "mblog.com"},
      {"MSN Spaces", "spaces.msn.com"},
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

std::string TVerifyRow::Name() const {
  return Site ? Site->Name : std::string();
}

std::string TVerifyRow::Address() const {
  return Site ? Site->Url : std::string();
}

TfrmRSSSiteWiz::TfrmRSSSiteWiz(TFolder& root, TFolder* target, INotifier* owner,
                               INotifier* wizardNotifier, TSettingsStore store,
                               bool checkAfterCreate)
    : TfrmSiteWizard(root, target, owner, std::move(store)), fWizardNotifier(wizardNotifier),
      fCheckAfterCreate(checkAfterCreate), fChannel(NewChannel()) {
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
  for (TVerifyRow& row : fRows) {
    stop(row.Site.get());
  }
}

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

void TfrmRSSSiteWiz::Setup(const std::vector<std::string>& addresses, bool /*directory*/,
                           const std::vector<std::string>& names) {
  if (addresses.size() > 1) {
    fMultipleAddresses = true;
    SetOption(TFeedWizardOption::Directory);
    RebuildRows(addresses, names);
    GoToPage(kVerify);
    return;
  }
  if (addresses.size() == 1) {
    // A directory address opens the location page as well until the directory pages exist.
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
  case kVerify:
    ShowVerify();
    break;
  default:
    TfrmSiteWizard::PageShow(page);
    break;
  }
}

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
  fEngine = index >= 0 && index < static_cast<int>(fEngines.size()) ? index : -1;
  SetKeywords(Keywords);
}

void TfrmRSSSiteWiz::SetKeywords(std::string keywords) {
  Keywords = std::move(keywords);
  if (ActivePage() == kSearch) {
    const std::string trimmed = Trimmed(Keywords);
    SetNextAllowed(fEngine >= 0 && !trimmed.empty() && trimmed != kSearchPlaceholder);
  }
  Changed();
}

std::string TfrmRSSSiteWiz::SearchUrl() const {
  return fEngine >= 0 ? SearchFeedUrl(fEngines[fEngine], Keywords) : std::string();
}

void TfrmRSSSiteWiz::LeaveSearch() {
  Address = SearchUrl();
  Name = "Search results for " + Trimmed(Keywords);
}

// --- Weblog page -------------------------------------------------------------------------

void TfrmRSSSiteWiz::ShowWeblog() {
  if (Direction() == TWizardDirection::Forward) {
    SetProvider(0);
  }
}

void TfrmRSSSiteWiz::SetProvider(int provider) {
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
  if (ActivePage() == kLocation && fRunning.count(fChannel.get()) == 0) {
    SetNextAllowed(IsValidUrl(Trim(Address)));
  }
  Changed();
}

void TfrmRSSSiteWiz::ShowLocation() {
  if (Hold()) {
    // Next: check for a duplicate, then verify the feed or move on.
    const std::string url = Trimmed(Address);
    if (const TSite* existing = FindSubscribed(url)) {
      const std::string name = existing->Name.empty() ? existing->Url : existing->Name;
      if (!Question(Format("Channel \"%s\" already exists. Add it anyway?", name.c_str()))) {
        return;
      }
    }
    fChannel->Url = url;
    fChannel->Logon = Logon;
    fChannel->User = User;
    fChannel->Password = Password;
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
    fChannel->ClearContent();
    StartUpdateOf(*fChannel);
    Changed();
    return;
  }
  if (Direction() == TWizardDirection::Forward && fOption == TFeedWizardOption::Address &&
      ClipboardText) {
    if (const std::string text = ClipboardText(); HasSchemeAndHost(text)) {
      Address = Trimmed(text);
    }
  }
  fChannel->Url = Trimmed(Address);
  DownloadAndVerify = true;
  HideStatus();
  SetHold(true);
  SetNextAllowed(IsValidUrl(Trim(Address)));
}

void TfrmRSSSiteWiz::LeaveLocation() {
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

void TfrmRSSSiteWiz::ShowVerify() {
  if (Hold()) {
    StartVerification();
    return;
  }
  if (Direction() == TWizardDirection::Back) {
    return;
  }
  VerifyChannels = true;
  HideStatus();
  SetHold(true);
}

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
      row.Mark = kMarkNone;
      if (!row.Ticked) {
        row.Status = "Skipped";
      } else if (FindSubscribed(row.Address()) != nullptr) {
        row.Status = "Already exists";
        row.Ticked = false;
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
      for (int i = 0; i < kMaxVerifications; ++i) {
        StartNextPending();
      }
    }
    Changed();
    return;
  }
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
  fRunning.insert(&site);
  site.StartUpdate(fWizardNotifier);
  if (!site.IsUpdating()) {
    // The update could not start (the program is closing): it reports no end.
    fRunning.erase(&site);
    site.SetStatusText("Stopped");
    if (&site == fChannel.get()) {
      fChannelStopped = true;
      ChannelVerified();
    } else {
      fRows[static_cast<size_t>(RowOf(ToParam(&site)))].Mark |= kMarkStopped;
      VerificationEnded(static_cast<size_t>(RowOf(ToParam(&site))));
    }
  }
}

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
  if (ActivePage() == kLocation) {
    if (fRunning.count(fChannel.get()) > 0) {
      fChannelStopped = true;
      fChannel->StopUpdate(false);
    }
    return;
  }
  if (ActivePage() != kVerify) {
    return;
  }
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
  for (size_t i = 0; i < fRows.size(); ++i) {
    if (ToParam(fRows[i].Site.get()) == node) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void TfrmRSSSiteWiz::HandleMessage(TMessageId id, TMessageParam wParam, TMessageParam /*lParam*/) {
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
    fChannel = NewChannel();
  }
  if (Owner() != nullptr) {
    Owner()->Send(msg::kRebuildTree, 0, 0);
  }
  if (fCheckAfterCreate) {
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

bool TfrmRSSSiteWiz::Close() {
  fClosing = true;
  if (fRunning.count(fChannel.get()) > 0) {
    fChannel->StopUpdate(false);
  }
  for (TVerifyRow& row : fRows) {
    if (row.Site && fRunning.count(row.Site.get()) > 0) {
      row.Site->StopUpdate(false);
    }
  }
  return CanFree();
}

// --- Helpers -------------------------------------------------------------------------------

TSite* TfrmRSSSiteWiz::FindSubscribed(const std::string& url) const {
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
