// storage/safe_file.h: reading and writing whole files so that a crash, a full disk or a kill
// never leaves a target half written, and keeping a copy of a file that could not be read.
//
// A file is replaced in four steps: the bytes go to a temporary beside the target (the
// target's name with the extension ".qst"), the temporary is flushed to disk, renamed over
// the target, and the folder is flushed so that the rename itself survives a power cut. At
// every moment the target is either the old complete file or the new complete file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qs {

// TemporaryPathFor is the ".qst" temporary written before `target` is replaced.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target);

// WriteFileAtomically replaces `target` with `bytes` as described above; an older temporary
// of the same name is replaced. Raises Exception (the target untouched, the temporary
// removed) when any step fails.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// ReadWholeFile gives a file's bytes; raises Exception when it cannot be opened or read.
std::string ReadWholeFile(const std::filesystem::path& path);

// CopyAside copies a file to the same name with ".bad" appended (replacing an older copy)
// and returns the copy's path; empty when there is no such file or the copy failed.
std::filesystem::path CopyAside(const std::filesystem::path& path);

// SyncFolder flushes a folder's entries (renames and new files) to disk; errors are
// ignored, as some file systems cannot flush folders.
void SyncFolder(const std::filesystem::path& folder);

} // namespace qs
