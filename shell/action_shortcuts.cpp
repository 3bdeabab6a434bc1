// shell/action_shortcuts.cpp: shortcut sets joined to QActions (see action_shortcuts.h).
#include "shell/action_shortcuts.h"

#include "settings/settings_store.h"

#include <QAction>

namespace qs {
namespace {

// GiveShortcuts makes binding's shortcuts the action's only ones.
void GiveShortcuts(QAction& action, const TShortcutBinding& binding) {
  QList<QKeySequence> keys;
  // Empty or unreadable texts are dropped, so a binding with only a secondary "F9" leaves the
  // action with F9 as its first shortcut, which TakeFromActions then reads back as the primary.
  for (const std::string* text : {&binding.Primary, &binding.Secondary}) {
    if (const QKeySequence sequence = KeySequenceOf(*text); !sequence.isEmpty()) {
      keys.append(sequence);
    }
  }
  // setShortcuts replaces all of the action's shortcuts, so an empty list removes every one.
  action.setShortcuts(keys);
}

} // namespace

std::string ShortcutText(const QKeySequence& keys) {
  return keys.toString(QKeySequence::PortableText).toStdString();
}

QKeySequence KeySequenceOf(const std::string& text) {
  const QKeySequence keys =
      QKeySequence::fromString(QString::fromStdString(text), QKeySequence::PortableText);
  // A sequence with any key Qt did not recognise, as in "Ctrl+Foo", is rejected as a whole and
  // gives an empty sequence.
  for (int i = 0; i < keys.count(); ++i) {
    if (keys[i].key() == Qt::Key_unknown) {
      return {};
    }
  }
  return keys;
}

void TActionShortcuts::RegisterAndLoad(const TShortcutSetPlace& place,
                                       const QList<QAction*>& actions,
                                       const TSettingsStore& store) {
  std::vector<TShortcutBinding> bindings;
  std::vector<QPointer<QAction>> linked;
  // linked grows in step with bindings, so linked[j] is the action of bindings[j]; a skipped
  // action appears in neither.
  for (QAction* action : actions) {
    const QString category = action->property("category").toString();
    // Without a name the action's shortcuts could not be stored.
    if (category.isEmpty() || action->objectName().isEmpty()) {
      continue;
    }
    const QList<QKeySequence> keys = action->shortcuts();
    bindings.push_back({.Name = action->objectName().toStdString(),
                        .Category = category.toStdString(),
                        .Caption = action->text().toStdString(),
                        .Primary = ShortcutText(keys.value(0)),
                        .Secondary = ShortcutText(keys.value(1))});
    linked.emplace_back(action);
  }
  TShortcutSet& set = fSets.RegisterShortcutSet(place.DisplayName, std::move(bindings));
  // The set's position in fSets is the index of its links; a set registered again keeps its
  // position and its links are replaced, while a new set is appended and fLinks grows to match.
  const auto index = static_cast<size_t>(&set - fSets.Sets().data());
  if (fLinks.size() <= index) {
    fLinks.resize(index + 1);
  }
  fLinks[index] = {std::string(place.Key), std::move(linked)};

  // LoadShortcuts resets each binding to the defaults just recorded before applying stored values;
  // the actions dereferenced below are the ones just passed in.
  LoadShortcuts(store, place.Key, set);
  for (size_t binding = 0; binding < set.Bindings.size(); ++binding) {
    GiveShortcuts(*fLinks[index].Actions[binding], set.Bindings[binding]);
  }
  // The bindings keep what Qt made of the stored texts: "" for a text it could not read.
  TakeFromActions(index);
}

void TActionShortcuts::TakeFromActions(size_t set) {
  std::vector<TShortcutBinding>& bindings = fSets.Sets()[set].Bindings;
  for (size_t binding = 0; binding < bindings.size(); ++binding) {
    if (const QAction* action = fLinks[set].Actions[binding]) {
      const QList<QKeySequence> keys = action->shortcuts();
      bindings[binding].Primary = ShortcutText(keys.value(0));
      bindings[binding].Secondary = ShortcutText(keys.value(1));
    }
  }
}

TShownShortcuts TActionShortcuts::Shown() {
  TShownShortcuts shown;
  for (size_t set = 0; set < fLinks.size(); ++set) {
    // Reading the actions first lets the editor see shortcuts changed since the last load.
    TakeFromActions(set);
    TShortcutSet living{fSets.Sets()[set].DisplayName, {}};
    std::vector<QPointer<QAction>> actions;
    for (size_t binding = 0; binding < fLinks[set].Actions.size(); ++binding) {
      if (!fLinks[set].Actions[binding].isNull()) {
        living.Bindings.push_back(fSets.Sets()[set].Bindings[binding]);
        actions.push_back(fLinks[set].Actions[binding]);
      }
    }
    if (!actions.empty()) {
      shown.Sets.push_back(std::move(living));
      shown.Actions.push_back(std::move(actions));
      // Registered keeps the set's index in fSets so Apply can reach its links and key; sets whose
      // actions are all gone are left out.
      shown.Registered.push_back(set);
    }
  }
  return shown;
}

void TActionShortcuts::Apply(const TShownShortcuts& shown, const std::vector<TShortcutSet>& edited,
                             TSettingsStore& store) {
  for (size_t set = 0; set < shown.Sets.size(); ++set) {
    for (size_t binding = 0; binding < shown.Actions[set].size(); ++binding) {
      if (QAction* action = shown.Actions[set][binding]) {
        // edited must run parallel to shown.Sets; a shown action deleted meanwhile is skipped.
        GiveShortcuts(*action, edited[set].Bindings[binding]);
      }
    }
    const size_t registered = shown.Registered[set];
    TakeFromActions(registered);
    // The whole registered set is saved, including bindings of actions that died after Shown,
    // which keep their last read shortcuts.
    SaveShortcuts(store, fLinks[registered].Key, fSets.Sets()[registered]);
  }
}

TActionShortcuts& ProgramShortcuts() {
  // Created on first call and kept until the program exits.
  static TActionShortcuts shortcuts;
  return shortcuts;
}

void RegisterAndLoadShortcuts(const TShortcutSetPlace& place, const QList<QAction*>& actions,
                              const TSettingsStore& store) {
  ProgramShortcuts().RegisterAndLoad(place, actions, store);
}

} // namespace qs
