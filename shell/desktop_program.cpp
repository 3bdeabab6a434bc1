// shell/desktop_program.cpp: the start-up sequence and the end of the program.
#include "shell/desktop_program.h"

#include "forms/startup_wizard.h"
#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/base/program_paths.h"
#include "model/model_roots.h"
#include "session/application_session.h"
#include "settings/configuration.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"
#include "shell/main_form.h"
#include "shell/program_icon.h"
#include "shell/single_instance.h"
#include "shell/startup_wizard_dialog.h"
#include "shell/stop_signals.h"
#include "shell/template_image_folder.h"
#include "shell/window_notifier.h"
#include "storage/data_folder.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QSplashScreen>

#include <memory>
#include <optional>

namespace qs {
namespace {

// ShowLoadingError reports what kept the program from starting.
void ShowLoadingError(const std::string& message) {
  // The box has no parent because it can appear before any window exists.
  QMessageBox::critical(
      nullptr, QObject::tr("Error"),
      QObject::tr("Error loading configuration: %1").arg(QString::fromStdString(message)));
}

QPixmap SplashPicture() {
  // The splash picture is drawn in code: a 420×220 filled area with the 96-pixel program icon at
  // the left and two lines of text to its right.
  QPixmap picture(420, 220);
  picture.fill(QColor(0xf4, 0xf6, 0xfa));
  QPainter painter(&picture);
  painter.drawPixmap(30, 50, ProgramIcon(false).pixmap(96, 96));
  QFont font = painter.font();
  font.setPointSize(22);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0x1f, 0x5f, 0xa8));
  painter.drawText(QRect(145, 60, 260, 40), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Quillstream"));
  font.setPointSize(11);
  font.setBold(false);
  painter.setFont(font);
  painter.setPen(QColor(0x55, 0x5b, 0x66));
  painter.drawText(QRect(147, 100, 260, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("news aggregator 1.9"));
  return picture;
}

// ChooseDataFolder decides where the user database is, running the start-up wizard when
// there is none yet; nothing when the user gave up.
std::optional<std::filesystem::path> ChooseDataFolder() {
  // The settings are read from the program's store file to find the configured database folder.
  const TStoreLocation location = ProgramStoreLocation();
  TSettingsStore store(location.File);
  const TSystemProbe probe = SystemProbe();
  const TConfiguration settings = LoadSettings(store, probe);
  const std::filesystem::path folder =
      ResolveDataFolder(settings.Database(), location.FileMode, ProgramFolder(), probe);
  // An existing database is used at once, without asking or running the wizard.
  if (HoldsDatabase(folder)) {
    return folder;
  }
  // The user is asked only when a folder was configured and is empty. With no configured folder
  // (an empty setting) the wizard runs straight away.
  if (!settings.Database().empty()) {
    const QString question =
        QString::fromStdString(Format("Database not found in the following folder: \"%s\".\r"
                                      "Would you like to create a new user database using "
                                      "Startup Wizard?",
                                      folder.c_str()))
            .replace('\r', '\n');
    if (QMessageBox::warning(nullptr, QObject::tr("Error"), question,
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
      return std::nullopt;
    }
  }
  // The wizard is offered the default folder (an empty setting resolved), not the configured
  // folder that held no database.
  TStartupWizard wizard(ResolveDataFolder("", location.FileMode, ProgramFolder(), probe));
  TStartupWizardDialog dialog(wizard);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  // Finish writes the choice to the store and returns the chosen folder.
  const std::filesystem::path chosen = wizard.Finish(store);
  if (wizard.ReplacesDatabase()) {
    SetAsideDatabase(chosen);
  }
  return chosen;
}

} // namespace

int RunDesktopProgram(const std::vector<std::string>& arguments) {
  std::filesystem::path temporary;
  try {
    // The temporary folder is needed first because the single-instance check is made in it.
    temporary = TemporaryFolder();
  } catch (const std::exception& error) {
    ShowLoadingError(error.what());
    return 1;
  }
  TSingleInstance instance(temporary);
  // The second copy ends with 0 when the running copy took its arguments and with 1 otherwise.
  if (!instance.Acquire()) {
    // The running copy comes to the front and takes the addresses; a copy that is still
    // starting is waited for, one that never answers is left alone.
    return instance.Forward(arguments) ? 0 : 1;
  }

  std::optional<std::filesystem::path> folder;
  try {
    folder = ChooseDataFolder();
  } catch (const std::exception& error) {
    ShowLoadingError(error.what());
    return 1;
  }
  // Giving up in the wizard or declining the question is a normal end with status 0.
  if (!folder) {
    return 0;
  }

  QSplashScreen splash(SplashPicture());
  splash.show();
  // Events are processed once so the splash is painted before the long loading begins.
  QApplication::processEvents();
  // The notifier is created before the session, which is given its address, so the notifier
  // outlives the session.
  TWindowNotifier notifier(QApplication::instance());
  std::unique_ptr<TApplicationSession> session;
  try {
    TApplicationSessionOptions options;
    options.DataFolder = *folder;
    options.FromDefaults = true;
    options.OnStatus = [&splash](const std::string& status) {
      splash.showMessage(QString::fromStdString(status), Qt::AlignBottom | Qt::AlignLeft);
      // ExcludeUserInputEvents keeps the splash repainting with each status while clicks and keys
      // wait until loading is over.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    session = std::make_unique<TApplicationSession>(std::move(options), &notifier);
    // create_directories returns false for a folder that already exists, so the is_directory test
    // keeps an existing Images folder from counting as a failure.
    if (!std::filesystem::is_directory(temporary / "Images") &&
        !std::filesystem::create_directories(temporary / "Images")) {
      throw Exception("Can't create temporary images folder.");
    }
    // Images drawn black on white take the window's colours (a dark theme gets dark ones).
    const QPalette palette = QApplication::palette();
    PrepareTemplateImages(ProgramDataFolder() / "Templates" / "Images", temporary / "Images",
                          palette.color(QPalette::Base), palette.color(QPalette::Text));
  } catch (const std::filesystem::filesystem_error&) {
    ShowLoadingError("Can't create temporary images folder.");
    return 1;
  } catch (const std::exception& error) {
    ShowLoadingError(error.what());
    return 1;
  }
  splash.showMessage(QObject::tr("Done"), Qt::AlignBottom | Qt::AlignLeft);

  // The status stays 0 when the window closed before the event loop could start.
  int status = 0;
  {
    // The window lives in this block so it is destroyed before session.reset() below.
    TQuillstreamMainForm window(*session);
    notifier.SetHandler([&window](TMessageId id, TMessageParam wParam, TMessageParam lParam) {
      return window.Handle(id, wParam, lParam);
    });
    instance.OnMessage = [&window](TMessageId id, TMessageParam wParam, TMessageParam lParam) {
      return window.Handle(id, wParam, lParam);
    };
    // Listen starts only after OnMessage is set, so a message that is forwarded early always has a
    // handler.
    instance.Listen();
    const TStopSignalWatcher stopWatcher(
        [&window] { window.RequestClose(TQuillstreamMainForm::TCloseKind::Silent); });
    const TConfiguration& settings = session->Settings();
    // Starting minimized to the tray shows no window at all.
    if (settings.RunMinimized()) {
      if (!settings.MinimizeToTray()) {
        window.showMinimized();
      }
    } else {
      window.show();
    }
    // The splash stays until the window is shown, then closes.
    splash.finish(&window);
    window.Start(arguments);
    // The program runs until its window has closed; a close may already have happened while
    // the splash waited for the window (a signal during start-up).
    QEventLoop running;
    // The connection is made before the IsClosed() test, so a close is either seen by that test or
    // ends the loop.
    QObject::connect(&window, &TQuillstreamMainForm::Closed, &running, &QEventLoop::quit);
    if (!window.IsClosed()) {
      status = running.exec();
    }
    // Messages that still arrive go to the session alone.
    instance.OnMessage = nullptr;
    // The handler is replaced before the window is destroyed at the end of the block, so the
    // notifier never calls into a dead window.
    notifier.SetHandler([&session](TMessageId id, TMessageParam wParam, TMessageParam lParam) {
      return session->Handle(id, wParam, lParam);
    });
  }
  // The session ends here, after the window and while the notifier still exists.
  session.reset();
  return status;
}

} // namespace qs
