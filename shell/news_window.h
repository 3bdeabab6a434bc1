// shell/news_window.h: TfrmNewsForm, the news window: one item (or the page at its address) in
// a browser of its own, beside the main window. Each window is a child window of its owner and
// is deleted when it closes or when the owner goes. Where the windows stand is kept in the
// section Browser (Left, Top, Width, Height) by the last one closed.
#pragma once

#include "model/news_item.h"

#include <QMainWindow>

#include <functional>

class QLabel;
class QProgressBar;

namespace qs {

class TNewsContainer;
class TframeNewsBrowser;
struct TNewsBrowserSetup;

class TfrmNewsForm : public QMainWindow {
  Q_OBJECT

public:
  // The window is a child window of owner (may be null) and uses setup until it is destroyed;
  // its destruction does not use setup, so an owner may free setup before its children. It
  // restores its place from the settings and is not shown yet.
  TfrmNewsForm(TNewsBrowserSetup& setup, QWidget* owner);
  ~TfrmNewsForm() override;

  // ShowNews shows the item's page (container null: the item's own channel), and its address
  // where the settings OpenSourceIfNoDesc and AlwaysOpenSource ask for it.
  void ShowNews(TNewsContainer* container, const TNewsItemPtr& item);
  // ShowSource shows the item's page and then goes to the item's address when that is a web
  // or FTP address (a local file or a script address is never opened).
  void ShowSource(TNewsContainer* container, const TNewsItemPtr& item);

  TframeNewsBrowser* Browser() const { return fBrowser; }
  // ApplySettings shows the window's program page again in the style and colours in force
  // (settings applied, a new desktop theme).
  void ApplySettings();

  // OnStepNews asks the owner to move to the next (or previous) news and show it here; the
  // browser's Previous and Next News buttons are enabled while it is set and an item is shown.
  std::function<void(TfrmNewsForm& window, bool next)> OnStepNews;
  // Alert draws the user's eye to the window when a page finished loading while the window
  // was not active (tests replace it).
  std::function<void(TfrmNewsForm& window)> Alert;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void RestorePlace();
  void StorePlace() const;
  void ConnectStepping();
  void FrameStatus();

  TframeNewsBrowser* fBrowser;
  QLabel* fStatus;
  QProgressBar* fGauge;
};

// OpenNewsWindow opens a news window, child of owner, for the item (container null: the item's
// own channel): its page, or with source its page and then its address. The window is shown
// and activated and deletes itself when closed, or goes with its owner. setup must stay while
// the window is open (an owner holding it as a member may free it before its child windows go,
// see the constructor). The window keeps the item and uses the container while it shows them
// (nodes, deleted ones too, stay allocated until the model's roots go).
TfrmNewsForm* OpenNewsWindow(QWidget* owner, TNewsBrowserSetup& setup, TNewsContainer* container,
                             const TNewsItemPtr& item, bool source);

} // namespace qs
