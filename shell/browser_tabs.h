// shell/browser_tabs.h: TBrowserTabs, the main window's preview: news browsers in tabs. The
// current tab is the preview that shows what the tree and the list select. The strip shows
// once there are two tabs (or always, with AlwaysShowTabs); the last tab cannot be closed.
// A middle click closes a tab, a double click on the strip opens one, a right click offers
// the tab commands for the tab under the pointer.
#pragma once

#include "presentation/popup_guard.h"

#include <QTabWidget>

#include <functional>

namespace qs {

struct TNewsBrowserSetup;
class TframeNewsBrowser;

class TBrowserTabs : public QTabWidget {
  Q_OBJECT

public:
  TBrowserTabs(TNewsBrowserSetup& setup, QWidget* parent = nullptr);

  // NewTab appends a browser; it becomes current when asked.
  TframeNewsBrowser* NewTab(bool makeCurrent);
  TframeNewsBrowser* Current() const;
  TframeNewsBrowser* Frame(int index) const;
  // CloseTab closes a tab when at least two are open.
  void CloseTab(int index);
  void CloseOtherTabs(int index);
  void RefreshAll();
  // ForEach visits every browser.
  void ForEach(const std::function<void(TframeNewsBrowser&)>& visit) const;

  // Prepare is run on every new browser (the owner connects its callbacks).
  std::function<void(TframeNewsBrowser&)> Prepare;
  // OnCurrentStatus reports title and status of the current browser.
  std::function<void(TframeNewsBrowser&)> OnCurrentStatus;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void UpdateStrip();
  void FrameStatus(TframeNewsBrowser* frame);
  void ShowTabMenu(int index, const QPoint& where);

  TNewsBrowserSetup& fSetup;
};

} // namespace qs
