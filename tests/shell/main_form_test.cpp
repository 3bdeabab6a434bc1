// Offscreen tests of the main window: it opens with its three panes and closes cleanly.
#include "shell/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeView>
#include <QWebEngineView>

#include <memory>

namespace qs {
namespace {

class MainFormTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int argc = 1;
    static char name[] = "qs_shell_tests";
    static char* argv[] = {name, nullptr};
    fApp = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete fApp;
    fApp = nullptr;
  }

private:
  static QApplication* fApp;
};

QApplication* MainFormTest::fApp = nullptr;

TEST_F(MainFormTest, OpensWithThreePanesAndClosesCleanly) {
  auto window = std::make_unique<TQuillstreamMainForm>();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(window->windowTitle(), "Quillstream");
  for (QWidget* pane :
       {static_cast<QWidget*>(window->ChannelTree()), static_cast<QWidget*>(window->NewsList()),
        static_cast<QWidget*>(window->Browser())}) {
    EXPECT_TRUE(pane->isVisible()) << pane->objectName().toStdString();
    EXPECT_GT(pane->width(), 0);
  }
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
  window.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace qs
