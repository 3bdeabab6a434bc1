// foundation/net/curl_session.h: one libcurl easy handle and the transfer machinery that the
// HTTP and FTP clients share (private to qs_net).
//
// A session runs one transfer at a time on the thread that owns it. It moves the body
// between libcurl and the caller's sink or source, reports progress, enforces the body
// size limit, honours a stop requested from another thread, applies the TLS policy (peers
// verified, TLS 1.2 at least, extra trusted CA files) and turns libcurl's result codes into
// ENetError messages. Open connections are kept in a cache of the session's own, so that
// consecutive transfers to the same server reuse their connection, or, when the options name
// a connection pool, in a cache borrowed from the pool for each transfer, so that sessions on
// other threads reuse them too (the DNS answers and TLS sessions then come from the pool's
// share).
#pragma once

#include "foundation/net/byte_stream.h"
#include "foundation/net/net_error.h"
#include "foundation/net/transfer_events.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class TConnectionPool;

// EnsureCurlGlobalInit sets libcurl's global state up, once per process, before the first
// handle exists.
void EnsureCurlGlobalInit();

// TSessionOptions are the settings every transfer of a session starts from.
struct TSessionOptions {
  long ConnectTimeoutSeconds = 30;
  long ReadTimeoutSeconds = 60;            // no byte for this long fails the transfer
  std::vector<std::string> TrustedCaFiles; // PEM files trusted beside the system's CAs
  // Connections: the pool whose connections, DNS answers and TLS sessions the transfers
  // share; null keeps them to the session. A session that trusts extra CAs never shares:
  // what it verified must not be reused by one that would not trust it.
  std::shared_ptr<TConnectionPool> Connections;
};

// TTransferSpec says where one transfer's bytes go. With a Source the transfer is an
// upload and Events report the bytes sent; otherwise they report the bytes received.
struct TTransferSpec {
  IByteSink* Sink = nullptr;     // received body; null drops it
  IByteSource* Source = nullptr; // body to send, or null
  const TTransferEvents* Events = nullptr;
  std::int64_t MaxBodySize = 0; // received bytes allowed; more fails the transfer
};

class TCurlSession {
public:
  TCurlSession();
  ~TCurlSession();
  TCurlSession(const TCurlSession&) = delete;
  TCurlSession& operator=(const TCurlSession&) = delete;

  CURL* Handle() const { return fHandle; }

  // Reset clears the options of the previous transfer (live connections stay for reuse)
  // and sets those every transfer uses. The caller then sets the URL and its own options.
  void Reset(const TSessionOptions& options);

  // Disconnect closes every connection of the session's own cache (an FTP session says
  // goodbye).
  void Disconnect();

  // RequestStop makes the running transfer fail at once with a Stopped error, also while it
  // waits for a silent server. Any thread may call it; ClearStop, called when a new request
  // starts, re-arms the session.
  void RequestStop();
  void ClearStop() { fStopRequested = false; }

  // Perform runs the configured transfer of `url`; it throws ENetError on failure, or the
  // exception a sink, source or handler threw.
  void Perform(const std::string& url, const TTransferSpec& spec);

  // DiscardBody drops the body of the response being received (a redirect that will be
  // followed); OnHeaderLine handlers call it once a response's headers are complete.
  void DiscardBody() { fDiscardBody = true; }

  // FinishBody reports the start (if no byte came) and the end of the body after a
  // transfer whose body the caller keeps.
  void FinishBody();

  // Hooks set by the clients: each response header line as received (with its line
  // break), and each block of request headers as sent.
  std::function<void(std::string_view line)> OnHeaderLine;
  std::function<void(std::string_view headers)> OnRequestHeaders;

private:
  enum class TAbortReason { None, Stopped, TooLarge, Idle };

  static size_t WriteCallback(char* data, size_t size, size_t count, void* self);
  static size_t ReadCallback(char* buffer, size_t size, size_t count, void* self);
  static int SeekCallback(void* self, curl_off_t offset, int origin);
  static size_t HeaderCallback(char* data, size_t size, size_t count, void* self);
  static int DebugCallback(CURL*, curl_infotype type, char* data, size_t size, void* self);
  static int ProgressCallback(void* self, curl_off_t, curl_off_t received, curl_off_t,
                              curl_off_t sent);
  static CURLcode SslContextCallback(CURL*, void* context, void* self);

  bool Receive(std::string_view bytes);
  bool Idle(std::int64_t moved);
  size_t Send(char* buffer, size_t size);
  void Begin(std::int64_t announced);
  std::int64_t AnnouncedSize() const;
  void Fail(std::exception_ptr error);
  bool Stopped();
  ENetError ErrorFor(CURLcode code, const std::string& url) const;

  // RunTransfer drives the handle through the multi interface in the connection cache for
  // `url`, so that a stop wakes the wait for the network at once; gives the transfer's result.
  CURLcode RunTransfer(const std::string& url);
  // Drive runs the transfer in `cache` until it ends or is stopped.
  CURLcode Drive(CURLM* cache);
  // OwnCache is the session's own connection cache, made on first use.
  CURLM* OwnCache();

  CURL* fHandle = nullptr;
  // fPool is the pool the handle shares with (its share joined), or null. It outlives the
  // handle, which leaves the share as it is cleaned up.
  std::shared_ptr<TConnectionPool> fPool;
  CURLM* fOwnCache = nullptr; // the connections kept when the session shares none
  // fCache is the cache of the running transfer (null between transfers), so that a stop
  // from another thread wakes it; fCacheLock guards it.
  CURLM* fCache = nullptr;
  std::mutex fCacheLock;
  char fErrorBuffer[CURL_ERROR_SIZE] = {};
  std::atomic<bool> fStopRequested{false};
  long fReadTimeoutSeconds = 60;
  std::vector<std::string> fTrustedCaFiles;
  std::string fBadCaFile;

  // State of the running transfer.
  TTransferSpec fSpec;
  std::int64_t fReceived = 0;
  std::int64_t fSent = 0;
  bool fBegun = false;
  bool fDiscardBody = false;
  std::int64_t fMoved = 0; // bytes received and sent when the progress check last saw a change
  std::chrono::steady_clock::time_point fLastMove;
  TAbortReason fAbort = TAbortReason::None;
  std::exception_ptr fError;
};

} // namespace qs
