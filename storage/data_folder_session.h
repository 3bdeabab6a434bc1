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
// five trees with their news; a new folder gets the fixed roots' files.
std::unique_ptr<TDatabase> OpenDataFolder(const std::filesystem::path& folder,
                                          TDatabaseHooks hooks);

// UnattendedHooks answer for a front end that cannot ask (the command line, scripts): a file
// that cannot be read is ignored (its copy kept aside) and reported, one that cannot be
// written ends the work with an Exception carrying the prompt's text,
// and an upgrade of older files goes ahead after a backup of the whole data folder into
// DefaultBackupFolder. Each answer is reported as one line of text.
TDatabaseHooks UnattendedHooks(const std::filesystem::path& folder,
                               std::function<void(const std::string& line)> report);

// OpenUnattended opens `folder` (the default data folder when none is given) with the
// unattended answers.
std::unique_ptr<TDatabase> OpenUnattended(const std::optional<std::filesystem::path>& folder,
                                          std::function<void(const std::string& line)> report);

} // namespace qs
