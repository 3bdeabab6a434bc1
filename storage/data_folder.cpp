// storage/data_folder.cpp: resolving the data folder and backing it up.
#include "storage/data_folder.h"

#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/base/program_paths.h"
#include "settings/configuration.h"
#include "settings/settings_store.h"
#include "storage/database_format.h"

#include <ctime>

#include <system_error>

namespace qs {
namespace {

// WithoutTrailingSlash drops the separators that end a folder's path ("a/b/" gives "a/b").
std::filesystem::path WithoutTrailingSlash(const std::filesystem::path& folder) {
  std::string text = folder.string();
  // Stops at one character so a root "/" stays "/"; "a/b//" gives "a/b".
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
  }
  return text;
}

// IsSameOrInside is true when `inner` is `outer` or lies below it (symbolic links resolved).
bool IsSameOrInside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  std::error_code error;
  // weakly_canonical resolves the part of a path that exists and normalises the rest, so a backup
  // folder not created yet can still be compared.
  const std::filesystem::path a = std::filesystem::weakly_canonical(inner, error);
  const std::filesystem::path b = std::filesystem::weakly_canonical(outer, error);
  auto ai = a.begin();
  // Every element of outer must match inner's element at the same place: inner "/data/x.Bak" with
  // outer "/data" gives true, while "/data.Bak" gives false since "data.Bak" differs from "data".
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) {
      continue; // the empty last element of a path with a trailing slash
    }
    if (ai == a.end() || *ai != *bi) {
      return false;
    }
  }
  return true;
}

} // namespace

std::filesystem::path ResolveDataFolder(const std::string& configured, bool fileMode,
                                        const std::filesystem::path& programFolder,
                                        const TSystemProbe& probe) {
  if (!configured.empty()) {
    // A configured folder is returned as it is, without checking or creating it.
    return configured;
  }
  if (fileMode) {
    // The empty last element adds a trailing separator, giving "<program>/Database/".
    return programFolder / "Database" / "";
  }
  std::filesystem::path base;
  // XDG_DATA_HOME counts only when set, non-empty and absolute; a relative value falls back to the
  // home folder's .local/share.
  if (auto xdg = probe.GetEnv("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
    base = *xdg;
  } else {
    base = HomeFolder(probe) / ".local" / "share";
  }
  const std::filesystem::path folder = base / "Tallowmere" / "Quillstream" / "";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // When the per-user folder cannot be created, the program folder itself is returned.
  return error ? programFolder : folder;
}

std::filesystem::path DefaultDataFolder() {
  const TSystemProbe probe = SystemProbe();
  const TStoreLocation location = ProgramStoreLocation();
  const TSettingsStore store(location.File);
  // The settings are read from the store on every call.
  const TConfiguration settings = LoadSettings(store, probe);
  return ResolveDataFolder(settings.Database(), location.FileMode, ProgramFolder(), probe);
}

std::filesystem::path DefaultBackupFolder(const std::filesystem::path& dataFolder) {
  // The trailing separator goes first, otherwise ".Bak" would follow it: "/d/Data/" gives
  // "/d/Data.Bak", a sibling rather than a child.
  std::filesystem::path backup = WithoutTrailingSlash(dataFolder);
  backup += ".Bak";
  return backup;
}

void BackupDataFolder(const std::filesystem::path& dataFolder,
                      const std::filesystem::path& backupFolder) {
  // Checked before anything is created, so a refused backup leaves no folder behind.
  if (IsSameOrInside(backupFolder, dataFolder)) {
    throw Exception(Format("The backup folder %s lies inside the data folder; choose a folder "
                           "outside it.",
                           backupFolder.c_str()));
  }
  std::error_code error;
  std::filesystem::create_directories(backupFolder, error);
  // The is_directory check also turns away a path that exists but is not a folder.
  if (error || !std::filesystem::is_directory(backupFolder)) {
    throw Exception(Format("Could not create backup folder (%s)", backupFolder.c_str()));
  }
  // recursive copies subfolders too, and overwrite_existing replaces files left by an earlier
  // backup.
  std::filesystem::copy(dataFolder, backupFolder,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing,
                        error);
  if (error) {
    throw Exception(Format("Could not copy %s to %s. %s", dataFolder.c_str(), backupFolder.c_str(),
                           error.message().c_str()));
  }
}

bool HoldsDatabase(const std::filesystem::path& folder) {
  std::error_code error;
  // With an error_code, exists gives false on failure, so a folder that cannot be read counts as
  // holding no database.
  return std::filesystem::exists(folder / kChannelsFile, error);
}

std::filesystem::path SetAsideDatabase(const std::filesystem::path& folder) {
  // Only these names are moved; anything else the user keeps in the folder stays.
  static const char* const kOwnFiles[] = {kChannelsFile,    kOutgoingFile,      kWeblogsFile,
                                          kFavouritesFile,  kViewsFile,         kDirectoryFile,
                                          kNewsServersFile, kPostTemplatesFile, kSearchedFile,
                                          kFeedsFolder,     "Favicons",         "downloads.xml"};
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char stamp[32];
  // The time is written with hyphens so the folder name holds no colons.
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &parts);
  std::filesystem::path aside = folder / (std::string("Replaced ") + stamp);
  std::error_code error;
  // Two calls within the same second would give the same name, so " (2)", " (3)" and so on are
  // tried until a free one is found.
  for (int n = 2; std::filesystem::exists(aside, error); ++n) {
    aside = folder / Format("Replaced %s (%d)", stamp, n);
  }
  std::filesystem::create_directories(aside, error);
  if (error) {
    throw Exception(Format("Could not create backup folder (%s)", aside.c_str()));
  }
  for (const char* name : kOwnFiles) {
    if (!std::filesystem::exists(folder / name, error)) {
      continue;
    }
    // The first rename that fails raises; files already moved stay in the aside folder.
    std::filesystem::rename(folder / name, aside / name, error);
    if (error) {
      throw Exception(Format("Can't move %s to %s: %s", (folder / name).c_str(), aside.c_str(),
                             error.message().c_str()));
    }
  }
  return aside;
}

} // namespace qs
