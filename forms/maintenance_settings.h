// forms/maintenance_settings.h: the logic of the retention settings windows: the "Maintenance"
// page of a channel's properties (one channel or several at once) and the recycle bin's
// properties (General\DeletedNewsStoreDays).
//
// The windows show the values, pass the user's changes back and call Accept on OK; a refused
// number comes back with the field that gets the focus, and then nothing has changed.
#pragma once

#include "forms/number_field.h"

#include <optional>
#include <string>
#include <vector>

namespace qs {

class TConfiguration;
class TNewsContainer;
class TRecycler;
class TSettingsStore;

// A check box; Grey when the channels edited together differ (it then changes nothing).
enum class TCheckState { Unchecked, Checked, Grey };

// The number fields of the Maintenance page.
enum class TMaintenanceField { StoreDays, StoreNumber, AutoReadDays };

struct TMaintenanceError {
  TMaintenanceField Field;
  std::string Message;
};

class TMaintenancePage {
public:
  // The choices of "Delete news": "Older than" (0), "Keep" (1), "Keep news for the latest
  // update only" (2, only where the channel kind supports it).
  enum : int32_t { kByAge = 0, kByNumber = 1, kLatestUpdateOnly = 2 };

  // Loads the page from one or more channels: a value the channels share is shown, a check
  // box where they differ is Grey, a number field empty, a choice unset (nullopt).
  TMaintenancePage(std::vector<TNewsContainer*> channels, bool offersLatestUpdateOnly);

  static constexpr const char* kCaption = "Maintenance";
  // DateChoices lists the dates that measure age (PurgeDate 0 to 3).
  static const std::vector<std::string>& DateChoices();
  bool OffersLatestUpdateOnly() const { return fOffersLatestUpdateOnly; }

  TCheckState DeleteNews = TCheckState::Unchecked;
  std::optional<int32_t> DeleteBy;
  std::string StoreDaysText;
  std::optional<int32_t> PurgeDate;
  std::string StoreNumberText;
  TCheckState DeleteReadOnly = TCheckState::Unchecked;
  TCheckState AutoRead = TCheckState::Unchecked;
  std::string AutoReadDaysText;

  // Enabling: the deletion choices while "Delete news" is checked; "Delete read items only"
  // then too, except with the latest-update choice; the days of "Mark unread news as read"
  // while that is checked.
  bool DeleteChoicesEnabled() const;
  bool DeleteReadOnlyEnabled() const;
  bool AutoReadDaysEnabled() const;

  // Accept checks the number fields ("Value must not be negative", or the integer conversion
  // error) and, when all are sound, stores what the page shows into every channel: a Grey
  // check box, an empty field or an unset choice leaves a channel's value as it is, and a Grey
  // "Delete news" leaves every deletion field as it is. Changed channels must be saved.
  std::optional<TMaintenanceError> Accept();

private:
  std::optional<TMaintenanceError> Check(TMaintenanceField field, const std::string& text,
                                         std::optional<int32_t>& value) const;

  std::vector<TNewsContainer*> fChannels;
  bool fOffersLatestUpdateOnly;
};

// TRecycleBinProperties is the recycle bin's properties window: one page "General" with
// "Keep deleted news" [0 to 1000000] "days" (General\DeletedNewsStoreDays).
class TRecycleBinProperties {
public:
  static constexpr int32_t kMaxDays = 1000000;

  // Shows the days of the settings in force.
  TRecycleBinProperties(const TRecycler& bin, const TConfiguration& settings);

  // Caption is the recycle bin's name followed by " Properties".
  const std::string& Caption() const { return fCaption; }
  static constexpr const char* kPage = "General";

  std::string KeepDaysText;

  // Accept (OK or Apply) checks the field; a sound value goes into settings, every setting is
  // saved to the store, and retention uses the value from now on. Returns the message of a
  // refused field (empty when accepted; an empty field changes nothing). Raises Exception
  // when the store cannot be written.
  std::string Accept(TConfiguration& settings, TSettingsStore& store);

private:
  std::string fCaption;
};

} // namespace qs
