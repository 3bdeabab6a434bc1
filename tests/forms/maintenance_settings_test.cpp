// Tests of the retention settings windows' logic: the Maintenance page for one channel and
// for several at once (grey check boxes, empty fields, enabling, refused numbers), and the
// recycle bin's properties stored in a real settings file.
#include "forms/maintenance_settings.h"
#include "foundation/base/exception.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "settings/configuration.h"
#include "settings/settings_store.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// Mirrors the eight retention fields of a channel; the defaulted == lets one EXPECT_EQ compare the
// whole state, and the brace order matches Of and Set.
struct TRetention {
  bool DeleteNews;
  int32_t DeleteBy;
  int32_t StoreDays;
  int32_t PurgeDate;
  int32_t StoreNumber;
  bool DeleteReadOnly;
  bool AutoRead;
  int32_t AutoReadDays;

  bool operator==(const TRetention&) const = default;
};

// Reads the fields in the same order as TRetention, so the brace lists in the tests read
// positionally.
TRetention Of(const TNewsContainer& c) {
  return {c.DeleteNews,  c.DeleteBy,       c.StoreDays, c.PurgeDate,
          c.StoreNumber, c.DeleteReadOnly, c.AutoRead,  c.AutoReadDays};
}

void Set(TNewsContainer& c, const TRetention& r) {
  c.DeleteNews = r.DeleteNews;
  c.DeleteBy = r.DeleteBy;
  c.StoreDays = r.StoreDays;
  c.PurgeDate = r.PurgeDate;
  c.StoreNumber = r.StoreNumber;
  c.DeleteReadOnly = r.DeleteReadOnly;
  c.AutoRead = r.AutoRead;
  c.AutoReadDays = r.AutoReadDays;
}

// Modified is cleared just before Accept so that the final check shows Accept set it; kByNumber is
// stored as DeleteBy 1, and " 20 " is trimmed to 20.
TEST(MaintenancePageTest, OneChannelShowsAndTakesItsValues) {
  TNewsContainer channel;
  Set(channel, {true, 0, 10, 1, 50, false, false, 0});
  TMaintenancePage page({&channel}, false);
  EXPECT_EQ(page.DeleteNews, TCheckState::Checked);
  EXPECT_EQ(page.DeleteBy, 0);
  EXPECT_EQ(page.StoreDaysText, "10");
  EXPECT_EQ(page.PurgeDate, 1);
  // PurgeDate is an index into DateChoices, so 1 shows as "Receive date".
  EXPECT_EQ(TMaintenancePage::DateChoices()[1], "Receive date");
  EXPECT_EQ(page.StoreNumberText, "50");
  EXPECT_EQ(page.AutoRead, TCheckState::Unchecked);
  EXPECT_EQ(page.AutoReadDaysText, "0");

  page.DeleteBy = TMaintenancePage::kByNumber;
  page.StoreNumberText = " 20 ";
  page.DeleteReadOnly = TCheckState::Checked;
  page.AutoRead = TCheckState::Checked;
  page.AutoReadDaysText = "3";
  channel.SetModified(false);
  EXPECT_FALSE(page.Accept().has_value());
  EXPECT_EQ(Of(channel), (TRetention{true, 1, 10, 1, 20, true, true, 3}));
  EXPECT_TRUE(channel.Modified());
}

TEST(MaintenancePageTest, EnablingFollowsTheChecks) {
  TNewsContainer channel;
  // The true argument offers the latest-update choice, DeleteBy 2. Read-only is enabled when
  // Delete news is checked and the choice is not 2, with an unset choice counting as enabled; the
  // auto-read days field needs AutoRead fully Checked, so Grey disables it.
  TMaintenancePage page({&channel}, true);
  struct Case {
    TCheckState DeleteNews;
    std::optional<int32_t> DeleteBy;
    TCheckState AutoRead;
    bool Choices, ReadOnly, AutoReadDays;
  };
  const Case cases[] = {
      {TCheckState::Checked, 0, TCheckState::Checked, true, true, true},
      {TCheckState::Checked, 2, TCheckState::Unchecked, true, false, false},
      {TCheckState::Checked, std::nullopt, TCheckState::Grey, true, true, false},
      {TCheckState::Unchecked, 0, TCheckState::Unchecked, false, false, false},
      {TCheckState::Grey, 1, TCheckState::Checked, false, false, true},
  };
  for (const Case& c : cases) {
    page.DeleteNews = c.DeleteNews;
    page.DeleteBy = c.DeleteBy;
    page.AutoRead = c.AutoRead;
    // &c - cases is the case's index, printed when an expectation fails.
    EXPECT_EQ(page.DeleteChoicesEnabled(), c.Choices) << (&c - cases);
    EXPECT_EQ(page.DeleteReadOnlyEnabled(), c.ReadOnly) << (&c - cases);
    EXPECT_EQ(page.AutoReadDaysEnabled(), c.AutoReadDays) << (&c - cases);
  }
}

// Across channels, differing flags show Grey, differing numbers show empty text, differing choices
// are unset, and equal values are shown: StoreDays 10 on both shows "10", while StoreNumber 50
// against 70 shows "".
TEST(MaintenancePageTest, SeveralChannelsKeepWhatDiffers) {
  TNewsContainer a, b;
  Set(a, {true, 0, 10, 0, 50, false, true, 2});
  Set(b, {false, 1, 10, 3, 70, false, true, 5});
  TMaintenancePage page({&a, &b}, false);
  EXPECT_EQ(page.DeleteNews, TCheckState::Grey);
  EXPECT_EQ(page.DeleteBy, std::nullopt);
  EXPECT_EQ(page.StoreDaysText, "10");
  EXPECT_EQ(page.PurgeDate, std::nullopt);
  EXPECT_EQ(page.StoreNumberText, "");
  EXPECT_EQ(page.DeleteReadOnly, TCheckState::Unchecked);
  EXPECT_EQ(page.AutoRead, TCheckState::Checked);
  EXPECT_EQ(page.AutoReadDaysText, "");

  // A grey "Delete news" leaves every deletion field as it is, whatever is typed.
  page.StoreDaysText = "99";
  page.StoreNumberText = "-1";
  // Under a grey check even the invalid "-1" is neither refused nor stored.
  EXPECT_FALSE(page.Accept().has_value());
  EXPECT_EQ(Of(a), (TRetention{true, 0, 10, 0, 50, false, true, 2}));
  EXPECT_EQ(Of(b), (TRetention{false, 1, 10, 3, 70, false, true, 5}));

  // Checked, the shared and the typed values go to both; empty fields and unset choices
  // keep each channel's own.
  page.DeleteNews = TCheckState::Checked;
  page.StoreNumberText = "";
  page.AutoReadDaysText = "7";
  EXPECT_FALSE(page.Accept().has_value());
  EXPECT_EQ(Of(a), (TRetention{true, 0, 99, 0, 50, false, true, 7}));
  EXPECT_EQ(Of(b), (TRetention{true, 1, 99, 3, 70, false, true, 7}));
}

// Fields are checked in the order StoreDays, StoreNumber, AutoReadDays, and the first bad one is
// reported, as the last case with all three bad shows. The whole Accept is refused: the checked
// read-only box is not stored either, and Modified stays false.
TEST(MaintenancePageTest, RefusedNumbersChangeNothing) {
  struct Case {
    const char* StoreDays;
    const char* StoreNumber;
    const char* AutoReadDays;
    TMaintenanceField Field;
    const char* Message;
  };
  const Case cases[] = {
      {"-1", "5", "1", TMaintenanceField::StoreDays, "Value must not be negative"},
      {"5", "ten", "1", TMaintenanceField::StoreNumber, "'ten' is not a valid integer value"},
      {"5", "5", "1e3", TMaintenanceField::AutoReadDays, "'1e3' is not a valid integer value"},
      {"x", "-2", "-3", TMaintenanceField::StoreDays, "'x' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    TNewsContainer channel;
    const TRetention stored{true, 0, 10, 0, 50, false, true, 1};
    Set(channel, stored);
    channel.SetModified(false);
    TMaintenancePage page({&channel}, false);
    page.DeleteReadOnly = TCheckState::Checked;
    page.StoreDaysText = c.StoreDays;
    page.StoreNumberText = c.StoreNumber;
    page.AutoReadDaysText = c.AutoReadDays;
    const auto error = page.Accept();
    ASSERT_TRUE(error.has_value()) << (&c - cases);
    EXPECT_EQ(error->Field, c.Field);
    EXPECT_EQ(error->Message, c.Message);
    EXPECT_EQ(Of(channel), stored);
    EXPECT_FALSE(channel.Modified());
  }
}

// A DeleteBy of 2 shows as kLatestUpdateOnly only where the choice is offered. Elsewhere it shows
// as unset, and Accept keeps the stored 2 while still writing the read-only box.
TEST(MaintenancePageTest, LatestUpdateChoiceOnlyWhereOffered) {
  TNewsContainer channel;
  Set(channel, {true, 2, 10, 9, 50, true, false, 0});
  TMaintenancePage offered({&channel}, true);
  EXPECT_EQ(offered.DeleteBy, TMaintenancePage::kLatestUpdateOnly);
  EXPECT_FALSE(offered.DeleteReadOnlyEnabled());
  // The stored PurgeDate 9 is outside the choices, so it is shown as 0.
  EXPECT_EQ(offered.PurgeDate, 0) << "a date outside the list measures by modification";

  TMaintenancePage notOffered({&channel}, false);
  EXPECT_EQ(notOffered.DeleteBy, std::nullopt);
  notOffered.DeleteReadOnly = TCheckState::Unchecked;
  EXPECT_FALSE(notOffered.Accept().has_value());
  EXPECT_EQ(channel.DeleteBy, 2) << "an unset choice changes nothing";
  EXPECT_FALSE(channel.DeleteReadOnly);
}

// Accept also puts the days into the global model options, so TearDown restores the defaults for
// later tests.
class RecycleBinPropertiesTest : public ::testing::Test {
protected:
  void SetUp() override { fRoots = &BuildRoots(); }
  void TearDown() override { SetModelOptions(TModelOptions()); }

  // The file sits in the temporary folder and exists only once something has been saved to it.
  std::filesystem::path File() const { return fDir.Path() / "Quillstream.ini"; }

  test::TempDir fDir;
  TModelRoots* fRoots = nullptr;
};

TEST_F(RecycleBinPropertiesTest, StoresTheDaysInTheSettingsFile) {
  TSettingsStore store(File());
  TConfiguration settings = LoadSettings(store);
  settings.SetMarkAsReadDelay(7); // another changed setting is saved with it
  TRecycleBinProperties properties(fRoots->Recycler(), settings);
  EXPECT_EQ(properties.Caption(), "Recycle Bin Properties");
  // With nothing stored the bin keeps news for 30 days.
  EXPECT_EQ(properties.KeepDaysText, "30");

  // 1000000 is the highest value accepted; 1000001 is refused in the next test.
  properties.KeepDaysText = "1000000";
  ASSERT_EQ(properties.Accept(settings, store), "");
  EXPECT_EQ(ModelOptions()->DeletedNewsStoreDays, 1000000) << "retention uses it at once";

  const TSettingsStore reread(File());
  EXPECT_EQ(reread.ReadInteger("General", "DeletedNewsStoreDays", -1), 1000000);
  EXPECT_EQ(LoadSettings(reread).MarkAsReadDelay(), 7);
  EXPECT_EQ(TRecycleBinProperties(fRoots->Recycler(), LoadSettings(reread)).KeepDaysText,
            "1000000");
}

TEST_F(RecycleBinPropertiesTest, RefusedDaysLeaveTheFileAlone) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case cases[] = {
      {"-1", "Value must not be negative"},
      {"1000001", "Value must be between 0 and 1000000"},
      {"thirty", "'thirty' is not a valid integer value"},
      {"", ""}, // an empty field changes nothing
  };
  // Each case starts from a fresh store, and the file must still be missing afterwards. This holds
  // for the empty field too, which returns no message yet saves nothing.
  for (const Case& c : cases) {
    TSettingsStore store(File());
    TConfiguration settings = LoadSettings(store);
    TRecycleBinProperties properties(fRoots->Recycler(), settings);
    properties.KeepDaysText = c.Text;
    EXPECT_EQ(properties.Accept(settings, store), c.Message) << c.Text;
    EXPECT_EQ(settings.DeletedNewsStoreDays(), 30);
    EXPECT_FALSE(std::filesystem::exists(File())) << c.Text;
    EXPECT_EQ(ModelOptions()->DeletedNewsStoreDays, 30);
  }
}

// The save throws, and the model options keep 30, so the new value takes effect only after a
// successful write.
TEST_F(RecycleBinPropertiesTest, AFailedSaveIsReportedAndNotPutInForce) {
  // The settings file's folder is a plain file, so the store cannot be written.
  const std::filesystem::path blocked = fDir.Write("blocked", "");
  TSettingsStore store(blocked / "Quillstream.ini");
  TConfiguration settings = LoadSettings(store);
  TRecycleBinProperties properties(fRoots->Recycler(), settings);
  properties.KeepDaysText = "3";
  EXPECT_THROW(properties.Accept(settings, store), Exception);
  EXPECT_EQ(ModelOptions()->DeletedNewsStoreDays, 30);
}

} // namespace
} // namespace qs
