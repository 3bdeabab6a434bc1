// Tests of what the settings take from the desktop: the store's place (with file mode beside the
// program), default folders, the environment's proxy and the installed-font check.
#include "settings/system_environment.h"

#include "settings/configuration.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace qs {
namespace {

TGetEnv Environment(std::map<std::string, std::string> variables) {
  return [variables](const char* name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end())
      return std::nullopt;
    return found->second;
  };
}

TSystemProbe ProbeOf(std::map<std::string, std::string> variables) {
  return SystemProbe(Environment(std::move(variables)));
}

TEST(SystemEnvironmentTest, ProxyFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    TProxySettings proxy;
  };
  const Case cases[] = {
      {{}, {}},
      {{{"http_proxy", ""}}, {}},
      {{{"http_proxy", "http://proxy:3128/"}}, {true, "proxy", "3128", "", false, "", ""}},
      {{{"HTTP_PROXY", "proxy.example.org"}}, {true, "proxy.example.org", "", "", false, "", ""}},
      {{{"http_proxy", "http://a:1"}, {"HTTP_PROXY", "http://b:2"}},
       {true, "a", "1", "", false, "", ""}},
      {{{"https_proxy", "https://secure:8443"}}, {true, "secure", "8443", "", false, "", ""}},
      {{{"http_proxy", "http://me:p%40ss@proxy:8080/path?x"}},
       {true, "proxy", "8080", "", true, "me", "p@ss"}},
      {{{"http_proxy", "http://[::1]:3128"}}, {true, "::1", "3128", "", false, "", ""}},
      {{{"http_proxy", "socks5://10.1.2.3:1080"},
        {"no_proxy", "localhost, .intranet.example,example.org,*,,"}},
       {true, "10.1.2.3", "1080",
        "localhost;*.localhost;*.intranet.example;example.org;*.example.org;*", false, "", ""}},
  };
  for (const Case& c : cases) {
    const TProxySettings proxy = ProxyFromEnvironment(ProbeOf(c.env));
    EXPECT_EQ(proxy, c.proxy) << (c.env.empty() ? "(none)" : c.env.begin()->second) << " -> "
                              << proxy.Server << " " << proxy.Port << " " << proxy.Bypass;
  }
}

TEST(SystemEnvironmentTest, StoreInTheConfigurationFolder) {
  test::TempDir dir;
  const auto exe = dir.Path() / "bin" / "quillstream";
  dir.Write("bin/quillstream", "");
  struct Case {
    std::map<std::string, std::string> env;
    std::string file;
  };
  const Case cases[] = {
      {{{"HOME", "/home/reader"}, {"XDG_CONFIG_HOME", "/xdg"}}, "/xdg/Tallowmere/Quillstream.ini"},
      {{{"HOME", "/home/reader"}}, "/home/reader/.config/Tallowmere/Quillstream.ini"},
      {{{"HOME", "/home/reader"}, {"XDG_CONFIG_HOME", "relative"}},
       "/home/reader/.config/Tallowmere/Quillstream.ini"},
  };
  for (const Case& c : cases) {
    const TStoreLocation location = ResolveStoreLocation(exe, ProbeOf(c.env));
    EXPECT_FALSE(location.FileMode);
    EXPECT_EQ(location.File, c.file);
  }
}

TEST(SystemEnvironmentTest, FileModeBesideTheProgram) {
  test::TempDir dir;
  const auto exe = dir.Path() / "portable" / "quillstream";
  dir.Write("portable/quillstream", "");
  const auto ini = dir.Write("portable/quillstream.ini", "[General]\nMarkAsReadDelay=9\n");
  const TSystemProbe probe =
      ProbeOf({{"HOME", (dir.Path() / "home").string()}, {"http_proxy", "http://proxy:3128"}});

  const TStoreLocation location = ResolveStoreLocation(exe, probe);
  EXPECT_TRUE(location.FileMode);
  EXPECT_EQ(location.File, ini);

  TSettingsStore store(location.File);
  TConfiguration config = LoadSettings(store, probe);
  EXPECT_EQ(config.MarkAsReadDelay(), 9);
  EXPECT_FALSE(config.HttpProxy().Use) << "the file already holds settings";
  config.SetNewsCount(42);
  SaveSettings(store, config);
  store.Save();

  EXPECT_EQ(LoadSettings(TSettingsStore(ini), probe).NewsCount(), 42);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "home")) << "nothing is written elsewhere";
}

TEST(SystemEnvironmentTest, DefaultFoldersFollowTheUserFolders) {
  test::TempDir dir;
  const std::string home = (dir.Path() / "home").string();
  dir.Write("home/.config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
            "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
  TDefaultFolders folders = DefaultFolders(ProbeOf({{"HOME", home}}));
  EXPECT_EQ(folders.PodcastFolder, home + "/Musik/Podcasts");
  EXPECT_EQ(folders.SyncGlobalPath, home + "/");

  folders = DefaultFolders(ProbeOf({{"HOME", home}, {"XDG_CONFIG_HOME", "/nonexistent"}}));
  EXPECT_EQ(folders.PodcastFolder, home + "/Music/Podcasts");
}

TEST(SystemEnvironmentTest, FontIsInstalledWhenItsFileIsInAFontFolder) {
  test::TempDir dir;
  const std::string data = (dir.Path() / "data").string();
  dir.Write("data/fonts/truetype/msttcorefonts/Trebuchet_MS.ttf", "");
  const TSystemProbe probe =
      ProbeOf({{"HOME", (dir.Path() / "home").string()}, {"XDG_DATA_DIRS", data}});
  EXPECT_TRUE(probe.FontInstalled("Trebuchet MS"));
  EXPECT_FALSE(probe.FontInstalled("Arial"));
  EXPECT_EQ(DefaultFontName(probe), "Trebuchet MS");
}

} // namespace
} // namespace qs
