// The real desktop program on a virtual X display: started on a data folder with two
// channels served from loopback, it updates them by itself; the check looks at what the
// window shows (the tree's rows are the data folder's channels, the selected channel's news
// appears in the list), saves a screenshot, ends the program with SIGTERM and reads the
// saved news back from the files.
//
//   xvfb-run -a qs_desktop_xvfb_check SCREENSHOT.png
#include "model/folder.h"
#include "model/message_loop.h"
#include "model/model_roots.h"
#include "model/news_list.h"
#include "session/application_session.h"
#include "session/feed_subscriptions.h"
#include "shell/channel_tree_pane.h"
#include "shell/desktop_program.h"
#include "shell/main_form.h"
#include "shell/news_list_pane.h"
#include "shell/page_scheme.h"
#include "storage/data_folder_session.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

#include <csignal>
#include <cstdio>
#include <fstream>

namespace qs {
namespace {

constexpr const char* kFeed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>%s</title><link>http://example.org/</link>
<item><title>Fresh news from %s</title><link>http://example.org/1</link><guid>one</guid>
<description>&lt;p&gt;The &lt;b&gt;first&lt;/b&gt; story, with some text to read.&lt;/p&gt;</description></item>
<item><title>More from %s</title><link>http://example.org/2</link><guid>two</guid>
<description>Another story.</description></item>
</channel></rss>)";

std::string Feed(const char* title) {
  char text[2048];
  std::snprintf(text, sizeof text, kFeed, title, title, title);
  return text;
}

// WriteDataFolder makes the data folder: a folder "World" with the two channels, named by
// their addresses until their first update, as a subscription makes them.
void WriteDataFolder(const std::filesystem::path& folder, test::TLoopbackHttpServer& server) {
  TMessageLoop loop([](TMessageId, TMessageParam, TMessageParam) { return TMessageParam(0); });
  TApplicationSessionOptions options;
  options.DataFolder = folder;
  TApplicationSession session(std::move(options), &loop);
  auto world = std::make_unique<TFolder>();
  world->Guid = TGuid::NewGuid();
  world->Name = "World";
  TFolder& parent = *Roots().Channels().Children().Add(std::move(world));
  AddFeedChannels(session.Database(), parent,
                  {server.Url("/daily.xml"), server.Url("/weekly.xml")});
}

// Rows lists the texts of a column of every row of a model, each before its children.
QStringList Rows(const QAbstractItemModel& model, int column, const QModelIndex& parent = {}) {
  QStringList rows;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    rows << model.index(row, column, parent).data().toString();
    rows << Rows(model, column, model.index(row, 0, parent));
  }
  return rows;
}

// Find is the row of a model whose first column shows the text.
QModelIndex Find(const QAbstractItemModel& model, const QString& text) {
  const QModelIndexList found = model.match(model.index(0, 0), Qt::DisplayRole, text, 1,
                                            Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? QModelIndex() : found.front();
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "FAILED: %s\n", why.c_str());
  return 1;
}

} // namespace
} // namespace qs

int main(int argc, char** argv) {
  using namespace qs;
  if (argc != 2) {
    return Fail("usage: qs_desktop_xvfb_check SCREENSHOT.png");
  }
  const std::string screenshot = argv[1];
  test::TempDir home;
  test::TLoopbackHttpServer server;
  server.Serve("/daily.xml", 200, Feed("Daily Planet"), "application/rss+xml");
  server.Serve("/weekly.xml", 200, Feed("Weekly World"), "application/rss+xml");
  const std::filesystem::path data = home.Path() / "data";
  std::filesystem::create_directories(home.Path() / "runtime");
  std::filesystem::permissions(home.Path() / "runtime", std::filesystem::perms::owner_all);
  setenv("HOME", home.Path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.Path() / "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home.Path() / "runtime").c_str(), 1);
  home.Write("config/Tallowmere/Quillstream.ini",
             "[General]\nDatabase=" + data.string() +
                 "/\nDontCheckAtStartup=0\n[Confirmations]\nQuitProgram=0\n");
  WriteDataFolder(data, server);

  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  RegisterPageSchemes();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  std::string problem = "the window never showed both channels' news";
  QTimer look;
  int looks = 0;
  QObject::connect(&look, &QTimer::timeout, [&] {
    TQuillstreamMainForm* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      window = window != nullptr ? window : qobject_cast<TQuillstreamMainForm*>(widget);
    }
    if (++looks > 600) { // a minute
      std::raise(SIGTERM);
      return;
    }
    if (window == nullptr || !window->isVisible()) {
      return;
    }
    const QAbstractItemModel& tree = *window->ChannelTree()->View()->model();
    const QStringList rows = Rows(tree, 0);
    if (!rows.contains("World (4)") || !rows.contains("Daily Planet (2)") ||
        !rows.contains("Weekly World (2)")) {
      return;
    }
    // Select the first channel and wait for its news.
    const QModelIndex channel = Find(tree, "Daily Planet (2)");
    if (window->ChannelTree()->View()->currentIndex() != channel) {
      window->ChannelTree()->View()->setCurrentIndex(channel);
      return;
    }
    QTreeView& list = *window->NewsList()->View();
    if (list.model()->rowCount() != 2) {
      return;
    }
    list.setCurrentIndex(list.model()->index(0, 0));
    if (looks % 20 != 0) {
      return; // let the browser pane render first
    }
    look.stop();
    const QStringList news = Rows(*list.model(), static_cast<int>(TNewsSection::Headline));
    if (!news.contains("Fresh news from Daily Planet") ||
        !news.contains("More from Daily Planet")) {
      problem = "the list shows " + news.join(", ").toStdString();
    } else {
      problem.clear();
    }
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(screenshot));
    std::raise(SIGTERM);
  });
  look.start(100);
  const int status = RunDesktopProgram({});
  if (status != 0) {
    return Fail("the program ended with status " + std::to_string(status));
  }
  if (!problem.empty()) {
    return Fail(problem);
  }
  // What SIGTERM's close saved.
  auto database = OpenDataFolderReadOnly(data, {});
  auto& world = dynamic_cast<TFolder&>(*Roots().Channels().Children().At(0));
  for (size_t i = 0; i < world.Children().Count(); ++i) {
    TNewsList news(false);
    world.Children().At(i)->CollectNews(news, nullptr);
    if (news.Count() != 2) {
      return Fail(world.Children().At(i)->Name + " has " + std::to_string(news.Count()) +
                  " saved items");
    }
  }
  std::printf("the window showed the channels and their news; saved; screenshot in %s\n",
              screenshot.c_str());
  return 0;
}
