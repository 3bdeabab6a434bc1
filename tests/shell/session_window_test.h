// tests/shell/session_window_test.h: the base of the window tests: a session on the test's
// own data folder and settings file, the main window a test makes on it, and the two closed
// in the program's order.
#pragma once

#include "tests/shell/offscreen_application.h"

#include "session/application_session.h"
#include "shell/main_form.h"
#include "shell/window_notifier.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <optional>

namespace qs {

class SessionWindowTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { StartOffscreenApplication(); }

  void SetUp() override {
    // The window's settings and placement go to the test's own settings file.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((fFolder.Path() / "config").string()));
  }

  void TearDown() override { Close(); }

  // Open starts a session on the test's data folder with settings, or with those of the
  // settings file when none are given. The notifier hands messages to the window once the
  // test made one, else to the session.
  void Open(std::optional<TConfiguration> settings = TConfiguration()) {
    TApplicationSessionOptions options;
    options.DataFolder = fFolder.Path() / "data";
    options.Settings = std::move(settings);
    fSession = std::make_unique<TApplicationSession>(std::move(options), &fNotifier);
    fNotifier.SetHandler([this](TMessageId id, TMessageParam w, TMessageParam l) {
      return fWindow != nullptr ? fWindow->Handle(id, w, l) : fSession->Handle(id, w, l);
    });
  }

  // Close closes the window, then shuts the session down (saving what is modified when
  // fSaveAtClose, as the program does when it ends).
  void Close() {
    fWindow.reset();
    if (fSession != nullptr) {
      fSession->BeginShutdown();
      EXPECT_TRUE(QTest::qWaitFor([&] { return fSession->ShutdownDone(); }, 30000));
      if (fSaveAtClose) {
        fSession->SaveModified();
      }
      fSession.reset();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  test::TempDir fFolder;
  TWindowNotifier fNotifier{QApplication::instance()};
  std::unique_ptr<TApplicationSession> fSession;
  std::unique_ptr<TQuillstreamMainForm> fWindow;
  bool fSaveAtClose = false;
};

} // namespace qs
