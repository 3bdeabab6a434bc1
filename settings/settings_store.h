// settings/settings_store.h: the settings store, a settings file of named values in sections.
//
// TSettingsStore reads the whole file when it is opened and keeps it in memory; reads and writes
// work on that copy and Save() writes it back atomically (a temporary beside the file, flushed to
// disk, renamed over it; mode 0600, since proxy and synchronisation passwords are stored in
// clear). Reading never fails: a missing or damaged file reads as empty or partly empty, and a
// missing section, a missing value or a value of the wrong kind gives the caller's default.
// When the file was damaged or could not be read, the first Save() copies it aside
// ("<file>.bad", or ".bad.1", ".bad.2", ... when that exists) before replacing it.
//
// Stored forms of the value kinds:
//
//   | kind    | text                                                                         |
//   |---------|------------------------------------------------------------------------------|
//   | Boolean | "1" or "0" ("true"/"false" in any case are read too)                         |
//   | Integer | signed decimal; 0x-hexadecimal and unsigned 32-bit values read as well       |
//   | Text    | the text                                                                     |
//   | Float   | shortest decimal that reads back to the same double ("," read as ".")         |
//   | Binary  | two upper-case hexadecimal digits per byte                                   |
//
// A section name may hold "\" ("MainForm\Dimensions"); the part before it is the parent section.
// Deleting a section also deletes the sections below it, and a section exists when it or a
// section below it does.
#pragma once

#include "settings/ini_file.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// Where a window stands on the screen, as stored under "<name>\Dimensions".
struct TWindowPlacement {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Maximized = false;

  bool operator==(const TWindowPlacement&) const = default;
};

class TSettingsStore {
public:
  // Opens the store kept in `file`; a missing file gives an empty store.
  explicit TSettingsStore(std::filesystem::path file);

  const std::filesystem::path& Path() const { return fPath; }

  // HoldsSettings is false for a new store: no file, or a file without any section.
  bool HoldsSettings() const { return !fIni.Empty(); }

  // Problems lists what could not be read from the file (empty for a sound file).
  const std::vector<std::string>& Problems() const { return fProblems; }

  // Save writes the store back when it was changed. Raises Exception when the file cannot be
  // written, or when a damaged file could not be copied aside first (it is then left as it is).
  void Save();

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> ReadValueNames(std::string_view section) const;
  void DeleteSection(std::string_view section);
  void DeleteValue(std::string_view section, std::string_view key);

  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;
  // ReadBinary is nullopt when the value is missing or is not hexadecimal text.
  std::optional<std::vector<uint8_t>> ReadBinary(std::string_view section,
                                                 std::string_view key) const;

  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteFloat(std::string_view section, std::string_view key, double value);
  void WriteBinary(std::string_view section, std::string_view key,
                   const std::vector<uint8_t>& value);

  // String lists live in a section of their own as Item0, Item1, ...; reading stops at the first
  // missing index. Writing replaces the whole section (and the sections below it) with the
  // first `count` items.
  std::vector<std::string> ReadList(std::string_view section) const;
  std::vector<std::u16string> ReadWideList(std::string_view section) const;
  void WriteList(std::string_view section, const std::vector<std::string>& items,
                 size_t count = std::numeric_limits<size_t>::max());
  void WriteWideList(std::string_view section, const std::vector<std::u16string>& items,
                     size_t count = std::numeric_limits<size_t>::max());

  // RestoreWindow reads "<name>\Dimensions": each missing (or non-positive size) value takes
  // the default, and Maximized is MyWindowState "True" in any case. SaveWindow writes
  // MyWindowState and, only for a window that is not maximised, Left, Top, Width and Height,
  // so the normal bounds stored before maximising are kept.
  TWindowPlacement RestoreWindow(std::string_view name, int defaultWidth, int defaultHeight,
                                 int defaultLeft, int defaultTop) const;
  void SaveWindow(std::string_view name, const TWindowPlacement& placement);

private:
  const std::string* Find(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string value);
  void KeepDamagedCopy();

  std::filesystem::path fPath;
  TIniFile fIni;
  std::vector<std::string> fProblems;
  bool fModified = false;
  bool fNeedsBackup = false; // the file on disk holds something that the store could not read
};

// The readers of the stored forms above: nullopt when the text is not of the kind.
std::optional<bool> ParseBool(std::string_view text);
std::optional<int32_t> ParseInteger(std::string_view text);
std::optional<double> ParseFloat(std::string_view text);
std::optional<std::vector<uint8_t>> ParseHex(std::string_view text);

} // namespace qs
