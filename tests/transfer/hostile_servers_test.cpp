// Transfers against hostile loopback servers: answers that trickle or never end, lying
// lengths, redirect loops, gzip bombs, traversal names and credential fishing. None may
// hang past its time-out, write outside its folder or hand out a password.
#include "transfer/download_job.h"
#include "transfer/http_transfer.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/transfer/raw_http_server.h"
#include "tests/transfer/transfer_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qs {
namespace {

using test::TRawConnection;
using test::TRawHttpServer;
using ::testing::HasSubstr;
using ::testing::Not;

// The read time-out of these tests; a transfer must end within it plus a margin.
constexpr int kTimeoutMs = 2000;
constexpr auto kDeadline = std::chrono::milliseconds(kTimeoutMs) + std::chrono::seconds(3);

struct TTimedFetch {
  TFetchResult Result;
  std::chrono::steady_clock::duration Took;
};

TTimedFetch TimedFetch(const std::string& url, std::int64_t maxDecoded = 16 << 20) {
  THttpClient client;
  const auto settings = test::LoopbackSettings(kTimeoutMs);
  THttpRequest request;
  request.Url = url;
  request.MaxDecodedSize = maxDecoded;
  const auto start = std::chrono::steady_clock::now();
  TFetchResult result = FetchUrl(client, *settings, request);
  return {std::move(result), std::chrono::steady_clock::now() - start};
}

TEST(HostileServersTest, TricklingAndStallingServersHitTheTimeOut) {
  const struct {
    const char* Name;
    TRawHttpServer::THandler Handler;
    const char* Message;
  } cases[] = {
      {"headers that never end",
       [](TRawConnection& connection, const std::string&) {
         connection.Send("HTTP/1.1 200 OK\r\n");
         while (!connection.Stopping() && connection.Send("X-Pad: 1\r\n"))
           std::this_thread::sleep_for(std::chrono::milliseconds(300));
       },
       "The server"},
      {"a body that drips a byte at a time",
       [](TRawConnection& connection, const std::string&) {
         connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
         connection.Drip(std::string(100000, 'd'), 100);
       },
       "less than 1024 bytes"},
      {"a body that stops half-way and keeps the line open",
       [](TRawConnection& connection, const std::string&) {
         connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(100, 'h'));
         while (!connection.Stopping())
           std::this_thread::sleep_for(std::chrono::milliseconds(50));
       },
       "sent no data"},
  };
  for (const auto& c : cases) {
    TRawHttpServer server(c.Handler);
    const TTimedFetch fetched = TimedFetch(server.Url("/feed"));
    EXPECT_EQ(fetched.Result.Outcome, THttpOutcome::Failed) << c.Name;
    EXPECT_THAT(fetched.Result.ErrorText, HasSubstr(c.Message)) << c.Name;
    EXPECT_LT(fetched.Took, kDeadline) << c.Name;
    EXPECT_EQ(fetched.Result.Body, "") << c.Name;
  }
}

TEST(HostileServersTest, BodyShorterThanItsLengthIsAPartialDownload) {
  const std::string packed = test::Gzip(std::string(20000, 'z'));
  const struct {
    const char* Name;
    std::string Answer;
    std::int64_t Received;
  } cases[] = {
      {"plain", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(400, 'p'), 400},
      // Judged on the bytes as sent, not on the 20000 they would unpack to.
      {"gzip",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
           std::to_string(packed.size() + 50) + "\r\n\r\n" + packed,
       static_cast<std::int64_t>(packed.size())},
  };
  for (const auto& c : cases) {
    TRawHttpServer server(
        [&](TRawConnection& connection, const std::string&) { connection.Send(c.Answer); });
    const TTimedFetch fetched = TimedFetch(server.Url("/feed"));
    EXPECT_EQ(fetched.Result.Outcome, THttpOutcome::Failed) << c.Name;
    EXPECT_EQ(fetched.Result.ErrorText, "Partial download. Try again.") << c.Name;
    const std::int64_t announced = c.Received == 400 ? 1000 : c.Received + 50;
    EXPECT_EQ(fetched.Result.ErrorDetail, "Content-Length: " + std::to_string(announced) +
                                              "; Downloaded-Length: " + std::to_string(c.Received))
        << c.Name;
  }
}

TEST(HostileServersTest, RedirectLoopsAndBombsEndInErrors) {
  test::TLoopbackHttpServer server;
  server.Redirect("/a", 302, "/b");
  server.Redirect("/b", 302, "/a");
  const std::string bomb = test::GzipBomb(std::int64_t{512} << 20);
  server.Serve("/bomb", 200, bomb, "application/octet-stream", {{"Content-Encoding", "gzip"}});

  const TTimedFetch loop = TimedFetch(server.Url("/a"));
  EXPECT_EQ(loop.Result.NetError, TNetErrorKind::Redirect);
  EXPECT_EQ(server.Requests().size(), 11u);

  const TTimedFetch exploded = TimedFetch(server.Url("/bomb"));
  EXPECT_EQ(exploded.Result.NetError, TNetErrorKind::TooLarge);
  EXPECT_EQ(exploded.Result.Body, "");
}

TEST(HostileServersTest, ServerNamesNeverLeadOutOfTheDownloadFolder) {
  test::TLoopbackHttpServer server;
  const char* dispositions[] = {
      "attachment; filename=\"../../escaped.txt\"",
      "attachment; filename=\"/etc/cron.d/job\"",
      "attachment; filename=\"..\\\\..\\\\win.ini\"",
      "attachment; filename*=UTF-8''..%2F..%2Fencoded.txt",
      "attachment; filename=\"%2e%2e%2f%2e%2e%2fdecoded.txt\"",
      "attachment; filename=\"..\"",
      "attachment; filename=\"a\x01\x1f\x7f.txt\"",
  };
  for (size_t i = 0; i < std::size(dispositions); ++i)
    server.Serve("/d" + std::to_string(i), 200, "payload", "text/plain",
                 {{"Content-Disposition", dispositions[i]}});
  server.Redirect("/r", 302, "/x/..%2F..%2F..%2Fredirected.txt");
  // The client asks for the encoded path as the Location gave it; the test server routes by
  // the decoded path, so the route is registered under that.
  server.Serve("/x/../../../redirected.txt", 200, "payload", "text/plain");

  test::TempDir outside;
  const std::filesystem::path folder = outside.Path() / "downloads" / "channel";
  std::filesystem::create_directories(folder);
  TJobRef<TDownloadJob> job = MakeJob<TDownloadJob>();
  job->Settings = test::LoopbackSettings();
  // Each item is saved the way the download manager does: under the suggested name, inside
  // the channel's folder.
  std::string name;
  std::vector<std::string> names;
  job->OnFileName = [&](TUniversalJob& self) {
    name = self.SuggestedFileName;
    names.push_back(name);
  };
  job->OnItemDone = [&](const TJobItem&, IByteSink& stream) {
    std::ofstream(folder / (name.empty() ? "unnamed" : name), std::ios::binary)
        << dynamic_cast<TStringSink&>(stream).Data();
    name.clear();
  };
  for (size_t i = 0; i < std::size(dispositions); ++i)
    job->AddItem(server.Url("/d" + std::to_string(i)));
  job->AddItem(server.Url("/r"));
  job->Execute();

  EXPECT_THAT(names, ::testing::Contains("redirected.txt"));
  for (const std::string& suggested : names)
    for (char c : suggested)
      EXPECT_GE(static_cast<unsigned char>(c), 32) << suggested;
  // Every one of the eight answers is saved, each under its own name, all inside the folder.
  std::vector<std::string> saved;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(outside.Path())) {
    if (!entry.is_regular_file())
      continue;
    saved.push_back(entry.path().filename().string());
    EXPECT_EQ(entry.path().parent_path(), folder) << entry.path();
  }
  EXPECT_EQ(saved.size(), std::size(dispositions) + 1);
  EXPECT_THAT(saved, ::testing::IsSupersetOf({"escaped.txt", "job", "win.ini", "encoded.txt",
                                              "decoded.txt", "unnamed", "redirected.txt"}));
}

TEST(HostileServersTest, CredentialsAreNotHandedToOtherHosts) {
  test::TLoopbackHttpServer home, fishing;
  // The home server sends the client on to another host that asks for a login.
  home.Redirect("/feed", 302, fishing.Url("/login"));
  fishing.ServeProtected("/login", test::TAuthScheme::Basic, "me", "pw", "got you");
  fishing.ServeProtected("/page", test::TAuthScheme::Basic, "me", "pw", "got you");
  TJobRef<TDownloadJob> job = MakeJob<TDownloadJob>();
  test::TJobRecorder recorder(*job);
  job->Settings = test::LoopbackSettings();
  job->UseLogin = true;
  job->UserName = "me";
  job->Password = "pw";
  job->LoginUrl = home.Url("/");
  job->AddItem(fishing.Url("/page")); // an item on another host in the same job
  job->AddItem(home.Url("/feed"));
  job->Execute();
  EXPECT_TRUE(recorder.Done().empty());
  for (const auto& request : fishing.Requests())
    EXPECT_FALSE(request.HasHeader("Authorization")) << request.Path;
  EXPECT_THAT(recorder.LogText(), Not(HasSubstr("bWU6cHc"))); // base64 of me:pw
}

} // namespace
} // namespace qs
