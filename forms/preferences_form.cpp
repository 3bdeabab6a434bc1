// forms/preferences_form.cpp: the preferences window's table of controls, what each shows,
// its enabling, and the checks and write-back of Accept.
#include "forms/preferences_form.h"

#include "forms/number_field.h"
#include "foundation/base/format.h"
#include "transfer/http_conventions.h"

#include <algorithm>
#include <cassert>

namespace qs {
namespace {

using P = TPreference;
using K = TPreferenceControlKind;

// TTable collects the rows of the window, page by page and group by group.
class TTable {
public:
  // Starting a page also clears the group, so rows added before the next Group call carry an empty
  // group.
  void Page(const char* page) { fPage = page, fGroup = ""; }
  void Group(const char* group) { fGroup = group; }

  // Add stamps the row with the current page and group. The returned reference lets the caller set
  // EnabledBy, Hint, Inline or Required, but push_back may move the rows, so every caller finishes
  // with the reference before the next Add.
  TPreferenceControl& Add(P id, K kind, const char* caption) {
    TPreferenceControl control{id, fPage, fGroup, caption, kind};
    fRows.push_back(std::move(control));
    return fRows.back();
  }
  TPreferenceControl& Check(P id, const char* caption) { return Add(id, K::Check, caption); }
  // Min and Max are the range that Check passes to ParseNumberField. Scale divides the stored
  // value for display and multiplies the typed number for storage: with Scale 1000, a stored 30000
  // shows "30" and a typed "45" stores 45000.
  TPreferenceControl& Number(P id, const char* caption, int32_t min, int32_t max,
                             const char* unit = nullptr, int32_t scale = 1) {
    TPreferenceControl& row = Add(id, K::Number, caption);
    row.Min = min, row.Max = max, row.Unit = unit, row.Scale = scale;
    return row;
  }
  // The position of each caption is the index that is stored for the preference.
  TPreferenceControl& Choice(P id, const char* caption, std::vector<std::string> choices) {
    TPreferenceControl& row = Add(id, K::Choice, caption);
    row.Choices = std::move(choices);
    return row;
  }

  // Take moves the rows out, so it is called once, after the last row is added.
  std::vector<TPreferenceControl> Take() { return std::move(fRows); }

private:
  const char* fPage = "";
  const char* fGroup = "";
  std::vector<TPreferenceControl> fRows;
};

// Each label is the text of a UserAgentList entry before its first "|"; an entry without "|" is
// kept whole, because substr up to npos takes the rest. Labels keep the list's order, so a label's
// index is the value stored in UserAgentIdx.
std::vector<std::string> UserAgentLabels() {
  std::vector<std::string> labels;
  for (const std::string& entry : UserAgentList()) {
    labels.push_back(entry.substr(0, entry.find('|')));
  }
  return labels;
}

// The HTTP and FTP proxy records have the same rows.
void AddProxy(TTable& t, const char* group, const char* use, P useId, P server, P port, P bypass,
              P login, P user, P password, const char* serverMissing) {
  // Every row after the use box is enabled by that box, except the user name and password, which
  // hang on the login box. Because Enabled follows the chain, they are also disabled when the use
  // box is off. The server row is Required.
  t.Group(group);
  t.Check(useId, use);
  TPreferenceControl& host = t.Add(server, K::Text, "Server:");
  host.EnabledBy = useId;
  host.Required = serverMissing;
  // The port may be stored as text; an empty field then stores an empty string instead of being
  // refused (see Check).
  TPreferenceControl& number = t.Number(port, "Port:", 1, 65535);
  number.EnabledBy = useId;
  number.Inline = true;
  number.Hint = "Empty: the protocol's usual port";
  TPreferenceControl& direct = t.Add(bypass, K::Text, "No proxy for:");
  direct.EnabledBy = useId;
  direct.Hint = "Host names that are reached directly, separated by \";\" (* and ? match any "
                "text and any character)";
  t.Check(login, "The proxy server requires a login").EnabledBy = useId;
  t.Add(user, K::Text, "User name:").EnabledBy = login;
  t.Add(password, K::Password, "Password:").EnabledBy = login;
}

// The download schedule's days (bit 0 Monday) and hours (bit n hour n).
std::vector<std::string> Days() {
  return {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
}

std::vector<std::string> Hours() {
  std::vector<std::string> hours;
  for (int hour = 0; hour < 24; ++hour) {
    hours.push_back(std::to_string(hour));
  }
  return hours;
}

// The row order sets how the window lays out pages and groups, and also the order in which Accept
// checks rows, so the first refused field in this order is the one reported. Control returns the
// first row of a preference.
std::vector<TPreferenceControl> BuildControls() {
  TTable t;
  t.Page(TPreferencesForm::kGeneralPage);
  t.Group("Start-up");
  t.Check(P::RunMinimized, "Start minimised");
  t.Check(P::CheckForUpdates, "Check for a new version of Quillstream");
  t.Group("Notification area");
  t.Check(P::MinimizeToTray, "Minimise to the notification area");
  t.Check(P::CloseToTray, "Closing the window keeps Quillstream running there");
  t.Check(P::AnimateTray, "Animate the icon when");
  // This choice has no caption and sits Inline after the check box, completing its sentence.
  TPreferenceControl& animateKind =
      t.Choice(P::AnimateKind, "",
               {"Unread news are detected", "Updating channels or downloading enclosures",
                "There were new news while in background"});
  animateKind.EnabledBy = P::AnimateTray;
  animateKind.Inline = true;
  t.Group("Program");
  t.Check(P::SimpleMode, "Simple mode (fewer commands in the menus and on the toolbar)");
  t.Add(P::Database, K::Folder, "Data folder:").Hint =
      "Where channels and news are kept; a new folder is used from the next start";

  t.Page(TPreferencesForm::kReadingPage);
  t.Group("Marking as read");
  t.Number(P::MarkAsReadDelay, "Mark a news item read after", 0, 3600, "seconds of viewing");
  t.Check(P::CatchUpWhenLeave, "Mark all news read when leaving a channel");
  t.Check(P::MarkAsReadURL, "Mark as read all news referring to the same link");
  t.Group("News list");
  t.Choice(P::OnNewsDblClick, "Double-click on news:",
           {"Open", "Open Source", "Open Source in Quick-View Browser",
            "Open Source in Current Browser", "Open Source in New Browser Window"});
  t.Check(P::NewsRetainLastFocused, "Keep the selected news item when coming back to a channel");
  t.Check(P::OpenSourceIfNoDesc, "Show the news source when a news item has no description");
  t.Check(P::AlwaysOpenSource, "Always show the news source");
  t.Check(P::NewsListShowMainImages, "Show images in the headline column");
  t.Check(P::StripedNews, "Striped news list");
  t.Group("Threads");
  t.Check(P::GroupArticles, "Group news in threads");
  t.Check(P::GroupSimilarArticles, "Group news referring to the same link");
  t.Check(P::AutoExpandThreads, "Expand threads automatically");
  t.Group("Channel tree");
  t.Check(P::FoldersAutoExpandCollapse, "Expand and collapse folders automatically");
  t.Check(P::StripedSites, "Striped channel tree");
  t.Group("Newspaper");
  t.Number(P::NewspaperMaxNumber, "Show at most", 1, 10000, "news items in a newspaper");

  t.Page(TPreferencesForm::kAppearancePage);
  t.Group("Channel tree");
  t.Check(P::HideFavourites, "Hide Favourites");
  t.Check(P::HideBlogs, "Hide My Blogs");
  t.Check(P::HideOutgoing, "Hide Outgoing");
  t.Check(P::HideSearches, "Hide the search results");
  t.Check(P::HideRecycler, "Hide the Recycle Bin");
  t.Group("Fonts");
  t.Add(P::ChannelsFont, K::Font, "Channel tree:");
  t.Number(P::ChannelsFontSize, "Size:", 6, 72, "pt").Inline = true;
  t.Add(P::NewsListFont, K::Font, "News list:");
  t.Number(P::NewsListFontSize, "Size:", 6, 72, "pt").Inline = true;
  t.Add(P::NewsListDescFont, K::Font, "Descriptions:");
  t.Number(P::NewsListDescFontSize, "Size:", 6, 72, "pt").Inline = true;
  t.Group("Colours");
  t.Add(P::NewsListDescFontColor, K::Colour, "Descriptions:");
  t.Add(P::ChannelsFlaggedFontColor, K::Colour, "Channels with flagged news:");
  t.Group("News pages");
  t.Add(P::QuickViewStyle, K::Style, "Quick view visual style:");

  t.Page(TPreferencesForm::kUpdatesPage);
  t.Group("Checking for news");
  // For an Inverted row the box shows the opposite of the stored flag: a stored
  // DisableAutomaticChecking of true shows this box unticked.
  t.Check(P::DisableAutomaticChecking, "Update channels automatically on their schedules")
      .Inverted = true;
  t.Check(P::DontCheckAtStartup, "Update the channels that are due as soon as Quillstream starts")
      .Inverted = true;
  t.Check(P::CheckAfterCreate, "Update a channel right after subscribing to it");
  t.Check(P::DoNotDownloadFavicon, "Load the channels' icons").Inverted = true;
  t.Group("News items are the same when they have the same");
  t.Check(P::NewsCompareTitle, "Title");
  t.Check(P::NewsCompareURL, "Link");
  t.Check(P::NewsCompareAuthor, "Author");
  t.Check(P::NewsCompareDesc, "Description");
  t.Group("Clean-up");
  t.Number(P::DeletedNewsStoreDays, "Keep deleted news for", 0, 1000000, "days");
  t.Number(P::DinosaursDays, "Channels without news for", 1, 36500, "days count as dead");

  t.Page(TPreferencesForm::kConnectionPage);
  t.Group("Connections");
  t.Number(P::ConnectionsNumber, "Simultaneous connections:", kMinConnections, kMaxConnections);
  // Scale 1000: the shown seconds are kept multiplied by 1000, so the largest value allowed, 3600,
  // stores 3600000, which fits in int32_t.
  t.Number(P::ConnectionTimeout, "Connection timeout:", 1, 3600, "seconds", 1000);
  t.Group("HTTP");
  t.Choice(P::UserAgentIdx, "Identify as:", UserAgentLabels());
  t.Check(P::AcceptGZipEncoding, "Accept compressed (gzip) answers");
  t.Check(P::AcceptIM, "Ask for the changes of a feed only (RFC 3229 delta)");

  t.Page(TPreferencesForm::kProxyPage);
  AddProxy(t, "HTTP and HTTPS", "Use a proxy server", P::ProxyUse, P::ProxyServer, P::ProxyPort,
           P::ProxyBypass, P::ProxyLogin, P::ProxyUsername, P::ProxyPassword,
           "Enter the address of the HTTP proxy server");
  AddProxy(t, "FTP", "Use a proxy server for FTP", P::FtpProxyUse, P::FtpProxyServer,
           P::FtpProxyPort, P::FtpProxyBypass, P::FtpProxyLogin, P::FtpProxyUsername,
           P::FtpProxyPassword, "Enter the address of the FTP proxy server");

  t.Page(TPreferencesForm::kBrowserPage);
  t.Group("Tabs");
  t.Check(P::OpenNewWindowInTab, "Open new windows in tabs");
  t.Check(P::AlwaysShowTabs, "Always show the tab bar");
  t.Check(P::LoadTabInBackground, "Open new tabs in the background");
  t.Group("Web pages");
  t.Check(P::EnablePopupBlocking, "Block pop-up windows");
  t.Check(P::EnableImages, "Show images");
  t.Check(P::EnableScripts, "Run scripts on web pages (news items never run scripts)");
  t.Group("Feed discovery");
  t.Check(P::AutodiscoveryEnabled, "Look for feeds on the pages you open");
  t.Check(P::AutodiscoveryShowBalloon, "Announce found feeds in a balloon").EnabledBy =
      P::AutodiscoveryEnabled;
  t.Check(P::AutodiscoveryShowDialog, "Offer found feeds in a window").EnabledBy =
      P::AutodiscoveryEnabled;

  t.Page(TPreferencesForm::kNotificationsPage);
  t.Group("Pop-up");
  t.Check(P::BalloonEnabled, "Show new news in a pop-up");
  t.Number(P::MaxVisibleNews, "Show at most", 1, 100, "news items").EnabledBy = P::BalloonEnabled;
  t.Number(P::BalloonTimeout, "Hide after", 1, 3600, "seconds").EnabledBy = P::BalloonEnabled;
  t.Choice(P::BalloonMouseAction, "Open news items:", {"On click", "On double-click"}).EnabledBy =
      P::BalloonEnabled;
  t.Choice(P::BalloonClickAction,
           "Open them:", {"In Quillstream", "In current browser window", "In a new browser window"})
      .EnabledBy = P::BalloonEnabled;
  t.Check(P::BalloonDeleteNewsOnClick, "Remove a news item from the pop-up once opened").EnabledBy =
      P::BalloonEnabled;
  t.Check(P::BalloonDeleteReadNews, "Hide news once read").EnabledBy = P::BalloonEnabled;
  t.Check(P::BalloonStickBottom, "Keep the pop-up at the bottom of the screen").EnabledBy =
      P::BalloonEnabled;
  t.Check(P::UseSystemHintColors, "Use the colours of tool tips").EnabledBy = P::BalloonEnabled;
  t.Add(P::BalloonFont, K::Font, "Font:").EnabledBy = P::BalloonEnabled;
  TPreferenceControl& balloonSize = t.Number(P::BalloonFontSize, "Size:", 6, 72, "pt");
  balloonSize.EnabledBy = P::BalloonEnabled;
  balloonSize.Inline = true;
  t.Group("Sound");
  t.Check(P::BalloonPlaySound, "Play a sound when news arrive");
  t.Add(P::BalloonSoundFile, K::File, "Sound file:").EnabledBy = P::BalloonPlaySound;
  t.Group("Voice");
  t.Check(P::UseAgentIfAvailable, "Use the speaking agent when the system offers a voice");
  t.Check(P::AutoPronounceNewsTitle, "Speak the titles of new news").EnabledBy =
      P::UseAgentIfAvailable;

  t.Page(TPreferencesForm::kTickerPage);
  t.Group("News shown");
  t.Check(P::TickerShowToday, "Show today's news only");
  t.Check(P::TickerShowUnreadOnly, "Show unread news only");
  t.Group("Scrolling");
  t.Check(P::TickerDoPause, "Slow down news at the centre");
  t.Number(P::TickerPause, "Pause for", 0, 60000, "milliseconds").EnabledBy = P::TickerDoPause;
  t.Number(P::TickerHStep, "Horizontal step:", 1, 100, "pixels");
  t.Number(P::TickerVStep, "Vertical step:", 1, 100, "pixels");
  t.Group("Colours");
  t.Check(P::TickerIndColors, "Use these colours instead of the desktop's");
  t.Add(P::TickerBack, K::Colour, "Background:").EnabledBy = P::TickerIndColors;
  t.Add(P::TickerBack2, K::Colour, "Second background:").EnabledBy = P::TickerIndColors;
  t.Add(P::TickerText, K::Colour, "Text:").EnabledBy = P::TickerIndColors;
  t.Group("Font");
  t.Add(P::TickerFontName, K::Font, "Font:");
  t.Number(P::TickerFontSize, "Size:", 6, 72, "pt").Inline = true;

  t.Page(TPreferencesForm::kDownloadsPage);
  t.Group("Enclosures");
  t.Add(P::AttachmentExtMask, K::Text, "File types:").Hint =
      "Extensions separated by \";\"; * for every file";
  t.Check(P::AttachmentSize, "Do not download files larger than");
  TPreferenceControl& maxSize = t.Number(P::AttachmentMaxSize, "", 1, 1000000, "MB");
  maxSize.EnabledBy = P::AttachmentSize;
  maxSize.Inline = true;
  t.Choice(P::AttachmentExistsAction, "When the file exists:",
           {"Skip file download", "Overwrite existing file", "Add a number to filename"});
  t.Group("Download manager");
  t.Choice(P::DownloadManager,
           "Download with:", {"The internal download manager", "An external program"});
  TPreferenceControl& command = t.Add(P::DownloadManagerCommand, K::Text, "Command:");
  // DownloadManager is a choice, so Enabled compares its selected index with this row's
  // EnabledWhen.
  command.EnabledBy = P::DownloadManager;
  command.Hint = "%1 the enclosure's address, %2 the destination folder, %3 the file name";
  t.Add(P::DownloadManagerPath, K::Folder, "Download folder:");
  t.Add(P::DownloadManagerWatchPath, K::Folder, "Watch folder:").Hint =
      "The folder where an external program leaves finished downloads";
  t.Number(P::DownloadManagerMaxDownloads, "Simultaneous downloads:", 1, 50);
  t.Number(P::DownloadManagerMaxRetries, "Retries:", 0, 100);
  t.Number(P::DownloadManagerInterval, "Pause between commands:", 0, 3600000, "milliseconds");
  t.Check(P::DownloadManagerVisible, "Show the download manager at start-up");
  t.Group("Schedule");
  t.Check(P::DownloadSchedule, "Do not download on the days and hours ticked below");
  // A Bits row stores a mask; its Choices label the bits, with label n standing for bit n.
  TPreferenceControl& days = t.Add(P::DownloadScheduleSkipDays, K::Bits, "Days:");
  days.Choices = Days();
  days.EnabledBy = P::DownloadSchedule;
  TPreferenceControl& hours = t.Add(P::DownloadScheduleSkipHours, K::Bits, "Hours:");
  hours.Choices = Hours();
  hours.EnabledBy = P::DownloadSchedule;

  t.Page(TPreferencesForm::kPodcastsPage);
  t.Group("Podcasts");
  t.Add(P::PodcastExtMask, K::Text, "Audio file types:").Hint = "Extensions separated by \";\"";
  t.Check(P::PodcastAddToPlaylist, "Add downloaded podcasts to the player's playlist");
  t.Choice(P::PodcastPlaylist, "Playlist:", {"Named after the channel", "Named:"}).EnabledBy =
      P::PodcastAddToPlaylist;
  // The name hangs on the playlist choice, which itself hangs on PodcastAddToPlaylist, so
  // unticking that box disables the name too.
  t.Add(P::PodcastPlaylistName, K::Text, "Playlist name:").EnabledBy = P::PodcastPlaylist;
  t.Check(P::PodcastCopyToFolder, "Copy podcasts to a folder");
  t.Add(P::PodcastFolder, K::Folder, "Folder:").EnabledBy = P::PodcastCopyToFolder;
  t.Check(P::PodcastRunProgram, "Run a program for each podcast");
  TPreferenceControl& run = t.Add(P::PodcastRunProgramCommand, K::Text, "Command:");
  run.EnabledBy = P::PodcastRunProgram;
  run.Hint = "%1 the podcast's file, %2 the playlist, %3 the podcast's address";

  t.Page(TPreferencesForm::kConfirmationsPage);
  t.Group("Ask before");
  t.Check(P::ConfirmDeleteChannels, "Deleting channels");
  t.Check(P::ConfirmCatchup, "Marking all news of a channel read");
  t.Check(P::ConfirmClearChannel, "Clearing a channel");
  t.Check(P::ConfirmSwitchTabsOnFollow, "Switching tabs when following a link");
  t.Check(P::ConfirmSyncAtStartup, "Synchronising at start-up");
  t.Check(P::ConfirmSyncAtShutdown, "Synchronising at shutdown");
  t.Check(P::ConfirmQuitProgram, "Quitting Quillstream");

  t.Page(TPreferencesForm::kUserPage);
  t.Group("Posting news");
  t.Add(P::UserName, K::Text, "Name:");
  t.Add(P::UserEmail, K::Text, "E-mail address:");
  t.Add(P::ReplayTo, K::Text, "Reply-to address:");
  t.Add(P::Organization, K::Text, "Organisation:");
  t.Check(P::UseSignature, "Add a signature");
  t.Add(P::UserSignature, K::File, "Signature file:").EnabledBy = P::UseSignature;
  return t.Take();
}

// Only spaces and tabs are stripped; all-blank text gives an empty string. Example: "  8080\t"
// gives "8080".
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  return first == std::string::npos ? std::string()
                                    : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

// The page list is built on the first call and shared afterwards; its order is the window's page
// order.
const std::vector<std::string>& TPreferencesForm::Pages() {
  static const std::vector<std::string> pages = {
      kGeneralPage,  kReadingPage,       kAppearancePage,    kUpdatesPage, kConnectionPage,
      kProxyPage,    kBrowserPage,       kNotificationsPage, kTickerPage,  kDownloadsPage,
      kPodcastsPage, kConfirmationsPage, kUserPage};
  return pages;
}

// A function-local static is initialised once, so every form shares a single table built by
// BuildControls.
const std::vector<TPreferenceControl>& TPreferencesForm::Controls() {
  static const std::vector<TPreferenceControl> controls = BuildControls();
  return controls;
}

bool TPreferencesForm::Shows(TPreference id) {
  return std::ranges::any_of(Controls(), [id](const auto& row) { return row.Id == id; });
}

// Precondition: the preference has a row. Shows tells whether it has.
const TPreferenceControl& TPreferencesForm::Control(TPreference id) {
  const auto& rows = Controls();
  const auto found = std::ranges::find(rows, id, &TPreferenceControl::Id);
  assert(found != rows.end() && "every preference asked for has a control");
  return *found;
}

// fStates has one entry per preference, indexed by the preference's enum value, so preferences
// without a row keep a default TState. After every row is loaded, fShown records what the window
// showed, and Accept compares against it.
TPreferencesForm::TPreferencesForm(const TConfiguration& settings, std::vector<std::string> styles)
    : fStyles(std::move(styles)), fStates(kPreferenceCount) {
  for (const TPreferenceControl& row : Controls()) {
    TState& state = State(row.Id);
    const TPreferenceValue& value = settings.Value(row.Id);
    switch (row.Kind) {
    case K::Check:
      // Comparing with Inverted acts as an exclusive or: it flips the stored flag only for
      // Inverted rows.
      state.Checked = std::get<bool>(value) != row.Inverted;
      break;
    case K::Number:
      if (const auto* number = std::get_if<int32_t>(&value)) {
        // Dividing with Scale / 2 added rounds half up for non-negative values: with Scale 1000,
        // 1499 shows "1" and 1500 shows "2".
        const int32_t shown = row.Scale == 1 ? *number : (*number + row.Scale / 2) / row.Scale;
        state.Text = std::to_string(shown);
      } else {
        state.Text = Trimmed(std::get<std::string>(value)); // a port kept as text
      }
      break;
    case K::Choice:
    case K::Bits:
    case K::Colour:
      // A stored choice outside the caption list shows as -1, meaning no selection, and Accept
      // then keeps the stored value. Bits and Colour values are taken as they are.
      state.Choice = std::get<int32_t>(value);
      if (row.Kind == K::Choice &&
          (state.Choice < 0 || state.Choice >= static_cast<int32_t>(row.Choices.size()))) {
        state.Choice = -1;
      }
      break;
    default:
      // Text, password, font, folder, file and style rows hold strings.
      state.Text = std::get<std::string>(value);
      break;
    }
  }
  fShown = fStates;
}

bool TPreferencesForm::Checked(TPreference id) const {
  return State(id).Checked;
}

const std::string& TPreferencesForm::Text(TPreference id) const {
  return State(id).Text;
}

int32_t TPreferencesForm::Choice(TPreference id) const {
  return State(id).Choice;
}

void TPreferencesForm::SetChecked(TPreference id, bool checked) {
  State(id).Checked = checked;
}

void TPreferencesForm::SetText(TPreference id, std::string text) {
  State(id).Text = std::move(text);
}

void TPreferencesForm::SetChoice(TPreference id, int32_t choice) {
  State(id).Choice = choice;
}

// The stored style name is compared, ignoring ASCII case, with the styles given to the
// constructor. A name not in that list gives -1.
int32_t TPreferencesForm::StyleIndex() const {
  const std::string& style = Text(P::QuickViewStyle);
  for (size_t i = 0; i < fStyles.size(); ++i) {
    if (EqualsNoCaseAscii(fStyles[i], style)) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// An index outside the list, -1 included, leaves the style text as it was.
void TPreferencesForm::SetStyleIndex(int32_t index) {
  if (index >= 0 && static_cast<size_t>(index) < fStyles.size()) {
    SetText(P::QuickViewStyle, fStyles[static_cast<size_t>(index)]);
  }
}

// A check box gives 1 when it is ticked on screen, whatever Inverted says. Any other kind gives
// its Choice, which only Choice, Bits and Colour rows fill.
int32_t TPreferencesForm::Value(TPreference id) const {
  return Control(id).Kind == K::Check ? (Checked(id) ? 1 : 0) : Choice(id);
}

// Enabled walks up the EnabledBy chain. A row is enabled only if every row above it is enabled and
// holds the awaited value. Example: the proxy user name needs ProxyLogin ticked and ProxyUse
// ticked, so unticking ProxyUse disables it even while ProxyLogin stays ticked.
bool TPreferencesForm::Enabled(TPreference id) const {
  const TPreferenceControl& row = Control(id);
  if (!row.EnabledBy) {
    return true;
  }
  return Enabled(*row.EnabledBy) && Value(*row.EnabledBy) == row.EnabledWhen;
}

// The default is taken with default-constructed folders, and std::get requires the preference's
// default to be an int32_t.
int32_t TPreferencesForm::DefaultColour(TPreference id) {
  return std::get<int32_t>(DefaultValue(id, TDefaultFolders()));
}

// Check turns what the window shows into the value to store and writes it into value. value comes
// in holding the stored value, and its alternative decides whether a number is stored as text or
// as an integer. A refusal carries the row's page so the caller can show it.
std::optional<TPreferencesError> TPreferencesForm::Check(const TPreferenceControl& row,
                                                         TPreferenceValue& value) const {
  const TState& state = State(row.Id);
  const auto refuse = [&](std::string message) {
    return TPreferencesError{row.Id, row.Page, std::move(message)};
  };
  switch (row.Kind) {
  case K::Check:
    // This reverses the flip made when the box was loaded.
    value = state.Checked != row.Inverted;
    return std::nullopt;
  case K::Choice:
  case K::Bits:
  case K::Colour:
    value = state.Choice;
    return std::nullopt;
  case K::Number: {
    const bool text = std::holds_alternative<std::string>(value);
    const TNumberField field = ParseNumberField(state.Text, row.Min, row.Max);
    if (field.Refused()) {
      return refuse(field.Error);
    }
    // An empty field stores an empty string when the number is kept as text (the usual port), and
    // is refused when it is kept as an integer.
    if (!field.Value) {
      if (text) {
        value = std::string(); // no port: the protocol's own
        return std::nullopt;
      }
      return refuse(Format("Enter a number between %d and %d", row.Min, row.Max));
    }
    if (text) {
      // The parsed number is written back, so a typed "+8080" or " 8080 " is stored as "8080".
      value = std::to_string(*field.Value);
    } else {
      // Example: a typed 30 with Scale 1000 stores 30000.
      value = *field.Value * row.Scale;
    }
    return std::nullopt;
  }
  default:
    // Only the emptiness test uses trimmed text; the value stored below is the text as typed.
    if (row.Required != nullptr && Trimmed(state.Text).empty()) {
      return refuse(row.Required);
    }
    // A folder or file is kept as a full path: a relative one would depend on where the
    // program happens to be started.
    if ((row.Kind == K::Folder || row.Kind == K::File) && !Trimmed(state.Text).empty() &&
        !Trimmed(state.Text).starts_with('/')) {
      // An empty folder or file field passes; any other text must start with "/". Example: "data"
      // is refused with "\"data\" is not a full path".
      return refuse(Format("\"%s\" is not a full path", Trimmed(state.Text).c_str()));
    }
    value = state.Text;
    return std::nullopt;
  }
}

// Accept works in two passes: every row is checked and its change collected, then the changes are
// written. A refused enabled row returns before the write pass, so the configuration is left
// untouched. The error reported is that of the first such row in table order.
std::optional<TPreferencesError> TPreferencesForm::Accept(TConfiguration& settings) const {
  std::vector<std::pair<TPreference, TPreferenceValue>> changes;
  for (const TPreferenceControl& row : Controls()) {
    const size_t index = static_cast<size_t>(row.Id);
    // Untouched: the stored value stays exactly as it is (a rounded or unknown one too).
    if (fStates[index] == fShown[index]) {
      if (row.Required == nullptr || !Enabled(row.Id)) {
        continue;
      }
    }
    // Starting from the stored value tells Check which alternative the preference keeps.
    TPreferenceValue value = settings.Value(row.Id);
    if (auto error = Check(row, value)) {
      if (Enabled(row.Id)) {
        return error;
      }
      continue; // a disabled field that would be refused keeps the stored value
    }
    // A choice showing no selection (-1) keeps the stored value rather than storing -1.
    if (row.Kind == K::Choice && std::get<int32_t>(value) < 0) {
      continue;
    }
    changes.emplace_back(row.Id, std::move(value));
  }
  // This pass is reached only when no enabled row was refused.
  for (auto& [id, value] : changes) {
    settings.SetValue(id, std::move(value));
  }
  return std::nullopt;
}

} // namespace qs
