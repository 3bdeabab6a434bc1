// settings/system_environment.cpp: store location, default folders, the environment's proxy and
// the installed-font check, read from the Linux desktop conventions (XDG folders, *_proxy).
#include "settings/system_environment.h"

#include "foundation/base/format.h"
#include "foundation/base/program_paths.h"
#include "foundation/text/url_coding.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace qs {
namespace {

// Font folders are walked only this far, so a huge or looping font tree cannot stall start-up.
constexpr size_t kMaxFontEntries = 50000;

// An empty variable counts as unset, so "HOME=" or "http_proxy=" falls through to the next source
// just as a missing one does.
std::optional<std::string> NonEmptyEnv(const TSystemProbe& probe, const char* name) {
  std::optional<std::string> value = probe.GetEnv(name);
  if (value && value->empty())
    return std::nullopt;
  return value;
}

// Returns the first of names, in the order given, whose value is set and non-empty; this is how
// lower-case http_proxy wins over HTTP_PROXY.
std::optional<std::string> FirstEnv(const TSystemProbe& probe,
                                    std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (std::optional<std::string> value = NonEmptyEnv(probe, name))
      return value;
  return std::nullopt;
}

// Only space, tab, CR and LF count as blank; any other whitespace is kept.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return text;
}

// AbsoluteEnvFolder is an XDG folder variable when it holds an absolute path.
std::optional<std::filesystem::path> AbsoluteEnvFolder(const TSystemProbe& probe,
                                                       const char* name) {
  std::optional<std::string> value = NonEmptyEnv(probe, name);
  // NonEmptyEnv guarantees at least one character, so front() is read only on a non-empty string.
  // A relative value such as "config" counts as unset, and callers fall back to their home-based
  // default.
  if (!value || value->front() != '/')
    return std::nullopt;
  return std::filesystem::path(*value);
}

std::filesystem::path ConfigHome(const TSystemProbe& probe) {
  // HomeFolder supplies the home folder even when HOME is unset, so this always yields some path.
  return AbsoluteEnvFolder(probe, "XDG_CONFIG_HOME").value_or(HomeFolder(probe) / ".config");
}

// MusicFolder is XDG_MUSIC_DIR of user-dirs.dirs ("$HOME/Music" or an absolute path).
std::filesystem::path MusicFolder(const TSystemProbe& probe) {
  const std::filesystem::path home = HomeFolder(probe);
  // A missing or unreadable user-dirs.dirs leaves the stream failed, the loop reads nothing and
  // the result is $HOME/Music.
  std::ifstream dirs(ConfigHome(probe) / "user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    std::string_view text = Trim(line);
    constexpr std::string_view kKey = "XDG_MUSIC_DIR=";
    if (!text.starts_with(kKey))
      continue;
    text.remove_prefix(kKey.size());
    // Quotes are removed only as a matching pair: "\"$HOME/Audio\"" becomes $HOME/Audio, while a
    // lone quote stays and the line then matches neither form below.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
      text = text.substr(1, text.size() - 2);
    // substr(6) drops "$HOME/", so "$HOME/Audio" gives home/Audio; relative values or other
    // variables are skipped and later lines are still searched.
    if (text.starts_with("$HOME/"))
      return home / text.substr(6);
    if (text.starts_with('/'))
      return std::filesystem::path(text);
  }
  return home / "Music";
}

// BypassMasks turns a no_proxy list ("a.org, .b.org, *") into the ";"-separated masks of a
// proxy record.
std::string BypassMasks(std::string_view noProxy) {
  std::vector<std::string> masks;
  while (!noProxy.empty()) {
    // For the last entry find gives npos, so substr takes the rest and remove_prefix empties
    // noProxy, ending the loop.
    const size_t comma = noProxy.find(',');
    const std::string_view entry = Trim(noProxy.substr(0, comma));
    noProxy.remove_prefix(comma == std::string_view::npos ? noProxy.size() : comma + 1);
    if (entry.empty())
      continue;
    // Example "a.org, .b.org, *": a.org gives "a.org" and "*.a.org", .b.org gives "*.b.org", *
    // stays "*", joined as "a.org;*.a.org;*.b.org;*". Empty entries such as those from ",," are
    // dropped.
    if (entry == "*") {
      masks.emplace_back("*");
    } else if (entry.front() == '.') {
      masks.push_back("*" + std::string(entry));
    } else {
      masks.emplace_back(entry);
      masks.push_back("*." + std::string(entry));
    }
  }
  std::string joined;
  for (const std::string& mask : masks) {
    if (!joined.empty())
      joined += ';';
    joined += mask;
  }
  return joined;
}

// Keeps only letters and digits, lower-cased, so "Trebuchet MS" and the file stem "Trebuchet_MS"
// both become "trebuchetms".
std::string NormalisedFontName(std::string_view name) {
  std::string out;
  for (const char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::filesystem::path> FontFolders(const TSystemProbe& probe) {
  const std::filesystem::path home = HomeFolder(probe);
  // The user's folders come first: XDG_DATA_HOME/fonts (absolute only, else ~/.local/share/fonts)
  // and ~/.fonts, then the fonts folder of each XDG_DATA_DIRS entry.
  std::vector<std::filesystem::path> folders = {
      AbsoluteEnvFolder(probe, "XDG_DATA_HOME").value_or(home / ".local/share") / "fonts",
      home / ".fonts"};
  std::string dataDirs =
      NonEmptyEnv(probe, "XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share");
  std::string_view rest = dataDirs;
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    // Empty and relative entries of XDG_DATA_DIRS, as from "::" or "share", are skipped.
    if (dir.starts_with('/'))
      folders.push_back(std::filesystem::path(dir) / "fonts");
  }
  return folders;
}

// FontFileInstalled: a font file named after the family ("Trebuchet_MS.ttf" for
// "Trebuchet MS") lies in one of the font folders.
bool FontFileInstalled(const std::vector<std::filesystem::path>& folders, std::string_view family) {
  const std::string wanted = NormalisedFontName(family);
  // seen counts entries over all folders together, so the cap bounds the whole search, and
  // reaching it reports the font as not installed.
  size_t seen = 0;
  for (const std::filesystem::path& folder : folders) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (++seen > kMaxFontEntries)
        return false;
      // Every entry is compared, folders included, and only the stem counts, so any extension
      // (.ttf, .otf) matches.
      if (NormalisedFontName(it->path().stem().string()) == wanted)
        return true;
    }
  }
  return false;
}

} // namespace

TSystemProbe SystemProbe() {
  return SystemProbe([](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr)
      return std::nullopt;
    return std::string(value);
  });
}

TSystemProbe SystemProbe(TGetEnv getEnv) {
  TSystemProbe probe;
  probe.GetEnv = std::move(getEnv);
  // The lambda captures a copy of probe taken before FontInstalled is assigned, so the copy
  // carries only GetEnv, which is all FontFolders reads.
  probe.FontInstalled = [environment = probe](std::string_view family) {
    return FontFileInstalled(FontFolders(environment), family);
  };
  return probe;
}

std::filesystem::path HomeFolder(const TSystemProbe& probe) {
  if (std::optional<std::string> home = NonEmptyEnv(probe, "HOME"))
    return *home;
  // getpwuid_r writes the entry's strings into this buffer; when the lookup fails or finds no
  // entry the result is "/".
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return "/";
}

TStoreLocation ResolveStoreLocation(const std::filesystem::path& executable,
                                    const TSystemProbe& probe) {
  if (!executable.empty()) {
    // A portable install is recognised by quillstream.ini in the executable's folder; the
    // error_code overload turns an unreadable folder into false rather than an exception.
    const std::filesystem::path beside = executable.parent_path() / kFileModeName;
    std::error_code error;
    if (std::filesystem::is_regular_file(beside, error))
      return {beside, true};
  }
  // Example: HOME=/home/ann and no XDG_CONFIG_HOME give
  // /home/ann/.config/Tallowmere/Quillstream.ini with FileMode false.
  return {ConfigHome(probe) / "Tallowmere" / "Quillstream.ini", false};
}

TStoreLocation ProgramStoreLocation() {
  return ResolveStoreLocation(ExecutablePath(), SystemProbe());
}

TDefaultFolders DefaultFolders(const TSystemProbe& probe) {
  TDefaultFolders folders;
  folders.PodcastFolder = (MusicFolder(probe) / "Podcasts").string();
  std::string home = HomeFolder(probe).string();
  // The "/" is added only when missing, so a home of "/" stays "/" and /home/ann becomes
  // "/home/ann/".
  if (!home.ends_with('/'))
    home += '/';
  folders.SyncGlobalPath = home;
  return folders;
}

TProxySettings ProxyFromEnvironment(const TSystemProbe& probe) {
  TProxySettings proxy;
  const std::optional<std::string> address =
      FirstEnv(probe, {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"});
  // With no proxy variable set, the default TProxySettings is returned and no_proxy is not read.
  if (!address)
    return proxy;

  std::string_view rest = Trim(*address);
  if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos)
    rest.remove_prefix(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  // The last "@" separates user information from the host; the first ":" in it splits user and
  // password, both percent-decoded, and without ":" the password stays empty.
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) {
    const std::string_view userInfo = rest.substr(0, at);
    const size_t colon = userInfo.find(':');
    proxy.Login = true;
    proxy.Username = PercentDecode(userInfo.substr(0, colon));
    if (colon != std::string_view::npos)
      proxy.Password = PercentDecode(userInfo.substr(colon + 1));
    rest.remove_prefix(at + 1);
  }
  // A bracketed IPv6 host such as "[::1]:8080" gives Server "::1" and Port "8080"; without a "]"
  // the rest is taken as the server.
  if (rest.starts_with('[')) {
    const size_t close = rest.find(']');
    proxy.Server =
        std::string(rest.substr(1, close == std::string_view::npos ? rest.size() - 1 : close - 1));
    rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
    if (rest.starts_with(':'))
      proxy.Port = std::string(rest.substr(1));
  } else {
    // Otherwise the first ":" splits host and port; "proxy" alone leaves Port empty.
    const size_t colon = rest.find(':');
    proxy.Server = std::string(rest.substr(0, colon));
    if (colon != std::string_view::npos)
      proxy.Port = std::string(rest.substr(colon + 1));
  }
  proxy.Use = !proxy.Server.empty();
  if (std::optional<std::string> noProxy = FirstEnv(probe, {"no_proxy", "NO_PROXY"}))
    proxy.Bypass = BypassMasks(*noProxy);
  return proxy;
}

} // namespace qs
