// storage/data_folder_session.cpp: opening a data folder and answering without a user.
#include "storage/data_folder_session.h"

#include "model/base/format.h"
#include "storage/data_folder.h"

#include <system_error>

namespace qs {

std::unique_ptr<TDatabase> OpenDataFolder(const std::filesystem::path& folder,
                                          TDatabaseHooks hooks) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw Exception(Format("Can't create user folder: %s", folder.c_str()));
  }
  BuildRoots();
  auto database = std::make_unique<TDatabase>(folder, std::move(hooks));
  database->LoadRoots(true);
  return database;
}

TDatabaseHooks UnattendedHooks(const std::filesystem::path& folder,
                               std::function<void(const std::string& line)> report) {
  TDatabaseHooks hooks;
  hooks.Prompt = [report](const TStorageProblem& problem) {
    if (problem.Operation == TStorageOperation::Write) {
      throw Exception(problem.Text()); // the target keeps its last complete content
    }
    report(problem.Text() + "\r\nIgnored.");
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
  return hooks;
}

std::unique_ptr<TDatabase> OpenUnattended(const std::optional<std::filesystem::path>& folder,
                                          std::function<void(const std::string& line)> report) {
  const std::filesystem::path chosen = folder ? *folder : DefaultDataFolder();
  return OpenDataFolder(chosen, UnattendedHooks(chosen, std::move(report)));
}

} // namespace qs
