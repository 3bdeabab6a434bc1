// foundation/text/text_file.h: reading and writing whole files.
//
// Writes never leave a half-written file: the bytes go to a temporary beside the target,
// are flushed to disk and then renamed over it. Failures raise Exception with the file
// name and the system's reason.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qs {

// ReadFileText returns a file's bytes.
std::string ReadFileText(const std::filesystem::path& file);

// WriteFileText replaces a file with the given bytes. Empty bytes write an empty file only
// when createEmpty is set; otherwise nothing is written.
void WriteFileText(const std::filesystem::path& file, std::string_view bytes,
                   bool createEmpty = false);

// WriteFileUnicode replaces a file with a UTF-8 text written as UTF-16 little-endian,
// with the byte order mark U+FEFF in front unless the text already starts with it.
void WriteFileUnicode(const std::filesystem::path& file, std::string_view utf8);

} // namespace qs
