// transfer/upload_job.h: a content job that sends a stream to each item's address: an HTTP
// PUT, an FTP store, or (when allowed) a local file replaced safely.
//
// Bodies are queued with AddUpload, which keeps the source as the item's object.
//
//   auto body = std::make_shared<TStringSource>(text);   // text outlives the job
//   job->AddUpload("https://dav.example.org/sync/channels.xml", body);
#pragma once

#include "transfer/universal_job.h"

#include <memory>
#include <string>

namespace qs {

class TUploadJob : public TUniversalJob {
public:
  // AddUpload queues `body` for `url` (as AddItem does); false when the job is closed.
  bool AddUpload(const std::string& url, std::shared_ptr<IByteSource> body);

protected:
  // ProcessItem sends the item's source (rewound first). A 403 or 410 counts as done with
  // Gone set; every other failure is reported and fails the item. `stream` receives
  // nothing.
  void ProcessItem(const TJobItem& item, IByteSink& stream) override;

private:
  void WriteFile(const std::string& url, IByteSource& source);
  void UploadHttp(const std::string& url, IByteSource& source);
  void UploadFtp(const std::string& url, IByteSource& source);
};

} // namespace qs
