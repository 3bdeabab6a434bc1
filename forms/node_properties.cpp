// forms/node_properties.cpp: the node properties window's logic (see node_properties.h).
#include "forms/node_properties.h"

#include "feeds/news_feed_site.h"
#include "forms/number_field.h"
#include "model/folder.h"
#include "model/news_container.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <tuple>

namespace qs {

namespace {

// Intervals are stored in days and shown in minutes.
constexpr double kMinutesPerDay = 1440.0;

// Merge shows a Boolean the nodes share, or Grey when they differ.
TCheckState Merge(const std::vector<TNodeItem*>& nodes,
                  const std::function<bool(const TNodeItem&)>& value) {
  // nodes must not be empty, because front() is read. For example, true, true, false gives Grey.
  const bool first = value(*nodes.front());
  for (const TNodeItem* node : nodes) {
    if (value(*node) != first) {
      return TCheckState::Grey;
    }
  }
  return first ? TCheckState::Checked : TCheckState::Unchecked;
}

// MergeText shows a text the nodes share, or nothing when they differ.
std::string MergeText(const std::vector<TNodeItem*>& nodes,
                      const std::function<std::string(const TNodeItem&)>& value) {
  const std::string first = value(*nodes.front());
  for (const TNodeItem* node : nodes) {
    if (value(*node) != first) {
      return {};
    }
  }
  return first;
}

// Days are rounded to whole minutes. For example, 1/24 of a day gives 0.041667 × 1440 = 60, shown
// as "60".
std::string Minutes(double days) {
  return std::to_string(std::llround(days * kMinutesPerDay));
}

// Decide writes a check box into a value unless it is Grey; true when the value changed.
bool Decide(TCheckState state, bool& value) {
  // Grey means the nodes differ and the user left the box that way, so each node keeps its own
  // value.
  if (state == TCheckState::Grey || (state == TCheckState::Checked) == value) {
    return false;
  }
  value = state == TCheckState::Checked;
  return true;
}

template <typename T> bool Assign(T& target, const T& value) {
  if (target == value) {
    return false;
  }
  target = value;
  return true;
}

// Any class identifier not listed here is shown as "Channel". A folder with no parent is the root.
std::string KindOf(const TNodeItem& node) {
  const std::string ident = node.ClassIdent();
  if (ident == "NewsFeedSite") {
    return "Newsfeed channel";
  }
  if (ident == "SmartFolder") {
    return "Smart folder";
  }
  if (ident == "Folder") {
    return node.Parent() == nullptr ? "Root folder" : "Folder";
  }
  if (ident == "NewsHolder") {
    return "News holder";
  }
  if (ident == "Recycler") {
    return "Recycle bin";
  }
  return "Channel";
}

// The retention fields are packed into one tuple, so a single equality test tells whether the
// maintenance page changed any of them.
auto RetentionOf(const TNewsContainer& c) {
  return std::make_tuple(c.DeleteNews, c.DeleteBy, c.DeleteReadOnly, c.StoreDays, c.StoreNumber,
                         c.AutoRead, c.AutoReadDays, c.PurgeDate);
}

} // namespace

TNodeProperties::TNodeProperties(std::vector<TNodeItem*> nodes) : fNodes(std::move(nodes)) {
  // The feed-only fields and the Location page need every node to be a TNewsFeedSite.
  fFeeds = std::ranges::all_of(
      fNodes, [](TNodeItem* node) { return dynamic_cast<TNewsFeedSite*>(node) != nullptr; });
  // A node without a parent has nothing to inherit from, so the inherit boxes are offered only
  // when every node has a parent. Otherwise they stay Unchecked.
  fInheritOffered =
      std::ranges::all_of(fNodes, [](TNodeItem* node) { return node->Parent() != nullptr; });

  Name = Multiple() ? kMultipleSelection : fNodes.front()->Name;
  KindText = MergeText(fNodes, [](const TNodeItem& node) { return KindOf(node); });

  if (fFeeds) {
    const auto& first = dynamic_cast<const TNewsFeedSite&>(*fNodes.front());
    Url = Multiple() ? kMultipleSelection : first.Url;
    FeedTitle = Multiple() ? kMultipleSelection : first.TitleAsName();
    ResolveUrls = Merge(fNodes, [](const TNodeItem& node) {
      return dynamic_cast<const TNewsFeedSite&>(node).ResolveUrls;
    });
    // The toggle shows the first channel's value, and changes nothing unless all agree.
    EqualName = first.EqualName;
    // Accept writes EqualName only when this is true, so differing channels keep their own values.
    fEqualNameShared = Merge(fNodes, [](const TNodeItem& node) {
                         return dynamic_cast<const TNewsFeedSite&>(node).EqualName;
                       }) != TCheckState::Grey;
  }

  InheritSchedule = fInheritOffered
                        ? Merge(fNodes, [](const TNodeItem& n) { return n.InheritSchedule; })
                        : TCheckState::Unchecked;
  InheritBlackout = fInheritOffered
                        ? Merge(fNodes, [](const TNodeItem& n) { return n.InheritBlackout; })
                        : TCheckState::Unchecked;
  // Fills the schedule and blackout fields to match the inherit states just merged.
  ShowSchedule(InheritSchedule);
  ShowBlackout(InheritBlackout);

  std::vector<TNewsContainer*> containers;
  for (TNodeItem* node : fNodes) {
    if (auto* container = dynamic_cast<TNewsContainer*>(node);
        container != nullptr && dynamic_cast<TRecycler*>(node) == nullptr) {
      containers.push_back(container);
    }
  }
  if (containers.size() == fNodes.size()) {
    // The maintenance page appears only when every node is a news container and none is a
    // recycler.
    fMaintenance.emplace(std::move(containers), fFeeds);
  }

  // The actions pages: web page monitors offer neither.
  fActionsOffered = std::ranges::none_of(
      fNodes, [](TNodeItem* node) { return node->ClassIdent() == "HTTPSite"; });
  // The captions speak of incoming messages when every node holds news, and of a single message
  // otherwise.
  const bool holdNews = std::ranges::all_of(
      fNodes, [](TNodeItem* node) { return dynamic_cast<TNewsContainer*>(node) != nullptr; });
  using A = TNewsActions;
  const auto caption = [holdNews](const char* item, const char* container) {
    return std::string(holdNews ? container : item);
  };
  ActionSwitches = {
      {caption("Mark message as read", "Mark incoming messages as read"), &A::SetRead},
      {caption("Flag message", "Flag incoming messages"), &A::SetFlag},
      {caption("Download message content for offline reading",
               "Download web pages for offline reading"),
       &A::SetOfflineHTML},
      {caption("Delete message", "Delete messages"), &A::SetDeleted},
      {caption("Subscribe to message comments feed", "Subscribe to comments feeds"), &A::SetWatch},
      {caption("Set message color group to", "Set messages color group to"), &A::ColorUse},
      {caption("Print message", "Print messages"), &A::PrintMessage},
      {"Download enclosures", &A::AttDownload},
  };
  NotificationSwitches = {
      {"Show message headline in News Balloon", &A::ShowPopup},
      {"Show only summary", &A::ShowSummary},
      {"Show message headline in News Ticker", &A::ShowTicker},
      {"Play sound file", &A::PlaySound},
      {"Pronounce news headline", &A::Pronounce},
  };
  for (auto* page : {&ActionSwitches, &NotificationSwitches}) {
    for (TActionSwitch& action : *page) {
      // Each switch reads its own flag through the member pointer Field, merged over all nodes.
      action.State = Merge(fNodes, [&](const TNodeItem& n) { return n.Actions.*action.Field; });
    }
  }
  ColorGroup = MergeText(fNodes, [](const TNodeItem& n) { return n.Actions.ColorGroup; });
  PlaySoundFileName =
      MergeText(fNodes, [](const TNodeItem& n) { return n.Actions.PlaySoundFileName; });
  // The snapshot records what was shown, so Accept writes only what the user changed.
  Remember();
}

void TNodeProperties::Remember() {
  fShown = {Name,
            Url,
            CheckIntervalText,
            UserTtlText,
            ResolveUrls,
            InheritSchedule,
            Check,
            CheckAtStart,
            InheritBlackout,
            Blackout,
            EqualName,
            AllSwitches(),
            ColorGroup,
            PlaySoundFileName};
}

std::vector<TActionSwitch> TNodeProperties::AllSwitches() const {
  std::vector<TActionSwitch> all = ActionSwitches;
  all.insert(all.end(), NotificationSwitches.begin(), NotificationSwitches.end());
  return all;
}

// Both pages are searched by member pointer. A field that belongs to no switch throws logic_error.
TActionSwitch& TNodeProperties::Switch(bool TNewsActions::*field) {
  for (auto* page : {&ActionSwitches, &NotificationSwitches}) {
    for (TActionSwitch& action : *page) {
      if (action.Field == field) {
        return action;
      }
    }
  }
  throw std::logic_error("no such action switch");
}

TCheckState TNodeProperties::StateOf(bool TNewsActions::*field) const {
  // Reuses the non-const lookup. The object is only read.
  return const_cast<TNodeProperties*>(this)->Switch(field).State;
}

bool TNodeProperties::ShowSummaryEnabled() const {
  // A Grey parent switch still enables its dependent field, because some nodes have it on.
  return StateOf(&TNewsActions::ShowPopup) != TCheckState::Unchecked;
}

bool TNodeProperties::ColorGroupEnabled() const {
  return StateOf(&TNewsActions::ColorUse) != TCheckState::Unchecked;
}

bool TNodeProperties::PlaySoundFileNameEnabled() const {
  return StateOf(&TNewsActions::PlaySound) != TCheckState::Unchecked;
}

std::string TNodeProperties::Caption() const {
  if (fFeeds) {
    return "Newsfeed Channel Properties";
  }
  return (Multiple() ? std::string("Properties") : fNodes.front()->Name) + " Properties";
}

std::vector<std::string> TNodeProperties::Pages() const {
  std::vector<std::string> pages{kGeneralPage};
  if (fFeeds) {
    pages.emplace_back(kLocationPage);
  }
  pages.emplace_back(kSchedulePage);
  if (fActionsOffered) {
    pages.emplace_back(kActionsPage);
    pages.emplace_back(kNotificationsPage);
  }
  if (fMaintenance) {
    pages.emplace_back(TMaintenancePage::kCaption);
  }
  return pages;
}

bool TNodeProperties::NameEnabled() const {
  // A feed with EqualName set gets no editable name, and neither does a multiple selection.
  return !Multiple() && !(fFeeds && EqualName);
}

bool TNodeProperties::ScheduleEnabled() const {
  return InheritSchedule == TCheckState::Unchecked;
}

bool TNodeProperties::BlackoutEnabled() const {
  return InheritBlackout == TCheckState::Unchecked;
}

// ShowSchedule fills the schedule fields for the state of "inherit": Checked shows what each
// node inherits from its folder, Unchecked each node's own record, Grey what each one uses.
void TNodeProperties::ShowSchedule(TCheckState state) {
  const auto schedule = [state](const TNodeItem& node) -> const TUpdateSchedule& {
    // A node without a parent falls through to the value it uses itself.
    if (state == TCheckState::Checked && node.Parent() != nullptr) {
      return node.Parent()->EffectiveSchedule();
    }
    return state == TCheckState::Unchecked ? node.Schedule : node.EffectiveSchedule();
  };
  Check = Merge(fNodes, [&](const TNodeItem& n) { return schedule(n).Check; });
  CheckAtStart = Merge(fNodes, [&](const TNodeItem& n) { return schedule(n).CheckAtStart; });
  CheckIntervalText =
      MergeText(fNodes, [&](const TNodeItem& n) { return Minutes(schedule(n).CheckInterval); });
}

void TNodeProperties::ShowBlackout(TCheckState state) {
  const auto blackout = [state](const TNodeItem& node) -> const TUpdateSchedule& {
    if (state == TCheckState::Checked && node.Parent() != nullptr) {
      return node.Parent()->EffectiveBlackout();
    }
    return state == TCheckState::Unchecked ? node.Schedule : node.EffectiveBlackout();
  };
  Blackout = Merge(fNodes, [&](const TNodeItem& n) { return blackout(n).Blackout; });
  UserTtlText =
      MergeText(fNodes, [&](const TNodeItem& n) { return std::to_string(blackout(n).UserTtl); });
}

void TNodeProperties::SetInheritSchedule(TCheckState state) {
  // Re-showing the fields makes them display what the new inherit state would use, before anything
  // is written.
  InheritSchedule = state;
  ShowSchedule(state);
}

void TNodeProperties::SetInheritBlackout(TCheckState state) {
  InheritBlackout = state;
  ShowBlackout(state);
}

std::optional<TNodePropertiesError> TNodeProperties::Accept() {
  fChanged.clear();
  const auto trim = [](const std::string& text) {
    // Only spaces and tabs are trimmed: "  News\t" gives "News", and all-blank text gives "".
    const size_t begin = text.find_first_not_of(" \t");
    return begin == std::string::npos
               ? std::string()
               : text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
  };
  // Every field is checked before anything is written.
  const std::string name = trim(Name);
  if (NameEnabled() && name.empty()) {
    return TNodePropertiesError{TNodePropertiesField::Name, "The name must not be empty."};
  }
  const std::string url = trim(Url);
  if (fFeeds && !Multiple() && url.empty()) {
    return TNodePropertiesError{TNodePropertiesField::Url,
                                "The channel's address must not be empty."};
  }
  // A field left as it was shown is not written, unless the user just stopped inheriting.
  const bool ownSchedule = ScheduleEnabled() && fShown.InheritSchedule != TCheckState::Unchecked;
  const bool ownBlackout = BlackoutEnabled() && fShown.InheritBlackout != TCheckState::Unchecked;
  TNumberField interval;
  if (ScheduleEnabled() && (ownSchedule || CheckIntervalText != fShown.CheckIntervalText)) {
    // An interval below 1 minute is refused, while the TTL below allows 0. An empty Value means
    // nothing is written.
    interval = ParseNumberField(CheckIntervalText, 1, kMaxMinutes);
    if (interval.Refused()) {
      return TNodePropertiesError{TNodePropertiesField::CheckInterval, interval.Error};
    }
  }
  TNumberField ttl;
  if (BlackoutEnabled() && (ownBlackout || UserTtlText != fShown.UserTtlText)) {
    ttl = ParseNumberField(UserTtlText, 0, kMaxMinutes);
    if (ttl.Refused()) {
      return TNodePropertiesError{TNodePropertiesField::UserTtl, ttl.Error};
    }
  }
  if (fMaintenance) {
    // The maintenance page checks its own fields and writes nothing when one is refused; the
    // channels it did not change keep their Modified state.
    std::vector<decltype(RetentionOf(std::declval<TNewsContainer&>()))> before;
    std::vector<bool> modified;
    for (TNodeItem* node : fNodes) {
      before.push_back(RetentionOf(dynamic_cast<TNewsContainer&>(*node)));
      modified.push_back(node->Modified());
    }
    if (const auto error = fMaintenance->Accept()) {
      return TNodePropertiesError{TNodePropertiesField::Maintenance, error->Message, error->Field};
    }
    for (size_t i = 0; i < fNodes.size(); ++i) {
      // A node whose retention tuple is unchanged gets its old Modified state back. Changed nodes
      // go into fChanged.
      if (RetentionOf(dynamic_cast<TNewsContainer&>(*fNodes[i])) == before[i]) {
        fNodes[i]->SetModified(modified[i]);
      } else {
        fChanged.push_back(fNodes[i]);
      }
    }
  }

  for (TNodeItem* node : fNodes) {
    bool changed = false;
    // The name is compared with the trimmed text, so only a real edit renames every node.
    if (NameEnabled() && name != fShown.Name) {
      changed |= Assign(node->Name, name);
    }
    if (auto* feed = dynamic_cast<TNewsFeedSite*>(node); feed != nullptr && fFeeds) {
      if (!Multiple() && url != fShown.Url && Assign(feed->Url, url)) {
        // The validators of the old address say nothing about the new one.
        feed->LastModified.clear();
        feed->ETag.clear();
        changed = true;
      }
      // A Grey check box leaves each feed's own ResolveUrls.
      changed |= Decide(ResolveUrls, feed->ResolveUrls);
      if (fEqualNameShared) {
        changed |= Assign(feed->EqualName, EqualName);
      }
    }
    if (fInheritOffered) {
      // Only boxes that are not Grey are written. For example, a Checked box sets inheritance on
      // for every node.
      changed |= Decide(InheritSchedule, node->InheritSchedule);
      changed |= Decide(InheritBlackout, node->InheritBlackout);
    }
    if (ScheduleEnabled()) {
      if (ownSchedule || Check != fShown.Check) {
        changed |= Decide(Check, node->Schedule.Check);
      }
      if (ownSchedule || CheckAtStart != fShown.CheckAtStart) {
        changed |= Decide(CheckAtStart, node->Schedule.CheckAtStart);
      }
      // A node whose interval is shown as the same number of minutes keeps its exact value.
      if (interval.Value &&
          Minutes(node->Schedule.CheckInterval) != std::to_string(*interval.Value)) {
        changed |= Assign(node->Schedule.CheckInterval, *interval.Value / kMinutesPerDay);
      }
    }
    if (fActionsOffered) {
      const std::vector<TActionSwitch> switches = AllSwitches();
      for (size_t i = 0; i < switches.size(); ++i) {
        // The switches are matched by index with the snapshot. This holds because AllSwitches
        // keeps the same order as when Remember ran.
        if (switches[i].State != fShown.Switches[i].State) {
          changed |= Decide(switches[i].State, node->Actions.*switches[i].Field);
        }
      }
      if (ColorGroup != fShown.ColorGroup) {
        changed |= Assign(node->Actions.ColorGroup, ColorGroup);
      }
      if (PlaySoundFileName != fShown.PlaySoundFileName) {
        changed |= Assign(node->Actions.PlaySoundFileName, PlaySoundFileName);
      }
    }
    if (BlackoutEnabled()) {
      if (ownBlackout || Blackout != fShown.Blackout) {
        changed |= Decide(Blackout, node->Schedule.Blackout);
      }
      // A parsed TTL is assigned to every node, and Assign reports a change only where the value
      // differs.
      if (ttl.Value) {
        changed |= Assign(node->Schedule.UserTtl, *ttl.Value);
      }
    }
    if (changed) {
      node->SetModified(true);
      // A node may already be listed from the maintenance step, so it is added only once.
      if (std::ranges::find(fChanged, node) == fChanged.end()) {
        fChanged.push_back(node);
      }
    }
  }
  // Taking a new snapshot makes a later Accept compare against the values just written.
  Remember();
  return std::nullopt;
}

} // namespace qs
