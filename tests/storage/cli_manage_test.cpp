// Tests of the commands of quillstream-cli that name and manage channels (mkdir, move,
// rename, remove, set, show), import and export every file format, the help of each command
// and the states in news --json, run as a real process on a temporary data folder with feeds
// served from loopback.
#include "tests/support/cli_runner.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace qs {
namespace {

namespace fs = std::filesystem;
using test::TCliRun;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Builds an RSS 2.0 document with the given number of items, each with a guid and a title made
// from the channel title and its index. For example, Rss("Alpha", 2) gives guids Alpha-0 and
// Alpha-1, and the feed title is what names the channel after an update.
std::string Rss(const std::string& title, int items) {
  std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title +
                    "</title><link>http://example.invalid/</link><description>d</description>";
  for (int i = 0; i < items; ++i) {
    xml += "<item><guid>" + title + "-" + std::to_string(i) + "</guid><title>" + title + " story " +
           std::to_string(i) + "</title></item>";
  }
  return xml + "</channel></rss>";
}

// Turns a slash path such as "/schedule/intervalMinutes" into a JSON pointer, so a case table can
// name nested fields of show --json.
nlohmann::json::json_pointer Pointer(const std::string& path) {
  return nlohmann::json::json_pointer(path);
}

// Each test gets a temporary folder holding the data and config folders, plus a loopback server
// serving two feeds: Alpha with two items and Beta with three.
class CliManageTest : public ::testing::Test {
protected:
  // The final argument 1 overwrites any inherited value, so settings are looked up only under the
  // temporary config folder.
  void SetUp() override {
    // The user's own settings must not change what the commands do.
    setenv("XDG_CONFIG_HOME", (fDir.Path() / "config").c_str(), 1);
    // Both feeds are registered before any test runs, so add and update can fetch them at once.
    fServer.Serve("/alpha.xml", 200, Rss("Alpha", 2), "application/rss+xml");
    fServer.Serve("/beta.xml", 200, Rss("Beta", 3), "application/rss+xml");
  }

  // Puts --data first, pointing at fData unless another data folder is given, and returns status
  // and output whether the run succeeded or not.
  TCliRun Cli(std::vector<std::string> arguments, const fs::path& data = {}) {
    arguments.insert(arguments.begin(), {"--data", (data.empty() ? fData : data).string()});
    return test::RunCli(arguments);
  }
  // Ok runs a command that must succeed and returns what it printed.
  std::string Ok(std::vector<std::string> arguments, const fs::path& data = {}) {
    const TCliRun run = Cli(arguments, data);
    EXPECT_EQ(run.Status, 0) << arguments.front() << ": " << run.Err;
    return run.Out;
  }
  // Goes through Ok, so a failing show also fails the test before its output is parsed.
  nlohmann::json Show(const std::string& channel) {
    return nlohmann::json::parse(Ok({"show", channel, "--json"}));
  }
  // Addresses are the channel addresses below a folder of Channels in "list --json".
  std::set<std::string> Addresses(const fs::path& data, const std::string& folder) {
    const nlohmann::json roots = nlohmann::json::parse(Ok({"list", "--json"}, data));
    std::set<std::string> found;
    // Walks the whole tree. Once a node named folder is met, that node and everything below it
    // count as inside, and each such node with a non-empty address is collected. Nodes without
    // children fall back to an empty array.
    std::function<void(const nlohmann::json&, bool)> walk = [&](const nlohmann::json& node,
                                                                bool inside) {
      inside = inside || node["name"] == folder;
      if (inside && !node["address"].get<std::string>().empty()) {
        found.insert(node["address"].get<std::string>());
      }
      for (const auto& child : node.value("children", nlohmann::json::array())) {
        walk(child, inside);
      }
    };
    // Only roots[0], the Channels tree, is searched.
    walk(roots[0], false);
    return found;
  }

  test::TempDir fDir;
  // Member order matters: fDir is built before fData, and fServer before fAlpha and fBeta, which
  // ask it for their URLs.
  const fs::path fData = fDir.Path() / "data";
  test::TLoopbackHttpServer fServer;
  const std::string fAlpha = fServer.Url("/alpha.xml");
  const std::string fBeta = fServer.Url("/beta.xml");
};

// Tech holds Alpha, still named by its address, and an Example. A second Example at the top makes
// the bare name "Example" ambiguous.
TEST_F(CliManageTest, AChannelIsNamedByAddressPathOrGuidAndAmbiguityListsTheCandidates) {
  Ok({"mkdir", "Tech"});
  Ok({"add", fAlpha, "--folder", "Tech"}); // named by its address until its first update
  Ok({"add", fBeta, "--folder", "Tech", "--name", "Example"});
  Ok({"add", "http://example.invalid/other.xml", "--name", "Example"});
  const std::string guid = Show("Tech/Example")["guid"];

  struct TCase {
    std::string Name;
    std::string Path;
  };
  // Each case names a node one way and expects its full path. guid.substr(1, 36) keeps the 36
  // characters after the first one, and that shorter form still finds the channel.
  const TCase cases[] = {
      {fAlpha, "Channels/Tech/" + fAlpha},
      {"Tech/" + fAlpha, "Channels/Tech/" + fAlpha},
      {"Tech/Example", "Channels/Tech/Example"},
      {"Channels/Tech/Example", "Channels/Tech/Example"},
      {guid, "Channels/Tech/Example"},
      {guid.substr(1, 36), "Channels/Tech/Example"},
      {"Tech", "Channels/Tech"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Show(c.Name)["path"], c.Path) << c.Name;
  }

  // An ambiguous name exits with status 2 and lists each candidate with its path, kind and GUID,
  // Tech's Example first.
  const TCliRun ambiguous = Cli({"show", "Example"});
  EXPECT_EQ(ambiguous.Status, 2);
  EXPECT_THAT(ambiguous.Err, StartsWith("quillstream-cli: 'Example' names 2 nodes; give its path "
                                        "(Folder/Channel) or its GUID:\n  Channels/Tech/Example "
                                        "[NewsFeedSite] " +
                                        guid + "\n  Channels/Example [NewsFeedSite] {"));
  const TCliRun none = Cli({"show", "Nothing"});
  EXPECT_EQ(none.Status, 2);
  EXPECT_THAT(none.Err, HasSubstr("no channel named 'Nothing'"));
}

TEST_F(CliManageTest, MkdirMoveRenameAndRemoveAreReadBack) {
  // mkdir creates Tech and then Sub in one call. Asking for a folder that already exists is
  // reported but is not an error, since Ok expects status 0.
  EXPECT_THAT(Ok({"mkdir", "Tech/Sub"}), StartsWith("Created Channels/Tech/Sub {"));
  EXPECT_EQ(Ok({"mkdir", "Channels/Tech"}), "Folder exists: Channels/Tech\n");
  Ok({"add", fAlpha, "--folder", "Tech"});
  // Updating fetches Alpha's feed, which renames the channel from its address to its feed title,
  // so later commands can call it Alpha.
  Ok({"update", fAlpha});
  Ok({"add", fBeta});

  EXPECT_EQ(Ok({"move", "Alpha", "--to", "Tech/Sub"}),
            "Moved Channels/Tech/Alpha to Channels/Tech/Sub\n");
  EXPECT_EQ(Ok({"rename", "Tech/Sub/Alpha", "First"}),
            "Renamed Channels/Tech/Sub/Alpha to First\n");
  // Tech and Sub both show 2 total, since First's two items count in every folder above it.
  EXPECT_THAT(Ok({"list"}), HasSubstr("  Tech [Folder] (2 total, 2 unread)\n"
                                      "    Sub [Folder] (2 total, 2 unread)\n"
                                      "      First [NewsFeedSite] " +
                                      fAlpha + " (2 total, 2 unread)\n"));

  // Moving a folder into itself, a root, or between trees is refused and changes nothing.
  for (const std::vector<std::string>& refused :
       {std::vector<std::string>{"move", "Tech", "--to", "Tech/Sub"},
        std::vector<std::string>{"move", "Channels", "--to", "Tech"},
        std::vector<std::string>{"move", "First", "--to", "Views"},
        std::vector<std::string>{"rename", "Channels", "Other"}}) {
    // Each refused command exits with status 2; refused[1] names the node in the failure message.
    EXPECT_EQ(Cli(refused).Status, 2) << refused[1];
  }

  // Removing a folder takes its channels, their news and their node files; a name that
  // finds nothing removes nothing.
  const std::string guid = Show("First")["guid"];
  const fs::path nodeFile = fData / "Feeds" / (guid + ".qsn");
  ASSERT_TRUE(fs::exists(nodeFile));
  // Because "Nothing" finds no node, the whole remove fails and Tech is kept too.
  EXPECT_EQ(Cli({"remove", "Tech", "Nothing"}).Status, 2);
  ASSERT_TRUE(fs::exists(nodeFile));
  // Both names are given, yet the message counts one channel, since Tech/Sub/First lies inside
  // Tech.
  EXPECT_EQ(Ok({"remove", "Tech/Sub/First", "Tech"}),
            "Removed Channels/Tech [Folder] with 1 channel and 2 news items\n");
  EXPECT_FALSE(fs::exists(nodeFile));
  // After removal, the channel's GUID no longer appears anywhere in the tree file.
  EXPECT_EQ(test::TempDir::Read(fData / "news.qsw").find(guid.substr(1, 36)), std::string::npos);
  EXPECT_EQ(Cli({"show", guid}).Status, 2);
  // Beta was never updated, so it keeps its address as its name and has no news.
  EXPECT_EQ(Ok({"remove", fBeta}),
            "Removed Channels/" + fBeta + " [NewsFeedSite] with 0 news items\n");
  const std::string list = Ok({"list"});
  // With both channels gone, the Channels root is empty and the next root, My Blogs, follows
  // directly.
  EXPECT_THAT(list, StartsWith("Channels [Folder] (0 total, 0 unread)\nMy Blogs"));
}

TEST_F(CliManageTest, SetChangesTheScheduleAndActionsAndMarkReadActsOnTheNextUpdate) {
  Ok({"mkdir", "Tech"});
  Ok({"add", fAlpha, "--folder", "Tech"});
  Ok({"add", fBeta, "--folder", "Tech"});

  struct TCase {
    std::vector<std::string> Options;
    std::string Line;
    nlohmann::json::json_pointer Field;
    nlohmann::json Value;
  };
  // Each case sets one option on folder Tech, checks the confirmation line, and reads the field
  // back from show --json. Setting --color off clears the colour to null, and --interval gives
  // Tech its own schedule, so "inherited" is false afterwards.
  const TCase cases[] = {
      {{"--interval", "30"},
       "own schedule, interval 30 minutes",
       Pointer("/schedule/intervalMinutes"),
       30},
      {{"--automatic", "off"}, "automatic off", Pointer("/schedule/automatic"), false},
      {{"--check-at-start=on"}, "check-at-start on", Pointer("/schedule/checkAtStart"), true},
      {{"--flag", "on"}, "flag on", Pointer("/actions/flag"), true},
      {{"--color", "Red"}, "color Red", Pointer("/actions/color"), "Red"},
      {{"--color", "off"}, "color off", Pointer("/actions/color"), nullptr},
      {{"--delete", "on"}, "delete on", Pointer("/actions/delete"), true},
      {{"--delete", "off"}, "delete off", Pointer("/actions/delete"), false},
      {{"--download-enclosures", "on"},
       "download-enclosures on",
       Pointer("/actions/downloadEnclosures"),
       true},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args = {"set", "Tech"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    EXPECT_EQ(Ok(args), "Set Channels/Tech: " + c.Line + "\n");
    EXPECT_EQ(Show("Tech")[c.Field], c.Value) << c.Line;
  }
  EXPECT_EQ(Show("Tech")["schedule"]["inherited"], false);
  // A word other than on/off, or an interval of 0, is rejected with status 2.
  EXPECT_EQ(Cli({"set", "Tech", "--flag", "maybe"}).Status, 2);
  EXPECT_EQ(Cli({"set", "Tech", "--interval", "0"}).Status, 2);

  // mark-read on one channel: its new news arrives read, the other's unread.
  EXPECT_EQ(Ok({"set", fAlpha, "--mark-read", "on"}),
            "Set Channels/Tech/" + fAlpha + ": mark-read on\n");
  // mark-read is set only on Alpha, so Alpha's new items arrive read and Beta's unread. Both carry
  // the flag action set on Tech, and deleted is false because the last delete case switched it
  // off.
  Ok({"update", fAlpha, fBeta});
  for (const auto& [channel, read] : {std::pair{"Alpha", true}, std::pair{"Beta", false}}) {
    const nlohmann::json news = nlohmann::json::parse(Ok({"news", channel, "--json"}));
    ASSERT_FALSE(news.empty()) << channel;
    for (const nlohmann::json& item : news) {
      EXPECT_EQ(item["read"], read) << channel;
      EXPECT_EQ(item["flagged"], true) << channel; // the folder's flag action
      EXPECT_EQ(item["deleted"], false) << channel;
      EXPECT_TRUE(item.contains("flags") && item.contains("guid") && item.contains("title"));
    }
  }
}

// For each format, Tech is exported from fData and imported twice into a separate data folder. The
// first import adds both channels; the second adds nothing.
TEST_F(CliManageTest, EveryFormatExportsAndImportsAndASecondImportAddsNothing) {
  Ok({"mkdir", "Tech"});
  Ok({"add", fAlpha, "--folder", "Tech"});
  Ok({"add", fBeta, "--folder", "Tech"});
  Ok({"update"});

  const std::string formats[] = {"opml", "ocs", "channels", "text"};
  for (const std::string& format : formats) {
    SCOPED_TRACE(format);
    const fs::path other = fDir.Path() / ("other-" + format);
    const fs::path file = fDir.Path() / ("subs-" + format + ".list");
    EXPECT_EQ(Ok({"export", file.string(), "--format", format, "--folder", "Tech"}),
              "Exported Channels/Tech to " + file.string() + " as " + format + "\n");

    const std::string first = Ok({"import", file.string(), "--format", format}, other);
    EXPECT_THAT(first, StartsWith("Imported 2 channels and 0 folders into Channels/"));
    // Takes the folder name as the text after the last slash, dropping the trailing newline. For
    // output ending "Channels/X\n", the length size - slash - 2 leaves just "X".
    const std::string folder =
        first.substr(first.rfind('/') + 1, first.size() - first.rfind('/') - 2);
    EXPECT_EQ(Addresses(other, folder), (std::set<std::string>{fAlpha, fBeta}));

    const std::string second = Ok({"import", file.string(), "--format", format}, other);
    EXPECT_THAT(second, HasSubstr("Already subscribed: "));
    EXPECT_THAT(second, HasSubstr("Nothing new to import from " + file.string() + "\n"));
    // Counting over all of Channels shows that the second import created no duplicates anywhere.
    EXPECT_EQ(Addresses(other, "Channels").size(), 2u);
  }
  // The format follows the file's extension; an unknown one asks for --format.
  const fs::path list = fDir.Path() / "feeds.txt";
  // The list holds a known address, a line that is not an address, an empty line and a new
  // address. Only the new address is imported, into a folder named after the file, while the known
  // one is reported by name and GUID.
  std::ofstream(list) << fAlpha << "\nnot an address\n\nhttp://example.invalid/new.xml\n";
  EXPECT_EQ(Ok({"import", list.string()}),
            "Already subscribed: Alpha " + Show("Alpha")["guid"].get<std::string>() +
                "\nImported 1 channel and 0 folders into Channels/feeds\n");
  // An extension with no known format and no --format option exits with status 2.
  EXPECT_EQ(Cli({"import", (fDir.Path() / "feeds.unknown").string()}).Status, 2);
}

// Each command gets a stray argument before its help option. Help still wins: status 0, usage on
// stdout and nothing on stderr.
TEST_F(CliManageTest, HelpAfterAnyCommandShowsItsUsageAndTheGeneralHelpNamesTheDataFolder) {
  const std::pair<std::string, std::string> cases[] = {{"update", "--help"},
                                                       {"remove", "-h"},
                                                       {"set", "--help"},
                                                       {"import", "--help"},
                                                       {"news", "-h"}};
  for (const auto& [command, option] : cases) {
    const TCliRun run = Cli({command, "whatever", option});
    EXPECT_EQ(run.Status, 0) << command << run.Err;
    EXPECT_THAT(run.Out, StartsWith("Usage: quillstream-cli [--data DIR] " + command + " "));
    EXPECT_EQ(run.Err, "");
  }
  EXPECT_THAT(Ok({"--help"}),
              HasSubstr("Data folder: " + fData.string() + " (chosen with --data)\n"));

  const fs::path configured = fDir.Path() / "configured";
  // Without --data, the data folder comes from the Database setting in an ini file under
  // XDG_CONFIG_HOME, which SetUp pointed at the temporary config folder. Help then names that
  // folder and where it came from.
  fs::create_directories(fDir.Path() / "config" / "Tallowmere");
  std::ofstream(fDir.Path() / "config" / "Tallowmere" / "Quillstream.ini")
      << "[General]\nDatabase=" << configured.string() << "\n";
  const TCliRun help = test::RunCli({"--help"});
  EXPECT_THAT(help.Out, HasSubstr("Data folder: " + configured.string() +
                                  " (the General\\Database setting of "));
}

} // namespace
} // namespace qs
