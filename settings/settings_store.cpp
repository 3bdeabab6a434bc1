// settings/settings_store.cpp: typed values, lists and window placements over the settings file,
// and the atomic save with its copy of a damaged file.
#include "settings/settings_store.h"

#include "foundation/base/atomic_file.h"
#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/base/unicode.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qs {
namespace {

// Appended to a window name to form its placement section. The backslash places it below the
// window's own section, so deleting that section removes the placement too.
constexpr std::string_view kDimensions = "\\Dimensions";

// Trims only spaces and tabs, the same blanks the file parser drops around values.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// IsSameOrBelow: `name` is `section` itself or a section below it ("section\...").
bool IsSameOrBelow(std::string_view name, std::string_view section) {
  // Example with section "MainForm": "MainForm" and "mainform\Bands" match. "MainFormX" and "Main"
  // do not, because the character after the prefix must be a backslash.
  if (name.size() < section.size())
    return false;
  if (!EqualsIgnoreCase(name.substr(0, section.size()), section))
    return false;
  return name.size() == section.size() || name[section.size()] == '\\';
}

// List keys are Item0, Item1, ... with decimal indexes counting from zero.
std::string ItemKey(size_t index) {
  return "Item" + std::to_string(index);
}

// The system's message for an errno value, used in Problems and in save errors.
std::string ErrorText(int error) {
  return std::strerror(error);
}

Exception SaveError(const std::filesystem::path& target, int error) {
  return Exception(
      Format("Cannot save the settings file \"%s\": %s", target.c_str(), ErrorText(error).c_str()));
}

// SaveTarget is the file that a save replaces: the target of a symbolic link rather than the
// link, so a settings file linked from elsewhere stays linked.
std::filesystem::path SaveTarget(const std::filesystem::path& file) {
  // An error from the link check counts as "not a link", and an error while resolving falls back
  // to the link itself, so a save always has a path to write.
  std::error_code error;
  if (!std::filesystem::is_symlink(file, error))
    return file;
  const std::filesystem::path target = std::filesystem::weakly_canonical(file, error);
  return error ? file : target;
}

} // namespace

// Accepts "1", "0", and true or false in any ASCII case, with blanks around. Anything else ("yes",
// "2", empty) is nullopt, so readers fall back to their default.
std::optional<bool> ParseBool(std::string_view text) {
  text = TrimBlanks(text);
  if (text == "1" || EqualsIgnoreCase(text, "true"))
    return true;
  if (text == "0" || EqualsIgnoreCase(text, "false"))
    return false;
  return std::nullopt;
}

// Accepts an optional sign followed by decimal digits or 0x/0X hex digits. Out-of-range values, a
// lone sign, or any trailing character give nullopt.
std::optional<int32_t> ParseInteger(std::string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // The size > 2 test keeps a bare "0x" out of hex mode; it then fails as decimal because
  // from_chars stops at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  uint64_t magnitude = 0;
  const char* last = text.data() + text.size();
  // from_chars on an unsigned type rejects a second sign, so "+-5" and "--5" fail. A value too
  // large for uint64_t gives result_out_of_range.
  const auto result = std::from_chars(text.data(), last, magnitude, base);
  if (text.empty() || result.ec != std::errc() || result.ptr != last)
    return std::nullopt;
  // Values above the signed range are unsigned 32-bit values (colours such as 0xFF000002).
  constexpr uint64_t kMinMagnitude = uint64_t{1} << 31;
  // Negative magnitudes up to 2^31 fit int32_t, and positive ones are allowed up to 2^32 - 1. So
  // "-2147483649" and "4294967296" are both rejected.
  if (negative ? magnitude > kMinMagnitude : magnitude > std::numeric_limits<uint32_t>::max())
    return std::nullopt;
  // The unsigned subtraction wraps, and its low 32 bits are the two's-complement bits, which the
  // C++20 conversion to int32_t keeps. "-2147483648" gives INT32_MIN, and "0xFF000002" gives
  // -16777214.
  const uint32_t bits = static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
  return static_cast<int32_t>(bits);
}

std::optional<double> ParseFloat(std::string_view text) {
  // Copied because the text is edited below.
  std::string copy(TrimBlanks(text));
  // A comma is taken as the decimal point only when there is no dot: "1,5" reads as 1.5, while
  // "1.000,5" keeps its comma and fails. Only the first comma is replaced, so "1,2,3" fails.
  if (copy.find('.') == std::string::npos)
    if (const size_t comma = copy.find(','); comma != std::string::npos)
      copy[comma] = '.';
  // from_chars takes no leading "+", so one is dropped. "+-1" keeps its plus and fails instead of
  // reading as -1.
  if (copy.starts_with('+') && !copy.starts_with("+-"))
    copy.erase(0, 1);
  double value = 0;
  const char* last = copy.data() + copy.size();
  const auto result = std::from_chars(copy.data(), last, value);
  // Rejects empty text, trailing characters, out-of-range values, and the infinities and NaN that
  // from_chars can parse.
  if (copy.empty() || result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<std::vector<uint8_t>> ParseHex(std::string_view text) {
  text = TrimBlanks(text);
  // Two digits per byte, so an odd length fails. Empty text gives an empty vector, not nullopt.
  if (text.size() % 2 != 0)
    return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    uint8_t byte = 0;
    // Each pair is parsed over exactly its two characters, and the end-pointer check rejects a
    // pair such as "0G" where only one digit parses. Lower-case digits are accepted although
    // WriteBinary writes upper case.
    const auto result = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
    if (result.ec != std::errc() || result.ptr != text.data() + i + 2)
      return std::nullopt;
    bytes.push_back(byte);
  }
  return bytes;
}

// A missing file (ENOENT) leaves `bytes` empty, which parses as an empty store with no problems.
// Any other read failure leaves the store empty, records the error and marks the file for copying
// aside, so the first Save keeps the unreadable original. Exceptions other than EFileError
// propagate to the caller.
TSettingsStore::TSettingsStore(std::filesystem::path file) : fPath(std::move(file)) {
  std::string bytes;
  try {
    bytes = ReadWholeFile(fPath);
  } catch (const EFileError& failure) {
    if (failure.Error != ENOENT) { // a missing file is a new, empty store
      fProblems.push_back(Format("cannot read the file: %s", ErrorText(failure.Error).c_str()));
      fNeedsBackup = true;
      return;
    }
  }
  fIni = TIniFile::Parse(bytes);
  fProblems = fIni.Problems();
  // Any line the parser dropped marks the file as damaged, so the next Save copies it aside before
  // replacing it.
  fNeedsBackup = !fProblems.empty();
}

void TSettingsStore::KeepDamagedCopy() {
  std::error_code error;
  // Nothing to copy when the file is gone by now, or when its existence cannot be checked.
  if (!std::filesystem::exists(fPath, error))
    return;
  std::filesystem::path copy = fPath;
  copy += ".bad";
  // Tries .bad, then .bad.1 up to .bad.999. Once n reaches 1000 the loop stops and that last name
  // is used even if it exists; overwrite_existing then replaces it.
  for (int n = 1; std::filesystem::exists(copy, error) && n < 1000; ++n) {
    copy = fPath;
    copy += ".bad." + std::to_string(n);
  }
  std::filesystem::copy_file(fPath, copy, std::filesystem::copy_options::overwrite_existing, error);
  // Throwing here stops Save before the file is replaced, so the damaged original stays on disk.
  if (error)
    throw Exception(Format("Cannot keep a copy of the damaged settings file \"%s\": %s",
                           fPath.c_str(), error.message().c_str()));
}

void TSettingsStore::Save() {
  // An unchanged store is never written, even when the file on disk was damaged.
  if (!fModified)
    return;
  if (fNeedsBackup) {
    // Cleared only after a successful copy, so a failed copy is tried again at the next Save.
    KeepDamagedCopy();
    fNeedsBackup = false;
  }
  // The file may hold proxy and synchronisation passwords: only its owner may read it.
  const std::filesystem::path target = SaveTarget(fPath);
  // If the write throws, fModified stays true, so a later Save tries again.
  try {
    WriteFileAtomically(
        target, fIni.Serialize(),
        {.TemporaryExtension = "", .Mode = 0600, .ForceMode = true, .CreateFolders = true});
  } catch (const EFileError& failure) {
    // Reported with the resolved path, which is the file the write was aimed at.
    throw SaveError(target, failure.Error);
  }
  fModified = false;
}

const std::string* TSettingsStore::Find(std::string_view section, std::string_view key) const {
  return fIni.Find(section, key);
}

void TSettingsStore::Set(std::string_view section, std::string_view key, std::string value) {
  // Writing a value equal to the stored one does nothing, so reading settings and writing them
  // back unchanged does not make Save rewrite the file. The value comparison is exact, while the
  // key match ignores case.
  const std::string* old = fIni.Find(section, key);
  if (old != nullptr && *old == value)
    return;
  fIni.Set(section, key, std::move(value));
  fModified = true;
}

bool TSettingsStore::SectionExists(std::string_view section) const {
  // True for the section itself or any section below it: "MainForm" exists when only
  // "MainForm\Dimensions" does.
  for (const std::string& name : fIni.SectionNames())
    if (IsSameOrBelow(name, section))
      return true;
  return false;
}

bool TSettingsStore::ValueExists(std::string_view section, std::string_view key) const {
  return Find(section, key) != nullptr;
}

// Only the keys of this one section, in file order; sections below it are not included.
std::vector<std::string> TSettingsStore::ReadValueNames(std::string_view section) const {
  return fIni.KeyNames(section);
}

void TSettingsStore::DeleteSection(std::string_view section) {
  // SectionNames returns a copy, so deleting sections inside the loop does not disturb the
  // iteration. fModified becomes true only when something was removed.
  for (const std::string& name : fIni.SectionNames())
    if (IsSameOrBelow(name, section))
      fModified |= fIni.DeleteSection(name);
}

void TSettingsStore::DeleteValue(std::string_view section, std::string_view key) {
  fModified |= fIni.DeleteKey(section, key);
}

bool TSettingsStore::ReadBool(std::string_view section, std::string_view key,
                              bool defaultValue) const {
  const std::string* text = Find(section, key);
  // A value of the wrong kind gives the default just as a missing one does: "yes" read with
  // default false gives false.
  return text ? ParseBool(*text).value_or(defaultValue) : defaultValue;
}

int32_t TSettingsStore::ReadInteger(std::string_view section, std::string_view key,
                                    int32_t defaultValue) const {
  const std::string* text = Find(section, key);
  return text ? ParseInteger(*text).value_or(defaultValue) : defaultValue;
}

std::string TSettingsStore::ReadString(std::string_view section, std::string_view key,
                                       std::string_view defaultValue) const {
  const std::string* text = Find(section, key);
  // Text is returned exactly as stored; there is no parsing that could fail.
  return text ? *text : std::string(defaultValue);
}

double TSettingsStore::ReadFloat(std::string_view section, std::string_view key,
                                 double defaultValue) const {
  const std::string* text = Find(section, key);
  return text ? ParseFloat(*text).value_or(defaultValue) : defaultValue;
}

std::optional<std::vector<uint8_t>> TSettingsStore::ReadBinary(std::string_view section,
                                                               std::string_view key) const {
  const std::string* text = Find(section, key);
  // An empty stored value gives an empty vector, while text that is not hexadecimal gives nullopt,
  // like a missing value.
  return text ? ParseHex(*text) : std::nullopt;
}

void TSettingsStore::WriteBool(std::string_view section, std::string_view key, bool value) {
  // Written as "1" or "0", which ParseBool reads back.
  Set(section, key, value ? "1" : "0");
}

void TSettingsStore::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  Set(section, key, std::to_string(value));
}

void TSettingsStore::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
  Set(section, key, std::string(value));
}

void TSettingsStore::WriteFloat(std::string_view section, std::string_view key, double value) {
  char buffer[64];
  // to_chars with no format writes the shortest text that reads back to the same double, e.g. 0.1
  // gives "0.1", and 64 characters hold any such text. NaN and infinities are written too, but
  // ParseFloat rejects them, so they read back as the default.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  Set(section, key, std::string(buffer, result.ptr));
}

void TSettingsStore::WriteBinary(std::string_view section, std::string_view key,
                                 const std::vector<uint8_t>& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(value.size() * 2);
  // Upper-case hex, high nibble first: {0x0A, 0xFF} gives "0AFF".
  for (const uint8_t byte : value) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  Set(section, key, std::move(text));
}

std::vector<std::string> TSettingsStore::ReadList(std::string_view section) const {
  std::vector<std::string> items;
  // The key index equals the number of items read so far, so reading stops at the first gap: with
  // Item0, Item1 and Item3 present, two items are returned.
  while (const std::string* item = Find(section, ItemKey(items.size())))
    items.push_back(*item);
  return items;
}

std::vector<std::u16string> TSettingsStore::ReadWideList(std::string_view section) const {
  std::vector<std::u16string> items;
  // Each item is converted from the stored UTF-8 to UTF-16.
  for (const std::string& item : ReadList(section))
    items.push_back(Utf8ToUtf16(item));
  return items;
}

void TSettingsStore::WriteList(std::string_view section, const std::vector<std::string>& items,
                               size_t count) {
  // Deleting first removes items beyond the new count and all sections below, so a shorter list
  // leaves no stale Item keys. It also marks the store modified whenever the section existed, even
  // if the same list is written again, and the rewritten section moves to the end of the file.
  DeleteSection(section);
  // The default count, the largest size_t, means all items; an empty list leaves the section
  // deleted.
  count = std::min(count, items.size());
  for (size_t i = 0; i < count; ++i)
    Set(section, ItemKey(i), items[i]);
}

void TSettingsStore::WriteWideList(std::string_view section,
                                   const std::vector<std::u16string>& items, size_t count) {
  // All items are converted, even those beyond `count`, which WriteList then leaves out.
  std::vector<std::string> utf8;
  utf8.reserve(items.size());
  for (const std::u16string& item : items)
    utf8.push_back(Utf16ToUtf8(item));
  WriteList(section, utf8, count);
}

TWindowPlacement TSettingsStore::RestoreWindow(std::string_view name, int defaultWidth,
                                               int defaultHeight, int defaultLeft,
                                               int defaultTop) const {
  // For name "MainForm" this reads the section "MainForm\Dimensions".
  const std::string section = std::string(name) + std::string(kDimensions);
  // Width and Height must be positive: a stored 0, a negative value or unreadable text all give
  // the default. Left and Top are taken as stored, negative values included.
  auto positive = [&](std::string_view key, int defaultValue) {
    const int32_t value = ReadInteger(section, key, defaultValue);
    return value > 0 ? value : defaultValue;
  };
  TWindowPlacement placement;
  placement.Left = ReadInteger(section, "Left", defaultLeft);
  placement.Top = ReadInteger(section, "Top", defaultTop);
  placement.Width = positive("Width", defaultWidth);
  placement.Height = positive("Height", defaultHeight);
  // "True" in any case means maximised; a missing or other value means not.
  placement.Maximized = EqualsIgnoreCase(ReadString(section, "MyWindowState", ""), "True");
  return placement;
}

void TSettingsStore::SaveWindow(std::string_view name, const TWindowPlacement& placement) {
  const std::string section = std::string(name) + std::string(kDimensions);
  // Written as True/False text rather than WriteBool's 1/0, because RestoreWindow compares the
  // text against "True".
  WriteString(section, "MyWindowState", placement.Maximized ? "True" : "False");
  // A maximised window keeps the bounds last saved for its normal state, so restoring it later
  // returns to them.
  if (placement.Maximized)
    return;
  WriteInteger(section, "Top", placement.Top);
  WriteInteger(section, "Left", placement.Left);
  WriteInteger(section, "Width", placement.Width);
  WriteInteger(section, "Height", placement.Height);
}

} // namespace qs
