// forms/maintenance_settings.cpp: the Maintenance page of channel properties and the recycle
// bin's properties: loading the values, enabling, checking the number fields and storing.
#include "forms/maintenance_settings.h"

#include "model/model_options.h"
#include "model/news_container.h"
#include "settings/configuration.h"
#include "settings/settings_store.h"

#include <functional>

namespace qs {

namespace {

// Shared is the value every channel has, or nullopt when they differ (or there are none).
template <class T>
std::optional<T> Shared(const std::vector<TNewsContainer*>& channels,
                        const std::function<T(const TNewsContainer&)>& get) {
  // No channels gives nullopt, so every check box is Grey and every field empty.
  if (channels.empty()) {
    return std::nullopt;
  }
  const T first = get(*channels.front());
  for (const TNewsContainer* channel : channels) {
    // Example: StoreDays 30 and 60 give nullopt, shown as an empty field; 30 and 30 give 30.
    if (get(*channel) != first) {
      return std::nullopt;
    }
  }
  return first;
}

TCheckState CheckOf(const std::optional<bool>& value) {
  if (!value) {
    return TCheckState::Grey;
  }
  return *value ? TCheckState::Checked : TCheckState::Unchecked;
}

std::string TextOf(const std::optional<int32_t>& value) {
  return value ? std::to_string(*value) : std::string();
}

// A Grey box writes nothing, so each channel keeps its own flag; a set box writes the same flag
// into all of them.
void Store(TCheckState state, bool& field) {
  if (state != TCheckState::Grey) {
    field = state == TCheckState::Checked;
  }
}

// An unset value (a differing or empty field, or an unset choice) leaves the channel's field as it
// is.
void Store(const std::optional<int32_t>& value, int32_t& field) {
  if (value) {
    field = *value;
  }
}

} // namespace

// --- TMaintenancePage ------------------------------------------------------------------------

TMaintenancePage::TMaintenancePage(std::vector<TNewsContainer*> channels,
                                   bool offersLatestUpdateOnly)
    : fChannels(std::move(channels)), fOffersLatestUpdateOnly(offersLatestUpdateOnly) {
  using C = const TNewsContainer&;
  DeleteNews = CheckOf(Shared<bool>(fChannels, [](C c) { return c.DeleteNews; }));
  DeleteBy = Shared<int32_t>(fChannels, [](C c) { return c.DeleteBy; });
  // A shared choice the page cannot offer is shown as unset: 2 on a page without the latest-update
  // choice, or any number outside 0 to 2; Accept then leaves each channel's choice alone.
  if (DeleteBy && (*DeleteBy < kByAge || *DeleteBy > kLatestUpdateOnly ||
                   (*DeleteBy == kLatestUpdateOnly && !offersLatestUpdateOnly))) {
    DeleteBy.reset();
  }
  StoreDaysText = TextOf(Shared<int32_t>(fChannels, [](C c) { return c.StoreDays; }));
  // Any date choice outside the list measures by the modification date.
  PurgeDate = Shared<int32_t>(
      fChannels, [](C c) { return c.PurgeDate >= 0 && c.PurgeDate <= 3 ? c.PurgeDate : 0; });
  StoreNumberText = TextOf(Shared<int32_t>(fChannels, [](C c) { return c.StoreNumber; }));
  DeleteReadOnly = CheckOf(Shared<bool>(fChannels, [](C c) { return c.DeleteReadOnly; }));
  AutoRead = CheckOf(Shared<bool>(fChannels, [](C c) { return c.AutoRead; }));
  AutoReadDaysText = TextOf(Shared<int32_t>(fChannels, [](C c) { return c.AutoReadDays; }));
}

const std::vector<std::string>& TMaintenancePage::DateChoices() {
  static const std::vector<std::string> kChoices = {"Modification date", "Receive date",
                                                    "Creation date", "Latest presence in feed"};
  return kChoices;
}

bool TMaintenancePage::DeleteChoicesEnabled() const {
  // Grey counts as not checked, so mixed channels disable the deletion choices and Accept keeps
  // their deletion fields.
  return DeleteNews == TCheckState::Checked;
}

bool TMaintenancePage::DeleteReadOnlyEnabled() const {
  // An unset choice compares unequal to kLatestUpdateOnly, so it leaves the box enabled.
  return DeleteChoicesEnabled() && DeleteBy != kLatestUpdateOnly;
}

bool TMaintenancePage::AutoReadDaysEnabled() const {
  return AutoRead == TCheckState::Checked;
}

std::optional<TMaintenanceError> TMaintenancePage::Check(TMaintenanceField field,
                                                         const std::string& text,
                                                         std::optional<int32_t>& value) const {
  // A refusal's message goes back with the field so the window can focus it; a sound field puts
  // its parsed value into value.
  TNumberField number = ParseNumberField(text);
  if (number.Refused()) {
    return TMaintenanceError{field, number.Error};
  }
  value = number.Value;
  return std::nullopt;
}

std::optional<TMaintenanceError> TMaintenancePage::Accept() {
  // Disabled fields cannot take the focus, so only the enabled ones are checked and stored;
  // the others keep each channel's value.
  std::optional<int32_t> storeDays;
  std::optional<int32_t> storeNumber;
  std::optional<int32_t> autoReadDays;
  // Every enabled field is checked before any channel is written, so a refused field leaves every
  // channel unchanged.
  if (DeleteChoicesEnabled()) {
    if (auto error = Check(TMaintenanceField::StoreDays, StoreDaysText, storeDays)) {
      return error;
    }
    if (auto error = Check(TMaintenanceField::StoreNumber, StoreNumberText, storeNumber)) {
      return error;
    }
  }
  if (AutoReadDaysEnabled()) {
    if (auto error = Check(TMaintenanceField::AutoReadDays, AutoReadDaysText, autoReadDays)) {
      return error;
    }
  }
  for (TNewsContainer* channel : fChannels) {
    Store(DeleteNews, channel->DeleteNews);
    // DeleteChoicesEnabled is asked again for each channel but depends only on the page, so every
    // channel gets the same fields.
    if (DeleteChoicesEnabled()) {
      Store(DeleteBy, channel->DeleteBy);
      Store(storeDays, channel->StoreDays);
      Store(PurgeDate, channel->PurgeDate);
      Store(storeNumber, channel->StoreNumber);
    }
    if (DeleteReadOnlyEnabled()) {
      Store(DeleteReadOnly, channel->DeleteReadOnly);
    }
    Store(AutoRead, channel->AutoRead);
    if (AutoReadDaysEnabled()) {
      Store(autoReadDays, channel->AutoReadDays);
    }
    // Every channel is flagged modified, even one whose values did not change.
    channel->SetModified(true);
  }
  return std::nullopt;
}

// --- TRecycleBinProperties -------------------------------------------------------------------

TRecycleBinProperties::TRecycleBinProperties(const TRecycler& bin, const TConfiguration& settings)
    : KeepDaysText(std::to_string(settings.DeletedNewsStoreDays())),
      fCaption(bin.Name + " Properties") {}

std::string TRecycleBinProperties::Accept(TConfiguration& settings, TSettingsStore& store) {
  // The field is parsed within 0 to kMaxDays; a refusal returns its message and changes nothing.
  const TNumberField days = ParseNumberField(KeepDaysText, 0, kMaxDays);
  if (days.Refused()) {
    return days.Error;
  }
  // A field without a value returns as accepted with nothing changed.
  if (!days.Value) {
    return {};
  }
  // The settings take the days, the whole configuration is written to the store and saved, and
  // only then does a copy of the model options get the days, so an exception from saving leaves
  // retention as it was.
  settings.SetDeletedNewsStoreDays(*days.Value);
  SaveSettings(store, settings);
  store.Save();
  TModelOptions options = *ModelOptions();
  options.DeletedNewsStoreDays = *days.Value;
  SetModelOptions(options);
  return {};
}

} // namespace qs
