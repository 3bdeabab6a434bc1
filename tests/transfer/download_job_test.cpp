// Tests of the download job: its per-item state and reports over HTTP, FTP and local files,
// credentials kept to their origin, suggested file names, and a stop from another thread.
#include "transfer/download_job.h"

#include "tests/support/ftp_server.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/transfer/transfer_test_support.h"
#include "transfer/content_job_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace qs {
namespace {

using test::TAuthScheme;
using test::TJobRecorder;
using test::TLoopbackHttpServer;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test gets its own loopback server, a fresh download job and a recorder of that job's
// reports.
class DownloadJobTest : public ::testing::Test {
protected:
  DownloadJobTest() { fJob->Settings = test::LoopbackSettings(); }

  // Run processes the given items, the first-named first.
  void Run(std::initializer_list<std::string> urls) {
    // The job runs the most recently added item first, so adding in reverse makes the items run in
    // the order named: Run({a, b}) adds b, then a, and a runs first.
    std::vector<std::string> ordered(urls);
    for (auto url = ordered.rbegin(); url != ordered.rend(); ++url)
      fJob->AddItem(*url);
    // The checks after Run rely on Execute having processed every item before it returns.
    fJob->Execute();
  }

  TLoopbackHttpServer fServer;
  TJobRef<TDownloadJob> fJob = MakeJob<TDownloadJob>();
  // The recorder holds a reference to the job, so it must be declared after fJob.
  TJobRecorder fRecorder{*fJob};
};

TEST_F(DownloadJobTest, ValidatorsCarryOverFromItemToItem) {
  fServer.Handle("/page", [](const httplib::Request& request, httplib::Response& response) {
    // The first request has no If-None-Match and gets the full 3000 bytes with validators; the
    // second sends the ETag back and gets a bodiless 304.
    if (request.get_header_value("If-None-Match") == "\"p1\"") {
      response.status = 304;
      return;
    }
    response.set_header("ETag", "\"p1\"");
    response.set_header("Last-Modified", "Sat, 01 Jun 2024 10:00:00 GMT");
    response.set_content(std::string(3000, 'p'), "application/octet-stream");
  });
  // Two addresses of the same resource (the server ignores the query).
  const std::string first = fServer.Url("/page"), second = fServer.Url("/page?again");
  std::vector<std::string> statusAfterItem;
  fJob->OnItemDone = [&](const TJobItem&, IByteSink& stream) {
    statusAfterItem.push_back(fJob->NotModified ? "not modified" : "fetched");
    if (statusAfterItem.size() == 1)
      EXPECT_EQ(dynamic_cast<TStringSink&>(stream).Data(), std::string(3000, 'p'));
    else
      EXPECT_EQ(dynamic_cast<TStringSink&>(stream).Data(), ""); // nothing on a 304
  };
  Run({first, second});
  EXPECT_THAT(statusAfterItem, ElementsAre("fetched", "not modified"));
  EXPECT_EQ(fJob->ETag, "\"p1\""); // a 304 keeps the validators
  EXPECT_EQ(fJob->LastModified, "Sat, 01 Jun 2024 10:00:00 GMT");
  // 3000 bytes / 1024 is about 2.93, reported as "2.9 Kb".
  EXPECT_THAT(fRecorder.Statuses(), Contains("2.9 Kb"));
  EXPECT_THAT(fRecorder.Statuses(), Contains("OK"));
  EXPECT_EQ(fRecorder.Statuses().back(), "Not modified");
  const auto requests = fServer.RequestsFor("/page");
  ASSERT_EQ(requests.size(), 2u);
  // The first request asks caches to revalidate; only the later one sends the validators it
  // learned.
  EXPECT_EQ(requests[0].Header("Cache-Control"), "no-cache");
  EXPECT_EQ(requests[1].Header("If-None-Match"), "\"p1\"");
  EXPECT_EQ(requests[1].Header("If-Modified-Since"), "Sat, 01 Jun 2024 10:00:00 GMT");
  EXPECT_THAT(fRecorder.LogText(), HasSubstr("GET \"" + second + "\"\r\n"));
}

TEST_F(DownloadJobTest, OutcomesOfStatusesAndSchemes) {
  fServer.Serve("/gone", 410, "removed", "text/plain");
  fServer.Serve("/broken", 500, "stack trace", "text/plain");
  // The file address fails because AllowLocalFiles is left off in this test.
  Run({fServer.Url("/gone"), fServer.Url("/broken"), "gopher://example.org/x",
       "file:///etc/hostname"});
  // A 410 counts as done, while a 500 fails and its body appears in both the error and the log.
  EXPECT_THAT(fRecorder.Done(), ElementsAre(fServer.Url("/gone")));
  EXPECT_THAT(fRecorder.Failed(), ElementsAre(fServer.Url("/broken"), "gopher://example.org/x",
                                              "file:///etc/hostname"));
  EXPECT_THAT(fRecorder.Errors(),
              ElementsAre("Gone | removed", "Internal Server Error | stack trace",
                          "Unknown Protocol | gopher://example.org/x",
                          "Unknown Protocol | file:///etc/hostname")); // files not allowed
  EXPECT_THAT(fRecorder.LogText(), HasSubstr("stack trace"));
}

TEST_F(DownloadJobTest, LocalFilesWhenAllowed) {
  test::TempDir folder;
  const auto file = folder.Write("a b.xml", std::string(5000, 'f'));
  fJob->AllowLocalFiles = true;
  const std::string missing = "file://" + (folder.Path() / "none.xml").string();
  // The space in the file name is sent as %20, so the job must decode the address before opening
  // the file.
  Run({"file://" + std::string(file.string()).replace(file.string().find(' '), 1, "%20"), missing});
  EXPECT_EQ(fRecorder.Done().size(), 1u);
  EXPECT_EQ(fRecorder.Body(fRecorder.Done().at(0)), std::string(5000, 'f'));
  ASSERT_EQ(fRecorder.Errors().size(), 1u);
  // A missing file is reported with its decoded path and the system's error text.
  EXPECT_EQ(fRecorder.Errors()[0], "File not found: " + (folder.Path() / "none.xml").string() +
                                       " | No such file or directory");
}

TEST_F(DownloadJobTest, CredentialsGoOnlyToTheLoginOrigin) {
  TLoopbackHttpServer other;
  fServer.ServeProtected("/private", TAuthScheme::Basic, "me", "pw", "private page");
  other.ServeProtected("/comments", TAuthScheme::Basic, "me", "pw", "should not open");
  fServer.Redirect("/to-other", 302, other.Url("/comments"));
  fJob->UseLogin = true;
  fJob->UserName = "me";
  fJob->Password = "pw";
  fJob->LoginUrl = fServer.Url("/");
  // Only /private opens: the direct request to the other server and the redirect there both reach
  // a 401 without credentials.
  Run({fServer.Url("/private"), other.Url("/comments"), fServer.Url("/to-other")});
  EXPECT_THAT(fRecorder.Done(), ElementsAre(fServer.Url("/private")));
  for (const auto& request : other.Requests())
    EXPECT_FALSE(request.HasHeader("Authorization")) << request.Path;

  // Without a login address the credentials go nowhere.
  TJobRef<TDownloadJob> unbound = MakeJob<TDownloadJob>();
  unbound->Settings = fJob->Settings;
  unbound->UseLogin = true;
  unbound->UserName = "me";
  unbound->Password = "pw";
  unbound->AddItem(fServer.Url("/private"));
  unbound->Execute();
  // back() is the request that this second job sent, after those of the first job above.
  EXPECT_FALSE(fServer.RequestsFor("/private").back().HasHeader("Authorization"));
}

TEST_F(DownloadJobTest, SuggestedFileNamesAreSafe) {
  fServer.Serve("/dl", 200, "audio", "audio/mpeg",
                {{"Content-Disposition", "attachment; filename=\"a b.mp3\""}});
  fServer.Serve("/evil", 200, "x", "audio/mpeg",
                {{"Content-Disposition", "attachment; filename=\"../../../.profile\""}});
  // The Location is relative, so the job resolves it against the server that sent it.
  fServer.Redirect("/r", 302, "/files/..%2F..%2Fshow%20one.ogg");
  fServer.Serve("/files/..%2F..%2Fshow%20one.ogg", 200, "ogg", "audio/ogg");
  std::vector<std::string> names;
  fJob->OnFileName = [&](TUniversalJob& job) {
    names.push_back(job.SuggestedFileName);
  };
  Run({fServer.Url("/dl"), fServer.Url("/evil"), fServer.Url("/r")});
  // Folder parts are dropped from a suggested name, so "../../../.profile" keeps only ".profile",
  // and the redirected address is decoded to "show one.ogg".
  EXPECT_THAT(names, ElementsAre("a b.mp3", ".profile", "show one.ogg"));
  EXPECT_EQ(fJob->FinalUrl, fServer.Url("/files/..%2F..%2Fshow%20one.ogg"));
}

TEST_F(DownloadJobTest, StopFromAnotherThreadEndsARunningDownload) {
  fServer.Handle("/endless", [](const httplib::Request&, httplib::Response& response) {
    // Sends 4096 bytes every 20 ms and never ends, so only a stop can finish the item.
    response.set_chunked_content_provider(
        "application/octet-stream", [](size_t, httplib::DataSink& sink) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          return sink.write(std::string(4096, 'e').data(), 4096);
        });
  });
  TContentJobManager manager;
  std::atomic<bool> started = false;
  fJob->OnProgress = [&](int64_t position, int64_t) {
    // 20000 bytes is just under five chunks (5 × 4096 = 20480), so the transfer is well under way
    // before the stop.
    if (position > 20000)
      started = true;
  };
  fJob->AddItem(fServer.Url("/endless"));
  // The manager runs the job on its own thread, so the Stop below comes from a different thread
  // than the download.
  manager.Start(fJob.get());
  for (int i = 0; i < 500 && !started; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(started);
  const auto stopAt = std::chrono::steady_clock::now();
  fJob->Stop();
  for (int i = 0; i < 500 && manager.RunningCount() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(manager.RunningCount(), 0);
  // The stop has to end the blocked read within three seconds, not when the stream ends.
  EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::seconds(3));
  EXPECT_THAT(fRecorder.Statuses(), Contains("Stopped"));
  // A stop is reported as a status, not as an error.
  EXPECT_TRUE(fRecorder.Errors().empty());
}

class FtpDownloadTest : public ::testing::Test {
protected:
  FtpDownloadTest() {
    // The file is written after the server has started, so the server serves the folder as it
    // stands when it is requested.
    fRoot.Write("pub/show.mp3", std::string(70000, 's'));
    fJob->Settings = test::LoopbackSettings();
  }
  std::string Url(const std::string& credentials, const std::string& path) const {
    return "ftp://" + credentials + "127.0.0.1:" + std::to_string(fServer.Port()) + path;
  }

  test::TempDir fRoot;
  // fRoot is declared before fServer, so the folder exists when the server starts on it and is
  // removed only after the server has stopped.
  test::TFtpServer fServer{fRoot.Path(), "syncuser", "syncpw", /*allowAnonymous=*/true};
  TJobRef<TDownloadJob> fJob = MakeJob<TDownloadJob>();
  TJobRecorder fRecorder{*fJob};
};

TEST_F(FtpDownloadTest, AnonymousUrlAndJobCredentials) {
  std::vector<int64_t> sizes;
  fJob->OnProgress = [&](int64_t, int64_t size) {
    sizes.push_back(size);
  };
  const std::string anonymous = Url("", "/pub/show.mp3");
  const std::string named = Url("syncuser:syncpw@", "/pub/show.mp3");
  const std::string wrong = Url("syncuser:nope@", "/pub/show.mp3");
  // Added in reverse, these run anonymous, named, wrong, which is the order the checks below
  // expect.
  fJob->AddItem(wrong);
  fJob->AddItem(named);
  fJob->AddItem(anonymous);
  fJob->Execute();
  EXPECT_THAT(fRecorder.Done(), ElementsAre(anonymous, named));
  EXPECT_EQ(fRecorder.Body(anonymous), std::string(70000, 's'));
  EXPECT_EQ(fRecorder.Body(named), std::string(70000, 's'));
  // The size reported with the progress is the file's full 70000 bytes.
  EXPECT_THAT(sizes, Contains(70000));
  EXPECT_THAT(fRecorder.Failed(), ElementsAre(wrong));
  ASSERT_EQ(fRecorder.Errors().size(), 1u);
  EXPECT_THAT(fRecorder.Errors()[0], HasSubstr("refused the login"));
}

TEST_F(FtpDownloadTest, JobLoginAndMissingFiles) {
  fJob->UseLogin = true;
  fJob->UserName = "syncuser";
  fJob->Password = "syncpw";
  // The login address has no user part, so the job's credentials apply to the addresses below that
  // have none either.
  fJob->LoginUrl = Url("", "/");
  fJob->AddItem(Url("", "/pub/missing.mp3"));
  fJob->AddItem(Url("", "/pub/show.mp3"));
  fJob->Execute();
  EXPECT_THAT(fRecorder.Done(), ElementsAre(Url("", "/pub/show.mp3")));
  ASSERT_EQ(fRecorder.Errors().size(), 1u);
  EXPECT_THAT(fRecorder.Errors()[0], HasSubstr("not found"));
}

TEST_F(FtpDownloadTest, CancellingTheItemAbortsTheTransfer) {
  // 8 << 20 is 8 MiB (8388608 bytes), far more than the 100000 bytes after which the item is
  // cancelled.
  fRoot.Write("pub/large.bin", std::string(8 << 20, 'l'));
  const std::string large = Url("", "/pub/large.bin");
  const std::string small = Url("", "/pub/show.mp3");
  fJob->OnProgress = [&](int64_t position, int64_t) {
    // This can fire on several progress reports before the transfer ends, so CancelItem may be
    // called more than once for the same item.
    if (position > 100000)
      fJob->CancelItem(large);
  };
  fJob->AddItem(small);
  // Added last, the large file runs first, and the small one runs after it has been cancelled.
  fJob->AddItem(large);
  fJob->Execute();
  // A cancelled item counts as failed and shows "Stopped", but it is not reported as an error.
  EXPECT_THAT(fRecorder.Failed(), ElementsAre(large));
  EXPECT_THAT(fRecorder.Statuses(), Contains("Stopped"));
  EXPECT_TRUE(fRecorder.Errors().empty());
  // The job goes on with the next item over a fresh connection.
  EXPECT_THAT(fRecorder.Done(), ElementsAre(small));
}

} // namespace
} // namespace qs
