// storage/data_folder_session.h: opening a data folder (every tree loaded into the model's
// roots) and the way a front end without a user answers the database's questions.
#pragma once

#include "storage/database.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qs {

// OpenDataFolder builds fresh roots, creates the folder when it is missing, and loads the
// five trees with their news; a new folder gets the fixed roots' files and, with
// fromDefaults, first the program's Defaults (the channels a new user starts with). Hooks
// without a ConvertSearchChannel get the model's (model/search_conversion.h), so an old
// searched.qsw becomes smart folders in Views once, whichever front end opens the folder.
std::unique_ptr<TDatabase> OpenDataFolder(const std::filesystem::path& folder, TDatabaseHooks hooks,
                                          bool fromDefaults = false);

// OpenDataFolderReadOnly loads the five trees with their news from an existing folder and
// writes nothing at all: no folder, Defaults, views file, upgrade, ".bad" copy or save (the
// database refuses every save). A missing folder raises Exception "The data folder <folder>
// does not exist."; a damaged file is reported through hooks.Prompt and read around.
std::unique_ptr<TDatabase> OpenDataFolderReadOnly(const std::filesystem::path& folder,
                                                  TDatabaseHooks hooks);

// UnattendedHooks answer for a front end that cannot ask (the command line, scripts): a file
// that cannot be read is ignored (its copy kept aside) and reported in one line naming the
// file and the copy (a damaged tree file is then not saved, see TDatabase::IsDamaged), one
// that cannot be
// written ends the work with an Exception carrying the prompt's text,
// and an upgrade of older files goes ahead after a backup of the whole data folder into
// DefaultBackupFolder; old search channels become smart folders. Each answer is reported as
// one line of text.
TDatabaseHooks UnattendedHooks(const std::filesystem::path& folder,
                               std::function<void(const std::string& line)> report);

} // namespace qs
