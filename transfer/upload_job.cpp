// transfer/upload_job.cpp: uploads by HTTP PUT (Basic credentials sent at once), FTP store,
// and local files written beside the target and renamed over it.
#include "transfer/upload_job.h"

#include "foundation/base/atomic_file.h"
#include "foundation/base/format.h"
#include "foundation/net/ftp_client.h"
#include "foundation/net/http_client.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qs {
bool TUploadJob::AddUpload(const std::string& url, std::shared_ptr<IByteSource> body) {
  return AddItem(url, std::static_pointer_cast<void>(std::move(body)));
}

void TUploadJob::ProcessItem(const TJobItem& item, IByteSink&) {
  const TUrlScheme scheme = BeginItem(item.Url);
  if (!item.Object)
    Fail(Format("Nothing to send to %s", item.Url.c_str()), "");
  // AddUpload is the only way bodies are queued, so the object is an IByteSource.
  IByteSource& source = *std::static_pointer_cast<IByteSource>(item.Object);
  source.Rewind();
  switch (scheme) {
  case TUrlScheme::File:
    WriteFile(item.Url, source);
    break;
  case TUrlScheme::Http:
    UploadHttp(item.Url, source);
    break;
  case TUrlScheme::Ftp:
    UploadFtp(item.Url, source);
    break;
  case TUrlScheme::Unknown:
    break; // BeginItem failed the item
  }
}

void TUploadJob::WriteFile(const std::string& url, IByteSource& source) {
  const std::string path = LocalPath(url);
  const std::string error = Format("File write error: %s", path.c_str());
  // The target is replaced only once the whole body is on disk beside it; a replaced file
  // keeps its permissions.
  try {
    TAtomicFileWriter file(path, {.TemporaryExtension = ""});
    const std::int64_t size = source.Size();
    SetBytes(0, size);
    std::vector<char> buffer(64 * 1024);
    std::int64_t done = 0;
    for (;;) {
      const size_t count = source.Read(buffer.data(), buffer.size());
      if (count == 0)
        break;
      file.Write(std::string_view(buffer.data(), count));
      done += static_cast<std::int64_t>(count);
      ReportBytes(done, size);
    }
    file.Commit();
  } catch (const EFileError& failure) {
    Fail(error, std::strerror(failure.Error));
  } catch (const std::exception& failure) {
    FailWith(failure);
  }
  Status("OK", "");
}

void TUploadJob::UploadHttp(const std::string& url, IByteSource& source) {
  THttpRequest request = HttpRequestFor(url);
  request.PreemptiveBasic = true;
  FinishHttp(HttpPut(HttpClient(), ItemSettings(), request, source, HttpEvents()));
}

void TUploadJob::UploadFtp(const std::string& url, IByteSource& source) {
  RunFtp(url, [&](TFtpClient& ftp, const std::string& path) {
    SetBytes(0, source.Size());
    ftp.Store(path, source);
  });
}

} // namespace qs
