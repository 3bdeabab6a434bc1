// tests/support/ftp_server.h: a loopback FTP server (pyftpdlib in a child process).
//
// The server serves a folder that the test fills to one user with full rights (and, when
// asked, read-only to anonymous logins). The constructor returns once the server listens;
// the destructor ends the child process it started.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace qs::test {

class TFtpServer {
public:
  TFtpServer(const std::filesystem::path& root, std::string user, std::string password,
             bool allowAnonymous = false);
  ~TFtpServer();
  TFtpServer(const TFtpServer&) = delete;
  TFtpServer& operator=(const TFtpServer&) = delete;

  int Port() const { return fPort; }
  const std::string& User() const { return fUser; }
  const std::string& Password() const { return fPassword; }

private:
  void Stop();

  std::string fUser;
  std::string fPassword;
  pid_t fPid = -1;
  int fPort = 0;
};

} // namespace qs::test
