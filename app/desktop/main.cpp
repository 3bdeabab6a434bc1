// app/desktop/main.cpp: quillstream, the desktop program.
#include "shell/main_form.h"

#include "qs_version.h"

#include <QApplication>

int main(int argc, char** argv) {
  // The embedded browser shares OpenGL contexts with the widgets.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillstream"));
  QApplication::setOrganizationName(QStringLiteral("Tallowmere"));
  QApplication::setApplicationVersion(QStringLiteral(QS_VERSION_TEXT));

  qs::TQuillstreamMainForm window;
  window.show();
  return QApplication::exec();
}
