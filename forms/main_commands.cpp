// forms/main_commands.cpp: the action table, the menu layout and the enabling rules.
#include "forms/main_commands.h"

#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "model/news_item.h"
#include "model/node_item.h"
#include "model/smart_folder.h"
#include "settings/configuration.h"

#include <algorithm>
#include <stdexcept>

namespace qs {

namespace {

// Tag 1 marks an advanced command: simple mode leaves it out.
constexpr int kAdvanced = 1;

// Each entry holds a name, a menu caption, a hint (a short text, then a long text after |), a
// shortcut, a category and an optional tag. The array order sets the index that IndexOf returns
// and that TActionStates stores by, so adding or reordering entries shifts both together.
constexpr TActionDef kActions[] = {
    // Channel
    {"actSiteNewFolder", "New &Folder...", "New Folder|Create a new folder", "", "Channel"},
    {"actSiteNewChannel", "New News&feed Channel...", "New Channel|Subscribe to a news feed",
     "Ctrl+N", "Channel"},
    {"actSiteNewNNTP", "New News&group Channel...", "", "", "Channel", kAdvanced},
    {"actSiteNewHTTP", "New &Webpage Channel...", "", "", "Channel", kAdvanced},
    {"actSiteNewOutChannel", "New &Outgoing Channel...", "", "", "Channel", kAdvanced},
    {"actSiteNewWeblogSite", "New We&blog Site...", "", "", "Channel", kAdvanced},
    {"actSiteNewFavHolder", "New Favourites &Keeper...", "", "", "Channel", kAdvanced},
    {"actSiteNewSmartFolder", "New Smart Folder...", "", "", "Channel"},
    {"actUpdate", "Update", "Update|Update the selected channels now", "F5", "Channel"},
    {"actStop", "Stop", "Stop|Stop updating the selected channels", "", "Channel"},
    {"actUpdateAllIncoming", "Update All &Incoming",
     "Update All|Put all incoming channels in update query", "Ctrl+F5", "Channel", kAdvanced},
    {"actUpdateAllOutgoing", "Update All &Outgoing",
     "Update All outgoing|Put all outgoing channels in update query", "", "Channel", kAdvanced},
    {"actSiteDelete", "&Delete", "Delete|Delete the selected channels and folders", "", "Channel"},
    {"actSiteClear", "Clear", "Clear|Delete all news of the selected channels", "Ctrl+Del",
     "Channel"},
    {"actSiteMoveUp", "Move Up", "", "Ctrl+Shift+Up", "Channel", kAdvanced},
    {"actSiteMoveDn", "Move Down", "", "Ctrl+Shift+Down", "Channel", kAdvanced},
    {"actSiteCatchUp", "Mark All as Read", "", "Ctrl+Alt+R", "Channel"},
    {"actSiteOpenInBrowser", "Open Channel's URL In Browser", "", "", "Channel"},
    // File
    {"actSiteProps", "&Properties...", "Properties|Edit the selected channels", "Alt+Return",
     "File"},
    {"actSiteExpandCollapseFolder", "Expand/Collapse Folder", "", "", "File", kAdvanced},
    {"actSiteExport", "Export Folder...", "", "", "File"},
    {"actSiteImport", "Import Folder...", "", "", "File"},
    {"actSiteWorkOffline", "Work Offline", "", "", "File", 0, true},
    {"actSiteSortFolderByName", "Sort By Name", "", "", "File"},
    {"actCleanupWizard", "Cleanup...", "", "", "File"},
    {"actSitePurgeNews", "Purge Old/Exceeding News", "", "", "File", kAdvanced},
    {"actSiteFlushToDisk", "Flush To Disk", "", "", "File", kAdvanced},
    {"actFileSyncUpload", "Synchronize Feeds To Remote Storage", "", "", "File"},
    {"actFileSyncDownload", "Synchronize Feeds From Remote Storage", "", "", "File"},
    {"actTrayRestore", "Restore/Minimize", "", "", "File"},
    {"actSiteExit", "E&xit", "", "", "File"},
    // News
    {"actNewsSelectAll", "Select All", "", "Ctrl+A", "News"},
    {"actNewsCreate", "&Create News", "", "", "News", kAdvanced},
    {"actNewsReply", "Reply To Group", "", "", "News", kAdvanced},
    {"actNewsComment", "Comment This!", "", "", "News", kAdvanced},
    {"actNewsEdit", "Edit News", "", "", "News", kAdvanced},
    {"actNewsDeleteNews", "&Delete News", "", "", "News", kAdvanced},
    {"actNewsUndeleteNews", "Undelete News", "", "", "News", kAdvanced},
    {"actNewsOpen", "Open", "", "Ctrl+O", "News", kAdvanced},
    {"actNewsOpenSource", "Open &Source", "", "", "News", kAdvanced},
    {"actNewsOpenBuiltIn", "Open Source In &Quick-view Browser", "", "", "News", kAdvanced},
    {"actNewsOpenCurrent", "Open Source In &Current Browser Window", "", "", "News", kAdvanced},
    {"actNewsOpenNew", "Open Source In &New Browser Window", "", "", "News", kAdvanced},
    {"actNewsFollow", "Follow", "", "", "News", kAdvanced},
    {"actNewsPrev", "&Previous News", "", "Ctrl+,", "News", kAdvanced},
    {"actNewsNext", "Ne&xt News", "", "Ctrl+.", "News", kAdvanced},
    {"actNewsPrevUnread", "Previous Unread", "", "Alt+Up", "News", kAdvanced},
    {"actNewsNextUnread", "Next Unread", "", "Alt+Down", "News", kAdvanced},
    {"actNewsPrint", "Print News...", "", "", "News"},
    {"actNewsCopyClipboard", "Copy News To Clipboard", "", "", "News", kAdvanced},
    {"actNewsCopySrcURLToClipboard", "Copy Source URL To Clipboard", "", "", "News", kAdvanced},
    {"actNewsSendEmail", "Send News By &E-Mail", "", "", "News", kAdvanced},
    {"actNewsToBlog", "BlogThis!", "", "", "News", kAdvanced},
    // News Flags
    {"actNewsMarkAsRead", "Mark As &Read", "", "Ctrl+R", "News Flags"},
    {"actNewsMarkAsUnread", "Mark As &Unread", "", "Ctrl+U", "News Flags"},
    {"actToggleReadUnread", "Toggle Read", "", "", "News Flags", kAdvanced},
    {"actToggleFlagging", "Toggle Flag", "", "", "News Flags", kAdvanced},
    {"actToggleWatch", "Toggle Watch", "", "", "News Flags", kAdvanced},
    {"actToggleDownloadLater", "Toggle Download Later", "", "", "News Flags", kAdvanced},
    {"actMarkDownloadLater", "Make Available Offline", "", "", "News Flags", kAdvanced},
    {"actMarkNotDownloadLater", "Make Unavailable Offline", "", "", "News Flags", kAdvanced},
    {"actToggleSaveAttachments", "Download Enclosures", "", "", "News Flags"},
    {"actNewsColorLabel", "Set Last Color Label", "", "", "News Flags"},
    // View
    {"actViewBrowser", "Browser", "", "", "View", 0, true},
    {"actViewItemsInHtml", "Show News Items as Newspaper", "", "", "View", 0, true},
    {"actViewBrowserMaximize", "&Maximize Browser", "", "F11", "Browser", kAdvanced, true},
    {"actViewNewsTicker", "News &Ticker", "", "", "View", 0, true},
    {"actViewDownloadsManager", "Download Manager", "", "", "View", 0, true},
    {"actViewShowDeletedNews", "Show Deleted News", "", "", "View", kAdvanced, true},
    {"actViewNewsListDesc", "Show Descriptions in News List", "", "", "View", 0, true},
    {"actViewFoldersCBX", "Folders Panel", "", "", "View", 0, true},
    {"actViewStatusBar", "Status Bar", "", "", "View", 0, true},
    {"actViewSiteListColumns", "Edit Channel Tree Columns...", "", "", "View"},
    {"actViewNewsListColumns", "Edit News List Columns...", "", "", "View"},
    {"actNewsListColumnsSaveAs", "Save News List Columns As...", "", "", "View"},
    {"actNewsListColumnsManage", "Manage Columns Settings...", "", "", "View"},
    // Tools
    {"actToolsBlogClient", "&BlogThis! Client ...", "", "Ctrl+B", "Tools", kAdvanced},
    {"actToolsNewsPaper", "Make Newspaper", "", "", "Tools"},
    {"actToolsNewspaperAll", "Make Global Newspaper", "", "", "Tools", kAdvanced},
    {"actNewsSearch", "&Search News...", "", "Ctrl+F", "Tools"},
    {"actToolsRSSAuto", "Autodiscovery History...", "", "", "Tools"},
    {"actToolsEditFormats", "Output Formats...", "", "", "Tools", kAdvanced},
    {"actOptionsConfiguration", "Preferences...", "", "Alt+P", "Tools"},
    {"actToolsColorGroups", "Manage Color Groups...", "", "", "Tools"},
    {"actToolsEditShortcuts", "Edit Shortcuts...", "", "", "Tools", kAdvanced},
    // TabBrowser
    {"actNewTab", "&New Tab", "", "Ctrl+T", "TabBrowser"},
    {"actRefreshTab", "&Refresh Tab", "", "", "TabBrowser"},
    {"actRefreshAllTabs", "Refresh &All Tabs", "", "", "TabBrowser"},
    {"actCloseTab", "&Close Tab", "", "Ctrl+W", "TabBrowser"},
    {"actCloseAllTabs", "Close All Tabs", "", "", "TabBrowser"},
    {"actCloseOtherTabs", "Cl&ose Other Tabs", "", "", "TabBrowser"},
    {"actFocusAddressBar", "Select Address Bar", "", "Alt+D", "TabBrowser"},
    {"actFocusBrowserWindow", "Select Browser Window", "", "Alt+B", "TabBrowser"},
    // Agent
    {"actViewAgent", "&Agent", "", "", "Agent", kAdvanced, true},
    {"actAgentStop", "Shut Up Agent", "", "", "Agent"},
    {"actNewsPronounce", "Pronounce", "", "", "Agent"},
    {"actNewsPronounceTitle", "Pronounce Title", "", "", "Agent"},
    // Help
    {"actHelpContents", "&Contents", "", "F1", "Help", kAdvanced},
    {"actHelpWhatThis", "What's This?", "", "", "Help"},
    {"actHelpAbout", "About...", "", "", "Help"},
    {"actHelpCheckUpdates", "Check For Updates", "", "", "Help", kAdvanced},
    // Without category
    {"actDummyDel", "Delete", "", "", ""},
    {"actNewsJoinAndDecode", "Join And Decode", "", "", ""},
};

// These match kLayout's Menu keys exactly, ampersands included, since MenuEntries compares whole
// strings.
constexpr std::string_view kMenuBar[] = {"&File", "&Edit",  "&View", "&Actions",
                                         "&News", "&Tools", "&Help"};

// Each entry puts Item into Menu in table order. Item is an action name from kActions, "-" for a
// separator, or a label starting with ">". Menu is a bar menu, a popup key or a slash-joined path
// such as "&View/&Tabs". A tag of kAdvanced drops the entry in simple mode, separators included.
constexpr TMenuEntry kLayout[] = {
    // The New menu, copied into File > New and the channel pop-up's New.
    {"New", "actSiteNewChannel"},
    {"New", "actSiteNewFolder"},
    {"New", "actSiteNewSmartFolder"},
    {"New", "actSiteNewNNTP", kAdvanced},
    {"New", "actSiteNewHTTP", kAdvanced},
    {"New", "actSiteNewOutChannel", kAdvanced},
    {"New", "actSiteNewWeblogSite", kAdvanced},
    {"New", "actSiteNewFavHolder", kAdvanced},

    {"&File", ">&New"},
    {"&File", "-"},
    {"&File", "actSiteProps"},
    {"&File", "-"},
    {"&File", "actSiteImport"},
    {"&File", "actSiteExport"},
    {"&File", "-"},
    {"&File", "actFileSyncUpload"},
    {"&File", "actFileSyncDownload"},
    {"&File", "-"},
    {"&File", "actSiteWorkOffline"},
    {"&File", "-"},
    {"&File", "actSitePurgeNews", kAdvanced},
    {"&File", "actSiteFlushToDisk", kAdvanced},
    {"&File", "-"},
    {"&File", "actNewsPrint"},
    {"&File", "-"},
    {"&File", "actSiteExit"},

    {"&Edit", "actNewsSelectAll"},
    {"&Edit", "actDummyDel"},
    {"&Edit", "-"},
    {"&Edit", ">&Label"},
    {"&Edit", "actNewsColorLabel"},
    {"&Edit", ">Copy To &Favourites", kAdvanced},
    {"&Edit", ">Copy To &Outgoing", kAdvanced},
    {"&Edit", ">&Move To Outgoing", kAdvanced},
    {"&Edit", "-", kAdvanced},
    {"&Edit", "actNewsSendEmail", kAdvanced},
    {"&Edit", "actNewsCopyClipboard", kAdvanced},
    {"&Edit", "actNewsCopySrcURLToClipboard", kAdvanced},

    {"&View", "actViewBrowser"},
    {"&View", "actViewItemsInHtml"},
    {"&View", "actViewBrowserMaximize", kAdvanced},
    {"&View", "-"},
    {"&View", "actViewNewsListDesc"},
    {"&View", "actViewShowDeletedNews", kAdvanced},
    {"&View", "-"},
    {"&View", "actViewFoldersCBX"},
    {"&View", "actViewStatusBar"},
    {"&View", "actViewNewsTicker"},
    {"&View", "actViewDownloadsManager"},
    {"&View", "actViewAgent", kAdvanced},
    {"&View", "-"},
    {"&View", "actViewSiteListColumns"},
    {"&View", "actViewNewsListColumns"},
    {"&View", "actNewsListColumnsSaveAs"},
    {"&View", "actNewsListColumnsManage"},
    {"&View", "-"},
    {"&View", ">&Tabs"},
    {"&View/&Tabs", "actNewTab"},
    {"&View/&Tabs", "actCloseTab"},
    {"&View/&Tabs", "actCloseOtherTabs"},
    {"&View/&Tabs", "actCloseAllTabs"},
    {"&View/&Tabs", "-"},
    {"&View/&Tabs", "actRefreshTab"},
    {"&View/&Tabs", "actRefreshAllTabs"},
    {"&View/&Tabs", "-"},
    {"&View/&Tabs", "actFocusAddressBar"},
    {"&View/&Tabs", "actFocusBrowserWindow"},

    {"&Actions", "actUpdate"},
    {"&Actions", "actStop"},
    {"&Actions", "actUpdateAllIncoming", kAdvanced},
    {"&Actions", "actUpdateAllOutgoing", kAdvanced},
    {"&Actions", "-"},
    {"&Actions", "actSiteCatchUp"},
    {"&Actions", "actSiteClear"},
    {"&Actions", "actSiteDelete"},
    {"&Actions", "-"},
    {"&Actions", "actSiteMoveUp"},
    {"&Actions", "actSiteMoveDn"},
    {"&Actions", "actSiteSortFolderByName"},
    {"&Actions", "actSiteExpandCollapseFolder"},
    {"&Actions", "-"},
    {"&Actions", "actSiteOpenInBrowser"},

    {"&News", "actNewsOpen", kAdvanced},
    {"&News", "actNewsOpenSource", kAdvanced},
    {"&News", "actNewsOpenBuiltIn", kAdvanced},
    {"&News", "actNewsOpenCurrent", kAdvanced},
    {"&News", "actNewsOpenNew", kAdvanced},
    {"&News", "-", kAdvanced},
    {"&News", "actNewsPrev", kAdvanced},
    {"&News", "actNewsNext", kAdvanced},
    {"&News", "actNewsPrevUnread", kAdvanced},
    {"&News", "actNewsNextUnread", kAdvanced},
    {"&News", "-", kAdvanced},
    {"&News", "actNewsMarkAsRead"},
    {"&News", "actNewsMarkAsUnread"},
    {"&News", "actToggleReadUnread", kAdvanced},
    {"&News", "actToggleFlagging", kAdvanced},
    {"&News", "actToggleWatch", kAdvanced},
    {"&News", "actMarkDownloadLater", kAdvanced},
    {"&News", "actMarkNotDownloadLater", kAdvanced},
    {"&News", "actToggleSaveAttachments"},
    {"&News", "-", kAdvanced},
    {"&News", "actNewsCreate", kAdvanced},
    {"&News", "actNewsReply", kAdvanced},
    {"&News", "actNewsComment", kAdvanced},
    {"&News", "actNewsEdit", kAdvanced},
    {"&News", "actNewsToBlog", kAdvanced},
    {"&News", "-", kAdvanced},
    {"&News", "actNewsDeleteNews", kAdvanced},
    {"&News", "actNewsUndeleteNews", kAdvanced},
    {"&News", "actNewsFollow", kAdvanced},

    {"&Tools", "actToolsNewsPaper"},
    {"&Tools", "actToolsNewspaperAll", kAdvanced},
    {"&Tools", "-"},
    {"&Tools", "actNewsSearch"},
    {"&Tools", "actToolsRSSAuto"},
    {"&Tools", "actToolsBlogClient", kAdvanced},
    {"&Tools", "actToolsEditFormats", kAdvanced},
    {"&Tools", "-"},
    {"&Tools", "actCleanupWizard"},
    {"&Tools", "actToolsColorGroups"},
    {"&Tools", "actToolsEditShortcuts", kAdvanced},
    {"&Tools", "-"},
    {"&Tools", "actOptionsConfiguration"},

    {"&Help", "actHelpContents", kAdvanced},
    {"&Help", "actHelpWhatThis"},
    {"&Help", "-", kAdvanced},
    {"&Help", "actHelpCheckUpdates", kAdvanced},
    {"&Help", "-", kAdvanced},
    {"&Help", "actHelpAbout"},

    {kNewsPopup, "actNewsOpenBuiltIn"},
    {kNewsPopup, "actNewsOpenCurrent"},
    {kNewsPopup, "actNewsOpenNew"},
    {kNewsPopup, "actNewsOpen"},
    {kNewsPopup, "-"},
    {kNewsPopup, "actNewsCreate", kAdvanced},
    {kNewsPopup, "actNewsEdit", kAdvanced},
    {kNewsPopup, "actNewsReply", kAdvanced},
    {kNewsPopup, "actNewsComment", kAdvanced},
    {kNewsPopup, "actNewsToBlog", kAdvanced},
    {kNewsPopup, "actNewsFollow", kAdvanced},
    {kNewsPopup, "actNewsNextUnread", kAdvanced},
    {kNewsPopup, "-"},
    {kNewsPopup, "actNewsMarkAsRead"},
    {kNewsPopup, "actNewsMarkAsUnread"},
    {kNewsPopup, "actToggleFlagging"},
    {kNewsPopup, ">&Label"},
    {kNewsPopup, "actMarkDownloadLater", kAdvanced},
    {kNewsPopup, "actMarkNotDownloadLater", kAdvanced},
    {kNewsPopup, "actToggleSaveAttachments"},
    {kNewsPopup, "-"},
    {kNewsPopup, "actNewsCopySrcURLToClipboard", kAdvanced},
    {kNewsPopup, "actNewsCopyClipboard", kAdvanced},
    {kNewsPopup, "actNewsSendEmail"},
    {kNewsPopup, ">Copy To &Favourites", kAdvanced},
    {kNewsPopup, "-"},
    {kNewsPopup, "actNewsDeleteNews"},
    {kNewsPopup, "actNewsUndeleteNews"},

    {kChannelPopup, ">&New"},
    {kChannelPopup, "-"},
    {kChannelPopup, "actUpdate"},
    {kChannelPopup, "actStop"},
    {kChannelPopup, "-"},
    {kChannelPopup, "actSiteCatchUp"},
    {kChannelPopup, "actSiteClear"},
    {kChannelPopup, "actSiteDelete"},
    {kChannelPopup, "-"},
    {kChannelPopup, "actSiteExpandCollapseFolder", kAdvanced},
    {kChannelPopup, "actToolsNewsPaper", kAdvanced},
    {kChannelPopup, "actToolsBlogClient", kAdvanced},
    {kChannelPopup, "-"},
    {kChannelPopup, "actSiteMoveUp", kAdvanced},
    {kChannelPopup, "actSiteMoveDn", kAdvanced},
    {kChannelPopup, "actSiteSortFolderByName"},
    {kChannelPopup, "-"},
    {kChannelPopup, "actSiteOpenInBrowser"},
    {kChannelPopup, "actSiteProps"},

    {kTrayMenu, "actTrayRestore"},
    {kTrayMenu, "-"},
    {kTrayMenu, "actUpdateAllIncoming"},
    {kTrayMenu, "actUpdateAllOutgoing", kAdvanced},
    {kTrayMenu, ">BlogThis!", kAdvanced},
    {kTrayMenu, "actSiteWorkOffline", kAdvanced},
    {kTrayMenu, "-"},
    {kTrayMenu, "actOptionsConfiguration"},
    {kTrayMenu, "actSiteExit"},

    {kToolBar, ">&New"},
    {kToolBar, "actUpdate"},
    {kToolBar, "actUpdateAllIncoming"},
    {kToolBar, "actStop"},
    {kToolBar, "-"},
    {kToolBar, "actSiteProps"},
    {kToolBar, "actSiteDelete"},
    {kToolBar, "actNewsSearch"},
    {kToolBar, ">&Label"},
    {kToolBar, "-", kAdvanced},
    {kToolBar, "actNewsPrevUnread", kAdvanced},
    {kToolBar, "actNewsNextUnread", kAdvanced},
    {kToolBar, "actToggleReadUnread", kAdvanced},
    {kToolBar, "actNewsCreate", kAdvanced},
    {kToolBar, "actNewsReply", kAdvanced},
    {kToolBar, "actNewsComment", kAdvanced},
    {kToolBar, "actNewsToBlog", kAdvanced},
    {kToolBar, "actNewsSendEmail", kAdvanced},
    {kToolBar, "actViewBrowserMaximize", kAdvanced},
    {kToolBar, "actViewAgent", kAdvanced},
};

// Linear search over kActions. An unknown name throws std::out_of_range naming it, so a misspelt
// name in MainActionStates or kAbsent fails on first use instead of silently changing nothing.
size_t IndexOf(std::string_view name) {
  for (size_t i = 0; i < std::size(kActions); ++i) {
    if (kActions[i].Name == name) {
      return i;
    }
  }
  throw std::out_of_range("no action " + std::string(name));
}

// Actions whose subsystem the program does not have yet: always disabled.
constexpr std::string_view kAbsent[] = {
    "actSiteNewNNTP",       "actSiteNewHTTP",
    "actSiteNewOutChannel", "actSiteNewWeblogSite",
    "actUpdateAllOutgoing", "actFileSyncUpload",
    "actFileSyncDownload",  "actToggleSaveAttachments",
    "actViewNewsTicker",    "actViewDownloadsManager",
    "actToolsBlogClient",   "actNewsSearch",
    "actToolsRSSAuto",      "actToolsEditFormats",
    "actViewAgent",         "actAgentStop",
    "actNewsPronounce",     "actNewsPronounceTitle",
    "actHelpCheckUpdates",  "actNewsJoinAndDecode",
    "actNewsToBlog",
};

// Compares by address with the Recycler root, so only that node itself counts, not nodes inside
// it.
bool IsRecycler(const TNodeItem* node) {
  return node == &Roots().Recycler();
}

// Walks up through Parent() to the top, so a node nested at any depth below a smart folder counts;
// null yields false.
bool IsSmartFolderOrInside(const TNodeItem* node) {
  for (; node != nullptr; node = node->Parent()) {
    if (dynamic_cast<const TSmartFolder*>(node) != nullptr) {
      return true;
    }
  }
  return false;
}

// TargetRoot is the root that new nodes of the selection go to: the first selected node's.
TNodeItem* TargetRoot(const TCommandContext& context) {
  // The focused node wins over the selection; with no focus, the first selected node decides even
  // when other selected nodes lie in other roots.
  TNodeItem* node = context.FocusedNode != nullptr
                        ? context.FocusedNode
                        : (context.SelectedNodes.empty() ? nullptr : context.SelectedNodes[0]);
  if (node == nullptr) {
    // Nothing selected: the root the tab shows.
    return context.Tab == TTreeTab::SmartFolders ? static_cast<TNodeItem*>(&Roots().Views())
                                                 : &Roots().Channels();
  }
  // Climbs to the top ancestor, e.g. a channel in a folder under Channels yields the Channels
  // root.
  return NodeRootOf(node);
}

bool HasUrl(const TNewsItem* item) {
  return item != nullptr && !item->Url.empty();
}

} // namespace

// Views kActions directly; the span stays valid for the whole run, since the table has static
// storage.
std::span<const TActionDef> MainActions() {
  return kActions;
}

// Unlike IndexOf, an unknown name gives nullptr instead of throwing.
const TActionDef* FindMainAction(std::string_view name) {
  for (const TActionDef& action : kActions) {
    if (action.Name == name) {
      return &action;
    }
  }
  return nullptr;
}

std::span<const TMenuEntry> MainMenuLayout() {
  return kLayout;
}

// Same for the bar menu names, in left-to-right order.
std::span<const std::string_view> MenuBarMenus() {
  return kMenuBar;
}

// Keeps kLayout order for entries whose Menu equals menu exactly, and simple mode also drops every
// entry with a nonzero tag. Advanced mode returns the entries untouched.
std::vector<TMenuEntry> MenuEntries(std::string_view menu, bool simpleMode) {
  std::vector<TMenuEntry> entries;
  for (const TMenuEntry& entry : kLayout) {
    if (entry.Menu == menu && !(simpleMode && entry.Tag != 0)) {
      entries.push_back(entry);
    }
  }
  // Simple mode leaves no separator at either end or two in a row.
  if (simpleMode) {
    // Built in a second vector so that each separator can be judged against what was already kept.
    std::vector<TMenuEntry> tidy;
    for (const TMenuEntry& entry : entries) {
      // A separator is kept only after a non-separator. Example: in simple mode the channel pop-up
      // filters to Delete, "-", "-", Sort By Name once Expand/Collapse, Newspaper, BlogThis and
      // Move Up/Down are gone, and this step keeps a single separator.
      if (entry.Item == "-" && (tidy.empty() || tidy.back().Item == "-")) {
        continue;
      }
      tidy.push_back(entry);
    }
    // Trailing separators go last, after the loop, since only then is it known that nothing
    // follows them.
    while (!tidy.empty() && tidy.back().Item == "-") {
      tidy.pop_back();
    }
    entries = std::move(tidy);
  }
  return entries;
}

// One default state per kActions entry, so the index from IndexOf addresses the same action here.
TActionStates::TActionStates() : fStates(std::size(kActions)) {}

// Both overloads go through IndexOf; the non-const one gives the writable state that
// MainActionStates assigns into.
const TActionState& TActionStates::operator[](std::string_view name) const {
  return fStates[IndexOf(name)];
}

TActionState& TActionStates::operator[](std::string_view name) {
  return fStates[IndexOf(name)];
}

// Returns the topmost ancestor, the node itself if it has no parent, and null for null.
TNodeItem* NodeRootOf(TNodeItem* node) {
  while (node != nullptr && node->Parent() != nullptr) {
    node = node->Parent();
  }
  return node;
}

// True for any node of TNewsContainer or a class derived from it; null gives false.
bool IsNewsContainerNode(const TNodeItem* node) {
  return dynamic_cast<const TNewsContainer*>(node) != nullptr;
}

// True for news containers and smart folders, and for folders only when Syndicate is set; a null
// node fails every cast and gives false.
bool ShowsNews(const TNodeItem* node) {
  if (IsNewsContainerNode(node) || dynamic_cast<const TSmartFolder*>(node) != nullptr) {
    return true;
  }
  const auto* folder = dynamic_cast<const TFolder*>(node);
  return folder != nullptr && folder->Syndicate;
}

// Returns the sibling the node would swap with. Example: with children A, B, C, moving B up gives
// A; moving A up gives nullptr (next is -1); moving C down gives nullptr (next equals Count, 3).
TNodeItem* MoveTarget(TNodeItem& node, bool up) {
  TFolder* parent = node.Parent();
  if (parent == nullptr) {
    return nullptr;
  }
  const TNodeList& children = parent->Children();
  const long index = children.IndexOf(&node);
  const long next = up ? index - 1 : index + 1;
  // A negative index from the parent's IndexOf also yields nullptr.
  if (index < 0 || next < 0 || next >= static_cast<long>(children.Count())) {
    return nullptr;
  }
  return children.At(static_cast<size_t>(next));
}

// Starts from default states and sets each rule from the context; Settings is dereferenced at
// once, so it must not be null. Later assignments override earlier ones, which the Delete mirror
// and the final kAbsent loop depend on.
TActionStates MainActionStates(const TCommandContext& c) {
  TActionStates s;
  const TConfiguration& settings = *c.Settings;
  const std::vector<TNodeItem*>& nodes = c.SelectedNodes;
  const bool anyNode = !nodes.empty();
  // anyRecycler and anyRoot look at the whole selection, so one such node among many disables the
  // commands that test them.
  const bool anyRecycler = std::any_of(nodes.begin(), nodes.end(), IsRecycler);
  const bool anyRoot =
      std::any_of(nodes.begin(), nodes.end(), [](TNodeItem* node) { return Roots().IsRoot(node); });
  TNodeItem* focused = c.FocusedNode;
  // target is the root that new nodes would join; each New command compares it with a specific
  // root.
  TNodeItem* target = TargetRoot(c);

  // New nodes.
  const bool inChannels = target == &Roots().Channels();
  // Folders may be created anywhere except under Bin or Recycler, and never while the focused node
  // is a smart folder or sits inside one.
  s["actSiteNewFolder"].Enabled =
      target != &Roots().Bin() && target != &Roots().Recycler() && !IsSmartFolderOrInside(focused);
  // New channels only go to the Channels root, so a target of Favourites or Views disables this
  // command.
  s["actSiteNewChannel"].Enabled = inChannels;
  s["actSiteNewFavHolder"].Enabled = target == &Roots().Favourites();
  // Smart folders go only under the Views root, and not when any selected node or the focused node
  // is one or is nested in one.
  s["actSiteNewSmartFolder"].Enabled =
      target == &Roots().Views() &&
      std::none_of(nodes.begin(), nodes.end(), IsSmartFolderOrInside) &&
      !IsSmartFolderOrInside(focused);

  // Updating.
  s["actUpdate"].Enabled = focused != nullptr && !focused->IsUpdating() && !focused->IsWaiting() &&
                           !IsRecycler(focused) && focused != &Roots().Bin();
  // Stop is on exactly while the focused node is updating or waiting, which is when Update is off.
  // With no focus, or with an idle Recycler or Bin, both are off.
  s["actStop"].Enabled = focused != nullptr && (focused->IsUpdating() || focused->IsWaiting());
  // Only Visible is set here; the kAbsent loop disables this command regardless.
  s["actUpdateAllOutgoing"].Visible = !settings.HideOutgoing();

  // Changing the tree.
  const bool deletable = anyNode && !anyRecycler && (c.Tab == TTreeTab::ChannelList || !anyRoot);
  // Roots may be deleted only from the ChannelList tab; elsewhere a selected root blocks deletion,
  // and a selected Recycler blocks it on every tab.
  s["actSiteDelete"].Enabled = deletable;
  // Clear and Mark All as Read need a selection without the Recycler, but unlike Delete they allow
  // roots on any tab.
  s["actSiteClear"].Enabled = anyNode && !anyRecycler;
  s["actSiteCatchUp"].Enabled = anyNode && !anyRecycler;
  // Moving is within the node's own parent, which the flat list does not show.
  const bool movable = deletable && c.Tab != TTreeTab::ChannelList && focused != nullptr;
  // Example: when the focused node is first among its parent's children, Move Up is off because
  // MoveTarget returns nullptr. Move Down stays on if a sibling follows and the node is movable.
  s["actSiteMoveUp"].Enabled = movable && MoveTarget(*focused, true) != nullptr;
  s["actSiteMoveDn"].Enabled = movable && MoveTarget(*focused, false) != nullptr;
  // Needs a focused node that is a folder or has a parent, so only a parentless non-folder leaves
  // this off.
  s["actSiteSortFolderByName"].Enabled =
      focused != nullptr &&
      (dynamic_cast<TFolder*>(focused) != nullptr || focused->Parent() != nullptr);
  // A single node of any kind qualifies. Several nodes qualify only when every one reports one of
  // the three site class idents, so a feed plus a folder disables this.
  s["actSiteProps"].Enabled =
      anyNode && (nodes.size() == 1 || std::all_of(nodes.begin(), nodes.end(), [](TNodeItem* n) {
                    const std::string kind = n->ClassIdent();
                    return kind == "NewsFeedSite" || kind == "NNTPSite" || kind == "HTTPSite";
                  }));
  // Needs exactly one selected node, and it must be a folder; focus alone does not count.
  s["actSiteExpandCollapseFolder"].Enabled =
      nodes.size() == 1 && dynamic_cast<TFolder*>(nodes[0]) != nullptr;
  s["actSiteWorkOffline"].Checked = settings.OfflineMode();
  // Both sync commands show only when SyncGlobalStore is set, though kAbsent keeps them disabled.
  s["actFileSyncUpload"].Visible = settings.SyncGlobalStore();
  s["actFileSyncDownload"].Visible = settings.SyncGlobalStore();

  // News.
  const bool anyNews = !c.SelectedNews.empty();
  const TNewsItem* item = c.FocusedNews;
  TNodeItem* list = c.ListNode;
  // list is the node whose news the list pane shows; it may be null, which IsNewsContainerNode and
  // ShowsNews turn into false.
  const bool container = IsNewsContainerNode(list);
  const bool deletesNews = list != nullptr && ShowsNews(list);
  // Create, Reply, Comment and Edit are always hidden here, whatever the mode.
  s["actNewsCreate"].Visible = false;
  s["actNewsReply"].Visible = false;
  s["actNewsComment"].Visible = false;
  s["actNewsEdit"].Visible = false;
  s["actNewsToBlog"].Enabled = item != nullptr;
  // Deleting news needs a list node that shows news. Visible and Enabled are set separately, so
  // the command can be shown yet greyed when no rows are selected.
  s["actNewsDeleteNews"].Visible = deletesNews;
  s["actNewsDeleteNews"].Enabled = deletesNews && anyNews;
  // Undelete shows in the Recycler's list, or in any news list while deleted news is shown.
  s["actNewsUndeleteNews"].Visible = deletesNews && (IsRecycler(list) || c.ShowDeleted);
  // Reads the Visible just assigned, so these two statements must stay in this order; it also
  // needs at least one selected row that is already deleted.
  s["actNewsUndeleteNews"].Enabled =
      s["actNewsUndeleteNews"].Visible &&
      std::any_of(c.SelectedNews.begin(), c.SelectedNews.end(),
                  [](const TSelectedNews& row) { return row.Item->IsDeleted(); });
  for (std::string_view name : {"actNewsOpen", "actNewsFollow", "actNewsPrev", "actNewsNext",
                                "actNewsCopyClipboard", "actNewsSendEmail"}) {
    // Enabled whenever a news item has focus; Follow is then hidden below, and Send E-Mail's
    // visibility is set further on.
    s[name].Enabled = item != nullptr;
  }
  // Printing prints the item's page as the preview shows it.
  s["actNewsPrint"].Enabled = item != nullptr && c.BrowserShown;
  s["actNewsFollow"].Visible = false;
  // Source commands need a focused item with a non-empty Url.
  s["actNewsOpenSource"].Enabled = HasUrl(item);
  for (std::string_view name : {"actNewsOpenBuiltIn", "actNewsOpenCurrent", "actNewsOpenNew",
                                "actNewsCopySrcURLToClipboard"}) {
    s[name].Enabled = HasUrl(item);
  }
  // Send E-Mail is shown only for a list node that shows news, on top of needing a focused item to
  // be enabled.
  s["actNewsSendEmail"].Visible = list != nullptr && ShowsNews(list);

  // Flags.
  const auto any = [&c](auto test) {
    // Generic, so each flag rule below passes its own predicate over the selected rows; with no
    // rows, every rule yields false.
    return std::any_of(c.SelectedNews.begin(), c.SelectedNews.end(), test);
  };
  // A row counts as unread if its item is unread or it is a collapsed row holding unread news. A
  // mixed selection therefore enables both Mark As Read and Mark As Unread.
  s["actNewsMarkAsRead"].Enabled =
      any([](const TSelectedNews& row) { return !row.Item->IsRead() || row.CollapsedHoldsUnread; });
  s["actNewsMarkAsUnread"].Enabled =
      any([](const TSelectedNews& row) { return row.Item->IsRead() && !row.CollapsedHoldsUnread; });
  // Toggle Read needs any selected row, read or not, while its visibility depends on the list
  // node.
  s["actToggleReadUnread"].Enabled = anyNews;
  s["actToggleReadUnread"].Visible = container || ShowsNews(list);
  s["actToggleFlagging"].Enabled = anyNews;
  // The offline flags follow the same pattern: each command needs at least one selected row it
  // would change.
  s["actMarkDownloadLater"].Enabled =
      any([](const TSelectedNews& row) { return !row.Item->IsOffline(); });
  s["actMarkNotDownloadLater"].Enabled =
      any([](const TSelectedNews& row) { return row.Item->IsOffline(); });
  // Needs a selected row with attachments, though kAbsent disables this at the end.
  s["actToggleSaveAttachments"].Enabled =
      any([](const TSelectedNews& row) { return !row.Item->Attachments.empty(); });
  // Needs both selected rows and at least one color group.
  s["actNewsColorLabel"].Enabled = anyNews && c.HasColorGroups;

  // View.
  s["actViewBrowser"].Checked = c.BrowserShown;
  // The browser toggle is locked while newspaper mode is on, and maximizing needs the browser
  // shown.
  s["actViewBrowser"].Enabled = !c.NewspaperMode;
  s["actViewItemsInHtml"].Checked = c.NewspaperMode;
  s["actViewBrowserMaximize"].Checked = c.BrowserMaximized;
  s["actViewBrowserMaximize"].Enabled = c.BrowserShown;
  s["actViewShowDeletedNews"].Checked = c.ShowDeleted;
  s["actViewNewsListDesc"].Checked = c.DescriptionsShown;
  s["actViewFoldersCBX"].Checked = c.FoldersPanelShown;
  s["actViewStatusBar"].Checked = c.StatusBarShown;
  // Newspaper needs a selected node; Select All is always on.
  s["actToolsNewsPaper"].Enabled = anyNode;
  s["actNewsSelectAll"].Enabled = true;

  // Delete follows the pane that has the focus.
  if (c.TreeHasFocus) {
    // Copies values computed above, so this block must follow the Delete and Delete News rules;
    // with neither pane focused, the mirror stays off.
    s["actDummyDel"].Enabled = s["actSiteDelete"].Enabled;
  } else if (c.ListHasFocus) {
    s["actDummyDel"].Enabled = s["actNewsDeleteNews"].Enabled;
  } else {
    s["actDummyDel"].Enabled = false;
  }

  // What the program does not have yet stays disabled.
  for (std::string_view name : kAbsent) {
    // Runs last, so it overrides every Enabled set above, such as Download Enclosures and
    // BlogThis; Visible flags are left as they were set.
    s[name].Enabled = false;
  }
  return s;
}

} // namespace qs
