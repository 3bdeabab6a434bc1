// shell/main_actions.h: TMainActions, the QActions of the main window made from the action
// table, and the menus, pop-up menus, toolbar and tray menu built from the layout table.
//
// Every action carries its table name as object name and its category as the property
// "category" (the shortcut editor offers the actions that have one). In simple mode the
// tagged entries are left out of every menu and the tagged actions lose their shortcuts.
#pragma once

#include "forms/main_commands.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace qs {

class TMainActions : public QObject {
  Q_OBJECT

public:
  TMainActions(QWidget* window, bool simpleMode);

  // Action is the QAction of a table row (the row must exist).
  QAction* Action(std::string_view name) const;
  const std::vector<QAction*>& All() const { return fActions; }
  // On connects the handler of an action.
  void On(std::string_view name, std::function<void()> handler);

  // AfterCommand is called after every command (the states may have changed).
  std::function<void()> AfterCommand;

  // FillList fills a submenu that lists what exists while the program runs ("&Label",
  // "Copy To &Favourites", ...): it is called with the submenu's caption each time the
  // submenu is about to show.
  std::function<void(std::string_view caption, QMenu& menu)> FillList;

  void BuildMenuBar(QMenuBar& bar);
  // BuildMenu fills a menu with the entries of one menu of the layout.
  void BuildMenu(QMenu& menu, std::string_view name);
  void BuildToolBar(QToolBar& bar);

  // Apply gives every action its state; the submenus that list what exists (labels,
  // keepers) are enabled while news is selected.
  void Apply(const TActionStates& states, bool newsSelected);

private:
  void AddEntries(QMenu& menu, std::string_view name);
  QMenu* Submenu(QWidget* parent, std::string_view owner, std::string_view caption);

  QWidget* fWindow;
  bool fSimple;
  std::vector<QAction*> fActions;
  std::vector<QPointer<QMenu>> fLists;
};

} // namespace qs
