// shell/action_shortcuts.h: TActionShortcuts, the program's shortcut sets joined to the
// QActions of the windows that registered them. An action takes part when it has a name
// (objectName(), the value name in the settings store) and a "category" property (a QString);
// its caption is text(), its first shortcut the primary one and its second the secondary one.
// The list lives for the whole run and holds the actions weakly, so a window that closes
// needs no unregistering: its set stays listed but is neither shown nor saved until the
// window registers again.
#pragma once

#include "settings/shortcut_sets.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <string>
#include <vector>

class QAction;

namespace qs {

// ShortcutText is a key sequence's portable text ("Ctrl+Shift+N"; "" for none).
std::string ShortcutText(const QKeySequence& keys);
// KeySequenceOf reads a portable text; text Qt cannot read gives no shortcut.
QKeySequence KeySequenceOf(const std::string& text);

// The sets whose windows exist, as the shortcut editor shows them: Actions[i][j] is the
// action of Sets[i].Bindings[j], and Sets[i] is registered set Registered[i].
struct TShownShortcuts {
  std::vector<TShortcutSet> Sets;
  std::vector<std::vector<QPointer<QAction>>> Actions;
  std::vector<size_t> Registered;
};

class TActionShortcuts {
public:
  // RegisterAndLoad registers the window's set with the actions' present shortcuts as
  // defaults, then gives every action of the set its stored shortcuts.
  void RegisterAndLoad(const TShortcutSetPlace& place, const QList<QAction*>& actions,
                       const TSettingsStore& store);
  // Shown lists the actions that still exist with the shortcuts they have now.
  TShownShortcuts Shown();
  // Apply gives each shown action the shortcuts of its binding in edited (a copy of
  // shown.Sets changed by the editor) and writes every shown set under its key in store.
  void Apply(const TShownShortcuts& shown, const std::vector<TShortcutSet>& edited,
             TSettingsStore& store);

private:
  // TakeFromActions puts each living action's shortcuts into its binding of set.
  void TakeFromActions(size_t set);

  struct TLinks {
    std::string Key;
    std::vector<QPointer<QAction>> Actions; // Actions[j] is the action of binding j
  };
  TShortcutSets fSets;
  std::vector<TLinks> fLinks; // fLinks[i] belongs to fSets.Sets()[i]
};

// ProgramShortcuts is the program's one list of shortcut sets.
TActionShortcuts& ProgramShortcuts();

// RegisterAndLoadShortcuts is what a window calls once its actions exist, e.g. the main
// window: RegisterAndLoadShortcuts(kMainFormShortcuts, actions, store).
void RegisterAndLoadShortcuts(const TShortcutSetPlace& place, const QList<QAction*>& actions,
                              const TSettingsStore& store);

} // namespace qs
