// Tests of "quillstream-cli add" and "update" against a loopback server: what the commands
// print and return, what they store (seen through "list" and "news"), the second round's
// "Not modified", failures with their status texts, and the limit on simultaneous updates.
#include "tests/support/cli_runner.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace qs {
namespace {

using test::RunCli;
using test::TCliRun;
using test::TLoopbackHttpServer;
using ::testing::HasSubstr;
using ::testing::Not;

// Items are numbered from first to first + items - 1, with the guid "title-i", so the same item
// keeps its guid across rounds and is recognised as already stored.
std::string Rss(const std::string& title, int items, int first = 0) {
  std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title +
                    "</title><link>http://example.invalid/</link><description>d</description>";
  for (int i = first; i < first + items; ++i) {
    xml += "<item><guid>" + title + "-" + std::to_string(i) + "</guid><title>" + title + " story " +
           std::to_string(i) + "</title><link>http://example.invalid/" + std::to_string(i) +
           "</link></item>";
  }
  return xml + "</channel></rss>";
}

// ServeWithETag answers a path with a feed and its ETag, and 304 to a request naming it.
void ServeWithETag(TLoopbackHttpServer& server, const std::string& path, std::string body,
                   std::string etag) {
  // The handler captures by value because it runs after this function returns. The ETag is sent
  // even with the 304.
  server.Handle(path, [=](const httplib::Request& request, httplib::Response& response) {
    response.set_header("ETag", etag);
    // The match is exact, so the ETag's quotes must come back unchanged in If-None-Match.
    if (request.get_header_value("If-None-Match") == etag) {
      response.status = 304;
      return;
    }
    response.set_content(body, "application/rss+xml");
  });
}

class CliUpdateTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The user's own settings must not change what the commands do.
    setenv("XDG_CONFIG_HOME", (fDir.Path() / "config").c_str(), 1);
  }

  TCliRun Cli(std::vector<std::string> arguments) {
    // Every run gets the same data folder in the temporary directory, so what one command stores
    // is what the next one sees.
    arguments.insert(arguments.begin(), {"--data", (fDir.Path() / "data").string()});
    return RunCli(arguments);
  }

  test::TempDir fDir;
  TLoopbackHttpServer fServer;
};

TEST_F(CliUpdateTest, AddThenUpdateStoresEveryItemAndTheSecondRoundIsNotModified) {
  ServeWithETag(fServer, "/a.xml", Rss("Alpha", 3), "\"a1\"");
  ServeWithETag(fServer, "/b.xml", Rss("Beta", 2), "\"b1\"");
  // An address may carry the "feed:" prefix.
  const TCliRun add = Cli({"add", fServer.Url("/a.xml"), "feed:" + fServer.Url("/b.xml")});
  ASSERT_EQ(add.Status, 0) << add.Err;
  EXPECT_THAT(add.Out, HasSubstr("Added " + fServer.Url("/a.xml")));

  const TCliRun first = Cli({"update"});
  ASSERT_EQ(first.Status, 0) << first.Err;
  EXPECT_THAT(first.Out, HasSubstr("Alpha: OK, 3 new\n"));
  EXPECT_THAT(first.Out, HasSubstr("Beta: OK, 2 new\n"));
  EXPECT_THAT(first.Out,
              HasSubstr("2 channels: 5 new items, 0 not modified, 0 failed, 0 skipped\n"));

  const TCliRun list = Cli({"list"});
  EXPECT_THAT(list.Out,
              HasSubstr("Alpha [NewsFeedSite] " + fServer.Url("/a.xml") + " (3 total, 3 unread)"));
  const TCliRun news = Cli({"news", "Alpha"});
  EXPECT_THAT(news.Out, HasSubstr("Alpha story 0"));
  EXPECT_THAT(news.Out, HasSubstr("Alpha story 2"));

  const TCliRun second = Cli({"update"});
  ASSERT_EQ(second.Status, 0) << second.Err;
  EXPECT_THAT(second.Out, HasSubstr("Alpha: Not modified\n"));
  EXPECT_THAT(second.Out, HasSubstr("Beta: Not modified\n"));
  // The second round sent the ETag stored from the first.
  EXPECT_EQ(fServer.RequestsFor("/a.xml").back().Header("If-None-Match"), "\"a1\"");

  // A changed feed adds only what is new.
  ServeWithETag(fServer, "/a.xml", Rss("Alpha", 4), "\"a2\"");
  // Four items reuse guids Alpha-0 to Alpha-2 and add Alpha-3, and the new ETag "a2" no longer
  // matches the stored "a1", so the full body comes back with one new item.
  const TCliRun third = Cli({"update", "Alpha"});
  EXPECT_EQ(third.Status, 0);
  EXPECT_THAT(third.Out, HasSubstr("Alpha: OK, 1 new\n"));
  EXPECT_THAT(third.Out, Not(HasSubstr("Beta")));
  EXPECT_THAT(Cli({"list"}).Out, HasSubstr("(4 total, 4 unread)"));
}

TEST_F(CliUpdateTest, AFailedChannelMakesTheExitStatusOneAndShowsItsStatusText) {
  ServeWithETag(fServer, "/good.xml", Rss("Good", 1), "\"g\"");
  // A 500 response makes the channel fail. Its status text is the standard reason phrase, not the
  // body.
  fServer.Serve("/broken.xml", 500, "database down");
  ASSERT_EQ(Cli({"add", fServer.Url("/good.xml")}).Status, 0);
  ASSERT_EQ(Cli({"add", fServer.Url("/broken.xml"), "--name", "Broken"}).Status, 0);
  const TCliRun run = Cli({"update"});
  // One failed channel makes the exit status 1 even though the other succeeded. The failure shows
  // both in the summary on standard output and on standard error.
  EXPECT_EQ(run.Status, 1);
  EXPECT_THAT(run.Out, HasSubstr("Good: OK, 1 new\n"));
  EXPECT_THAT(run.Out, HasSubstr("Broken: FAILED: Internal Server Error\n"));
  EXPECT_THAT(run.Err, HasSubstr("Broken: Internal Server Error"));
}

TEST_F(CliUpdateTest, AddRefusesWhatIsNoFeedAddressAndKeepsOneChannelPerAddress) {
  struct TCase {
    std::vector<std::string> Arguments;
    int Status;
    std::string Text;
  };
  // Usage errors exit with status 2. --name is refused with more than one address because it would
  // name them all alike.
  const TCase cases[] = {
      {{"add", "not an address"}, 2, "is no feed address"},
      {{"add", "mailto:someone@example.org"}, 2, "is no feed address"},
      {{"add"}, 2, "at least one feed address"},
      {{"add", "http://a.invalid/1", "http://a.invalid/2", "--name", "X"}, 2, "--name"},
      {{"add", "http://a.invalid/x", "--folder", "Nowhere"}, 2, "No folder \"Nowhere\""},
  };
  for (const TCase& c : cases) {
    const TCliRun run = Cli(c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments[1];
    EXPECT_THAT(run.Err, HasSubstr(c.Text));
  }
  // Adding needs no server: the address is stored without being fetched.
  ASSERT_EQ(Cli({"add", "http://a.invalid/feed", "--name", "Once"}).Status, 0);
  // A second add of the same address keeps the one channel, exits 0 and reports the existing name.
  const TCliRun again = Cli({"add", "http://a.invalid/feed"});
  EXPECT_EQ(again.Status, 0);
  EXPECT_THAT(again.Out, HasSubstr("Already subscribed: Once"));
}

TEST_F(CliUpdateTest, DueOnlyTakesChannelsWhoseIntervalHasPassed) {
  ServeWithETag(fServer, "/a.xml", Rss("Alpha", 1), "\"a\"");
  ASSERT_EQ(Cli({"add", fServer.Url("/a.xml")}).Status, 0);
  EXPECT_THAT(Cli({"update", "--due"}).Out, HasSubstr("Alpha: OK, 1 new"));
  // Right after the first update the interval has not passed, so nothing is due and the server
  // sees no second request.
  const TCliRun later = Cli({"update", "--due"});
  EXPECT_EQ(later.Status, 0);
  EXPECT_EQ(later.Out, "Nothing to update\n");
  EXPECT_EQ(fServer.RequestsFor("/a.xml").size(), 1u);
}

TEST_F(CliUpdateTest, AtMostTheGivenNumberOfChannelsUpdateAtOnce) {
  std::mutex lock;
  int holding = 0;
  int most = 0;
  // The handler counts requests in progress under the lock, and most keeps the peak. The 100 ms
  // sleep keeps requests overlapping long enough to be counted.
  fServer.Handle("/slow.xml", [&](const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard guard(lock);
      most = std::max(most, ++holding);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
      std::lock_guard guard(lock);
      --holding;
    }
    response.set_content(Rss("Slow" + request.get_param_value("n"), 1), "text/xml");
  });
  std::vector<std::string> add = {"add"};
  for (int i = 0; i < 6; ++i) {
    // Distinct query strings give six channel addresses served by one handler, titled Slow0 to
    // Slow5 through the n parameter.
    add.push_back(fServer.Url("/slow.xml") + "?n=" + std::to_string(i));
  }
  ASSERT_EQ(Cli(add).Status, 0);
  const TCliRun run = Cli({"update", "--connections", "2"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_THAT(run.Out, HasSubstr("6 channels: 6 new items"));
  {
    std::lock_guard guard(lock);
    // Exactly 2 shows both that the limit held and that updates actually ran in parallel.
    EXPECT_EQ(most, 2);
  }
  // A limit of zero connections is a usage error.
  EXPECT_EQ(Cli({"update", "--connections", "0"}).Status, 2);
}

} // namespace
} // namespace qs
