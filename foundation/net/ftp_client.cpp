// foundation/net/ftp_client.cpp: FTP operations on a libcurl session (passive mode, the
// connection kept in the session's cache between calls).
#include "foundation/net/ftp_client.h"

#include "foundation/net/curl_session.h"

#include <curl/curl.h>

#include <memory>

namespace qs {
namespace {

// EscapeSegments percent-encodes each "/"-separated part of a path for an ftp:// address.
std::string EscapeSegments(CURL* handle, const std::string& path) {
  // Each segment is escaped on its own because libcurl's escaping would also encode the slashes;
  // "pub/a b" becomes "pub/a%20b", and an empty path gives an empty text.
  std::string result;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    // On the last segment `slash` is npos, so the length reaches to the end of the path.
    const std::string segment = path.substr(start, slash - start);
    // libcurl allocates the escaped text, and curl_free releases it when this scope ends.
    std::unique_ptr<char, void (*)(void*)> escaped(
        curl_easy_escape(handle, segment.c_str(), static_cast<int>(segment.size())), curl_free);
    if (!escaped)
      throw std::bad_alloc();
    result += escaped.get();
    if (slash == std::string::npos)
      return result;
    result += '/';
    start = slash + 1;
  }
}

} // namespace

TFtpClient::TFtpClient() : fSession(std::make_unique<TCurlSession>()) {}

TFtpClient::~TFtpClient() = default;

void TFtpClient::Abort() {
  fSession->RequestStop();
}

void TFtpClient::Disconnect() {
  fSession->Disconnect();
}

std::string TFtpClient::UrlOf(const std::string& path) const {
  const bool ipv6 = fSettings.Host.find(':') != std::string::npos;
  std::string url = "ftp://";
  url += ipv6 ? "[" + fSettings.Host + "]" : fSettings.Host;
  url += ":" + std::to_string(fSettings.Port) + "/";
  // "%2F" makes the first folder change go to the root instead of the login folder.
  if (path.starts_with('/'))
    return url + "%2F" + EscapeSegments(fSession->Handle(), path.substr(1));
  return url + EscapeSegments(fSession->Handle(), path);
}

// Every call goes through here, so a settings change applies from the next call.
void TFtpClient::Configure() {
  // Clearing the stop before anything runs keeps an Abort aimed at an earlier call from failing
  // this one.
  fSession->ClearStop();
  // No pool is named, so connections stay in the session's own cache and the login carries over
  // between calls.
  fSession->Reset({fSettings.ConnectTimeoutSeconds, fSettings.ReadTimeoutSeconds, {}});
  CURL* handle = fSession->Handle();
  const bool anonymous = fSettings.User.empty();
  curl_easy_setopt(handle, CURLOPT_USERNAME, anonymous ? "anonymous" : fSettings.User.c_str());
  curl_easy_setopt(handle, CURLOPT_PASSWORD,
                   anonymous ? kAnonymousFtpPassword : fSettings.Password.c_str());
  curl_easy_setopt(handle, CURLOPT_FTP_USE_EPSV, 1L);
  if (!fSettings.ProxyHost.empty()) {
    curl_easy_setopt(handle, CURLOPT_PROXY, fSettings.ProxyHost.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXYPORT,
                     static_cast<long>(fSettings.ProxyPort != 0 ? fSettings.ProxyPort : 80));
    curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    curl_easy_setopt(handle, CURLOPT_HTTPPROXYTUNNEL, 1L);
    if (!fSettings.ProxyUser.empty()) {
      curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, fSettings.ProxyUser.c_str());
      curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, fSettings.ProxyPassword.c_str());
      curl_easy_setopt(handle, CURLOPT_PROXYAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    }
  }
}

void TFtpClient::Connect() {
  // The root address with no body to fetch makes libcurl connect and log in, so a refused login
  // fails here.
  const std::string url = UrlOf("");
  Configure();
  curl_easy_setopt(fSession->Handle(), CURLOPT_NOBODY, 1L);
  fSession->Perform(url, {nullptr, nullptr, nullptr, fSettings.MaxBodySize});
}

std::int64_t TFtpClient::Size(const std::string& path) {
  const std::string url = UrlOf(path);
  Configure();
  // With no body, libcurl only asks for the file's size; a size that was not reported reads back
  // as -1.
  curl_easy_setopt(fSession->Handle(), CURLOPT_NOBODY, 1L);
  fSession->Perform(url, {nullptr, nullptr, nullptr, fSettings.MaxBodySize});
  curl_off_t size = -1;
  if (curl_easy_getinfo(fSession->Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK)
    return -1;
  return size;
}

void TFtpClient::Retrieve(const std::string& path, IByteSink& sink) {
  const std::string url = UrlOf(path);
  Configure();
  fSession->Perform(url, {&sink, nullptr, &fEvents, fSettings.MaxBodySize});
  // FinishBody runs only when Perform succeeds; a failed call never reports the end of the body.
  fSession->FinishBody();
}

void TFtpClient::Store(const std::string& path, IByteSource& source) {
  const std::string url = UrlOf(path);
  Configure();
  // The announced size is the source's size, and the events report bytes sent.
  curl_easy_setopt(fSession->Handle(), CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(fSession->Handle(), CURLOPT_INFILESIZE_LARGE,
                   static_cast<curl_off_t>(source.Size()));
  fSession->Perform(url, {nullptr, &source, &fEvents, fSettings.MaxBodySize});
  fSession->FinishBody();
}

} // namespace qs
