// Tests of the preferences window's logic: the table reaches only preferences that are saved,
// each once, on a page of the list; the controls show the settings (inverted boxes, scaled
// numbers, ports as text); the enabling rules; the number-field messages; and Accept, which
// writes only what changed and nothing at all when a field is refused.
#include "forms/preferences_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace qs {
namespace {

using P = TPreference;

TEST(PreferencesFormTest, EveryControlEditsASavedPreferenceOnceOnAListedPage) {
  const std::vector<std::string>& pages = TPreferencesForm::Pages();
  std::set<std::string> used;
  std::set<P> seen;
  for (const TPreferenceControl& row : TPreferencesForm::Controls()) {
    SCOPED_TRACE(Describe(row.Id).Ident);
    EXPECT_TRUE(seen.insert(row.Id).second) << "shown twice";
    // A read-only preference would not be written by SaveSettings: its change would be lost.
    EXPECT_NE(Describe(row.Id).Use, TPreferenceUse::kReadOnly);
    EXPECT_NE(std::ranges::find(pages, std::string(row.Page)), pages.end());
    used.insert(row.Page);
    if (row.EnabledBy) {
      EXPECT_TRUE(TPreferencesForm::Shows(*row.EnabledBy));
    }
  }
  EXPECT_EQ(used.size(), pages.size()) << "a page without controls";
}

TEST(PreferencesFormTest, ShowsTheSettings) {
  TConfiguration settings;
  settings.SetDoNotDownloadFavicon(true);
  settings.SetConnectionTimeout(60500);
  settings.SetProxyPort(" 8080 ");
  settings.SetOnNewsDblClick(17); // not one of the choices
  settings.SetDownloadScheduleSkipDays(0x41);
  const TPreferencesForm form(settings, {"Quillstream.qsxsl"});
  EXPECT_FALSE(form.Checked(P::DoNotDownloadFavicon)) << "\"Load the channels' icons\"";
  EXPECT_TRUE(form.Checked(P::DisableAutomaticChecking));
  EXPECT_EQ(form.Text(P::ConnectionTimeout), "61");
  EXPECT_EQ(form.Text(P::ConnectionsNumber), "5");
  EXPECT_EQ(form.Text(P::ProxyPort), "8080");
  EXPECT_EQ(form.Choice(P::OnNewsDblClick), -1);
  EXPECT_EQ(form.Choice(P::DownloadScheduleSkipDays), 0x41);
  EXPECT_EQ(form.StyleIndex(), 0);
}

TEST(PreferencesFormTest, EnablingFollowsTheBoxesAndChoices) {
  struct TCase {
    const char* Name;
    void (*Change)(TPreferencesForm&);
    P Control;
    bool Enabled;
  };
  const TCase cases[] = {
      {"proxy off", [](TPreferencesForm&) {}, P::ProxyServer, false},
      {"proxy on", [](TPreferencesForm& f) { f.SetChecked(P::ProxyUse, true); }, P::ProxyServer,
       true},
      {"login without proxy", [](TPreferencesForm& f) { f.SetChecked(P::ProxyLogin, true); },
       P::ProxyUsername, false},
      {"proxy and login",
       [](TPreferencesForm& f) {
         f.SetChecked(P::ProxyUse, true);
         f.SetChecked(P::ProxyLogin, true);
       },
       P::ProxyPassword, true},
      {"FTP follows its own box", [](TPreferencesForm& f) { f.SetChecked(P::ProxyUse, true); },
       P::FtpProxyServer, false},
      {"internal download manager", [](TPreferencesForm&) {}, P::DownloadManagerCommand, false},
      {"external download manager", [](TPreferencesForm& f) { f.SetChoice(P::DownloadManager, 1); },
       P::DownloadManagerCommand, true},
      {"fixed playlist name without playlists",
       [](TPreferencesForm& f) { f.SetChoice(P::PodcastPlaylist, 1); }, P::PodcastPlaylistName,
       false},
      {"fixed playlist name",
       [](TPreferencesForm& f) {
         f.SetChecked(P::PodcastAddToPlaylist, true);
         f.SetChoice(P::PodcastPlaylist, 1);
       },
       P::PodcastPlaylistName, true},
      {"pop-up off", [](TPreferencesForm& f) { f.SetChecked(P::BalloonEnabled, false); },
       P::BalloonTimeout, false},
      {"no animation", [](TPreferencesForm& f) { f.SetChecked(P::AnimateTray, false); },
       P::AnimateKind, false},
      {"desktop ticker colours",
       [](TPreferencesForm& f) { f.SetChecked(P::TickerIndColors, false); }, P::TickerBack, false},
      {"always enabled", [](TPreferencesForm&) {}, P::ConnectionsNumber, true},
  };
  for (const TCase& c : cases) {
    TPreferencesForm form(TConfiguration(), {});
    c.Change(form);
    EXPECT_EQ(form.Enabled(c.Control), c.Enabled) << c.Name;
  }
}

TEST(PreferencesFormTest, RefusedNumbersNameTheFieldAndItsPage) {
  struct TCase {
    P Control;
    const char* Text;
    const char* Message;
    const char* Page;
  };
  const TCase cases[] = {
      {P::ConnectionsNumber, "0", "Value must be between 1 and 50", "Connection"},
      {P::ConnectionsNumber, "51", "Value must be between 1 and 50", "Connection"},
      {P::ConnectionsNumber, "five", "'five' is not a valid integer value", "Connection"},
      {P::ConnectionsNumber, "", "Enter a number between 1 and 50", "Connection"},
      {P::ConnectionTimeout, "3601", "Value must be between 1 and 3600", "Connection"},
      {P::MarkAsReadDelay, "-1", "Value must not be negative", "Reading"},
      {P::MarkAsReadDelay, "99999999999", "'99999999999' is not a valid integer value", "Reading"},
      {P::DeletedNewsStoreDays, "1.5", "'1.5' is not a valid integer value", "Updates"},
      {P::ChannelsFontSize, "200", "Value must be between 6 and 72", "Appearance"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TPreferencesForm form(TConfiguration(), {});
    form.SetText(c.Control, c.Text);
    TConfiguration settings;
    const auto error = form.Accept(settings);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Field, c.Control);
    EXPECT_EQ(error->Message, c.Message);
    EXPECT_EQ(error->Page, c.Page);
  }
}

TEST(PreferencesFormTest, ProxyPortMayBeEmptyButNotOutOfRange) {
  struct TCase {
    const char* Port;
    const char* Stored; // nullptr: refused
  };
  for (const TCase& c : {TCase{"", ""}, TCase{" 3128 ", "3128"}, TCase{"0", nullptr},
                         TCase{"65536", nullptr}, TCase{"http", nullptr}}) {
    SCOPED_TRACE(c.Port);
    TPreferencesForm form(TConfiguration(), {});
    form.SetChecked(P::ProxyUse, true);
    form.SetText(P::ProxyServer, "proxy.example");
    form.SetText(P::ProxyPort, c.Port);
    TConfiguration settings;
    const auto error = form.Accept(settings);
    if (c.Stored == nullptr) {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->Field, P::ProxyPort);
      EXPECT_FALSE(settings.ProxyUse()) << "nothing is written while a field is refused";
    } else {
      ASSERT_FALSE(error.has_value()) << error->Message;
      EXPECT_EQ(settings.ProxyPort(), c.Stored);
    }
  }
}

TEST(PreferencesFormTest, AcceptWritesWhatChangedAndKeepsWhatWasLeft) {
  TConfiguration stored;
  stored.SetConnectionTimeout(60500); // shown rounded as 61 seconds
  stored.SetQuickViewStyle("Gone.qsxsl");
  stored.SetOnNewsDblClick(17);
  TPreferencesForm form(stored, {"Quillstream.qsxsl", "Dark.qsxsl"});
  EXPECT_EQ(form.StyleIndex(), -1);

  TConfiguration untouched = stored;
  ASSERT_FALSE(form.Accept(untouched).has_value());
  EXPECT_EQ(untouched, stored) << "OK without changes changes nothing";

  form.SetChecked(P::ProxyUse, true);
  form.SetText(P::ProxyServer, "127.0.0.1");
  form.SetText(P::ProxyPort, "3128");
  form.SetText(P::ConnectionsNumber, "12");
  form.SetChecked(P::DoNotDownloadFavicon, false); // "Load the channels' icons" unticked
  form.SetChecked(P::DisableAutomaticChecking, false);
  form.SetChoice(P::DownloadScheduleSkipHours, 0x3);
  form.SetChoice(P::TickerText, 0x0000FF); // red
  EXPECT_EQ(form.Choice(P::TickerBack), ColourValue(0xFF00000D)) << "a desktop colour";
  TConfiguration settings = stored;
  ASSERT_FALSE(form.Accept(settings).has_value());
  EXPECT_TRUE(settings.ProxyUse());
  EXPECT_EQ(settings.ProxyServer(), "127.0.0.1");
  EXPECT_EQ(settings.ProxyPort(), "3128");
  EXPECT_EQ(settings.ConnectionsNumber(), 12);
  EXPECT_TRUE(settings.DisableAutomaticChecking());
  EXPECT_TRUE(settings.DoNotDownloadFavicon());
  EXPECT_EQ(settings.DownloadScheduleSkipHours(), 0x3);
  EXPECT_EQ(settings.TickerText(), 0x0000FF);
  EXPECT_EQ(settings.TickerBack(), ColourValue(0xFF00000D));
  EXPECT_EQ(settings.ConnectionTimeout(), 60500);
  EXPECT_EQ(settings.QuickViewStyle(), "Gone.qsxsl") << "a style not chosen is kept";
  EXPECT_EQ(settings.OnNewsDblClick(), 17);

  form.SetText(P::ConnectionTimeout, "30");
  form.SetStyleIndex(1);
  ASSERT_FALSE(form.Accept(settings).has_value());
  EXPECT_EQ(settings.ConnectionTimeout(), 30000);
  EXPECT_EQ(settings.QuickViewStyle(), "Dark.qsxsl");
}

TEST(PreferencesFormTest, ARefusedFieldWritesNothing) {
  TPreferencesForm form(TConfiguration(), {});
  form.SetChecked(P::ProxyUse, true);
  form.SetText(P::ProxyServer, "127.0.0.1");
  form.SetText(P::MarkAsReadDelay, "soon");
  TConfiguration settings;
  const auto error = form.Accept(settings);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Field, P::MarkAsReadDelay);
  EXPECT_EQ(settings, TConfiguration());
}

TEST(PreferencesFormTest, FoldersAndFilesAreFullPaths) {
  struct TCase {
    P Control;
    const char* Text;
    const char* Message; // nullptr: accepted
  };
  const TCase cases[] = {
      {P::Database, "Feeds", "\"Feeds\" is not a full path"},
      {P::Database, "/home/me/Feeds", nullptr},
      {P::Database, "", nullptr}, // the usual folder
      {P::DownloadManagerPath, " ~/Downloads ", "\"~/Downloads\" is not a full path"},
      {P::BalloonSoundFile, "/usr/share/sounds/new.oga", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TPreferencesForm form(TConfiguration(), {});
    form.SetText(c.Control, c.Text);
    TConfiguration settings;
    const auto error = form.Accept(settings);
    if (c.Message == nullptr) {
      EXPECT_FALSE(error.has_value());
      EXPECT_EQ(std::get<std::string>(settings.Value(c.Control)), c.Text);
    } else {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->Field, c.Control);
      EXPECT_EQ(error->Message, c.Message);
    }
  }
}

TEST(PreferencesFormTest, AProxyInUseNeedsAServer) {
  TPreferencesForm form(TConfiguration(), {});
  form.SetChecked(P::FtpProxyUse, true);
  form.SetText(P::FtpProxyServer, "  ");
  TConfiguration settings;
  auto error = form.Accept(settings);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Field, P::FtpProxyServer);
  EXPECT_EQ(error->Message, "Enter the address of the FTP proxy server");
  EXPECT_EQ(error->Page, "Proxy");

  // Turned off again, the empty server and a bad port (disabled fields) are not refused.
  form.SetChecked(P::FtpProxyUse, false);
  form.SetText(P::FtpProxyPort, "no");
  form.SetText(P::FtpProxyBypass, "*.local");
  ASSERT_FALSE(form.Accept(settings).has_value());
  EXPECT_FALSE(settings.FtpProxyUse());
  EXPECT_EQ(settings.FtpProxyPort(), "") << "the refused port is not written";
  EXPECT_EQ(settings.FtpProxyBypass(), "*.local") << "sound disabled fields are kept";
}

} // namespace
} // namespace qs
