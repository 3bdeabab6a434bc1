// forms/main_commands.h: the main window's commands without Qt: the table of every action
// (name, caption, hint, default shortcut, category, simple-mode tag), the layout table of the
// menus, pop-up menus, toolbar and tray menu that carry them, and the one function that
// decides from the selection, the focus, the view and the settings which actions are
// enabled, visible and checked.
//
// The window creates a QAction for every row of MainActions(), builds its menus from
// MainMenuLayout(), and after every change of selection or state gives each action the
// state MainActionStates() returns for it. Actions of subsystems the program does not have
// yet are in the table and the menus, and MainActionStates keeps them disabled.
#pragma once

#include "forms/channel_tree_rows.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class TConfiguration;
class TNewsItem;
class TNodeItem;

// TActionDef is one row of the action table.
struct TActionDef {
  std::string_view Name;     // "actUpdate": the QAction's object name
  std::string_view Caption;  // "&" marks the accelerator letter
  std::string_view Hint;     // "short|long", may be empty
  std::string_view Shortcut; // default shortcut in Qt's portable text ("Ctrl+F5"), may be empty
  std::string_view Category; // "Channel", "File", ...; empty: not offered for reassignment
  int Tag = 0;               // non-zero: an advanced command, left out in simple mode
  bool Checkable = false;
};

// MainActions is the table of every action of the main window, in category order.
std::span<const TActionDef> MainActions();
// FindMainAction is the row named name, or null.
const TActionDef* FindMainAction(std::string_view name);

// TMenuEntry is one entry of a menu: an action, a separator ("-"), a submenu (">Caption",
// whose entries follow with the menu name "Menu/Caption"), or a list filled while the
// program runs ("@Label", "@CopyToFavourites", ...). Tag non-zero: left out in simple mode,
// with every entry below it.
struct TMenuEntry {
  std::string_view Menu;
  std::string_view Item;
  int Tag = 0;
};

// The menus of the layout table: the menu bar's menus are "&File", "&Edit", ...; the others
// are kNewsPopup, kChannelPopup, kTrayMenu, kToolBar.
inline constexpr std::string_view kNewsPopup = "NewsPopup";
inline constexpr std::string_view kChannelPopup = "ChannelPopup";
inline constexpr std::string_view kTrayMenu = "Tray";
inline constexpr std::string_view kToolBar = "ToolBar";
std::span<const TMenuEntry> MainMenuLayout();
// MenuBarMenus are the top-level menus of the menu bar, in order.
std::span<const std::string_view> MenuBarMenus();

// MenuEntries are the entries of one menu in the layout (directly in it, not below its
// submenus); in simple mode without the tagged ones.
std::vector<TMenuEntry> MenuEntries(std::string_view menu, bool simpleMode);

// TActionState is what an action shows now.
struct TActionState {
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  bool operator==(const TActionState&) const = default;
};

// TSelectedNews is one selected row of the news list.
struct TSelectedNews {
  const TNewsItem* Item = nullptr;
  // CollapsedHoldsUnread: the row is a collapsed thread with an unread item below it.
  bool CollapsedHoldsUnread = false;
};

// TCommandContext is everything the states depend on.
struct TCommandContext {
  const TConfiguration* Settings = nullptr;
  // The channel tree: its tab, the selected rows' nodes and the focused row's node.
  TTreeTab Tab = TTreeTab::ChannelTree;
  std::vector<TNodeItem*> SelectedNodes;
  TNodeItem* FocusedNode = nullptr;
  // The news list: the node it shows, the selected rows and the focused row (when it is
  // selected too).
  TNodeItem* ListNode = nullptr;
  std::vector<TSelectedNews> SelectedNews;
  const TNewsItem* FocusedNews = nullptr;
  bool ListVisible = true;
  bool TreeHasFocus = false;
  bool ListHasFocus = false;
  // The view's switches.
  bool ShowDeleted = false;
  bool BrowserShown = true;
  bool BrowserMaximized = false;
  bool NewspaperMode = false;
  bool StatusBarShown = true;
  bool FoldersPanelShown = true;
  bool DescriptionsShown = false;
  bool HasColorGroups = false;
};

// TActionStates holds one state per row of MainActions(), in table order.
class TActionStates {
public:
  TActionStates();
  const TActionState& operator[](std::string_view name) const;
  TActionState& operator[](std::string_view name);
  const TActionState& At(size_t index) const { return fStates[index]; }

private:
  std::vector<TActionState> fStates;
};

// MainActionStates decides every action's state.
TActionStates MainActionStates(const TCommandContext& context);

// NodeRootOf is the root whose tree holds the node (the node itself for a root).
TNodeItem* NodeRootOf(TNodeItem* node);

// IsNewsContainerNode is true for nodes that hold news of their own (channels, holders, the
// recycle bin).
bool IsNewsContainerNode(const TNodeItem* node);

// ShowsNews is true for the nodes whose news the list can show: containers, smart folders
// and folders that syndicate their channels.
bool ShowsNews(const TNodeItem* node);

// MoveTarget is the sibling the node moves past when moved up or down within its own
// parent's children (null: none, or the tree shows no parents).
TNodeItem* MoveTarget(TNodeItem& node, bool up);

} // namespace qs
