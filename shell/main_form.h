// shell/main_form.h: the main window with its three panes: channel tree, news list, browser.
//
// The window holds widgets only; what it shows comes from the core through item models and
// notifications.
#pragma once

#include <QMainWindow>

class QSplitter;
class QTreeView;
class QWebEngineView;

namespace qs {

class TQuillstreamMainForm : public QMainWindow {
  Q_OBJECT

public:
  explicit TQuillstreamMainForm(QWidget* parent = nullptr);

  QTreeView* ChannelTree() const { return fChannelTree; }
  QTreeView* NewsList() const { return fNewsList; }
  QWebEngineView* Browser() const { return fBrowser; }

private:
  QTreeView* fChannelTree;
  QTreeView* fNewsList;
  QWebEngineView* fBrowser;
};

} // namespace qs
