// transfer/download_job.h: a content job that fetches each item's address (http, https,
// ftp, or a local file when allowed) into the item's stream.
//
//   TJobRef<TDownloadJob> job = MakeJob<TDownloadJob>();
//   job->OnItemDone = [](const TJobItem& item, IByteSink& stream) { ... };
//   job->AddItem("https://example.org/page.html");
//   manager.Enqueue(job.get());
#pragma once

#include "transfer/universal_job.h"

namespace qs {

class TDownloadJob : public TUniversalJob {
protected:
  // ProcessItem fetches the item into `stream`. A 304 (nothing written, NotModified) and a
  // 403 or 410 (Gone, reported as an error) count as done; every other failure is reported
  // and fails the item.
  void ProcessItem(const TJobItem& item, IByteSink& stream) override;

private:
  void ReadFile(const std::string& url, IByteSink& stream);
  void DownloadHttp(const std::string& url, IByteSink& stream);
  void DownloadFtp(const std::string& url, IByteSink& stream);
};

} // namespace qs
