// Tests of the preferences: every key's default, loading with bad values, saving and reading
// back, and the first-start proxy, all driven by the table in settings/preferences.def.
#include "settings/configuration.h"

#include "foundation/base/exception.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace qs {
namespace {

// A system with the given environment and, optionally, the Trebuchet MS font.
TSystemProbe FakeSystem(std::map<std::string, std::string> environment, bool hasTrebuchet) {
  TSystemProbe probe;
  // Both lambdas capture by value, so the probe stays usable after FakeSystem returns and its
  // arguments are gone.
  probe.GetEnv = [environment](const char* name) -> std::optional<std::string> {
    const auto found = environment.find(name);
    if (found == environment.end())
      return std::nullopt;
    return found->second;
  };
  // Only the exact family "Trebuchet MS" is reported installed, and only when asked for; every
  // other family reads as missing.
  probe.FontInstalled = [hasTrebuchet](std::string_view family) {
    return hasTrebuchet && family == "Trebuchet MS";
  };
  return probe;
}

// HOME is the only variable set, with no proxy variable and no Trebuchet MS, so folder defaults
// derive from /home/reader and font defaults fall back.
const TSystemProbe kPlainSystem = FakeSystem({{"HOME", "/home/reader"}}, false);

// Gives "Section\Key", used both in failure messages and as the duplicate key below.
std::string Where(const TPreferenceDescriptor& d) {
  return std::string(d.Section) + "\\" + d.Key;
}

TEST(ConfigurationTest, TableNamesEveryKeyOnce) {
  std::set<std::string> seen;
  for (size_t i = 0; i < kPreferenceCount; ++i) {
    const TPreferenceDescriptor& d = kPreferences[i];
    // Each descriptor must sit at the index of its Id, so indexing kPreferences by an Id finds
    // that preference.
    EXPECT_EQ(static_cast<size_t>(d.Id), i) << d.Ident;
    // The key is lowered before insertion, so two entries that differ only in letter case count as
    // the same stored key.
    std::string lower = Where(d);
    for (char& c : lower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(seen.insert(lower).second) << "stored twice: " << Where(d);
    // Font names must be Text, since ExpectedDefault returns a string for them.
    if (d.Use == TPreferenceUse::kFontName) {
      EXPECT_EQ(d.Kind, TPreferenceKind::Text) << d.Ident;
    }
  }
}

// ExpectedDefault is a preference's value after loading an empty store: the table's default,
// or the installed default font for an empty font name.
template <typename T, typename D> T ExpectedDefault(TPreferenceUse use, const D& tableDefault) {
  // if constexpr keeps the string-returning branch out of the instantiations where T is not
  // std::string.
  if constexpr (std::is_same_v<T, std::string>) {
    if (use == TPreferenceUse::kFontName)
      return DefaultFontName(kPlainSystem);
  }
  // A kFontName entry never reaches this line, whatever its table default; for kPlainSystem it
  // gets the fallback font, "Arial" per the font test below.
  return T(tableDefault);
}

TEST(ConfigurationTest, EmptyStoreGivesEveryDefault) {
  test::TempDir dir;
  // The file does not exist, so LoadSettings sees a store holding nothing.
  const TSettingsStore store(dir.Path() / "none.ini");
  const TConfiguration config = LoadSettings(store, kPlainSystem);
  const TDefaultFolders folders = DefaultFolders(kPlainSystem);
  // Both folders come from HOME: Music/Podcasts below it, and HOME itself with a trailing slash.
  EXPECT_EQ(folders.PodcastFolder, "/home/reader/Music/Podcasts");
  EXPECT_EQ(folders.SyncGlobalPath, "/home/reader/");

  // Each preference through its typed accessor, against the default written in the table.
#define QS_PREFERENCE(Ident, Section, Key, Kind, Default, Use)                                     \
  {                                                                                                \
    using T = TPreferenceType<TPreferenceKind::Kind>;                                              \
    const T expected = ExpectedDefault<T>(TPreferenceUse::Use, Default);                           \
    EXPECT_EQ(config.Ident(), expected) << Section "\\" Key;                                       \
  }
#include "settings/preferences.def"
#undef QS_PREFERENCE
}

TEST(ConfigurationTest, DefaultFontDependsOnWhatIsInstalled) {
  test::TempDir dir;
  const TSettingsStore empty(dir.Path() / "none.ini");
  EXPECT_EQ(LoadSettings(empty, FakeSystem({}, true)).ChannelsFont(), "Trebuchet MS");
  EXPECT_EQ(LoadSettings(empty, FakeSystem({}, false)).TickerFontName(), "Arial");
  // A stored font wins for its own key, while every other font key still takes the installed
  // default.
  const TSettingsStore stored(dir.Write("s.ini", "[Balloon]\nFont=DejaVu Sans\n"));
  const TConfiguration config = LoadSettings(stored, FakeSystem({}, true));
  EXPECT_EQ(config.BalloonFont(), "DejaVu Sans");
  EXPECT_EQ(config.NewsListDescFont(), "Trebuchet MS");
}

TEST(ConfigurationTest, ConnectionsNumberStaysWithinItsBounds) {
  struct Case {
    const char* stored;
    int32_t loaded;
  };
  // Stored values are clamped to 1 through 50: "0" and "-5" load as 1, "500" as 50.
  const Case cases[] = {{"0", 1}, {"-5", 1}, {"1", 1}, {"7", 7}, {"50", 50}, {"500", 50}};
  test::TempDir dir;
  for (const Case& c : cases) {
    // dir.Write replaces s.ini on each pass, so each case reads only its own value.
    const TSettingsStore store(
        dir.Write("s.ini", std::string("[General]\nConnectionsNumber=") + c.stored + "\n"));
    EXPECT_EQ(LoadSettings(store, kPlainSystem).ConnectionsNumber(), c.loaded) << c.stored;
  }
}

TEST(ConfigurationTest, HandEditedFileLoadsWithDefaultsWhereValuesAreBad) {
  const TSettingsStore store(test::FixturePath("settings/hand_edited.ini"));
  const TConfiguration config = LoadSettings(store, kPlainSystem);

  // The expectation starts from the defaults of a store that holds nothing, then takes the values
  // the fixture sets validly.
  TConfiguration expected = LoadSettings(TSettingsStore("/nonexistent/none.ini"), kPlainSystem);
  expected.SetHttpProxy({}); // a store that holds settings takes no proxy from the system
  expected.SetMarkAsReadDelay(12);
  expected.SetMinimizeToTray(false);
  expected.SetLastUpdateCheck(45000.5);
  // The literal is split because a hex escape consumes every following hex digit, and "e" is one.
  expected.SetUserName("Ren\xC3\xA9"
                       "e");
  // The surrounding spaces are kept as stored.
  expected.SetOrganization("  spaced  ");
  expected.SetTickerScrollOrientation(2);
  expected.SetTickerPause(16);
  expected.SetBalloonEnabled(false);
  // Left at their defaults: ConnectionsNumber "abc", RunMinimized "2", a Palette of 2 bytes,
  // and HideBlogs, which stands under a damaged section line.
  EXPECT_EQ(config, expected);
}

// Changed is a value of the preference's kind that differs from `value`.
TPreferenceValue Changed(const TPreferenceDescriptor& d, const TPreferenceValue& value) {
  // Each kind gets a value that differs from the default: Bool negated, Int plus 7, Byte plus 1,
  // which wraps 255 to 0 through the cast.
  switch (d.Kind) {
  case TPreferenceKind::Bool:
    return !std::get<bool>(value);
  case TPreferenceKind::Int:
    return std::get<int32_t>(value) + 7;
  case TPreferenceKind::Text:
    // The text starts and ends with spaces and holds '=', ';', brackets, a newline, a quote and
    // non-ASCII bytes, so the file's quoting must carry them all.
    return " " + std::string(d.Ident) + " =;[x]\n\"é\" ";
  case TPreferenceKind::Float:
    // A large addend with nine decimals checks that doubles keep their precision through the file.
    return std::get<double>(value) + 45000.123456789;
  case TPreferenceKind::Byte:
    return static_cast<uint8_t>(std::get<uint8_t>(value) + 1);
  case TPreferenceKind::Palette: {
    TPalette palette = std::get<TPalette>(value);
    for (size_t i = 0; i < palette.size(); ++i)
      palette[i] = 0x01020304u * static_cast<uint32_t>(i + 1);
    return palette;
  }
  }
  // Reached only when Kind holds none of the listed enumerators.
  return value;
}

TEST(ConfigurationTest, EveryPreferenceSurvivesSavingAndLoading) {
  test::TempDir dir;
  const auto file = dir.Path() / "Quillstream.ini";
  const TConfiguration defaults(DefaultFolders(kPlainSystem));
  TConfiguration changed = defaults;
  for (const TPreferenceDescriptor& d : kPreferences)
    changed.SetValue(d.Id, Changed(d, defaults.Value(d.Id)));
  changed.SetUseWinColors(true); // always on after loading

  {
    TSettingsStore store(file);
    SaveSettings(store, changed);
    store.Save();
  }
  const TConfiguration saved = LoadSettings(TSettingsStore(file), kPlainSystem);
  for (const TPreferenceDescriptor& d : kPreferences) {
    // kReadOnly preferences are not written by SaveSettings, so after loading they still hold
    // their defaults.
    const bool readOnly = d.Use == TPreferenceUse::kReadOnly;
    EXPECT_EQ(saved.Value(d.Id), readOnly ? defaults.Value(d.Id) : changed.Value(d.Id))
        << Where(d) << (readOnly ? " is written by its own window only" : "");
  }

  {
    TSettingsStore store(file);
    // Writing those one by one with SavePreference makes the whole loaded configuration equal
    // `changed`.
    for (const TPreferenceDescriptor& d : kPreferences)
      if (d.Use == TPreferenceUse::kReadOnly)
        SavePreference(store, changed, d.Id);
    store.Save();
  }
  EXPECT_EQ(LoadSettings(TSettingsStore(file), kPlainSystem), changed);

  // The program's own file reads back to exactly the same bytes.
  const std::string written = test::TempDir::Read(file);
  EXPECT_EQ(TIniFile::Parse(written).Serialize(), written);
  EXPECT_TRUE(TIniFile::Parse(written).Problems().empty());
}

TEST(ConfigurationTest, StoredFormsOfTheBinaryPreferences) {
  test::TempDir dir;
  TConfiguration config(DefaultFolders(kPlainSystem));
  config.SetTickerScrollOrientation(2);
  TPalette palette{};
  // Each palette entry is stored as its four bytes, lowest first: 0xFF000005 gives "050000FF",
  // 0x00ABCDEF gives "EFCDAB00", and the ten zero entries between give 80 zeros.
  palette[0] = 0xFF000005;
  palette[11] = 0x00ABCDEF;
  config.SetPalette(palette);
  TSettingsStore store(dir.Path() / "s.ini");
  SavePreference(store, config, TPreference::TickerScrollOrientation);
  SavePreference(store, config, TPreference::Palette);
  // The orientation is stored as two hex digits, so 2 reads back as "02".
  EXPECT_EQ(store.ReadString("Ticker", "ScrollOrientation", ""), "02");
  EXPECT_EQ(store.ReadString("Colors", "Palette", ""),
            "050000FF" + std::string(80, '0') + "EFCDAB00");
}

TEST(ConfigurationTest, SetValueRefusesAValueOfAnotherKind) {
  TConfiguration config(DefaultFolders(kPlainSystem));
  // A value whose alternative does not match the preference's kind throws; the matching int32_t is
  // accepted.
  EXPECT_THROW(config.SetValue(TPreference::NewsCount, std::string("100")), Exception);
  EXPECT_THROW(config.SetValue(TPreference::RunMinimized, int32_t{1}), Exception);
  config.SetValue(TPreference::NewsCount, int32_t{250});
  EXPECT_EQ(config.NewsCount(), 250);
}

TEST(ConfigurationTest, FirstStartTakesTheProxyFromTheSystem) {
  test::TempDir dir;
  const TSystemProbe withProxy =
      FakeSystem({{"HOME", "/home/reader"}, {"http_proxy", "http://proxy:3128/"}}, false);

  // With no file it is a first start: the http_proxy URL is split into host "proxy" and port
  // "3128", and with no ftp variable the FTP proxy stays empty.
  const TConfiguration first = LoadSettings(TSettingsStore(dir.Path() / "none.ini"), withProxy);
  EXPECT_EQ(first.HttpProxy(), (TProxySettings{true, "proxy", "3128", "", false, "", ""}));
  EXPECT_EQ(first.FtpProxy(), TProxySettings{});

  // Once the store holds settings, the stored proxy (here: none) is kept.
  const TConfiguration later =
      LoadSettings(TSettingsStore(dir.Write("s.ini", "[General]\nRunMinimized=1\n")), withProxy);
  EXPECT_EQ(later.HttpProxy(), TProxySettings{});
}

} // namespace
} // namespace qs
