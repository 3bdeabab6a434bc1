// Tests of the colour groups' storage: the defaults written once, a round trip through the
// file, and a gap in the numbered subkeys ending the list.
#include "settings/color_groups.h"

#include "settings/settings_store.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(ColorGroupsTest, DefaultsAreSavedOnceThenTheUsersGroupsStay) {
  test::TempDir dir;
  const auto file = dir.Path() / "settings.ini";
  {
    TSettingsStore store(file);
    // StartColorGroups on a store with no groups returns the defaults, and the LoadColorGroups
    // check below shows it also wrote them into the store, where they outlive the Save.
    EXPECT_EQ(StartColorGroups(store), DefaultColorGroups());
    store.Save();
  }
  // The second group gives no kind, so it takes the type's default; the non-ASCII name with an
  // ampersand checks that names survive the file unchanged.
  TColorGroups mine = {{"Work", 0x00FF00, TColorGroupKind::Background}, {"Ümlaut & co", 7}};
  {
    TSettingsStore store(file);
    EXPECT_EQ(LoadColorGroups(store), DefaultColorGroups());
    SaveColorGroups(store, mine);
    store.Save();
  }
  TSettingsStore store(file);
  // With groups already stored, StartColorGroups returns them and does not write the defaults
  // again.
  EXPECT_EQ(StartColorGroups(store), mine) << "five defaults replaced by two groups";
  ASSERT_NE(FindColorGroup(mine, "Work"), nullptr);
  EXPECT_EQ(FindColorGroup(mine, "work"), nullptr) << "names compare exactly";

  // Saving an empty list leaves nothing to load, and LoadColorGroups brings no default back.
  SaveColorGroups(store, {});
  EXPECT_TRUE(LoadColorGroups(store).empty());
}

TEST(ColorGroupsTest, TheListEndsAtTheFirstMissingPosition) {
  test::TempDir dir;
  TSettingsStore store(dir.Path() / "settings.ini");
  // Position 1 is never written, so loading stops after position 0 and "Unreached" at position 2
  // is not read; the Kind of 9 at position 0 is outside the known kinds.
  store.WriteString("Color Groups\\0", "Name", "First");
  store.WriteString("Color Groups\\2", "Name", "Unreached");
  store.WriteInteger("Color Groups\\0", "Kind", 9);
  const TColorGroups groups = LoadColorGroups(store);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].Name, "First");
  EXPECT_EQ(groups[0].Kind, TColorGroupKind::Foreground) << "an unknown kind reads as foreground";
}

} // namespace
} // namespace qs
