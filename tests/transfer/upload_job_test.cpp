// Tests of the upload job: PUT with credentials sent at once, Gone, FTP store with the
// job's login, and local files replaced whole or not at all.
#include "transfer/upload_job.h"

#include "tests/support/ftp_server.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/transfer/transfer_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace qs {
namespace {

using test::TJobRecorder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class UploadJobTest : public ::testing::Test {
protected:
  UploadJobTest() { fJob->Settings = test::LoopbackSettings(); }

  void Queue(const std::string& url) {
    fJob->AddUpload(url, std::make_shared<TStringSource>(fBody));
  }

  const std::string fBody = std::string(50000, 'u') + "<end/>";
  TJobRef<TUploadJob> fJob = MakeJob<TUploadJob>();
  TJobRecorder fRecorder{*fJob};
};

TEST_F(UploadJobTest, HttpPutWithTheJobsLoginAndGone) {
  test::TLoopbackHttpServer server;
  std::string stored;
  server.Handle("/dav/channels.xml",
                [&](const httplib::Request& request, httplib::Response& response) {
                  if (request.get_header_value("Authorization") != "Basic bWU6cHc=") { // me:pw
                    response.status = 401;
                    response.set_header("WWW-Authenticate", "Basic realm=\"dav\"");
                    return;
                  }
                  stored = request.body;
                  response.status = 204;
                });
  server.Serve("/dav/readonly.xml", 403, "read only", "text/plain");
  fJob->UseLogin = true;
  fJob->UserName = "me";
  fJob->Password = "pw";
  fJob->LoginUrl = server.Url("/dav/");
  std::int64_t lastSent = 0;
  fJob->OnProgress = [&](int64_t position, int64_t) {
    lastSent = std::max(lastSent, position);
  };
  Queue(server.Url("/dav/readonly.xml"));
  Queue(server.Url("/dav/channels.xml"));
  fJob->Execute();
  EXPECT_EQ(stored, fBody);
  EXPECT_EQ(server.RequestsFor("/dav/channels.xml").size(), 1u);
  EXPECT_EQ(lastSent, static_cast<std::int64_t>(fBody.size()));
  EXPECT_THAT(fRecorder.Done(),
              ElementsAre(server.Url("/dav/channels.xml"), server.Url("/dav/readonly.xml")));
  EXPECT_TRUE(fJob->Gone);
  EXPECT_THAT(fRecorder.Errors(), ElementsAre("Gone | read only"));
  EXPECT_THAT(fRecorder.LogText(), HasSubstr("PUT \"" + server.Url("/dav/channels.xml") + "\""));
}

TEST_F(UploadJobTest, FtpStoreNeedsTheJobsLogin) {
  test::TempDir root;
  std::filesystem::create_directories(root.Path() / "incoming");
  test::TFtpServer server(root.Path(), "syncuser", "syncpw", /*allowAnonymous=*/true);
  const std::string base = "ftp://127.0.0.1:" + std::to_string(server.Port());
  fJob->UseLogin = true;
  fJob->UserName = "syncuser";
  fJob->Password = "syncpw";
  fJob->LoginUrl = base + "/";
  Queue(base + "/incoming/sync%20file.xml");
  fJob->Execute();
  EXPECT_THAT(fRecorder.Errors(), ElementsAre());
  EXPECT_EQ(test::TempDir::Read(root.Path() / "incoming" / "sync file.xml"), fBody);

  // Anonymous logins are read-only on this server.
  TJobRef<TUploadJob> anonymous = MakeJob<TUploadJob>();
  TJobRecorder recorder(*anonymous);
  anonymous->Settings = fJob->Settings;
  anonymous->AddUpload(base + "/incoming/other.xml", std::make_shared<TStringSource>(fBody));
  anonymous->Execute();
  EXPECT_EQ(recorder.Failed().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "incoming" / "other.xml"));
}

TEST_F(UploadJobTest, LocalFilesAreReplacedWholeOrNotAtAll) {
  test::TempDir folder;
  const auto target = folder.Write("export.xml", "old contents");
  fJob->AllowLocalFiles = true;
  Queue("file://" + target.string());
  Queue("file://" + (folder.Path() / "no-such-folder" / "x.xml").string());
  fJob->Execute();
  EXPECT_EQ(test::TempDir::Read(target), fBody);
  ASSERT_EQ(fRecorder.Errors().size(), 1u);
  EXPECT_EQ(fRecorder.Errors()[0],
            "File write error: " + (folder.Path() / "no-such-folder" / "x.xml").string() +
                " | No such file or directory");
  // Nothing but the target is left in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    ++files;
  EXPECT_EQ(files, 1);
}

} // namespace
} // namespace qs
