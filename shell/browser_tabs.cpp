// shell/browser_tabs.cpp: the preview's tabs and their commands.
#include "shell/browser_tabs.h"

#include "settings/configuration.h"
#include "shell/frame_news_browser.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>

namespace qs {

TBrowserTabs::TBrowserTabs(TNewsBrowserSetup& setup, QWidget* parent)
    : QTabWidget(parent), fSetup(setup) {
  setObjectName(QStringLiteral("pnlBrowser"));
  setDocumentMode(true);
  setMovable(true);
  setElideMode(Qt::ElideRight);
  // The filter on the tab bar provides middle-click close, the right-click menu and double-click
  // new tab; see eventFilter.
  tabBar()->installEventFilter(this);
  // A tab switch reports the new current frame's status, only when OnCurrentStatus is set.
  connect(this, &QTabWidget::currentChanged, this, [this](int) {
    if (TframeNewsBrowser* frame = Current(); frame != nullptr && OnCurrentStatus) {
      OnCurrentStatus(*frame);
    }
  });
}

TframeNewsBrowser* TBrowserTabs::NewTab(bool makeCurrent) {
  auto* frame = new TframeNewsBrowser(fSetup, true);
  frame->OnStatus = [this](TframeNewsBrowser* changed) {
    FrameStatus(changed);
  };
  frame->OnCloseRequest = [this](TframeNewsBrowser* closing) {
    CloseTab(indexOf(closing));
  };
  // A request for a separate window returns nullptr and makes no tab; any other place opens a tab,
  // made current only for ForegroundTab.
  frame->OnNewWindow = [this](TNewWindowPlace place) -> TframeNewsBrowser* {
    if (place == TNewWindowPlace::SeparateWindow) {
      return nullptr;
    }
    return NewTab(place == TNewWindowPlace::ForegroundTab);
  };
  // Prepare runs before addTab, so it sees the frame before it belongs to any tab.
  if (Prepare) {
    Prepare(*frame);
  }
  const int index = addTab(frame, tr("Loading..."));
  if (makeCurrent) {
    setCurrentIndex(index);
  }
  UpdateStrip();
  return frame;
}

TframeNewsBrowser* TBrowserTabs::Current() const {
  return qobject_cast<TframeNewsBrowser*>(currentWidget());
}

TframeNewsBrowser* TBrowserTabs::Frame(int index) const {
  return qobject_cast<TframeNewsBrowser*>(widget(index));
}

void TBrowserTabs::CloseTab(int index) {
  // The last tab is never closed, and an index out of range is ignored.
  if (count() < 2 || index < 0 || index >= count()) {
    return;
  }
  QWidget* frame = widget(index);
  removeTab(index);
  // deleteLater rather than delete, because CloseTab is reached from the frame's own
  // OnCloseRequest while its code may still be running.
  frame->deleteLater();
  UpdateStrip();
}

void TBrowserTabs::CloseOtherTabs(int index) {
  QWidget* keep = widget(index);
  // Walking from the end keeps lower indexes valid as tabs go; since CloseTab refuses the last
  // tab, keep survives.
  for (int i = count() - 1; i >= 0; --i) {
    if (widget(i) != keep) {
      CloseTab(i);
    }
  }
}

void TBrowserTabs::RefreshAll() {
  ForEach([](TframeNewsBrowser& frame) { frame.Refresh(); });
}

void TBrowserTabs::ForEach(const std::function<void(TframeNewsBrowser&)>& visit) const {
  for (int i = 0; i < count(); ++i) {
    if (TframeNewsBrowser* frame = Frame(i)) {
      visit(*frame);
    }
  }
}

void TBrowserTabs::UpdateStrip() {
  const bool always = fSetup.Settings != nullptr && fSetup.Settings->AlwaysShowTabs();
  // The strip is hidden while one tab is open unless AlwaysShowTabs is on; a null Settings counts
  // as off.
  tabBar()->setVisible(always || count() > 1);
}

void TBrowserTabs::FrameStatus(TframeNewsBrowser* frame) {
  const int index = indexOf(frame);
  // A frame no longer in the widget, such as one removed and awaiting deletion, has no index and
  // its status is dropped.
  if (index < 0) {
    return;
  }
  setTabText(index, frame->Title().isEmpty() ? tr("(untitled)") : frame->Title());
  setTabToolTip(index, frame->Title());
  if (frame == Current() && OnCurrentStatus) {
    OnCurrentStatus(*frame);
  }
}

void TBrowserTabs::ShowTabMenu(int index, const QPoint& where) {
  QMenu menu(this);
  menu.addAction(tr("New Tab"), this, [this] { NewTab(true); });
  // Each command captures the index of the tab that was right-clicked when the menu opened.
  menu.addAction(tr("&Refresh Tab"), this, [this, index] {
    if (TframeNewsBrowser* frame = Frame(index)) {
      frame->Refresh();
    }
  });
  menu.addAction(tr("Refresh &All Tabs"), this, [this] { RefreshAll(); });
  menu.addSeparator();
  // Both close commands are disabled with a single tab, matching CloseTab's refusal.
  menu.addAction(tr("&Close Tab"), this, [this, index] { CloseTab(index); })
      ->setEnabled(count() > 1);
  menu.addAction(tr("Cl&ose Other Tabs"), this, [this, index] { CloseOtherTabs(index); })
      ->setEnabled(count() > 1);
  menu.exec(where);
}

bool TBrowserTabs::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tabBar()) {
    if (event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const int index = tabBar()->tabAt(mouse->position().toPoint());
      // Releases over empty strip area, or of other buttons, fall through to the base filter.
      if (mouse->button() == Qt::MiddleButton && index >= 0) {
        CloseTab(index);
        return true;
      }
      if (mouse->button() == Qt::RightButton && index >= 0) {
        ShowTabMenu(index, mouse->globalPosition().toPoint());
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      // A double-click anywhere on the strip, on a tab or not and with any button, opens a new
      // current tab.
      NewTab(true);
      return true;
    }
  }
  return QTabWidget::eventFilter(watched, event);
}

} // namespace qs
