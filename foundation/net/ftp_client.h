// foundation/net/ftp_client.h: the FTP client used by transfer jobs and synchronization.
//
// One TFtpClient belongs to one thread; Abort may be called from any other. It logs in
// (anonymously with a placeholder address when no user is set), asks for sizes, retrieves
// and stores files in passive mode, and keeps its connection between calls until
// Disconnect. Paths are relative to the login folder; one that starts with "/" is taken
// from the server's root. Failures surface as ENetError with a message for the user.
//
//   TFtpClient ftp;
//   ftp.Settings().Host = "ftp.example.org";
//   ftp.Connect();
//   TStringSink file;
//   ftp.Retrieve("pub/feeds.opml", file);
#pragma once

#include "foundation/net/byte_stream.h"
#include "foundation/net/transfer_events.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qs {

class TCurlSession;

// TFtpSettings are a client's connection settings; a change applies from the next call.
struct TFtpSettings {
  std::string Host;
  int Port = 21;
  // User: anonymous login (with the placeholder address as password) when empty.
  std::string User;
  std::string Password;

  // Proxy: an HTTP proxy that tunnels the control and data connections; none when
  // ProxyHost is empty, port 80 when ProxyPort is 0.
  std::string ProxyHost;
  int ProxyPort = 0;
  std::string ProxyUser;
  std::string ProxyPassword;

  long ConnectTimeoutSeconds = 30;
  long ReadTimeoutSeconds = 60; // no byte for this long fails the call
  std::int64_t MaxBodySize = 64 * 1024 * 1024;
};

// The password sent with an anonymous login.
inline constexpr const char* kAnonymousFtpPassword = "quillstream@";

class TFtpClient {
public:
  TFtpClient();
  ~TFtpClient();
  TFtpClient(const TFtpClient&) = delete;
  TFtpClient& operator=(const TFtpClient&) = delete;

  TFtpSettings& Settings() { return fSettings; }

  // Events report the body of Retrieve (bytes received) and of Store (bytes sent).
  TTransferEvents& Events() { return fEvents; }

  // Connect opens the connection and logs in; a refused login fails with a message.
  void Connect();

  // Size is the size of a remote file as the server reports it, or -1 when the server does
  // not say; a file that does not exist fails with a message.
  std::int64_t Size(const std::string& path);

  // Retrieve copies a remote file into `sink`.
  void Retrieve(const std::string& path, IByteSink& sink);

  // Store writes `source` to a remote file, replacing it. The folder must exist.
  void Store(const std::string& path, IByteSource& source);

  // Abort makes the running call fail at once with an ENetError of kind Stopped; any
  // thread may call it.
  void Abort();

  // Disconnect ends the session with the server; the next call connects again.
  void Disconnect();

private:
  std::string UrlOf(const std::string& path) const;
  void Configure();

  TFtpSettings fSettings;
  TTransferEvents fEvents;
  std::unique_ptr<TCurlSession> fSession;
};

} // namespace qs
