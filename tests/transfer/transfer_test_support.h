// tests/transfer/transfer_test_support.h: helpers shared by the transfer tests: gzip
// bodies, settings for loopback servers, and waiting for a job run by a manager.
#pragma once

#include "settings/configuration.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qs::test {

// Gzip compresses bytes into one gzip member.
std::string Gzip(std::string_view bytes);

// GzipBomb is a gzip body of `decodedSize` zero bytes (about a thousandth of that packed).
std::string GzipBomb(std::int64_t decodedSize);

// LoopbackSettings are the default settings with a short read time-out (`timeoutMs`).
std::shared_ptr<TConfiguration> LoopbackSettings(int timeoutMs = 5000);

} // namespace qs::test

#include "transfer/content_job.h"

#include <mutex>
#include <vector>

namespace qs::test {

// TJobRecorder follows a job as a link and keeps every report, and the items' outcomes.
class TJobRecorder : public TContentJobLink {
public:
  explicit TJobRecorder(TContentJob& job);

  void Started(TContentJob&) override {}
  void Finished(TContentJob&) override {}
  void Status(TContentJob&, const std::string& text, const std::string& detail) override;
  void Progress(TContentJob&, int64_t, int64_t) override {}
  void Error(TContentJob&, const std::string& text, const std::string& detail) override;
  void Log(TContentJob&, const std::string& text) override;

  // Snapshots of what was reported so far.
  std::vector<std::string> Statuses() const;
  std::vector<std::string> Errors() const; // "text | detail"
  std::string LogText() const;
  std::vector<std::string> Done() const;          // URLs of items that succeeded, in order
  std::vector<std::string> Failed() const;        // URLs of items that failed
  std::string Body(const std::string& url) const; // the bytes an item delivered

private:
  mutable std::mutex fMutex;
  std::vector<std::string> fStatuses;
  std::vector<std::string> fErrors;
  std::string fLog;
  std::vector<std::string> fDone;
  std::vector<std::string> fFailed;
  std::vector<std::pair<std::string, std::string>> fBodies;
};

} // namespace qs::test
