// shell/main_actions.cpp: the main window's QActions and menus.
#include "shell/main_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>
#include <string>

namespace qs {

namespace {

// Converts with an explicit length, so views that are not null-terminated, such as the substr
// results used for submenu captions, convert without reading past their end.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// SubmenuName is "Owner/Caption", the layout's name of a submenu's entries.
std::string SubmenuName(std::string_view owner, std::string_view caption) {
  // The owner's layout name and the caption joined by a slash; for example owner "Edit" and
  // caption "&Label" give "Edit/&Label".
  return std::string(owner) + "/" + std::string(caption);
}

} // namespace

// Makes one QAction per row of MainActions(), in table order, so fActions[i] belongs to row i;
// Action and Apply depend on that order. Each action has the window as its parent.
TMainActions::TMainActions(QWidget* window, bool simpleMode)
    : QObject(window), fWindow(window), fSimple(simpleMode) {
  for (const TActionDef& def : MainActions()) {
    auto* action = new QAction(Text(def.Caption), window);
    action->setObjectName(Text(def.Name));
    if (!def.Category.empty()) {
      action->setProperty("category", Text(def.Category));
    }
    // In simple mode a row with a nonzero Tag gets no shortcut, though its action is still made.
    if (!def.Shortcut.empty() && !(simpleMode && def.Tag != 0)) {
      action->setShortcut(QKeySequence::fromString(Text(def.Shortcut), QKeySequence::PortableText));
    }
    if (!def.Hint.empty()) {
      const QString hint = Text(def.Hint);
      // A hint is split at its first '|': "Open|Opens the feed" gives the tooltip "Open" and the
      // status tip "Opens the feed". Without a bar both take the whole hint.
      const qsizetype bar = hint.indexOf(QLatin1Char('|'));
      action->setToolTip(bar < 0 ? hint : hint.left(bar));
      action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    }
    action->setCheckable(def.Checkable);
    // Shortcuts work while any pane of the window has the focus.
    action->setShortcutContext(Qt::WindowShortcut);
    // The action is added to the window so that its shortcut works even when no visible menu or
    // toolbar holds it.
    window->addAction(action);
    fActions.push_back(action);
  }
}

// Walks the table rows and returns the action at the same index. This holds only while
// MainActions() returns the table the constructor used. An unknown name throws std::out_of_range.
QAction* TMainActions::Action(std::string_view name) const {
  const auto rows = MainActions();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].Name == name) {
      return fActions[i];
    }
  }
  throw std::out_of_range("no action " + std::string(name));
}

void TMainActions::On(std::string_view name, std::function<void()> handler) {
  // The handler runs first and AfterCommand second, so state refreshes see what the handler did.
  // Calling On twice for one name connects both handlers.
  connect(Action(name), &QAction::triggered, this, [this, handler = std::move(handler)] {
    handler();
    if (AfterCommand) {
      AfterCommand();
    }
  });
}

// The "&New" caption always takes the layout "New", whatever the owner. Otherwise a layout named
// "Owner/Caption" gives fixed entries. A submenu with neither becomes a list that is filled at run
// time.
QMenu* TMainActions::Submenu(QWidget* parent, std::string_view owner, std::string_view caption) {
  auto* menu = new QMenu(Text(caption), parent);
  menu->setObjectName(Text(SubmenuName(owner, caption)));
  if (caption == "&New") {
    AddEntries(*menu, "New");
    return menu;
  }
  const std::string name = SubmenuName(owner, caption);
  // The check uses the full layout rather than the simple-mode one, so a fixed submenu never turns
  // into a run-time list just because simple mode hides its entries.
  if (!MenuEntries(name, false).empty()) {
    AddEntries(*menu, name);
    return menu;
  }
  // A list of what exists now, filled each time it opens.
  fLists.emplace_back(menu);
  // The caption is copied into a std::string because the lambda outlives the string_view it came
  // from.
  const std::string listed(caption);
  // Each opening clears the menu and refills it. Without a FillList the menu stays empty. fLists
  // holds QPointer, so a menu deleted later reads as null in Apply.
  connect(menu, &QMenu::aboutToShow, this, [this, menu, listed] {
    menu->clear();
    if (FillList) {
      FillList(listed, *menu);
    }
  });
  return menu;
}

void TMainActions::AddEntries(QMenu& menu, std::string_view name) {
  for (const TMenuEntry& entry : MenuEntries(name, fSimple)) {
    // Layout items: "-" is a separator, ">Caption" is a submenu owned by this layout's name
    // (nested names chain, as in "Edit/&Label"), and anything else is an action name passed to
    // Action.
    if (entry.Item == "-") {
      menu.addSeparator();
    } else if (entry.Item.starts_with('>')) {
      menu.addMenu(Submenu(&menu, name, entry.Item.substr(1)));
    } else {
      menu.addAction(Action(entry.Item));
    }
  }
}

void TMainActions::BuildMenuBar(QMenuBar& bar) {
  for (std::string_view name : MenuBarMenus()) {
    QMenu* menu = bar.addMenu(Text(name));
    menu->setObjectName(Text(name));
    AddEntries(*menu, name);
  }
}

void TMainActions::BuildMenu(QMenu& menu, std::string_view name) {
  AddEntries(menu, name);
}

void TMainActions::BuildToolBar(QToolBar& bar) {
  // The toolbar can be dragged only outside simple mode.
  bar.setMovable(!fSimple);
  for (const TMenuEntry& entry : MenuEntries(kToolBar, fSimple)) {
    if (entry.Item == "-") {
      bar.addSeparator();
    } else if (entry.Item.starts_with('>')) {
      // A button with a menu: a click runs the usual command (a new feed channel, the last
      // colour label), its arrow offers the rest.
      const std::string_view caption = entry.Item.substr(1);
      QMenu* menu = Submenu(&bar, kToolBar, caption);
      auto* button = new QToolButton(&bar);
      button->setDefaultAction(
          Action(caption == "&New" ? "actSiteNewChannel" : "actNewsColorLabel"));
      // The '&' mnemonic marker is dropped from the button text, so "&New" shows as "New".
      button->setText(Text(caption).remove(QLatin1Char('&')));
      button->setMenu(menu);
      button->setPopupMode(QToolButton::MenuButtonPopup);
      bar.addWidget(button);
    } else {
      bar.addAction(Action(entry.Item));
    }
  }
}

// states.At(i) must be indexed like fActions. A property is set only when it differs, which avoids
// change signals that would repeat. The checked state is applied only to checkable actions.
void TMainActions::Apply(const TActionStates& states, bool newsSelected) {
  for (const QPointer<QMenu>& list : fLists) {
    // A run-time list menu that has been deleted is null here and is skipped.
    if (list != nullptr) {
      list->menuAction()->setEnabled(newsSelected);
    }
  }
  for (size_t i = 0; i < fActions.size(); ++i) {
    const TActionState& state = states.At(i);
    QAction* action = fActions[i];
    if (action->isEnabled() != state.Enabled) {
      action->setEnabled(state.Enabled);
    }
    if (action->isVisible() != state.Visible) {
      action->setVisible(state.Visible);
    }
    if (action->isCheckable() && action->isChecked() != state.Checked) {
      action->setChecked(state.Checked);
    }
  }
}

} // namespace qs
