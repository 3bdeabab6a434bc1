// settings/configuration.cpp: defaults, loading and saving of the preferences, all driven by the
// table in settings/preferences.def.
#include "settings/configuration.h"

#include "foundation/base/exception.h"
#include "foundation/base/format.h"

#include <algorithm>

namespace qs {
namespace {

// Four bytes per colour times twelve colours gives 48, the only size ReadPreference accepts for a
// Palette.
constexpr size_t kPaletteBytes = sizeof(TPalette::value_type) * std::tuple_size_v<TPalette>;

// Each colour is written low byte first, so 0xFF000005 becomes 05 00 00 FF.
std::vector<uint8_t> PaletteToBytes(const TPalette& palette) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kPaletteBytes);
  for (const uint32_t colour : palette)
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<uint8_t>(colour >> shift));
  return bytes;
}

// This reverses PaletteToBytes. It reads 48 bytes without checking, so callers must check the size
// first, as ReadPreference does.
TPalette PaletteFromBytes(const std::vector<uint8_t>& bytes) {
  TPalette palette{};
  for (size_t i = 0; i < palette.size(); ++i)
    for (int b = 0; b < 4; ++b)
      palette[i] |= static_cast<uint32_t>(bytes[i * 4 + static_cast<size_t>(b)]) << (8 * b);
  return palette;
}

// ReadPreference is the stored value of one preference, or `fallback` when it is missing or
// not of the preference's kind (a Binary value must have the exact size).
TPreferenceValue ReadPreference(const TSettingsStore& store, const TPreferenceDescriptor& d,
                                const TPreferenceValue& fallback) {
  // The fallback passed in is the preference's current value, so a missing or mismatched entry
  // keeps the default.
  switch (d.Kind) {
  case TPreferenceKind::Bool:
    return store.ReadBool(d.Section, d.Key, std::get<bool>(fallback));
  case TPreferenceKind::Int:
    return store.ReadInteger(d.Section, d.Key, std::get<int32_t>(fallback));
  case TPreferenceKind::Text:
    return store.ReadString(d.Section, d.Key, std::get<std::string>(fallback));
  case TPreferenceKind::Float:
    return store.ReadFloat(d.Section, d.Key, std::get<double>(fallback));
  // A Byte must be stored as exactly one byte of binary; any other length falls back.
  case TPreferenceKind::Byte: {
    const std::optional<std::vector<uint8_t>> bytes = store.ReadBinary(d.Section, d.Key);
    if (bytes && bytes->size() == 1)
      return bytes->front();
    return fallback;
  }
  case TPreferenceKind::Palette: {
    const std::optional<std::vector<uint8_t>> bytes = store.ReadBinary(d.Section, d.Key);
    if (bytes && bytes->size() == kPaletteBytes)
      return PaletteFromBytes(*bytes);
    return fallback;
  }
  }
  // This is reached only if Kind holds a value outside the enumeration.
  return fallback;
}

} // namespace

// Each table entry becomes a case that builds the variant alternative for its Kind from its
// Default expression; those expressions may use `folders`.
TPreferenceValue DefaultValue(TPreference id, const TDefaultFolders& folders) {
  switch (id) {
#define QS_PREFERENCE(Ident, Section, Key, Kind, Default, Use)                                     \
  case TPreference::Ident:                                                                         \
    return TPreferenceValue(std::in_place_type<TPreferenceType<TPreferenceKind::Kind>>, Default);
#include "settings/preferences.def"
#undef QS_PREFERENCE
  }
  // This is reached only for an id outside the table.
  throw Exception(Format("Unknown preference %zu", static_cast<size_t>(id)));
}

TConfiguration::TConfiguration() : TConfiguration(DefaultFolders(SystemProbe())) {}

// kPreferences is generated in enum order, so Index(d.Id) is also d's position and every slot gets
// filled.
TConfiguration::TConfiguration(const TDefaultFolders& folders) {
  for (const TPreferenceDescriptor& d : kPreferences)
    fValues[Index(d.Id)] = DefaultValue(d.Id, folders);
}

void TConfiguration::SetValue(TPreference id, TPreferenceValue value) {
  const TPreferenceDescriptor& d = Describe(id);
  // This check relies on TPreferenceKind listing its kinds in the order of TPreferenceValue's
  // alternatives; the generated setters need no check because their parameter type already fixes
  // the kind.
  if (value.index() != static_cast<size_t>(d.Kind))
    throw Exception(Format("Wrong kind of value for %s\\%s", d.Section, d.Key));
  fValues[Index(id)] = std::move(value);
}

TProxySettings TConfiguration::HttpProxy() const {
  return {ProxyUse(),   ProxyServer(),   ProxyPort(),    ProxyBypass(),
          ProxyLogin(), ProxyUsername(), ProxyPassword()};
}

void TConfiguration::SetHttpProxy(const TProxySettings& proxy) {
  SetProxyUse(proxy.Use);
  SetProxyServer(proxy.Server);
  SetProxyPort(proxy.Port);
  SetProxyBypass(proxy.Bypass);
  SetProxyLogin(proxy.Login);
  SetProxyUsername(proxy.Username);
  SetProxyPassword(proxy.Password);
}

TProxySettings TConfiguration::FtpProxy() const {
  return {FtpProxyUse(),   FtpProxyServer(),   FtpProxyPort(),    FtpProxyBypass(),
          FtpProxyLogin(), FtpProxyUsername(), FtpProxyPassword()};
}

void TConfiguration::SetFtpProxy(const TProxySettings& proxy) {
  SetFtpProxyUse(proxy.Use);
  SetFtpProxyServer(proxy.Server);
  SetFtpProxyPort(proxy.Port);
  SetFtpProxyBypass(proxy.Bypass);
  SetFtpProxyLogin(proxy.Login);
  SetFtpProxyUsername(proxy.Username);
  SetFtpProxyPassword(proxy.Password);
}

std::string DefaultFontName(const TSystemProbe& probe) {
  return probe.FontInstalled("Trebuchet MS") ? "Trebuchet MS" : "Arial";
}

TConfiguration LoadSettings(const TSettingsStore& store, const TSystemProbe& probe) {
  TConfiguration config(DefaultFolders(probe));
  std::string fontName;
  // Each stored value goes through SetValue, so a read of the wrong kind throws here instead of
  // corrupting the array.
  for (const TPreferenceDescriptor& d : kPreferences) {
    config.SetValue(d.Id, ReadPreference(store, d, config.Value(d.Id)));
    if (d.Use == TPreferenceUse::kFontName && std::get<std::string>(config.Value(d.Id)).empty()) {
      // The probe is asked for the font only once, at the first empty font name, and the result is
      // reused for every later one.
      if (fontName.empty())
        fontName = DefaultFontName(probe);
      config.SetValue(d.Id, fontName);
    }
  }
  // The system proxy is used only when the store holds no settings, so an empty proxy the user
  // saved is kept.
  if (!store.HoldsSettings())
    config.SetHttpProxy(ProxyFromEnvironment(probe));
  // A stored 0 becomes 1 and 80 becomes 50.
  config.SetConnectionsNumber(
      std::clamp(config.ConnectionsNumber(), kMinConnections, kMaxConnections));
  // This overrides whatever was stored.
  config.SetUseWinColors(true);
  return config;
}

void SavePreference(TSettingsStore& store, const TConfiguration& config, TPreference id) {
  const TPreferenceDescriptor& d = Describe(id);
  const TPreferenceValue& value = config.Value(id);
  // std::get cannot throw here because SetValue and the typed setters keep each slot of its
  // descriptor's kind.
  switch (d.Kind) {
  case TPreferenceKind::Bool:
    store.WriteBool(d.Section, d.Key, std::get<bool>(value));
    return;
  case TPreferenceKind::Int:
    store.WriteInteger(d.Section, d.Key, std::get<int32_t>(value));
    return;
  case TPreferenceKind::Text:
    store.WriteString(d.Section, d.Key, std::get<std::string>(value));
    return;
  case TPreferenceKind::Float:
    store.WriteFloat(d.Section, d.Key, std::get<double>(value));
    return;
  case TPreferenceKind::Byte:
    // This writes one byte, matching the size check in ReadPreference.
    store.WriteBinary(d.Section, d.Key, {std::get<uint8_t>(value)});
    return;
  case TPreferenceKind::Palette:
    store.WriteBinary(d.Section, d.Key, PaletteToBytes(std::get<TPalette>(value)));
    return;
  }
}

void SaveSettings(TSettingsStore& store, const TConfiguration& config) {
  // Read-only preferences are skipped; their owning windows write them with SavePreference.
  for (const TPreferenceDescriptor& d : kPreferences)
    if (d.Use != TPreferenceUse::kReadOnly)
      SavePreference(store, config, d.Id);
}

} // namespace qs
