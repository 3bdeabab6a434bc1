// settings/system_environment.h: what the settings take from the Linux desktop around them.
//
// The store's place (the per-user configuration folder, or quillstream.ini beside the program
// for a portable install), the folders that stand in for Windows defaults, the system proxy of a
// first start (taken from http_proxy, https_proxy and no_proxy) and whether a font is installed.
// Everything is read through a TSystemProbe so tests can give a made-up environment.
#pragma once

#include "settings/proxy_settings.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qs {

// TGetEnv is the value of an environment variable, nullopt when it is not set.
using TGetEnv = std::function<std::optional<std::string>(const char* name)>;

// TSystemProbe: the questions the settings ask of the system.
struct TSystemProbe {
  TGetEnv GetEnv;
  // FontInstalled tells whether a font family of that name is installed.
  std::function<bool(std::string_view family)> FontInstalled;
};

// SystemProbe answers from the process environment and the system's font folders. The second
// form takes the environment from `getEnv` (the font folders are found through it as well): a
// font counts as installed when a font file named after the family ("Trebuchet_MS.ttf" for
// "Trebuchet MS") lies below $XDG_DATA_HOME/fonts, ~/.fonts or a fonts folder of
// $XDG_DATA_DIRS.
TSystemProbe SystemProbe();
TSystemProbe SystemProbe(TGetEnv getEnv);

// The settings file of a portable install: this name beside the program switches to file mode.
inline constexpr const char* kFileModeName = "quillstream.ini";

struct TStoreLocation {
  std::filesystem::path File;
  bool FileMode = false; // the file lies beside the program
};

// ResolveStoreLocation is quillstream.ini beside `executable` (ExecutablePath() of
// foundation/base/program_paths.h for the running program) when that file exists, else
// $XDG_CONFIG_HOME/Tallowmere/Quillstream.ini ($HOME/.config when XDG_CONFIG_HOME is unset or
// not absolute).
TStoreLocation ResolveStoreLocation(const std::filesystem::path& executable,
                                    const TSystemProbe& probe);

// ProgramStoreLocation is where the running program keeps its settings.
TStoreLocation ProgramStoreLocation();

// HomeFolder is $HOME, or the password database's home folder when $HOME is unset.
std::filesystem::path HomeFolder(const TSystemProbe& probe);

// TDefaultFolders: the Linux stand-ins for defaults that name Windows folders.
struct TDefaultFolders {
  std::string PodcastFolder;  // <XDG music folder>/Podcasts (~/Music/Podcasts by default)
  std::string SyncGlobalPath; // the home folder, with a trailing "/"
};

// DefaultFolders reads XDG_MUSIC_DIR from $XDG_CONFIG_HOME/user-dirs.dirs when it is there.
TDefaultFolders DefaultFolders(const TSystemProbe& probe);

// ProxyFromEnvironment is the HTTP proxy that a first start takes over: http_proxy (or
// HTTP_PROXY, else https_proxy or HTTPS_PROXY) with the scheme, the path and any user
// information removed ("http://user:pw@proxy:3128/" gives Server "proxy", Port "3128", and
// Login with that user and password), and no_proxy turned into ";"-separated masks
// ("example.org" matches the host and its subdomains, ".example.org" the subdomains).
// Use is on when a proxy was found.
TProxySettings ProxyFromEnvironment(const TSystemProbe& probe);

} // namespace qs
