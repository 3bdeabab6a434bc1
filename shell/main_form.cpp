// shell/main_form.cpp: builds the main window's panes: the channel tree on the left, the
// news list above the browser on the right.
#include "shell/main_form.h"

#include "qs_version.h"

#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace qs {

TQuillstreamMainForm::TQuillstreamMainForm(QWidget* parent)
    : QMainWindow(parent), fChannelTree(new QTreeView), fNewsList(new QTreeView),
      fBrowser(new QWebEngineView) {
  setObjectName("MainForm");
  setWindowTitle(QStringLiteral("Quillstream"));

  fChannelTree->setObjectName("ChannelTree");
  fChannelTree->setHeaderHidden(true);
  fNewsList->setObjectName("NewsList");
  fNewsList->setRootIsDecorated(false);
  fBrowser->setObjectName("Browser");
  // Pages rendered from feeds are untrusted: no scripts, no access to local files.
  QWebEngineSettings* settings = fBrowser->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);

  auto* right = new QSplitter(Qt::Vertical);
  right->addWidget(fNewsList);
  right->addWidget(fBrowser);
  right->setStretchFactor(1, 1);

  auto* main = new QSplitter(Qt::Horizontal);
  main->setObjectName("MainSplitter");
  main->addWidget(fChannelTree);
  main->addWidget(right);
  main->setStretchFactor(1, 1);
  setCentralWidget(main);

  statusBar()->showMessage(QStringLiteral("For Help, press F1"));
  resize(1024, 700);
}

} // namespace qs
