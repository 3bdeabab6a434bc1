// shell/window_placement.cpp: windows' remembered places (see window_placement.h).
#include "shell/window_placement.h"

#include "settings/settings_store.h"
#include "settings/system_environment.h"

#include <QWidget>

#include <algorithm>

namespace qs {

void RestorePlacement(QWidget& window, const char* name, QSize size) {
  // Without an owner the default is (80, 60); with one the window is centred, e.g. owner centre
  // (500, 400) and size 620x440 give (190, 180). Negative results are clamped to 0 below.
  QPoint topLeft(80, 60);
  if (const QWidget* owner = window.parentWidget()) {
    topLeft = owner->geometry().center() - QPoint(size.width() / 2, size.height() / 2);
  }
  const TWindowPlacement placement =
      TSettingsStore(ProgramStoreLocation().File)
          .RestoreWindow(name, size.width(), size.height(), std::max(0, topLeft.x()),
                         std::max(0, topLeft.y()));
  window.setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
  if (placement.Maximized) {
    window.setWindowState(Qt::WindowMaximized);
  }
}

void SavePlacement(const QWidget& window, const char* name) {
  try {
    TSettingsStore store(ProgramStoreLocation().File);
    // For a maximised window its normal geometry is kept, so a restore gives the unmaximised place
    // and then reapplies the maximised state.
    const QRect bounds = window.isMaximized() ? window.normalGeometry() : window.geometry();
    store.SaveWindow(
        name, {bounds.x(), bounds.y(), bounds.width(), bounds.height(), window.isMaximized()});
    store.Save();
  } catch (const std::exception&) {
    // Where the window stood is not worth a message.
  }
}

} // namespace qs
