// transfer/universal_job.h: the base of the transfer jobs: the per-resource state of HTTP
// (validators, redirects, final address, not modified, gone, suggested file name), the
// clients the job owns, and what the download and upload jobs share.
//
// A job handles http, https, ftp and, when its owner allows it, file addresses. Validators
// survive from item to item, so an owner that keeps one job per resource gets conditional
// requests; owners that need validators per item copy them in and out around each item.
// The job's credentials (UseLogin, UserName, Password) go only to items at the origin of
// LoginUrl: never to other hosts, whatever the queue holds.
#pragma once

#include "settings/configuration.h"
#include "transfer/content_job.h"
#include "transfer/http_transfer.h"
#include "transfer/url_tools.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qs {

class TFtpClient;
class THttpClient;

class TUniversalJob : public TContentJob {
public:
  TUniversalJob();
  ~TUniversalJob() override;

  // Validators of the last successful HTTP answer, sent with the next request.
  std::string ETag;
  std::string LastModified;
  bool FollowRedirects = true;
  // Set by each item: the address after redirects, whether the last redirect was
  // permanent, whether the server answered 304, or 403/410.
  std::string FinalUrl;
  bool MovedPermanently = false;
  bool NotModified = false;
  bool Gone = false;
  // SuggestedFileName is a safe base name from Content-Disposition or the redirect target.
  std::string SuggestedFileName;
  // OnFileName fires (on the worker thread) when SuggestedFileName becomes non-empty.
  std::function<void(TUniversalJob&)> OnFileName;

  // LoginUrl is the address the credentials were given for; they are sent only to items of
  // the same scheme, host and port (none when it is empty).
  std::string LoginUrl;
  // AllowLocalFiles lets items be file addresses; only addresses the user typed qualify.
  bool AllowLocalFiles = false;
  // Caps on one item: raw bytes received, and the size a gzip body may unpack to.
  std::int64_t MaxBodySize = std::int64_t{1} << 30;
  std::int64_t MaxDecodedSize = std::int64_t{256} << 20;
  // Settings is the configuration the transfers follow; null takes the published one at
  // the start of each item.
  std::shared_ptr<const TConfiguration> Settings;

  // The clients, for what the settings do not cover (extra trusted CAs).
  THttpClient& HttpClient() { return *fHttp; }
  TFtpClient& FtpClient() { return *fFtp; }

protected:
  // BeginItem classifies an item's address and resets the per-item state; it reports and
  // throws "Unknown Protocol" for a scheme the job does not handle.
  TUrlScheme BeginItem(const std::string& url);

  // AbortTransfer stops the transfer of the current item, from any thread.
  void AbortTransfer() override;

  // ThrowIfAborted fails the item when AbortTransfer was called for it.
  void ThrowIfAborted() const;

  // Fail reports `text` with `detail` and fails the item with `text`.
  [[noreturn]] void Fail(const std::string& text, const std::string& detail);

  // FailWith reports a transfer error and fails the item: a stop shows "Stopped" as the
  // status (it is the user's doing, not a fault), anything else is reported as an error.
  [[noreturn]] void FailWith(const std::exception& error);

  // ItemSettings is the configuration for the current item.
  const TConfiguration& ItemSettings() const { return *fItemSettings; }

  // HttpRequestFor is the request for `url` with the job's redirect rule, caps and, at the
  // login origin, credentials.
  THttpRequest HttpRequestFor(const std::string& url) const;

  // HttpEvents report progress, redirects and file names to the job's status and events.
  THttpEvents HttpEvents();

  // FinishHttp logs the exchange and reports its outcome; a failure fails the item.
  void FinishHttp(const THttpResult& result);

  // RunFtp configures the FTP client for `url`, logs in, runs `work` with the path the
  // address names and disconnects in every case; success reports "OK", a failure is
  // reported and fails the item.
  void RunFtp(const std::string& url,
              const std::function<void(TFtpClient& ftp, const std::string& path)>& work);

  // ReportBytes shows the bytes so far as status and progress of `size`.
  void ReportBytes(std::int64_t done, std::int64_t size);

  void SetSuggestedFileName(const std::string& name);

  // The local path of a file address.
  static std::string LocalPath(const std::string& url);

private:
  bool CredentialsFor(const std::string& url) const;
  std::string ConnectFtp(const std::string& url);

  std::unique_ptr<THttpClient> fHttp;
  std::unique_ptr<TFtpClient> fFtp;
  std::atomic<TUrlScheme> fScheme{TUrlScheme::Unknown};
  std::atomic<bool> fAborted{false};
  std::shared_ptr<const TConfiguration> fItemSettings;
  std::int64_t fAnnounced = -1;
  std::optional<TSlowTransferGuard> fSlowGuard; // the FTP body's trickle check
};

} // namespace qs
