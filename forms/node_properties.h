// forms/node_properties.h: the logic of the node properties window for one or several nodes
// of the channel trees: its pages (General, Location, Schedule, Maintenance) and what each
// shows for the selection, which controls are enabled, and Accept, which checks every field
// first and then writes into the nodes only what the user changed.
#pragma once

#include "forms/maintenance_settings.h"
#include "model/news_actions.h"

#include <optional>
#include <string>
#include <vector>

namespace qs {

class TNodeItem;

// TActionSwitch is one check box of the "Actions" or "Notifications" page: its caption, the
// action it sets, and its state (Grey while the nodes edited together differ).
struct TActionSwitch {
  std::string Caption;
  bool TNewsActions::*Field;
  TCheckState State = TCheckState::Unchecked;
};

// The fields of the window that can refuse what was typed.
enum class TNodePropertiesField { Name, Url, CheckInterval, UserTtl, Maintenance };

struct TNodePropertiesError {
  TNodePropertiesField Field;
  std::string Message;
  // MaintenanceField names the refused field when Field is Maintenance.
  TMaintenanceField MaintenanceField = TMaintenanceField::StoreDays;
};

class TNodeProperties {
public:
  static constexpr const char* kGeneralPage = "General";
  static constexpr const char* kLocationPage = "Location";
  static constexpr const char* kSchedulePage = "Schedule";
  static constexpr const char* kActionsPage = "Actions";
  static constexpr const char* kNotificationsPage = "Notifications";
  static constexpr const char* kMultipleSelection = "multiple selection";
  static constexpr const char* kEqualNameHint =
      "Equal Name to Feed Title when updating the channel";
  // The interval fields take minutes, at most a year.
  static constexpr int32_t kMaxMinutes = 525600;

  // Loads the pages from the nodes (at least one): a value all nodes share is shown, a check
  // box where they differ is Grey, a text field where they differ is empty.
  explicit TNodeProperties(std::vector<TNodeItem*> nodes);

  // Caption: "Newsfeed Channel Properties" when only feed channels are edited, otherwise the
  // single node's name (or "Properties" for several) followed by " Properties".
  std::string Caption() const;
  // Pages lists the pages in their order; Location only when every node is a feed channel,
  // Actions and Notifications unless a web page monitor is among the nodes, Maintenance
  // only when every node holds news.
  std::vector<std::string> Pages() const;
  bool Multiple() const { return fNodes.size() > 1; }
  const std::vector<TNodeItem*>& Nodes() const { return fNodes; }

  // General: the name (only for one node; "multiple selection" otherwise) and the kind.
  std::string Name;
  std::string KindText;
  bool NameEnabled() const;

  // Location (feed channels): address and feed title (one channel only), "Resolve source
  // URLs", and the "<>" toggle that keeps the name equal to the feed's title.
  bool HasLocation() const { return fFeeds; }
  std::string Url;
  std::string FeedTitle;
  TCheckState ResolveUrls = TCheckState::Unchecked;
  bool EqualName = false;
  // The toggle can change only when all channels had the same value when the window opened.
  bool EqualNameEnabled() const { return fEqualNameShared; }

  // Schedule: whether the folder's schedule is used, and the node's own when not. While the
  // folder's schedule is used the fields show what is inherited and are disabled.
  bool InheritOffered() const { return fInheritOffered; }
  TCheckState InheritSchedule = TCheckState::Unchecked;
  TCheckState Check = TCheckState::Unchecked;
  TCheckState CheckAtStart = TCheckState::Unchecked;
  std::string CheckIntervalText; // minutes
  TCheckState InheritBlackout = TCheckState::Unchecked;
  TCheckState Blackout = TCheckState::Unchecked;
  std::string UserTtlText; // minutes
  bool ScheduleEnabled() const;
  bool BlackoutEnabled() const;
  // SetInheritSchedule and SetInheritBlackout switch inheritance and show the values that
  // will hold: the folder's while inherited, the node's own record otherwise.
  void SetInheritSchedule(TCheckState state);
  void SetInheritBlackout(TCheckState state);

  // Actions and Notifications: the switches in page order, with the captions for news
  // containers when only containers are edited. The colour group and the sound file are
  // shown when the nodes share them (empty otherwise).
  bool HasActions() const { return fActionsOffered; }
  std::vector<TActionSwitch> ActionSwitches;
  std::vector<TActionSwitch> NotificationSwitches;
  std::string ColorGroup;
  std::string PlaySoundFileName;
  // Switch finds the switch of an action on either page.
  TActionSwitch& Switch(bool TNewsActions::*field);
  bool ShowSummaryEnabled() const;
  bool ColorGroupEnabled() const;
  bool PlaySoundFileNameEnabled() const;

  // Maintenance (news containers): the retention page.
  TMaintenancePage* Maintenance() { return fMaintenance ? &*fMaintenance : nullptr; }

  // Accept checks every field and, when all are sound, writes into the nodes what the user
  // changed (a Grey box, or a field left as it was shown, leaves every node's value) and
  // marks the changed nodes Modified; Changed() then lists them. When a field is refused
  // nothing is written. The caller waits for the node saves before calling it.
  std::optional<TNodePropertiesError> Accept();
  const std::vector<TNodeItem*>& Changed() const { return fChanged; }

private:
  struct TShown {
    std::string Name, Url, CheckIntervalText, UserTtlText;
    TCheckState ResolveUrls, InheritSchedule, Check, CheckAtStart, InheritBlackout, Blackout;
    bool EqualName;
    std::vector<TActionSwitch> Switches;
    std::string ColorGroup, PlaySoundFileName;
  };
  std::vector<TActionSwitch> AllSwitches() const;
  TCheckState StateOf(bool TNewsActions::*field) const;
  void Remember();
  void ShowSchedule(TCheckState inherit);
  void ShowBlackout(TCheckState inherit);
  void Changes(TNodeItem& node);

  std::vector<TNodeItem*> fNodes;
  bool fFeeds = false;
  bool fEqualNameShared = true;
  bool fInheritOffered = false;
  bool fActionsOffered = true;
  std::optional<TMaintenancePage> fMaintenance;
  TShown fShown{};
  std::vector<TNodeItem*> fChanged;
};

} // namespace qs
