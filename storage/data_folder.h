// storage/data_folder.h: where the user's data folder is, and the backup of a whole data
// folder that the "Database Update" dialog offers before older files are upgraded.
//
// The data folder is the configured General\Database when it is set; otherwise, in file mode
// (quillstream.ini beside the program), "Database/" beside the program; otherwise the
// per-user folder $XDG_DATA_HOME/Tallowmere/Quillstream/ (~/.local/share/... by default),
// created when missing, with the program folder as the last resort.
#pragma once

#include "settings/system_environment.h"

#include <filesystem>
#include <string>

namespace qs {

// ResolveDataFolder applies the rule above; `programFolder` holds the executable.
std::filesystem::path ResolveDataFolder(const std::string& configured, bool fileMode,
                                        const std::filesystem::path& programFolder,
                                        const TSystemProbe& probe);

// DefaultDataFolder resolves the running program's data folder from its settings store.
std::filesystem::path DefaultDataFolder();

// DefaultBackupFolder is the data folder's path followed by ".Bak" (a sibling folder).
std::filesystem::path DefaultBackupFolder(const std::filesystem::path& dataFolder);

// BackupDataFolder copies the whole data folder, subfolders included, into the backup
// folder, replacing files already there; the folder is created when missing. Raises
// Exception with "Could not create backup folder (%s)" when it cannot be created, and
// refuses a backup folder that is the data folder or lies inside it (the copy would copy
// itself without end).
void BackupDataFolder(const std::filesystem::path& dataFolder,
                      const std::filesystem::path& backupFolder);

// HoldsDatabase: the folder holds a user database (its channel tree file).
bool HoldsDatabase(const std::filesystem::path& folder);

// SetAsideDatabase moves the program's own files of a data folder (the tree files, Feeds/,
// Favicons/, downloads.xml) into a new folder "Replaced <yyyy-mm-dd hh-mm-ss>" inside it and
// returns that folder; every other file stays where it is. Raises Exception when a file
// cannot be moved.
std::filesystem::path SetAsideDatabase(const std::filesystem::path& folder);

} // namespace qs
