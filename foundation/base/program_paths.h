// foundation/base/program_paths.h: where the program's own files are.
//
// The program folder holds the executable; the files that lie beside the program
// (Templates, Codepages, Languages, Search, Defaults) live in the data folder
// "<prefix>/share/quillstream/", found from the executable so that the build tree runs
// without installing (the build links build/share/quillstream to the source's data/).
#pragma once

#include <filesystem>

namespace qs {

// ExecutablePath is the running program's file.
std::filesystem::path ExecutablePath();

// ProgramFolder is the folder of the running program.
std::filesystem::path ProgramFolder();

// ProgramDataFolder is "<program folder>/../share/quillstream"; QS_DATA_DIR in the
// environment overrides it (tests point it at the source tree's data/).
std::filesystem::path ProgramDataFolder();

// TemporaryFolder is the program's per-user temporary folder, $XDG_RUNTIME_DIR/quillstream or
// else /tmp/quillstream-<uid>, created with mode 0700 when missing. A folder of that name
// that is not a directory owned by the user, or that others may enter, is refused with
// Exception "Can't create temporary folder." (another user could read or plant files there).
std::filesystem::path TemporaryFolder();

} // namespace qs
