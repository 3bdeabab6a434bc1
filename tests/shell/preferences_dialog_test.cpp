// Offscreen test of the preferences window on a real session, data folder and settings file:
// Tools > Preferences opens it; a refused connection limit keeps it open on that field and
// applies nothing; OK puts a proxy and a connection limit in force at once (the next update
// goes through a loopback "proxy", the news list drops its stripes), and a session opened
// again reads them back; Cancel changes nothing; the window's place is stored. Each page is
// saved as a picture (preferences_*.png beside the test program) for review.
#include "shell/preferences_dialog.h"
#include "tests/shell/session_window_test.h"

#include "feeds/news_feed_site.h"
#include "forms/preferences_form.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "session/application_session.h"
#include "settings/current_settings.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"
#include "shell/main_form.h"
#include "shell/news_list_pane.h"
#include "shell/window_notifier.h"
#include "storage/database.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace qs {
namespace {

// One RSS item, served by the loopback server at the feed's full address. A request made through
// an HTTP proxy names the whole address, so this path is only reached by way of the proxy.
constexpr char kFeed[] = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Through the proxy</title><link>http://feeds.example/</link>
<item><title>Carried</title><link>http://feeds.example/1</link><guid>1</guid></item>
</channel></rss>)";

class PreferencesDialogTest : public SessionWindowTest {
protected:
  void SetUp() override {
    SessionWindowTest::SetUp();
    Open(std::nullopt); // the settings of the settings file
  }

  void TearDown() override {
    Close();
    PublishSettings(TConfiguration()); // later tests start from the defaults
  }

  // The main window is built once per test. The menu action then opens the dialog. Failures are
  // reported with EXPECT and a null return, because ASSERT can only be used in functions that
  // return nothing.
  TPreferencesDialog* OpenFromMenu() {
    if (fWindow == nullptr) {
      // The main window stays hidden: painted, it would start the web engine, which cannot
      // start again once an earlier suite of this process has ended its application object.
      fWindow = std::make_unique<TQuillstreamMainForm>(*fSession);
    }
    auto* action = fWindow->findChild<QAction*>(QStringLiteral("actOptionsConfiguration"));
    EXPECT_NE(action, nullptr);
    if (action == nullptr) {
      return nullptr;
    }
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::ALT | Qt::Key_P));
    action->trigger();
    auto* dialog = fWindow->findChild<TPreferencesDialog*>();
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
      // Refusal texts are collected so the test can check their wording and count.
      dialog->ShowError = [this](const QString&, const QString& text) {
        fErrors << text;
      };
    }
    return dialog;
  }

  template <typename TWidget> TWidget* Field(TPreferencesDialog* dialog, TPreference id) {
    // qobject_cast returns null when the preference's widget is of another type. The failure then
    // names the preference's Ident.
    auto* field = qobject_cast<TWidget*>(dialog->Field(id));
    EXPECT_NE(field, nullptr) << Describe(id).Ident;
    return field;
  }

  void Type(TPreferencesDialog* dialog, TPreference id, const QString& text) {
    QLineEdit* edit = Field<QLineEdit>(dialog, id);
    ASSERT_NE(edit, nullptr);
    // A disabled field is a failure here, because typing into it would do nothing and hide the
    // real cause.
    ASSERT_TRUE(edit->isEnabled()) << Describe(id).Ident;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

  static void Press(TPreferencesDialog* dialog, QDialogButtonBox::StandardButton which) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(which), Qt::LeftButton);
  }

  QStringList fErrors;
};

TEST_F(PreferencesDialogTest, ProxyAndConnectionLimitTakeEffectAtOnceAndForGood) {
  test::TLoopbackHttpServer proxy;
  proxy.Serve("http://feeds.example/feed.xml", 200, kFeed, "application/rss+xml");
  auto site = std::make_unique<TNewsFeedSite>();
  site->Guid = TGuid::NewGuid();
  site->Name = "Example";
  site->Url = "http://feeds.example/feed.xml";
  TNodeItem* channel = Roots().Channels().Children().Add(std::move(site));

  TPreferencesDialog* dialog = OpenFromMenu();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Preferences"));
  EXPECT_LE(dialog->width(), 1280);
  EXPECT_LE(dialog->height(), 800);
  for (const std::string& page : TPreferencesForm::Pages()) {
    const QString name = QString::fromStdString(page);
    dialog->ShowPage(name);
    ASSERT_EQ(dialog->CurrentPage(), name);
    QString file = QStringLiteral("preferences_%1.png").arg(name.toLower().replace(' ', '_'));
    // Pages are saved beside the test program. "User Info" becomes preferences_user_info.png.
    dialog->grab().save(QCoreApplication::applicationDirPath() + '/' + file);
  }

  dialog->ShowPage(QStringLiteral("Proxy"));
  QCheckBox* use = Field<QCheckBox>(dialog, TPreference::ProxyUse);
  ASSERT_NE(use, nullptr);
  // The server field stays disabled until Use is checked, which the Space key below does.
  EXPECT_FALSE(Field<QLineEdit>(dialog, TPreference::ProxyServer)->isEnabled());
  use->setFocus();
  QTest::keyClick(use, Qt::Key_Space);
  Type(dialog, TPreference::ProxyServer, QStringLiteral("127.0.0.1"));
  Type(dialog, TPreference::ProxyPort, QString::number(proxy.Port()));
  dialog->ShowPage(QStringLiteral("Connection"));
  // "0" is outside 1 to 50. The dialog is moved back to Proxy before OK, so the check that it
  // returns to Connection shows the refusal leads there.
  Type(dialog, TPreference::ConnectionsNumber, QStringLiteral("0"));
  dialog->ShowPage(QStringLiteral("Proxy"));
  Press(dialog, QDialogButtonBox::Ok);
  EXPECT_EQ(fErrors, QStringList{QStringLiteral("Value must be between 1 and 50")});
  EXPECT_TRUE(dialog->isVisible()) << "a refused field keeps the window open";
  EXPECT_EQ(dialog->CurrentPage(), QStringLiteral("Connection"));
  // Focus must land on the refused field itself, not just on its page.
  EXPECT_EQ(dialog->focusWidget(), dialog->Field(TPreference::ConnectionsNumber));
  EXPECT_FALSE(fSession->Settings().ProxyUse()) << "nothing is applied while a field is refused";
  // No Proxy section in the settings file shows that a refusal writes nothing.
  EXPECT_FALSE(TSettingsStore(ProgramStoreLocation().File).SectionExists("Proxy"));

  Type(dialog, TPreference::ConnectionsNumber, QStringLiteral("12"));
  dialog->ShowPage(QStringLiteral("Reading"));
  QCheckBox* striped = Field<QCheckBox>(dialog, TPreference::StripedNews);
  ASSERT_NE(striped, nullptr);
  // Stripes start on. The click below turns them off, which the main window must pick up once OK
  // is pressed.
  ASSERT_TRUE(fWindow->NewsList()->View()->alternatingRowColors());
  striped->click();
  Press(dialog, QDialogButtonBox::Ok);
  EXPECT_EQ(fErrors.size(), 1);
  // Waiting until no dialog child is left checks that OK deletes the window, not only hides it.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return fWindow->findChild<TPreferencesDialog*>() == nullptr; }, 5000))
      << "OK closes the window";
  EXPECT_TRUE(fSession->Settings().ProxyUse());
  EXPECT_EQ(fSession->Settings().ProxyServer(), "127.0.0.1");
  // The scheduler's options and the published current settings both carry the new values, so they
  // apply without a restart.
  EXPECT_EQ(fSession->Scheduler().Options().ConnectionsNumber, 12);
  EXPECT_EQ(CurrentSettings()->ProxyPort(), std::to_string(proxy.Port()));
  EXPECT_FALSE(fWindow->NewsList()->View()->alternatingRowColors())
      << "the main window took the settings (message 1175)";

  // The next update goes through the proxy.
  fSession->Update({channel});
  // The update is done once the channel is neither updating nor waiting and has unread news. On
  // timeout, the channel's state text is printed.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !channel->IsUpdating() && !channel->IsWaiting() && channel->GetUnreadCount() > 0;
      },
      20000))
      << channel->GetStateText();
  // Exactly one request reached the loopback server under the full address, so the feed came
  // through the proxy.
  EXPECT_EQ(proxy.RequestsFor("http://feeds.example/feed.xml").size(), 1u);

  // The window stood somewhere and says so.
  const TSettingsStore store(ProgramStoreLocation().File);
  EXPECT_TRUE(store.ValueExists("PreferencesForm\\Dimensions", "Width"));

  Close();
  // A session opened again must read the proxy and the limit from the settings file.
  Open(std::nullopt); // the settings of the settings file
  EXPECT_TRUE(fSession->Settings().ProxyUse());
  EXPECT_EQ(fSession->Settings().ProxyServer(), "127.0.0.1");
  EXPECT_EQ(fSession->Settings().ProxyPort(), std::to_string(proxy.Port()));
  EXPECT_EQ(fSession->Settings().ConnectionsNumber(), 12);
}

TEST_F(PreferencesDialogTest, CancelChangesNothingAndAnotherWindowOpensAPage) {
  // The settings are copied before any edit, so after Cancel they can be compared whole.
  const TConfiguration before = fSession->Settings();
  fWindow = std::make_unique<TQuillstreamMainForm>(*fSession); // hidden, as above
  TPreferencesDialog* dialog =
      OpenPreferences(fWindow.get(), *fSession, QStringLiteral("User Info"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(dialog->CurrentPage(), QStringLiteral("User Info"));
  // A second call returns the dialog that is already open and switches it to the page asked for,
  // instead of opening another.
  EXPECT_EQ(OpenPreferences(fWindow.get(), *fSession, QStringLiteral("Proxy")), dialog)
      << "the open window comes forward";
  EXPECT_EQ(dialog->CurrentPage(), QStringLiteral("Proxy"));

  dialog->ShowPage(QStringLiteral("Reading"));
  Type(dialog, TPreference::MarkAsReadDelay, QStringLiteral("9"));
  dialog->ShowPage(QStringLiteral("Proxy"));
  QCheckBox* use = Field<QCheckBox>(dialog, TPreference::ProxyUse);
  ASSERT_NE(use, nullptr);
  use->click();
  // Cancel comes after both a typed delay and a toggled proxy box. Neither may reach the settings
  // or the file.
  Press(dialog, QDialogButtonBox::Cancel);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return fWindow->findChild<TPreferencesDialog*>() == nullptr; }, 5000));
  EXPECT_EQ(fSession->Settings(), before);
  const TSettingsStore store(ProgramStoreLocation().File);
  // Neither section exists in the settings file, so Cancel wrote nothing.
  EXPECT_FALSE(store.SectionExists("General"));
  EXPECT_FALSE(store.SectionExists("Proxy"));
}

} // namespace
} // namespace qs
