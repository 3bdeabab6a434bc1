// Offscreen tests of the smart folder properties window and its condition editor on a real
// session and data folder: File > New Smart Folder makes a smart folder of two conditions
// that shows exactly the matching items and is read back by a session opened again; Cancel
// changes nothing; Properties on a smart folder opens this window, which refuses an empty
// name without taking anything and keeps a narrowed scope. The pages and the condition
// editor are saved as pictures (smart_folder_*.png, condition_*.png in the working folder)
// for review.
#include "shell/smart_folder_dialog.h"
#include "tests/shell/session_window_test.h"

#include "feeds/news_feed_site.h"
#include "forms/smart_folder_editor.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/smart_folder.h"
#include "session/application_session.h"
#include "shell/channel_tree_pane.h"
#include "shell/condition_dialog.h"
#include "shell/main_form.h"
#include "shell/news_list_model.h"
#include "shell/news_list_pane.h"
#include "shell/node_properties_dialog.h"
#include "shell/window_notifier.h"
#include "storage/database.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace qs {
namespace {

// Runs the smart folder properties window and its condition editor against the main window. SetUp
// opens a session and adds channels Alpha and Beta, whose news titles do or do not contain "linux"
// and are read or unread, all received at kReceived. It then saves the channel database. Trigger
// opens the window through the main window's actions and sends its error boxes into fErrors, and a
// callback in RunConditionEditor drives the condition editor. Results are checked in the window's
// news list, in the folder's filter state, and after Reopen.
const TDateTime kReceived = EncodeDateTime({2024, 5, 6, 10, 0, 0, 0});

class SmartFolderDialogTest : public SessionWindowTest {
protected:
  void SetUp() override {
    SessionWindowTest::SetUp();
    Open();
    // Alpha and Beta, each with news about Linux, read and unread, and other news.
    fAlpha = AddChannel(
        "Alpha",
        {{"Linux kernel released", true}, {"Linux tips", false}, {"Cooking with herbs", true}});
    fBeta = AddChannel("Beta", {{"linux on the desktop", true}, {"Gardening", true}});
    TDatabase& database = fSession->Database();
    // The Channels database file is saved so that a reopened session finds both channels.
    database.SaveDatabase(Roots().Channels(), database.DatabaseFileOf(Roots().Channels()), false,
                          false);
  }

  void Reopen() {
    // fSaveAtClose is still false, so Close saves nothing, and the reopened session sees only what
    // was written to disk earlier.
    Close();
    Open();
  }

  TNodeItem* AddChannel(const std::string& name,
                        const std::vector<std::pair<std::string, bool>>& news) {
    auto site = std::make_unique<TNewsFeedSite>();
    site->Guid = TGuid::NewGuid();
    site->Name = name;
    site->Url = "https://example.org/" + name + ".xml";
    auto* channel = Roots().Channels().Children().Add(std::move(site));
    for (const auto& [title, unread] : news) {
      auto item = std::make_shared<TNewsItem>();
      // Each item's MessageId is built from its title, so titles within one channel must differ.
      item->MessageId = "<" + title + ">";
      item->Title = title;
      item->SetFlags(news_flag::kLoaded);
      // The bool marks the item unread.
      channel->AddNews(item, unread, kReceived);
    }
    // The channel's node file is saved so its news survive Reopen.
    fSession->Database().SaveNodeFile(*channel);
    return channel;
  }

  static TSmartFolder* FindSmartFolder(const std::string& name) {
    TSmartFolder* found = nullptr;
    Roots().Views().ForEach(
        [&](TNodeItem& node) {
          if (auto* smart = dynamic_cast<TSmartFolder*>(&node);
              smart != nullptr && smart->Name == name) {
            found = smart;
          }
          // The callback returns false once a folder is found, so a later folder with the same
          // name cannot replace the first match.
          return found == nullptr;
        },
        true);
    return found;
  }

  // Titles lists the titles of the news items the main window's list shows.
  QStringList ListedTitles() const {
    QStringList titles;
    // Only the rows the list model shows are counted. Sorting makes the check independent of the
    // list's order.
    for (const TNewsRow* row : fWindow->NewsList()->Model()->Rows().VisibleRows()) {
      titles << QString::fromStdString(row->Item->Title);
    }
    titles.sort();
    return titles;
  }

  static QStringList MemberTitles(TSmartFolder& folder) {
    // CollectNews gathers the folder's matching items straight from the model, with no window
    // involved.
    TNewsList news(false);
    folder.CollectNews(news, nullptr);
    QStringList titles;
    for (size_t i = 0; i < news.Count(); ++i) {
      titles << QString::fromStdString(news.At(i)->Title);
    }
    titles.sort();
    return titles;
  }

  static QStringList RowTexts(const QTreeWidget* tree) {
    QStringList texts;
    // const_cast is needed because QTreeWidgetItemIterator takes a non-const tree. The iterator
    // visits each parent before its children.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it != nullptr; ++it) {
      int depth = 0;
      for (const QTreeWidgetItem* up = (*it)->parent(); up != nullptr; up = up->parent()) {
        ++depth;
      }
      // Each ancestor adds one dot, so a child of a top-level row reads ".Alpha".
      texts << QString(depth, '.') + (*it)->text(0);
    }
    return texts;
  }

  void ShowMainWindow() {
    fWindow = std::make_unique<TQuillstreamMainForm>(*fSession);
    fWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fWindow.get()));
    fWindow->ChannelTree()->Rebuild();
  }

  TfrmSmartFolderProps* Trigger(const char* action) {
    auto* command = fWindow->findChild<QAction*>(QString::fromLatin1(action));
    EXPECT_NE(command, nullptr) << action;
    if (command == nullptr) {
      return nullptr;
    }
    // Action states are refreshed for the current tab and selection before the action is checked
    // and triggered.
    fWindow->RefreshActions();
    EXPECT_TRUE(command->isEnabled()) << action;
    // trigger returns while the dialog is still open, so the dialog can then be found as a child
    // of the window.
    command->trigger();
    auto* dialog = fWindow->findChild<TfrmSmartFolderProps*>();
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
      // Error texts go to fErrors, so a refused OK can be checked from the test.
      dialog->ShowError = [this](const QString&, const QString& text) {
        fErrors << text;
      };
    }
    return dialog;
  }

  static void Type(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    // All text is selected first so the typed text replaces what the field held.
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

  static void ClickOk(QDialog* dialog) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }

  TNodeItem* fAlpha = nullptr;
  TNodeItem* fBeta = nullptr;
  QStringList fErrors;
};

TEST_F(SmartFolderDialogTest, NewSmartFolderWithTwoConditionsShowsTheMatchingNewsForGood) {
  ShowMainWindow();
  // New smart folders are made on the "Smart Folders" tab.
  fWindow->ChannelTree()->SetTab(TTreeTab::SmartFolders);
  TfrmSmartFolderProps* dialog = Trigger("actSiteNewSmartFolder");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Smart Folder"));
  // A new smart folder looks at every channel: the Channels root alone is checked.
  QTreeWidgetItem* channels = dialog->ScopeTree()->topLevelItem(0);
  EXPECT_EQ(RowTexts(dialog->ScopeTree()), (QStringList{"Channels", ".Alpha", ".Beta"}));
  EXPECT_EQ(channels->checkState(0), Qt::Checked);
  EXPECT_EQ(channels->child(0)->checkState(0), Qt::Unchecked);
  // A picture is saved for each of the three pages.
  for (const char* page : {"General", "Search Scope", "Search Criteria"}) {
    dialog->ShowPage(QString::fromLatin1(page));
    ASSERT_EQ(dialog->CurrentPage(), QString::fromLatin1(page));
    dialog->grab().save(QStringLiteral("smart_folder_new_%1.png")
                            .arg(QString::fromLatin1(page).toLower())
                            .replace(' ', '_'));
  }

  dialog->ShowPage(QStringLiteral("General"));
  Type(dialog->findChild<QLineEdit*>(QStringLiteral("Name")), QStringLiteral("Unread Linux"));

  // The condition editor, filled in as a user would: each step is one opening of it.
  std::vector<std::function<void(TfrmCritEdit&)>> steps = {
      [](TfrmCritEdit& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Condition"));
        editor.findChild<QComboBox*>(QStringLiteral("Field"))->setCurrentIndex(0); // Title
        auto* operators = editor.findChild<QComboBox*>(QStringLiteral("Operator"));
        // The Title field offers eight operators. Index 2 is checked by its text before it is
        // relied on.
        ASSERT_EQ(operators->count(), 8);
        operators->setCurrentIndex(2);
        ASSERT_EQ(operators->currentText(), QStringLiteral("contains (case insensitive)"));
        Type(editor.findChild<QLineEdit*>(QStringLiteral("Text")), QStringLiteral("linux"));
        editor.grab().save(QStringLiteral("condition_text.png"));
      },
      [](TfrmCritEdit& editor) {
        // A number that is refused keeps the editor open on the number box.
        auto* fields = editor.findChild<QComboBox*>(QStringLiteral("Field"));
        // "Age (received)" replaces the Text box with the Number box.
        fields->setCurrentIndex(fields->findText(QStringLiteral("Age (received)")));
        auto* number = editor.findChild<QLineEdit*>(QStringLiteral("Number"));
        ASSERT_TRUE(number->isVisible());
        EXPECT_FALSE(editor.findChild<QLineEdit*>(QStringLiteral("Text"))->isVisible());
        Type(number, QStringLiteral("many"));
        editor.grab().save(QStringLiteral("condition_number.png"));
        auto* buttons = editor.findChild<QDialogButtonBox*>();
        std::vector<QString> shown;
        editor.ShowError = [&](const QString&, const QString& text) {
          shown.push_back(text);
        };
        // OK with "many" shows one error and leaves the editor open with focus on Number. reject
        // then closes it, so this opening adds no condition.
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        ASSERT_EQ(shown,
                  std::vector<QString>{QStringLiteral("'many' is not a valid integer value")});
        EXPECT_TRUE(editor.isVisible());
        EXPECT_TRUE(number->hasFocus());
        editor.reject(); // and nothing is added
      },
      [](TfrmCritEdit& editor) {
        auto* fields = editor.findChild<QComboBox*>(QStringLiteral("Field"));
        // "is unread" needs no value, so the callback's OK adds this condition as it stands.
        fields->setCurrentIndex(fields->findText(QStringLiteral("Message")));
        auto* operators = editor.findChild<QComboBox*>(QStringLiteral("Operator"));
        operators->setCurrentIndex(operators->findText(QStringLiteral("is unread")));
        editor.grab().save(QStringLiteral("condition_status.png"));
      },
  };
  size_t step = 0;
  // Runs each time the window opens the editor. It plays the next step, clicks OK unless the step
  // already closed the editor, and returns whether the editor was accepted.
  dialog->RunConditionEditor = [&](TfrmCritEdit& editor) {
    editor.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor));
    steps.at(step++)(editor);
    if (editor.isVisible()) {
      ClickOk(&editor);
    }
    return editor.result() == QDialog::Accepted;
  };
  dialog->ShowPage(QStringLiteral("Search Criteria"));
  auto* add = dialog->findChild<QAction*>(QStringLiteral("actAdd"));
  // There are three openings, but the second one is rejected, so two conditions are added.
  for (size_t i = 0; i < steps.size(); ++i) {
    dialog->ConditionTree()->clearSelection(); // each condition goes into the top block
    add->trigger();
  }
  EXPECT_EQ(step, steps.size());

  // The top block becomes "Match all conditions" through its drop-down in place.
  QTreeWidget* conditions = dialog->ConditionTree();
  // Editing the top block row opens a BlockChoice drop-down in place, which starts at "Match any
  // condition".
  conditions->setCurrentItem(conditions->topLevelItem(0));
  dialog->findChild<QAction*>(QStringLiteral("actEdit"))->trigger();
  auto* choice = conditions->findChild<QComboBox*>(QStringLiteral("BlockChoice"));
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->currentText(), QStringLiteral("Match any condition"));
  choice->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, the user signal the editor reacts to, so the signal
  // is emitted by hand. processEvents then lets the change finish.
  emit choice->activated(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(RowTexts(conditions),
            (QStringList{"Match all conditions", ".Title contains (case insensitive) \"linux\"",
                         ".Message is unread"}));
  dialog->grab().save(QStringLiteral("smart_folder_new_conditions.png"));

  // OK with a name and two conditions creates the folder under Views and saves its node file, so
  // it is not Modified.
  ClickOk(dialog);
  EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
  TSmartFolder* created = FindSmartFolder("Unread Linux");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Parent(), &Roots().Views());
  EXPECT_FALSE(created->Modified()) << "OK saved its node file";
  // The window shows the new smart folder with exactly its news.
  EXPECT_EQ(fWindow->ChannelTree()->Tab(), TTreeTab::SmartFolders);
  EXPECT_EQ(fWindow->ChannelTree()->SelectedNode(), created);
  // Matching means unread and titled with "linux" in any case. "Linux tips" is read, and Cooking
  // and Gardening lack the word, which leaves these two.
  EXPECT_EQ(ListedTitles(), (QStringList{"Linux kernel released", "linux on the desktop"}));
  fWindow->grab().save(QStringLiteral("smart_folder_main_window.png"));

  // Reopen drops the in-memory model, so the folder has to come back from disk with the Channels
  // root as its scope, all conditions required, and two conditions.
  Reopen();
  TSmartFolder* read = FindSmartFolder("Unread Linux");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Populate, TPopulate::Tree);
  EXPECT_TRUE(read->Syndicate);
  const auto state = read->Filter().State();
  EXPECT_EQ(state->Sources, std::vector<TNodeItem*>{&Roots().Channels()});
  EXPECT_TRUE(state->And);
  ASSERT_EQ(state->Conditions.Count(), 2u);
  EXPECT_EQ(state->Conditions.At(0).T, 0x10002);
  EXPECT_EQ(state->Conditions.At(0).P1, "linux");
  EXPECT_EQ(state->Conditions.At(1).T, 0x40001);
  EXPECT_EQ(MemberTitles(*read), (QStringList{"Linux kernel released", "linux on the desktop"}));
}

TEST_F(SmartFolderDialogTest, PropertiesOfASmartFolderCancelChangesNothingOkKeepsTheScope) {
  // The folder is built straight in the model with the Channels scope and one condition on
  // "linux", then saved as a node file and in the Views database.
  auto made = CreateUntitledSmartFolder(Roots().Channels(), kReceived);
  made->Name = "Linux";
  made->Filter().AddCondition(TFilterCriteria(0x10002, "linux"));
  TSmartFolder* smart = Roots().Views().Children().Add(std::move(made));
  TDatabase& database = fSession->Database();
  database.SaveNodeFile(*smart);
  database.SaveDatabase(Roots().Views(), database.DatabaseFileOf(Roots().Views()), false, false);
  // With no unread condition, all three "linux" titles match, "Linux tips" included.
  EXPECT_EQ(MemberTitles(*smart),
            (QStringList{"Linux kernel released", "Linux tips", "linux on the desktop"}));

  ShowMainWindow();
  fWindow->ChannelTree()->SetTab(TTreeTab::SmartFolders);
  // A new smart folder cancelled is not added.
  TfrmSmartFolderProps* dialog = Trigger("actSiteNewSmartFolder");
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FindSmartFolder("Untitled"), nullptr);

  ASSERT_TRUE(fWindow->ChannelTree()->Select(smart));
  dialog = Trigger("actSiteProps");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Smart Folder Properties"));
  // The folder's schedule, actions and notifications are those of every node.
  dialog->findChild<QPushButton*>(QStringLiteral("Actions"))->click();
  auto* actions = dialog->findChild<TNodePropertiesDialog*>();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(actions));
  EXPECT_EQ(actions->CurrentPage(), QStringLiteral("Actions"));
  actions->reject();
  Type(dialog->findChild<QLineEdit*>(QStringLiteral("Name")), QStringLiteral("Changed"));
  // The name is changed, the whole scope is unchecked and the only condition is removed. Then
  // Cancel must leave the name, scope, condition and unmodified state as they were.
  dialog->findChild<QPushButton*>(QStringLiteral("UnselectAll"))->click();
  QTreeWidget* conditions = dialog->ConditionTree();
  conditions->setCurrentItem(conditions->topLevelItem(0)->child(0));
  dialog->findChild<QAction*>(QStringLiteral("actRemove"))->trigger();
  EXPECT_EQ(RowTexts(conditions), QStringList{"Match any condition"});
  dialog->reject();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(smart->Name, "Linux");
  EXPECT_FALSE(smart->Modified());
  EXPECT_EQ(smart->Filter().State()->Sources, std::vector<TNodeItem*>{&Roots().Channels()});
  EXPECT_EQ(smart->Filter().State()->Conditions.Count(), 1u);

  // The scope narrowed to Beta, through the check boxes; a name left empty is refused first.
  ASSERT_TRUE(fWindow->ChannelTree()->Select(smart));
  dialog = Trigger("actSiteProps");
  ASSERT_NE(dialog, nullptr);
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("Name"));
  // The name is emptied while the scope is narrowed to Beta. OK has to refuse on the name before
  // taking the scope.
  name->clear();
  dialog->ShowPage(QStringLiteral("Search Scope"));
  dialog->findChild<QPushButton*>(QStringLiteral("UnselectAll"))->click();
  QTreeWidgetItem* root = dialog->ScopeTree()->topLevelItem(0);
  EXPECT_EQ(root->checkState(0), Qt::Unchecked);
  // child(1) is Beta because the scope rows follow the Channels order, Alpha then Beta.
  QTreeWidgetItem* beta = root->child(1);
  ASSERT_EQ(beta->text(0), QStringLiteral("Beta"));
  beta->setCheckState(0, Qt::Checked);
  dialog->grab().save(QStringLiteral("smart_folder_scope.png"));
  ClickOk(dialog);
  // The refusal switches to the General page, puts focus on Name, and leaves the folder's sources
  // at Channels.
  EXPECT_EQ(fErrors, QStringList{QStringLiteral("The smart folder needs a name.")});
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->CurrentPage(), QStringLiteral("General"));
  EXPECT_TRUE(name->hasFocus());
  EXPECT_EQ(smart->Filter().State()->Sources, std::vector<TNodeItem*>{&Roots().Channels()})
      << "nothing is taken while the name is refused";
  Type(name, QStringLiteral("Linux"));
  fErrors.clear();
  ClickOk(dialog);
  EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
  // Only Beta's "linux" item is listed now. It happens to be unread, but this folder has no unread
  // condition.
  EXPECT_EQ(ListedTitles(), QStringList{"linux on the desktop"});

  // After reopening, the scope reads back as Beta alone, and the folder holds only Beta's "linux"
  // item.
  Reopen();
  TSmartFolder* read = FindSmartFolder("Linux");
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Filter().State()->Sources.size(), 1u);
  EXPECT_EQ(read->Filter().State()->Sources.front()->Name, "Beta");
  EXPECT_EQ(MemberTitles(*read), QStringList{"linux on the desktop"});
}

} // namespace
} // namespace qs
