// foundation/text/text_file.cpp: whole-file reads and crash-safe whole-file writes.
#include "foundation/text/text_file.h"

#include "foundation/base/atomic_file.h"
#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/base/unicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace qs {
namespace {

// Every failure here becomes the same Exception type, with the system's text for the error number
// that EFileError carried.
[[noreturn]] void Fail(const char* what, const std::filesystem::path& file, int error) {
  throw Exception(Format("Cannot %s \"%s\": %s", what, file.c_str(), std::strerror(error)));
}

// ReplaceFile writes through a fresh temporary beside the file; a replaced file keeps its
// permissions.
void ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
  try {
    WriteFileAtomically(file, bytes, {.TemporaryExtension = ""});
  } catch (const EFileError& failure) {
    // Fail never returns, so the write error leaves as an Exception rather than as EFileError.
    Fail("write", file, failure.Error);
  }
}

} // namespace

std::string ReadFileText(const std::filesystem::path& file) {
  try {
    // No return follows the catch because Fail always throws.
    return ReadWholeFile(file);
  } catch (const EFileError& failure) {
    Fail("read", file, failure.Error);
  }
}

void WriteFileText(const std::filesystem::path& file, std::string_view bytes, bool createEmpty) {
  // Without createEmpty, empty bytes leave an existing file untouched with its old contents,
  // rather than emptying it.
  if (bytes.empty() && !createEmpty)
    return;
  ReplaceFile(file, bytes);
}

void WriteFileUnicode(const std::filesystem::path& file, std::string_view utf8) {
  std::u16string units = Utf8ToUtf16(utf8);
  // The mark is added only when missing, so text that already starts with U+FEFF gets no second
  // one.
  if (units.empty() || units.front() != 0xFEFF)
    units.insert(units.begin(), char16_t{0xFEFF});
  std::string bytes;
  bytes.reserve(units.size() * 2);
  // Each UTF-16 unit is written low byte first, i.e. little-endian: "A" (U+0041) becomes 41 00.
  for (const char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  ReplaceFile(file, bytes);
}

} // namespace qs
