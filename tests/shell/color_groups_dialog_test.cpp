// Offscreen test of the "Color groups" window opened from the main window's Tools menu: a
// taken name is asked again, a new group gets a colour and the background kind, and OK saves
// the list, which the properties window's colour group list then offers.
#include "shell/color_groups_dialog.h"

#include "tests/shell/session_window_test.h"

#include "session/application_session.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"
#include "shell/main_form.h"
#include "shell/window_notifier.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace qs {
namespace {

class ColorGroupsDialogTest : public SessionWindowTest {
protected:
  // The base SetUp runs first and Open() comes before the window is built, because the main form
  // is made on *fSession.
  void SetUp() override {
    SessionWindowTest::SetUp();
    Open();
    fWindow = std::make_unique<TQuillstreamMainForm>(*fSession);
  }

  // Reads the groups back from the program's settings file, so a test sees only what the dialog
  // wrote there, not the dialog's own list.
  static TColorGroups Stored() {
    return LoadColorGroups(TSettingsStore(ProgramStoreLocation().File));
  }
};

TEST_F(ColorGroupsDialogTest, AddsAGroupAndSavesTheListOnOk) {
  // Set only when the timed lambda runs to its end, which shows it ran inside the modal loop that
  // trigger starts below.
  bool checked = false;
  // The window is modal: it is driven once it shows.
  QTimer::singleShot(0, [&] {
    auto* dialog = fWindow->findChild<TfrmColorGroups*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Color groups"));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("Groups"));
    EXPECT_EQ(list->count(), 5) << "the default groups";
    QStringList asked;
    QStringList answers{QStringLiteral("Important"), QStringLiteral("Work"), QString()};
    // Answers are taken in order. "Important" is already a group, so the error is shown and the
    // name is asked again with "Important" suggested. "Work" is then accepted, and the empty third
    // answer is never taken.
    dialog->AskName = [&](const QString& suggested) {
      asked << suggested;
      return answers.takeFirst();
    };
    QStringList errors;
    dialog->ShowError = [&](const QString& text) {
      errors << text;
    };
    // Red 0x11 ends up in the low byte of the stored value, so this colour is saved as 0x332211.
    dialog->ChooseColor = [](const QColor&) {
      return QColor(0x11, 0x22, 0x33);
    };
    dialog->findChild<QPushButton*>(QStringLiteral("Add"))->click();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("(noname)"), QStringLiteral("Important")}))
        << "a taken name is asked again with that name";
    EXPECT_EQ(errors, QStringList{QStringLiteral("Color group \"Important\" already exists")});
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Work"));
    dialog->findChild<QPushButton*>(QStringLiteral("Color"))->click();
    for (QRadioButton* kind : dialog->findChildren<QRadioButton*>()) {
      if (kind->text() == QStringLiteral("Background")) {
        kind->click();
      }
    }
    // Removing row 0 leaves 5 − 1 + 1 = 5 groups, with "Important" current and first in the saved
    // list.
    list->setCurrentRow(0);
    dialog->findChild<QPushButton*>(QStringLiteral("Remove"))->click();
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Important"));
    // Saved relative to the working directory, for a look at the window.
    dialog->grab().save(QStringLiteral("color_groups.png"));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    checked = true;
  });
  fWindow->findChild<QAction*>(QStringLiteral("actToolsColorGroups"))->trigger();
  ASSERT_TRUE(checked);

  const TColorGroups stored = Stored();
  ASSERT_EQ(stored.size(), 5u) << "one removed, one added";
  EXPECT_EQ(stored.front().Name, "Important");
  EXPECT_EQ(stored.back(), (TColorGroup{"Work", 0x332211, TColorGroupKind::Background}));
}

// Remove, then reject: nothing reaches the settings file without OK, so the stored list stays the
// default one.
TEST_F(ColorGroupsDialogTest, CancelKeepsTheStoredList) {
  QTimer::singleShot(0, [&] {
    auto* dialog = fWindow->findChild<TfrmColorGroups*>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QStringLiteral("Remove"))->click();
    dialog->reject();
  });
  fWindow->findChild<QAction*>(QStringLiteral("actToolsColorGroups"))->trigger();
  EXPECT_EQ(Stored(), DefaultColorGroups());
}

} // namespace
} // namespace qs
