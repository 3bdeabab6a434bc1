// Tests of the shortcut sets' storage: how stored values read back (empty parts, names in
// another case, unknown names, keys holding ";"), what a save writes and drops, and a window
// registering its set a second time.
#include "settings/shortcut_sets.h"

#include "settings/settings_store.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

constexpr std::string_view kKey = kMainFormShortcuts.Key;

std::vector<TShortcutBinding> MainFormActions() {
  return {{.Name = "actFileNew", .Category = "File", .Caption = "&New", .Primary = "Ctrl+N"},
          {.Name = "actToolsOptions",
           .Category = "Tools",
           .Caption = "&Preferences...",
           .Primary = "Alt+P",
           .Secondary = "F12"},
          {.Name = "actViewNext", .Category = "View", .Caption = "&Next"}};
}

class ShortcutSetsTest : public ::testing::Test {
protected:
  TShortcutSet& Register() {
    return fSets.RegisterShortcutSet(kMainFormShortcuts.DisplayName, MainFormActions());
  }

  test::TempDir fFolder;
  TSettingsStore fStore{fFolder.Path() / "settings.ini"};
  TShortcutSets fSets;
};

TEST_F(ShortcutSetsTest, StoredValuesReadBack) {
  const struct {
    const char* ValueName;
    const char* Value;
    const char* Primary; // of actFileNew
    const char* Secondary;
  } cases[] = {
      {nullptr, nullptr, "Ctrl+N", ""}, // nothing stored: the defaults
      {"actFileNew", "F9;Ctrl+F9", "F9", "Ctrl+F9"},
      {"actFileNew", "F9;", "F9", ""},
      {"actFileNew", "F9", "F9", ""},
      {"actFileNew", ";F9", "F9", ""}, // the empty token is skipped
      {"actFileNew", ";", "", ""},
      {"actFileNew", "", "", ""},
      {"ACTFILENEW", "F9;", "F9", ""}, // names compare without regard to case
      {"actNothing", "F9;", "Ctrl+N", ""},
      {"actFileNew", "Ctrl+;;F9", "Ctrl+;", "F9"},
      {"actFileNew", "Ctrl++;F9", "Ctrl++", "F9"},
      {"actFileNew", "Ctrl+Shift+;", "Ctrl+Shift+;", ""},
      {"actFileNew", "Ctrl+K, Ctrl+C;F9;F10", "Ctrl+K, Ctrl+C", "F9"},
  };
  for (const auto& c : cases) {
    fStore.DeleteSection(kKey);
    if (c.ValueName != nullptr) {
      fStore.WriteString(kKey, c.ValueName, c.Value);
    }
    TShortcutSet& set = Register();
    set.Bindings[0].Primary = "Ctrl+Q"; // changed before loading: loading restores it
    LoadShortcuts(fStore, kKey, set);
    const std::string label = c.ValueName ? std::string(c.ValueName) + "=" + c.Value : "none";
    EXPECT_EQ(set.Bindings[0].Primary, c.Primary) << label;
    EXPECT_EQ(set.Bindings[0].Secondary, c.Secondary) << label;
    EXPECT_EQ(set.Bindings[1].Primary, "Alt+P") << label;
    EXPECT_EQ(set.Bindings[1].Secondary, "F12") << label;
  }
}

TEST_F(ShortcutSetsTest, SaveWritesOnlyChangedActionsAndReplacesTheSection) {
  fStore.WriteString(kKey, "actGone", "F5;");
  fStore.WriteString(kKey, "actViewNext", "F6;");
  TShortcutSet& set = Register();
  LoadShortcuts(fStore, kKey, set);
  EXPECT_EQ(set.Bindings[2].Primary, "F6");

  set.Bindings[0].Primary = "F9";
  set.Bindings[1].Secondary = "";
  set.Bindings[2].Primary = "";
  SaveShortcuts(fStore, kKey, set);
  EXPECT_EQ(fStore.ReadValueNames(kKey),
            (std::vector<std::string>{"actFileNew", "actToolsOptions"}))
      << "the old values are gone and the action back at its default is not written";
  EXPECT_EQ(fStore.ReadString(kKey, "actFileNew", ""), "F9;");
  EXPECT_EQ(fStore.ReadString(kKey, "actToolsOptions", ""), "Alt+P;");

  set.Bindings[0].Primary = "Ctrl+N"; // back to its default
  SaveShortcuts(fStore, kKey, set);
  EXPECT_FALSE(fStore.ValueExists(kKey, "actFileNew"));

  fStore.Save();
  TSettingsStore reread(fStore.Path());
  TShortcutSet& again = Register();
  LoadShortcuts(reread, kKey, again);
  EXPECT_EQ(again.Bindings[0].Primary, "Ctrl+N");
  EXPECT_EQ(again.Bindings[1].Primary, "Alt+P");
  EXPECT_EQ(again.Bindings[1].Secondary, "") << "the removed secondary shortcut stays removed";
}

TEST_F(ShortcutSetsTest, RegisteringAgainReusesTheEntryWithNewDefaults) {
  Register();
  fSets.RegisterShortcutSet(kDownloadManagerShortcuts.DisplayName,
                            {{.Name = "actStart", .Category = "Downloads", .Primary = "F9"}});
  std::vector<TShortcutBinding> recreated = MainFormActions();
  recreated[0].Primary = "Ctrl+Shift+N";
  TShortcutSet& set = fSets.RegisterShortcutSet("MAIN FORM", recreated);
  ASSERT_EQ(fSets.Sets().size(), 2u);
  EXPECT_EQ(&set, &fSets.Sets()[0]);
  EXPECT_EQ(set.DisplayName, "Main Form");
  EXPECT_EQ(set.Bindings[0].DefaultPrimary, "Ctrl+Shift+N");
  EXPECT_TRUE(set.Bindings[0].IsDefault());
}

} // namespace
} // namespace qs
