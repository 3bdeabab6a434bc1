// Tests of the FTP client against a loopback pyftpdlib server: login, size, retrieve and
// store, with the failures a user meets (wrong password, missing file or folder).
#include "foundation/net/ftp_client.h"

#include "foundation/net/net_error.h"
#include "tests/support/ftp_server.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace qs {
namespace {

using ::testing::HasSubstr;

std::string AllBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(i * 13 % 256);
  return bytes;
}

template <typename F> void ExpectNetError(F call, TNetErrorKind kind, const std::string& text) {
  try {
    call();
    ADD_FAILURE() << "no error, expected: " << text;
  } catch (const ENetError& error) {
    EXPECT_EQ(error.Kind(), kind) << error.what();
    EXPECT_THAT(error.Message(), HasSubstr(text));
  }
}

class FtpClientTest : public ::testing::Test {
protected:
  FtpClientTest() {
    fRoot.Write("pub/feeds.opml", "<opml/>");
    fRoot.Write("pub/big.bin", AllBytes(200000));
    std::filesystem::create_directories(fRoot.Path() / "incoming");
    fClient.Settings().Host = "127.0.0.1";
    fClient.Settings().Port = fServer.Port();
    fClient.Settings().User = "syncuser";
    fClient.Settings().Password = "syncpw";
  }

  test::TempDir fRoot;
  test::TFtpServer fServer{fRoot.Path(), "syncuser", "syncpw", /*allowAnonymous=*/true};
  TFtpClient fClient;
};

TEST_F(FtpClientTest, LogsInWithTheRightPasswordOnly) {
  EXPECT_NO_THROW(fClient.Connect());
  fClient.Disconnect();
  fClient.Settings().Password = "wrong";
  ExpectNetError([&] { fClient.Connect(); }, TNetErrorKind::Login,
                 "127.0.0.1:" + std::to_string(fServer.Port()) + " refused the login");
}

TEST_F(FtpClientTest, AnonymousLoginWhenNoUserIsSet) {
  fClient.Settings().User.clear();
  fClient.Settings().Password.clear();
  TStringSink sink;
  fClient.Retrieve("pub/feeds.opml", sink);
  EXPECT_EQ(sink.Data(), "<opml/>");
}

TEST_F(FtpClientTest, SizeOfRemoteFiles) {
  fClient.Connect();
  EXPECT_EQ(fClient.Size("pub/big.bin"), 200000);
  EXPECT_EQ(fClient.Size("/pub/feeds.opml"), 7);
  ExpectNetError([&] { fClient.Size("pub/none.xml"); }, TNetErrorKind::Protocol,
                 "The file was not found on 127.0.0.1");
}

TEST_F(FtpClientTest, RetrievesAFileWithProgress) {
  int begins = 0;
  int ends = 0;
  std::int64_t announced = -2;
  std::int64_t last = 0;
  fClient.Events().OnBegin = [&](std::int64_t size) {
    ++begins;
    announced = size;
  };
  fClient.Events().OnProgress = [&](std::int64_t done) {
    last = done;
  };
  fClient.Events().OnEnd = [&] {
    ++ends;
  };
  TStringSink sink;

  fClient.Retrieve("pub/big.bin", sink);

  EXPECT_TRUE(sink.Data() == AllBytes(200000));
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(announced, 200000);
  EXPECT_EQ(last, 200000);
  EXPECT_EQ(ends, 1);
}

TEST_F(FtpClientTest, MissingFileFailsWithAMessage) {
  TStringSink sink;
  ExpectNetError([&] { fClient.Retrieve("pub/none.xml", sink); }, TNetErrorKind::Protocol,
                 "The file was not found on 127.0.0.1");
}

TEST_F(FtpClientTest, StoresAndReplacesFiles) {
  const std::string first = AllBytes(150000);
  TStringSource source(first);
  std::int64_t sent = 0;
  fClient.Events().OnProgress = [&](std::int64_t done) {
    sent = done;
  };

  fClient.Store("incoming/sync.xml.gz", source);
  EXPECT_TRUE(test::TempDir::Read(fRoot.Path() / "incoming/sync.xml.gz") == first);
  EXPECT_EQ(sent, 150000);

  TStringSource shorter("replaced");
  fClient.Store("/incoming/sync.xml.gz", shorter);
  EXPECT_EQ(test::TempDir::Read(fRoot.Path() / "incoming/sync.xml.gz"), "replaced");

  // The connection stays usable for a download after the uploads.
  TStringSink sink;
  fClient.Retrieve("incoming/sync.xml.gz", sink);
  EXPECT_EQ(sink.Data(), "replaced");
}

TEST_F(FtpClientTest, StoreIntoAMissingFolderFails) {
  TStringSource source("data");
  ExpectNetError([&] { fClient.Store("no/such/folder/file.txt", source); }, TNetErrorKind::Protocol,
                 "127.0.0.1");
  EXPECT_FALSE(std::filesystem::exists(fRoot.Path() / "no"));
}

TEST_F(FtpClientTest, PathsWithSpacesAndPercentSigns) {
  fRoot.Write("pub/my 100% feed.xml", "odd name");
  TStringSink sink;
  fClient.Retrieve("pub/my 100% feed.xml", sink);
  EXPECT_EQ(sink.Data(), "odd name");
}

} // namespace
} // namespace qs
