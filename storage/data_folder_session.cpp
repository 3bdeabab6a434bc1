// storage/data_folder_session.cpp: opening a data folder and answering without a user.
#include "storage/data_folder_session.h"

#include "foundation/base/format.h"
#include "foundation/base/program_paths.h"
#include "model/folder.h"
#include "model/kept_channel.h"
#include "model/model_roots.h"
#include "model/search_conversion.h"
#include "storage/data_folder.h"
#include "storage/database_format.h"

#include <system_error>

namespace qs {

namespace {

// CopyNewFile copies one file of the Defaults tree unless the target exists; a copy cut
// short leaves only its temporary behind, so a new start copies the file again.
void CopyNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  if (std::filesystem::exists(to, error)) {
    return;
  }
  std::filesystem::path partial = to;
  partial += ".part";
  std::filesystem::create_directories(to.parent_path(), error);
  if (!error) {
    std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing,
                               error);
  }
  if (!error) {
    std::filesystem::rename(partial, to, error);
  }
  if (error) {
    throw Exception(Format("Can't create user folder: %s", to.parent_path().c_str()));
  }
}

// PopulateNewDataFolder fills a folder that holds no database yet with the program's
// Defaults tree, never replacing a file that is there already. The channel tree file comes
// last: until it exists the folder counts as new, so an interrupted first start is simply
// started again.
void PopulateNewDataFolder(const std::filesystem::path& folder) {
  const std::filesystem::path defaults = ProgramDataFolder() / "Defaults";
  std::error_code error;
  if (!std::filesystem::is_directory(defaults, error))
    return;
  std::filesystem::recursive_directory_iterator entry(defaults, error);
  if (error)
    throw Exception(Format("Can't create user folder: %s", folder.c_str()));
  for (; entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    const std::filesystem::path relative = entry->path().lexically_relative(defaults);
    if (entry->is_regular_file() && relative != kChannelsFile) {
      CopyNewFile(entry->path(), folder / relative);
    }
  }
  if (error)
    throw Exception(Format("Can't create user folder: %s", folder.c_str()));
  if (std::filesystem::exists(defaults / kChannelsFile, error)) {
    CopyNewFile(defaults / kChannelsFile, folder / kChannelsFile);
  }
}

// ConvertOldSearchChannel is the converter every front end lends the database: an old search
// channel becomes a smart folder over the Channels tree.
std::unique_ptr<TNodeItem> ConvertOldSearchChannel(TNodeItem& searchChannel, TFolder& source) {
  return ConvertSearchChannel(searchChannel, source);
}

void EnsureFolder(const std::filesystem::path& folder, const char* message) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    throw Exception(message);
}

} // namespace

std::unique_ptr<TDatabase> OpenDataFolder(const std::filesystem::path& folder, TDatabaseHooks hooks,
                                          bool fromDefaults) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw Exception(Format("Can't create user folder: %s", folder.c_str()));
  }
  const bool isNew = !std::filesystem::exists(folder / kChannelsFile, error);
  if (isNew && fromDefaults)
    PopulateNewDataFolder(folder);
  EnsureFolder(folder / "Feeds", "Can't create feeds folder.");
  EnsureFolder(folder / "Favicons", "Can't create favicons folder.");
  // Channels of kinds not built yet are kept whole, not dropped from the tree.
  RegisterKeptChannelClasses();
  BuildRoots();
  if (!hooks.ConvertSearchChannel) {
    hooks.ConvertSearchChannel = ConvertOldSearchChannel;
  }
  auto database = std::make_unique<TDatabase>(folder, std::move(hooks));
  database->LoadRoots(true);
  // A new data folder without a views file of its own starts with the default views.
  TFolder& views = Roots().Views();
  if (isNew && views.Children().Count() == 0 && !database->IsDamaged(views)) {
    database->AddMyViews(views);
    database->SaveDatabase(views, database->PathOf(kViewsFile), false, true);
  }
  return database;
}

TDatabaseHooks UnattendedHooks(const std::filesystem::path& folder,
                               std::function<void(const std::string& line)> report) {
  TDatabaseHooks hooks;
  hooks.Prompt = [report](const TStorageProblem& problem) {
    if (problem.Operation == TStorageOperation::Write) {
      throw Exception(problem.Text()); // the target keeps its last complete content
    }
    // One line: a tree file that could not be read whole is not written afterwards (the
    // database refuses to save it), a node file is read around.
    const bool treeFile = std::filesystem::path(problem.Path).extension() == ".qsw";
    const std::string copy = problem.BadCopy.empty() ? std::string("no copy could be made")
                                                     : "a copy is kept as " + problem.BadCopy;
    report(Format(treeFile ? "Damaged file %s (%s); %s. It is not saved until its backup is "
                             "restored or what could be read is accepted."
                           : "Damaged file %s (%s); %s. Ignored.",
                  problem.Path.c_str(), problem.Message.c_str(), copy.c_str()));
    return TStorageAnswer::Ignore;
  };
  hooks.UpdateDialog = [folder, report] {
    const std::filesystem::path backup = DefaultBackupFolder(folder);
    report(Format("The database is converted to a new format (ver 1.9); a backup copy goes to "
                  "%s.",
                  backup.c_str()));
    BackupDataFolder(folder, backup);
    return true;
  };
  hooks.ConvertSearchChannel = ConvertOldSearchChannel;
  return hooks;
}

std::unique_ptr<TDatabase> OpenDataFolderReadOnly(const std::filesystem::path& folder,
                                                  TDatabaseHooks hooks) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    throw Exception(Format("The data folder %s does not exist.", folder.c_str()));
  }
  // Nothing may be written: no backup before an upgrade (none is made) and no copy aside.
  hooks.UpdateDialog = {};
  RegisterKeptChannelClasses();
  BuildRoots();
  auto database = std::make_unique<TDatabase>(folder, std::move(hooks));
  database->SetReadOnly(true);
  database->LoadRoots(true);
  return database;
}

} // namespace qs
