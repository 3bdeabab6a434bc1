// settings/configuration.h: every program-wide preference, with its default, loaded from and
// saved to the settings store.
//
// The preferences are listed once, in settings/preferences.def; the enum TPreference, the
// descriptor table kPreferences, the typed accessors of TConfiguration (one getter and one
// setter per preference, named after its key), the defaults, LoadSettings and SaveSettings are
// all generated from it. A TConfiguration is a plain value: update threads read a published,
// immutable copy of it (settings/current_settings.h).
//
//   TConfiguration config = LoadSettings(store);   // every preference, each with its default
//   config.SetMarkAsReadDelay(10);
//   SaveSettings(store, config);                   // every preference except the read-only ones
//   store.Save();
#pragma once

#include "settings/proxy_settings.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace qs {

// Colours are 32-bit values in which 0xFF0000nn stands for system colour nn; they are stored as
// Integers, so the top bit makes them negative.
constexpr int32_t ColourValue(uint32_t colour) {
  return static_cast<int32_t>(colour);
}

// The twelve colours of the rendering palette: background, text, selection bar, hidden
// selection, selected text, hidden selected text, lines, quote 1, quote 2, quote 3, footer,
// title background. Stored as Binary, 48 bytes, each colour little-endian.
using TPalette = std::array<uint32_t, 12>;

// kDefaultPalette: the system-derived palette, written as system colour references where the
// palette follows a system colour (window 5, window text 8, highlight 13, highlight text 14,
// grey text 17, active caption 2) and as fixed blue-green-red values elsewhere.
inline constexpr TPalette kDefaultPalette = {0xFF000005, 0xFF000008, 0xFF00000D, 0xFF000011,
                                             0xFF00000E, 0xFF000008, 0x00000000, 0x00800080,
                                             0x00808000, 0x00008080, 0x00FF0000, 0xFF000002};

// The kinds of preference values; the order is that of TPreferenceValue's alternatives.
enum class TPreferenceKind { Bool, Int, Text, Float, Byte, Palette };

using TPreferenceValue = std::variant<bool, int32_t, std::string, double, uint8_t, TPalette>;

template <TPreferenceKind Kind>
using TPreferenceType = std::variant_alternative_t<static_cast<size_t>(Kind), TPreferenceValue>;

// Who writes a preference back to the store.
enum class TPreferenceUse {
  kSaved,    // SaveSettings
  kReadOnly, // read by LoadSettings, written by the window that owns it (SavePreference)
  kFontName, // SaveSettings; an empty name becomes the default font when loading
};

enum class TPreference : size_t {
#define QS_PREFERENCE(Ident, Section, Key, Kind, Default, Use) Ident,
#include "settings/preferences.def"
#undef QS_PREFERENCE
};

struct TPreferenceDescriptor {
  TPreference Id;
  const char* Ident;
  const char* Section;
  const char* Key;
  TPreferenceKind Kind;
  TPreferenceUse Use;
};

inline constexpr TPreferenceDescriptor kPreferences[] = {
#define QS_PREFERENCE(Ident, Section, Key, Kind, Default, Use)                                     \
  {TPreference::Ident, #Ident, Section, Key, TPreferenceKind::Kind, TPreferenceUse::Use},
#include "settings/preferences.def"
#undef QS_PREFERENCE
};

inline constexpr size_t kPreferenceCount = std::size(kPreferences);

constexpr const TPreferenceDescriptor& Describe(TPreference id) {
  return kPreferences[static_cast<size_t>(id)];
}

// DefaultValue is a preference's default; the folder defaults come from `folders`.
TPreferenceValue DefaultValue(TPreference id, const TDefaultFolders& folders);

class TConfiguration {
public:
  // Every preference at its default, with folder defaults from the running system.
  TConfiguration();
  explicit TConfiguration(const TDefaultFolders& folders);

  const TPreferenceValue& Value(TPreference id) const { return fValues[Index(id)]; }
  // SetValue raises Exception when the value is not of the preference's kind.
  void SetValue(TPreference id, TPreferenceValue value);

#define QS_PREFERENCE(Ident, Section, Key, Kind, Default, Use)                                     \
  const TPreferenceType<TPreferenceKind::Kind>& Ident() const {                                    \
    return std::get<TPreferenceType<TPreferenceKind::Kind>>(fValues[Index(TPreference::Ident)]);   \
  }                                                                                                \
  void Set##Ident(TPreferenceType<TPreferenceKind::Kind> value) {                                  \
    fValues[Index(TPreference::Ident)] = std::move(value);                                         \
  }
#include "settings/preferences.def"
#undef QS_PREFERENCE

  // The proxy records of sections "Proxy" (HTTP) and "ProxyFTP".
  TProxySettings HttpProxy() const;
  void SetHttpProxy(const TProxySettings& proxy);
  TProxySettings FtpProxy() const;
  void SetFtpProxy(const TProxySettings& proxy);

  bool operator==(const TConfiguration&) const = default;

private:
  static constexpr size_t Index(TPreference id) {
    return static_cast<size_t>(id);
  }

  std::array<TPreferenceValue, kPreferenceCount> fValues;
};

// The bounds of ConnectionsNumber; a stored value outside them is moved inside.
inline constexpr int32_t kMinConnections = 1;
inline constexpr int32_t kMaxConnections = 50;

// DefaultFontName is "Trebuchet MS" when that font is installed, else "Arial".
std::string DefaultFontName(const TSystemProbe& probe);

// LoadSettings reads every preference, each with its default when missing or of the wrong
// kind. A store that holds no settings yet (a first start) takes the HTTP proxy from the
// system. ConnectionsNumber is kept within its bounds, empty font names become
// DefaultFontName, and UseWinColors is always on (the program uses the system colours).
TConfiguration LoadSettings(const TSettingsStore& store, const TSystemProbe& probe = SystemProbe());

// SaveSettings writes every preference that is not read-only; SavePreference writes one
// preference, read-only or not (for the window that owns it).
void SaveSettings(TSettingsStore& store, const TConfiguration& config);
void SavePreference(TSettingsStore& store, const TConfiguration& config, TPreference id);

} // namespace qs
