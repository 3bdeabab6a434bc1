// tests/shell/offscreen_application.cpp: the test programs' Qt application (see
// offscreen_application.h).
#include "tests/shell/offscreen_application.h"

#include "shell/page_scheme.h"

#include <QApplication>

namespace qs {

void StartOffscreenApplication() {
  // A second call returns at once, so every suite can call this.
  if (QApplication::instance() != nullptr) {
    return;
  }
  // The platform, sandbox and GL settings, and the page schemes, must all be in place before the
  // application is created.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  RegisterPageSchemes();
  // argc and argv are static because QApplication keeps references to them for as long as it
  // lives.
  static int argc = 1;
  static char name[] = "qs_window_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

} // namespace qs
