// Offscreen tests of shortcut sets on real QActions: stored shortcuts loaded into a window's
// actions (and firing there), the "Edit Shortcuts" window marking two actions given one key
// and applying and saving on OK, Cancel changing nothing, and a closed window's set left out.
#include "shell/shortcut_editor_dialog.h"

#include "tests/shell/offscreen_application.h"

#include "settings/settings_store.h"
#include "shell/action_shortcuts.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace qs {
namespace {

// Runs the shortcut loading code and the "Edit Shortcuts" window against a plain QWidget whose
// QActions carry object names, an optional "category" property and default keys. Each test writes
// entries under kKey in a settings store in its own temp folder. It then calls Register, which
// ties the window's actions to the main-form set and applies what the store holds, and then opens
// the modal editor through Edit. Results are read back from the actions' shortcuts and from the
// store, so Register must run before Edit.
constexpr std::string_view kKey = kMainFormShortcuts.Key;

// Members are built in declaration order, so fFolder exists before fStore takes its path. fWindow
// is the QObject parent of every action, so the actions are freed with it after each test.
class ShortcutEditorDialogTest : public ::testing::Test {
protected:
  // The offscreen application has to exist before the fixture builds any QWidget or QAction, so it
  // starts once for the whole suite rather than in SetUp.
  static void SetUpTestSuite() { StartOffscreenApplication(); }

  void SetUp() override {
    // Four actions in a fixed order: two in File, one in View that has two keys, and About with no
    // category at all.
    fNew = AddAction("actFileNew", "File", "&New", {QKeySequence(Qt::CTRL | Qt::Key_N)});
    fOpen = AddAction("actFileOpen", "File", "&Open...", {QKeySequence(Qt::CTRL | Qt::Key_O)});
    // Next has a second key, so the Secondary column has a value (Space) to show and later to
    // restore.
    fNext = AddAction("actViewNext", "View", "&Next",
                      {QKeySequence(Qt::Key_F6), QKeySequence(Qt::Key_Space)});
    // An empty category means About gets no "category" property. The load test expects its stored
    // F2 to be ignored and its default F1 kept.
    fAbout = AddAction("actHelpAbout", "", "&About", {QKeySequence(Qt::Key_F1)});
  }

  QAction* AddAction(const char* name, const char* category, const char* text,
                     const QList<QKeySequence>& keys) {
    // The window owns the action as its parent, and addAction also puts it in fWindow->actions(),
    // which is the list Register hands over.
    auto* action = new QAction(QString::fromUtf8(text), fWindow.get());
    action->setObjectName(QString::fromUtf8(name));
    // An empty category string leaves the property unset rather than setting it to an empty
    // QString.
    if (*category != '\0') {
      action->setProperty("category", QString::fromUtf8(category));
    }
    // setShortcuts keeps list order: the first key is the primary shortcut and the second is the
    // secondary, as the editor columns and the stored "primary;secondary" text show.
    action->setShortcuts(keys);
    fWindow->addAction(action);
    return action;
  }

  // Takes the window's action list as it stands at this call and applies whatever fStore already
  // holds under kKey.
  void Register() { RegisterAndLoadShortcuts(kMainFormShortcuts, fWindow->actions(), fStore); }

  // Edit opens the editor over the window and drives it once it shows (it is modal).
  bool Edit(const std::function<void(TfrmShortcutEditor&)>& drive) {
    // EditShortcuts blocks inside the dialog's own event loop, so the driving code is queued on a
    // zero-delay timer and runs only once that loop is running and the dialog exists as a child of
    // fWindow.
    bool driven = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = fWindow->findChild<TfrmShortcutEditor*>();
      // A failed ASSERT here returns only from the lambda, which leaves driven false, so the
      // EXPECT after EditShortcuts reports it.
      ASSERT_NE(dialog, nullptr);
      drive(*dialog);
      driven = true;
    });
    // The lambda's reference captures point to locals of this frame, and they stay alive while
    // EditShortcuts runs the modal loop in which the timer fires. The result is whether the dialog
    // was accepted.
    const bool accepted = EditShortcuts(fWindow.get(), fStore);
    EXPECT_TRUE(driven);
    return accepted;
  }

  // The tests look rows up by the caption without its mnemonic ("New" for "&New"), so a row's Text
  // holds the caption with the ampersand removed.
  static size_t RowOf(TfrmShortcutEditor& dialog, std::string_view caption) {
    const auto& rows = dialog.Editor().Rows();
    for (size_t row = 0; row < rows.size(); ++row) {
      if (rows[row].Text == caption) {
        return row;
      }
    }
    // A missing row records a failure but still returns row 0, so the caller keeps running against
    // the first row instead of indexing out of range.
    ADD_FAILURE() << "no row " << caption;
    return 0;
  }

  // Press gives an action row's cell keys the way a user does: the cell focused, Enter
  // opens the hot-key field, and the key pressed in it is taken at once.
  static void Press(TfrmShortcutEditor& dialog, std::string_view caption, int column,
                    QKeyCombination keys) {
    QTreeWidget* tree = dialog.Tree();
    // The column chooses which cell is current. The tests pass ActionColumn for New and then see
    // the Primary column change, so editing from the action cell sets the primary key.
    tree->setCurrentItem(dialog.ItemOf(RowOf(dialog, caption)), column);
    // Enter on a focused action row opens the in-place QKeySequenceEdit named ShortcutEdit.
    // Without that editor the ASSERT below stops this helper.
    QTest::keyClick(tree, Qt::Key_Return);
    auto* edit = tree->findChild<QKeySequenceEdit*>(QStringLiteral("ShortcutEdit"));
    ASSERT_NE(edit, nullptr) << "Enter starts editing " << caption;
    // One key click completes the sequence. The field then removes itself through a deferred
    // delete, and flushing those deletes is what lets the following check find no editor left.
    QTest::keyClick(edit, keys.key(), keys.keyboardModifiers());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tree->findChild<QKeySequenceEdit*>(QStringLiteral("ShortcutEdit")), nullptr);
  }

  static QStringList Texts(const QAction* action) {
    QStringList texts;
    for (const QKeySequence& keys : action->shortcuts()) {
      // PortableText gives the locale-independent spelling, such as "Ctrl+Shift+O", which is the
      // same form the store and the expectations use.
      texts << keys.toString(QKeySequence::PortableText);
    }
    return texts;
  }

  // This temp folder holds settings.ini; the store reads from and writes to it.
  test::TempDir fFolder;
  TSettingsStore fStore{fFolder.Path() / "settings.ini"};
  std::unique_ptr<QWidget> fWindow = std::make_unique<QWidget>();
  // These four point into fWindow's children. They are set in SetUp and stay valid until the
  // fixture is destroyed.
  QAction* fNew;
  QAction* fOpen;
  QAction* fNext;
  QAction* fAbout;
};

// KeySequenceOf parses stored text and ShortcutText prints it back. Case is normalised
// ("ctrl+shift+n" gives "Ctrl+Shift+N"), and punctuation keys survive, including "+" itself in
// "Ctrl++". Any text that cannot be fully parsed gives an empty result, and so does an empty text.
TEST_F(ShortcutEditorDialogTest, QtReadsStoredTextsOrGivesNoShortcut) {
  const struct {
    const char* Stored;
    const char* Read;
  } cases[] = {{"F9", "F9"},         {"ctrl+shift+n", "Ctrl+Shift+N"},
               {"Ctrl+;", "Ctrl+;"}, {"Ctrl++", "Ctrl++"},
               {"Bogus+Key", ""},    {"Ctrl+NoSuchKey", ""},
               {"Ctrl+", ""},        {"", ""}};
  // The stored text is streamed with each failure, so a failing case names its own input.
  for (const auto& c : cases) {
    EXPECT_EQ(ShortcutText(KeySequenceOf(c.Stored)), c.Read) << c.Stored;
  }
}

TEST_F(ShortcutEditorDialogTest, StoredShortcutsAreLoadedIntoTheActions) {
  // In the stored "primary;secondary" form, ";F9" leaves the primary empty and puts F9 second. The
  // action ends up with F9 as its only shortcut, and the default Ctrl+N is gone.
  fStore.WriteString(kKey, "actFileNew", ";F9");
  // The unreadable primary counts as none, so only Ctrl+Shift+O is left. When saved, it moves to
  // the first slot as "Ctrl+Shift+O;".
  fStore.WriteString(kKey, "actFileOpen", "Bogus+Key;Ctrl+Shift+O");
  // This name differs from actViewNext only in case and is still applied. With no ";" the
  // secondary slot is stored as none, so the default Space is dropped.
  fStore.WriteString(kKey, "ACTVIEWNEXT", "ctrl+shift+n");
  // About's stored F2 is not applied, and actNothing matches no action at all.
  fStore.WriteString(kKey, "actHelpAbout", "F2;");
  fStore.WriteString(kKey, "actNothing", "F3;");
  Register();
  EXPECT_EQ(Texts(fNew), QStringList{QStringLiteral("F9")});
  EXPECT_EQ(Texts(fOpen), QStringList{QStringLiteral("Ctrl+Shift+O")})
      << "the primary shortcut Qt cannot read is none";
  EXPECT_EQ(Texts(fNext), QStringList{QStringLiteral("Ctrl+Shift+N")})
      << "the secondary shortcut is the stored one: none";
  EXPECT_EQ(Texts(fAbout), QStringList{QStringLiteral("F1")}) << "not in the set";

  // OK without a change writes what the actions have, in Qt's own form.
  EXPECT_TRUE(Edit([](TfrmShortcutEditor& dialog) { dialog.accept(); }));
  EXPECT_EQ(fStore.ReadValueNames(kKey),
            (std::vector<std::string>{"actFileNew", "actFileOpen", "actViewNext"}));
  EXPECT_EQ(fStore.ReadString(kKey, "actFileOpen", ""), "Ctrl+Shift+O;");
  EXPECT_EQ(fStore.ReadString(kKey, "actViewNext", ""), "Ctrl+Shift+N;");
}

TEST_F(ShortcutEditorDialogTest, TwoActionsGivenF9AreMarkedAndOkAppliesAndSaves) {
  // Nothing is stored first, so every action starts with its default keys.
  Register();
  EXPECT_TRUE(Edit([&](TfrmShortcutEditor& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Shortcuts"));
    EXPECT_TRUE(dialog.Tree()->alternatingRowColors());
    // Only the main-form set is registered, so the tree has exactly one top-level item.
    EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 1) << "one set: the main window's";
    QTreeWidgetItem* newItem = dialog.ItemOf(RowOf(dialog, "New"));
    QTreeWidgetItem* nextItem = dialog.ItemOf(RowOf(dialog, "Next"));
    EXPECT_EQ(nextItem->text(TfrmShortcutEditor::SecondaryColumn), QStringLiteral("Space"));

    // F9 goes to New from its action cell, and the check below shows it landing in the Primary
    // column. No other action has F9 yet, so no tooltip appears.
    Press(dialog, "New", TfrmShortcutEditor::ActionColumn, Qt::Key_F9);
    EXPECT_EQ(newItem->text(TfrmShortcutEditor::PrimaryColumn), QStringLiteral("F9"));
    EXPECT_TRUE(newItem->toolTip(0).isEmpty()) << "no conflict yet";
    // Giving Next the same F9 marks both rows red, with a tooltip that names the other action. The
    // label below the tree shows the conflict of the current row, which is Next.
    Press(dialog, "Next", TfrmShortcutEditor::PrimaryColumn, Qt::Key_F9);
    EXPECT_EQ(newItem->toolTip(0), QStringLiteral("Conflict with 'Next'"));
    EXPECT_EQ(nextItem->toolTip(TfrmShortcutEditor::PrimaryColumn),
              QStringLiteral("Conflict with 'New'"));
    EXPECT_EQ(newItem->foreground(0).color(), QColor(Qt::red));
    EXPECT_EQ(nextItem->foreground(0).color(), QColor(Qt::red));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Conflict"))->text(),
              QStringLiteral("Conflict with 'New'"))
        << "the focused row's conflict shows below the tree";
    // Ctrl+F5 fills Open's empty secondary slot and leaves Ctrl+O as primary.
    Press(dialog, "Open...", TfrmShortcutEditor::SecondaryColumn, Qt::CTRL | Qt::Key_F5);

    // Saves a picture of the dialog in the working folder.
    dialog.grab().save(QStringLiteral("shortcut_editor.png"));

    // The category and set rows cannot be edited: Enter closes them.
    dialog.Tree()->setCurrentItem(newItem->parent());
    QTest::keyClick(dialog.Tree(), Qt::Key_Return);
    EXPECT_EQ(dialog.Tree()->findChild<QKeySequenceEdit*>(), nullptr);
    EXPECT_FALSE(newItem->parent()->isExpanded());
    EXPECT_TRUE(dialog.isVisible()) << "Enter in the tree is not OK";
    // With a category row current, Restore default is disabled.
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("RestoreDefault"))->isEnabled());
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  }));
  // A conflict does not stop OK: New and Next both keep F9.
  EXPECT_EQ(Texts(fNew), QStringList{QStringLiteral("F9")}) << "conflicts do not block OK";
  EXPECT_EQ(Texts(fNext), (QStringList{QStringLiteral("F9"), QStringLiteral("Space")}));
  EXPECT_EQ(Texts(fOpen), (QStringList{QStringLiteral("Ctrl+O"), QStringLiteral("Ctrl+F5")}));

  // Save writes the file to disk. A second store opened on the same path proves the values were
  // written and not only held in memory.
  fStore.Save();
  const TSettingsStore saved(fStore.Path());
  EXPECT_EQ(saved.ReadValueNames(kKey),
            (std::vector<std::string>{"actFileNew", "actFileOpen", "actViewNext"}));
  // New has F9 as primary and no secondary, which is written as "F9;". Open and Next keep both of
  // their slots.
  EXPECT_EQ(saved.ReadString(kKey, "actFileNew", ""), "F9;");
  EXPECT_EQ(saved.ReadString(kKey, "actFileOpen", ""), "Ctrl+O;Ctrl+F5");
  EXPECT_EQ(saved.ReadString(kKey, "actViewNext", ""), "F9;Space");
}

TEST_F(ShortcutEditorDialogTest, RestoreDefaultAndCancel) {
  // New's stored F9 is loaded by Register, so giving Next F9 later conflicts with it.
  fStore.WriteString(kKey, "actFileNew", "F9;");
  Register();
  EXPECT_FALSE(Edit([&](TfrmShortcutEditor& dialog) {
    const size_t next = RowOf(dialog, "Next");
    QTreeWidgetItem* nextItem = dialog.ItemOf(next);
    dialog.Tree()->setCurrentItem(nextItem, TfrmShortcutEditor::SecondaryColumn);
    // Delete on the current cell clears only that slot, here Next's secondary Space.
    QTest::keyClick(dialog.Tree(), Qt::Key_Delete);
    EXPECT_EQ(nextItem->text(TfrmShortcutEditor::SecondaryColumn), QString()) << "cleared";
    Press(dialog, "Next", TfrmShortcutEditor::PrimaryColumn, Qt::Key_F9);
    ASSERT_TRUE(dialog.Editor().IsConflicting(next));

    auto* restore = dialog.findChild<QPushButton*>(QStringLiteral("RestoreDefault"));
    ASSERT_TRUE(restore->isEnabled());
    // Restore default puts back both of Next's default keys, F6 and Space. That also ends the
    // conflict with New and clears the tooltip.
    restore->click();
    EXPECT_EQ(nextItem->text(TfrmShortcutEditor::PrimaryColumn), QStringLiteral("F6"));
    EXPECT_EQ(nextItem->text(TfrmShortcutEditor::SecondaryColumn), QStringLiteral("Space"));
    EXPECT_FALSE(dialog.Editor().IsConflicting(next));
    EXPECT_TRUE(nextItem->toolTip(0).isEmpty());

    // This edit goes straight to the model without the UI, so Cancel has to discard it as well.
    dialog.Editor().SetShortcut(RowOf(dialog, "Open..."), TShortcutSlot::Primary, "F12");
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  }));
  // After Cancel, nothing is applied or written. The actions keep what Register gave them, and the
  // store keeps only the one entry written before.
  EXPECT_EQ(Texts(fNew), QStringList{QStringLiteral("F9")});
  EXPECT_EQ(Texts(fOpen), QStringList{QStringLiteral("Ctrl+O")});
  EXPECT_EQ(Texts(fNext), (QStringList{QStringLiteral("F6"), QStringLiteral("Space")}));
  EXPECT_EQ(fStore.ReadValueNames(kKey), std::vector<std::string>{"actFileNew"});
}

TEST_F(ShortcutEditorDialogTest, ALoadedShortcutTriggersItsAction) {
  fStore.WriteString(kKey, "actFileNew", ";F9");
  Register();
  int triggered = 0;
  QObject::connect(fNew, &QAction::triggered, [&] { ++triggered; });
  // The window is shown and made active because QAction shortcuts use the window context by
  // default, and key clicks only reach them in the active window.
  fWindow->show();
  QApplication::setActiveWindow(fWindow.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(fWindow.get()));
  // Ctrl+N was New's default, but the stored ";F9" replaced it, so this click triggers nothing.
  QTest::keyClick(fWindow.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(triggered, 0) << "the default shortcut was replaced";
  QTest::keyClick(fWindow.get(), Qt::Key_F9);
  EXPECT_EQ(triggered, 1);
}

TEST_F(ShortcutEditorDialogTest, AClosedWindowsSetIsLeftOut) {
  // A second window with its own set is registered before the main-form set. While that window
  // exists, the editor shows both sets.
  auto download = std::make_unique<QWidget>();
  // The Start action's parent is download, so resetting download destroys Start as well.
  auto* start = new QAction(QStringLiteral("&Start"), download.get());
  start->setObjectName(QStringLiteral("actStart"));
  start->setProperty("category", QStringLiteral("Downloads"));
  start->setShortcut(QKeySequence(Qt::Key_F9));
  RegisterAndLoadShortcuts(kDownloadManagerShortcuts, {start}, fStore);
  Register();
  EXPECT_TRUE(Edit([](TfrmShortcutEditor& dialog) {
    QStringList sets;
    for (int set = 0; set < dialog.Tree()->topLevelItemCount(); ++set) {
      sets << dialog.Tree()->topLevelItem(set)->text(0);
    }
    // The sets are sorted before the check, so the order of the top-level items does not matter.
    sets.sort();
    EXPECT_EQ(sets, (QStringList{QStringLiteral("Download Manager"), QStringLiteral("Main Form")}));
    // New and Start can both hold F9 because conflicts are only checked within one set.
    dialog.Editor().SetShortcut(RowOf(dialog, "New"), TShortcutSlot::Primary, "F9");
    EXPECT_FALSE(dialog.Editor().IsConflicting(RowOf(dialog, "New")))
        << "the same key in another set";
    dialog.Editor().SetShortcut(RowOf(dialog, "Start"), TShortcutSlot::Primary, "F10");
    dialog.accept();
  }));
  EXPECT_EQ(fStore.ReadString(kDownloadManagerShortcuts.Key, "actStart", ""), "F10;");

  // Once the window is destroyed its set leaves the editor, but OK does not erase the set's stored
  // entry.
  download.reset();
  EXPECT_TRUE(Edit([](TfrmShortcutEditor& dialog) {
    ASSERT_EQ(dialog.Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.Tree()->topLevelItem(0)->text(0), QStringLiteral("Main Form"));
    dialog.accept();
  }));
  EXPECT_EQ(fStore.ReadString(kDownloadManagerShortcuts.Key, "actStart", ""), "F10;")
      << "the closed window's stored shortcuts stay";
}

} // namespace
} // namespace qs
