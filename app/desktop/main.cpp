// app/desktop/main.cpp: quillstream, the desktop program.
#include "shell/desktop_program.h"
#include "shell/page_scheme.h"

#include "qs_version.h"

#include <QApplication>

int main(int argc, char** argv) {
  // The embedded browser shares OpenGL contexts with the widgets.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  qs::RegisterPageSchemes();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillstream"));
  QApplication::setOrganizationName(QStringLiteral("Tallowmere"));
  QApplication::setApplicationVersion(QStringLiteral(QS_VERSION_TEXT));
  QApplication::setDesktopFileName(QStringLiteral("quillstream"));
  // The program ends by its close protocol only (a window hidden in the tray is not an end).
  QApplication::setQuitOnLastWindowClosed(false);
  std::vector<std::string> arguments;
  for (const QString& argument : QApplication::arguments().mid(1)) {
    arguments.push_back(argument.toStdString());
  }
  return qs::RunDesktopProgram(arguments);
}
