// foundation/net/curl_session.cpp: the shared libcurl transfer machinery: callbacks, the
// TLS policy, the stop and its wake-up, the size limit and the mapping of result codes to
// messages.
#include "foundation/net/curl_session.h"

#include "foundation/base/format.h"
#include "foundation/net/connection_pool.h"
#include "foundation/net/net_url.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <mutex>
#include <new>

namespace qs {

void EnsureCurlGlobalInit() {
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (result != CURLE_OK)
    throw ENetError(TNetErrorKind::Protocol,
                    Format("The network library could not start: %s", curl_easy_strerror(result)));
}

namespace {

std::string SizeText(std::int64_t bytes) {
  constexpr std::int64_t kMiB = 1024 * 1024;
  if (bytes >= kMiB && bytes % kMiB == 0)
    return Format("%lld MiB", static_cast<long long>(bytes / kMiB));
  return Format("%lld bytes", static_cast<long long>(bytes));
}

template <typename T> TCurlSession* Self(T* pointer) {
  return static_cast<TCurlSession*>(pointer);
}

// ServerOf is the part of an address before its path ("https://user@host:8443"): transfers
// with the same one can use the same connection.
std::string ServerOf(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  return url.substr(0, url.find_first_of("/?#", start));
}

} // namespace

TCurlSession::TCurlSession() {
  EnsureCurlGlobalInit();
  fHandle = curl_easy_init();
  if (fHandle == nullptr)
    throw ENetError(TNetErrorKind::Protocol, "The network library could not create a connection");
}

TCurlSession::~TCurlSession() {
  curl_easy_cleanup(fHandle); // leaves the pool's share before fPool lets the pool go
  curl_multi_cleanup(fOwnCache);
}

void TCurlSession::RequestStop() {
  fStopRequested = true;
  std::lock_guard guard(fCacheLock);
  if (fCache != nullptr)
    curl_multi_wakeup(fCache);
}

void TCurlSession::Reset(const TSessionOptions& options) {
  curl_easy_reset(fHandle); // keeps the share the handle joined
  fTrustedCaFiles = options.TrustedCaFiles;
  std::shared_ptr<TConnectionPool> pool = fTrustedCaFiles.empty() ? options.Connections : nullptr;
  if (pool != fPool) {
    curl_easy_setopt(fHandle, CURLOPT_SHARE, pool != nullptr ? pool->Share() : nullptr);
    fPool = std::move(pool);
  }
  curl_easy_setopt(fHandle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(fHandle, CURLOPT_ERRORBUFFER, fErrorBuffer);
  curl_easy_setopt(fHandle, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(fHandle, CURLOPT_PROXY, ""); // no proxy unless the client sets one
  curl_easy_setopt(fHandle, CURLOPT_CONNECTTIMEOUT, options.ConnectTimeoutSeconds);
  fReadTimeoutSeconds = options.ReadTimeoutSeconds;

  curl_easy_setopt(fHandle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(fHandle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(fHandle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!fTrustedCaFiles.empty()) {
    // The extra CAs are added to this handle's store; a cached store would carry them over.
    curl_easy_setopt(fHandle, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(fHandle, CURLOPT_SSL_CTX_FUNCTION, SslContextCallback);
    curl_easy_setopt(fHandle, CURLOPT_SSL_CTX_DATA, this);
  }

  curl_easy_setopt(fHandle, CURLOPT_WRITEFUNCTION, WriteCallback);
  curl_easy_setopt(fHandle, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(fHandle, CURLOPT_READFUNCTION, ReadCallback);
  curl_easy_setopt(fHandle, CURLOPT_READDATA, this);
  curl_easy_setopt(fHandle, CURLOPT_SEEKFUNCTION, SeekCallback);
  curl_easy_setopt(fHandle, CURLOPT_SEEKDATA, this);
  curl_easy_setopt(fHandle, CURLOPT_HEADERFUNCTION, HeaderCallback);
  curl_easy_setopt(fHandle, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(fHandle, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
  curl_easy_setopt(fHandle, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(fHandle, CURLOPT_NOPROGRESS, 0L);
  // The debug callback is how libcurl hands out the request headers it sent.
  curl_easy_setopt(fHandle, CURLOPT_DEBUGFUNCTION, DebugCallback);
  curl_easy_setopt(fHandle, CURLOPT_DEBUGDATA, this);
  curl_easy_setopt(fHandle, CURLOPT_VERBOSE, 1L);
}

void TCurlSession::Disconnect() {
  // The kept connections live in the multi handle; freeing it is the only way to close them
  // (an FTP session says goodbye as its connection closes). The next transfer makes another.
  curl_multi_cleanup(fOwnCache);
  fOwnCache = nullptr;
}

CURLM* TCurlSession::OwnCache() {
  // Made on first use: a session that borrows the pool's caches never needs one.
  if (fOwnCache == nullptr) {
    fOwnCache = curl_multi_init();
    if (fOwnCache == nullptr)
      throw std::bad_alloc();
  }
  return fOwnCache;
}

CURLcode TCurlSession::RunTransfer(const std::string& url) {
  const std::string server = fPool != nullptr ? ServerOf(url) : std::string();
  CURLM* cache = fPool != nullptr ? fPool->Borrow(server) : OwnCache();
  {
    std::lock_guard guard(fCacheLock);
    fCache = cache;
  }
  const CURLcode code = Drive(cache);
  {
    // Once this session lets go of the cache, a stop no longer wakes it: it may be lent on.
    std::lock_guard guard(fCacheLock);
    fCache = nullptr;
  }
  if (fPool != nullptr)
    fPool->Return(cache, server);
  return code;
}

CURLcode TCurlSession::Drive(CURLM* cache) {
  CURLMcode failed = curl_multi_add_handle(cache, fHandle);
  for (int running = 1; failed == CURLM_OK;) {
    failed = curl_multi_perform(cache, &running);
    if (failed != CURLM_OK || running == 0)
      break;
    if (Stopped())
      break;
    // The progress callback runs at least once a second, so the read time-out is checked
    // while the server is silent.
    failed = curl_multi_poll(cache, nullptr, 0, 1000, nullptr);
  }
  CURLcode code = CURLE_ABORTED_BY_CALLBACK;
  if (failed != CURLM_OK) {
    code = CURLE_OUT_OF_MEMORY;
    std::snprintf(fErrorBuffer, sizeof fErrorBuffer, "%s", curl_multi_strerror(failed));
  }
  int left = 0;
  while (const CURLMsg* message = curl_multi_info_read(cache, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == fHandle)
      code = message->data.result;
  }
  curl_multi_remove_handle(cache, fHandle);
  return code;
}

void TCurlSession::Perform(const std::string& url, const TTransferSpec& spec) {
  fSpec = spec;
  fReceived = 0;
  fSent = 0;
  fBegun = false;
  fDiscardBody = false;
  fMoved = 0;
  fLastMove = std::chrono::steady_clock::now();
  fAbort = TAbortReason::None;
  fError = nullptr;
  fBadCaFile.clear();
  fErrorBuffer[0] = '\0';
  curl_easy_setopt(fHandle, CURLOPT_URL, url.c_str());
  const CURLcode code = RunTransfer(url);
  if (fError)
    std::rethrow_exception(fError);
  if (code != CURLE_OK)
    throw ErrorFor(code, url);
}

void TCurlSession::FinishBody() {
  try {
    if (!fBegun)
      Begin(fSpec.Source != nullptr ? fSpec.Source->Size() : AnnouncedSize());
    if (fSpec.Events != nullptr && fSpec.Events->OnEnd)
      fSpec.Events->OnEnd();
  } catch (...) {
    fSpec = {};
    throw;
  }
  fSpec = {};
}

void TCurlSession::Begin(std::int64_t announced) {
  fBegun = true;
  if (fSpec.Events != nullptr && fSpec.Events->OnBegin)
    fSpec.Events->OnBegin(announced);
}

std::int64_t TCurlSession::AnnouncedSize() const {
  curl_off_t length = -1;
  if (curl_easy_getinfo(fHandle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
    return -1;
  return length;
}

// Stopped tells whether a stop was asked for, and if so makes it the transfer's ending. The
// transfer loop asks after each step, and the body callbacks before each piece, so no byte
// reaches a sink after the stop.
bool TCurlSession::Stopped() {
  if (!fStopRequested)
    return false;
  fAbort = TAbortReason::Stopped;
  return true;
}

void TCurlSession::Fail(std::exception_ptr error) {
  if (!fError)
    fError = error;
}

// Receive takes one piece of the response body; false aborts the transfer.
bool TCurlSession::Receive(std::string_view bytes) {
  if (Stopped())
    return false;
  const bool reported = !fDiscardBody && fSpec.Source == nullptr;
  if (!fBegun && reported) {
    const std::int64_t announced = AnnouncedSize();
    if (announced > fSpec.MaxBodySize) {
      fAbort = TAbortReason::TooLarge;
      return false;
    }
    Begin(announced);
  }
  fReceived += static_cast<std::int64_t>(bytes.size());
  if (fReceived > fSpec.MaxBodySize) {
    fAbort = TAbortReason::TooLarge;
    return false;
  }
  if (fDiscardBody)
    return true;
  if (fSpec.Sink != nullptr)
    fSpec.Sink->Write(bytes);
  if (reported && fSpec.Events != nullptr && fSpec.Events->OnProgress)
    fSpec.Events->OnProgress(fReceived);
  return true;
}

size_t TCurlSession::Send(char* buffer, size_t size) {
  if (Stopped())
    return CURL_READFUNC_ABORT;
  if (fSpec.Source == nullptr)
    return 0;
  if (!fBegun)
    Begin(fSpec.Source->Size());
  const size_t count = fSpec.Source->Read(buffer, size);
  fSent += static_cast<std::int64_t>(count);
  if (count > 0 && fSpec.Events != nullptr && fSpec.Events->OnProgress)
    fSpec.Events->OnProgress(fSent);
  return count;
}

size_t TCurlSession::WriteCallback(char* data, size_t size, size_t count, void* self) {
  TCurlSession* session = Self(self);
  try {
    return session->Receive({data, size * count}) ? size * count : 0;
  } catch (...) {
    session->Fail(std::current_exception());
    return 0;
  }
}

size_t TCurlSession::ReadCallback(char* buffer, size_t size, size_t count, void* self) {
  TCurlSession* session = Self(self);
  try {
    return session->Send(buffer, size * count);
  } catch (...) {
    session->Fail(std::current_exception());
    return CURL_READFUNC_ABORT;
  }
}

// SeekCallback starts the upload over when libcurl must send the body again (after an
// authentication challenge or a redirect that keeps the method).
int TCurlSession::SeekCallback(void* self, curl_off_t offset, int origin) {
  TCurlSession* session = Self(self);
  if (session->fSpec.Source == nullptr || offset != 0 || origin != SEEK_SET)
    return CURL_SEEKFUNC_CANTSEEK;
  try {
    session->fSpec.Source->Rewind();
    session->fSent = 0;
    return CURL_SEEKFUNC_OK;
  } catch (...) {
    session->Fail(std::current_exception());
    return CURL_SEEKFUNC_FAIL;
  }
}

size_t TCurlSession::HeaderCallback(char* data, size_t size, size_t count, void* self) {
  TCurlSession* session = Self(self);
  try {
    if (session->OnHeaderLine)
      session->OnHeaderLine({data, size * count});
    return size * count;
  } catch (...) {
    session->Fail(std::current_exception());
    return 0;
  }
}

int TCurlSession::DebugCallback(CURL*, curl_infotype type, char* data, size_t size, void* self) {
  TCurlSession* session = Self(self);
  if (type != CURLINFO_HEADER_OUT || !session->OnRequestHeaders)
    return 0;
  try {
    session->OnRequestHeaders({data, size});
  } catch (...) {
    session->Fail(std::current_exception());
  }
  return 0;
}

// Idle tells whether nothing has moved for longer than the read time-out; `moved` is the
// count of bytes received and sent so far.
bool TCurlSession::Idle(std::int64_t moved) {
  const auto now = std::chrono::steady_clock::now();
  if (moved != fMoved) {
    fMoved = moved;
    fLastMove = now;
    return false;
  }
  return now - fLastMove > std::chrono::seconds(fReadTimeoutSeconds);
}

// ProgressCallback runs about once a second even while nothing arrives, so the read time-out
// is noticed while connecting or waiting for the server as well.
int TCurlSession::ProgressCallback(void* self, curl_off_t, curl_off_t received, curl_off_t,
                                   curl_off_t sent) {
  TCurlSession* session = Self(self);
  if (session->fError)
    return 1;
  if (session->Idle(received + sent)) {
    session->fAbort = TAbortReason::Idle;
    return 1;
  }
  return 0;
}

CURLcode TCurlSession::SslContextCallback(CURL*, void* context, void* self) {
  TCurlSession* session = Self(self);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
  for (const std::string& file : session->fTrustedCaFiles) {
    if (X509_STORE_load_file(store, file.c_str()) != 1) {
      session->fBadCaFile = file;
      return CURLE_SSL_CACERT_BADFILE;
    }
  }
  return CURLE_OK;
}

ENetError TCurlSession::ErrorFor(CURLcode code, const std::string& url) const {
  const std::string server = ServerName(url);
  const char* detail = fErrorBuffer[0] != '\0' ? fErrorBuffer : curl_easy_strerror(code);
  if (fAbort == TAbortReason::Stopped)
    return {TNetErrorKind::Stopped, "The transfer was stopped"};
  if (fAbort == TAbortReason::TooLarge)
    return {TNetErrorKind::TooLarge, Format("The data from %s exceeds the size limit of %s",
                                            server.c_str(), SizeText(fSpec.MaxBodySize).c_str())};
  if (fAbort == TAbortReason::Idle)
    return {TNetErrorKind::Timeout, Format("The server %s sent no data for %ld seconds",
                                           server.c_str(), fReadTimeoutSeconds)};
  if (!fBadCaFile.empty())
    return {TNetErrorKind::Tls,
            Format("Could not read the trusted certificates in %s", fBadCaFile.c_str())};
  switch (code) {
  case CURLE_COULDNT_RESOLVE_HOST:
    return {TNetErrorKind::Resolve,
            Format("Could not find the server %s (%s)", server.c_str(), detail)};
  case CURLE_COULDNT_RESOLVE_PROXY:
    return {TNetErrorKind::Resolve, Format("Could not find the proxy server (%s)", detail)};
  case CURLE_COULDNT_CONNECT:
    return {TNetErrorKind::Connect, Format("Could not connect to %s (%s)", server.c_str(), detail)};
  case CURLE_OPERATION_TIMEDOUT:
    return {TNetErrorKind::Timeout,
            Format("The server %s did not answer in time (%s)", server.c_str(), detail)};
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_SSL_CIPHER:
  case CURLE_SSL_CACERT_BADFILE:
  case CURLE_SSL_ISSUER_ERROR:
  case CURLE_SSL_INVALIDCERTSTATUS:
  case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
  case CURLE_SSL_SHUTDOWN_FAILED:
    return {TNetErrorKind::Tls,
            Format("The secure connection to %s failed (%s)", server.c_str(), detail)};
  case CURLE_LOGIN_DENIED:
    return {TNetErrorKind::Login, Format("%s refused the login (%s)", server.c_str(), detail)};
  case CURLE_REMOTE_FILE_NOT_FOUND:
    return {TNetErrorKind::Protocol,
            Format("The file was not found on %s (%s)", server.c_str(), detail)};
  case CURLE_UNSUPPORTED_PROTOCOL:
    return {TNetErrorKind::Protocol, Format("Unsupported address %s (%s)", url.c_str(), detail)};
  default:
    return {TNetErrorKind::Protocol,
            Format("The transfer from %s failed (%s)", server.c_str(), detail)};
  }
}

} // namespace qs
