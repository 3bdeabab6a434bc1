// transfer/download_job.cpp: downloads over HTTP(S) with the program's conventions, over
// FTP with size and progress, and copies of local files.
#include "transfer/download_job.h"

#include "foundation/base/format.h"
#include "foundation/net/ftp_client.h"
#include "foundation/net/http_client.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace qs {

void TDownloadJob::ProcessItem(const TJobItem& item, IByteSink& stream) {
  // BeginItem chooses the branch from the address scheme. For an unknown scheme it has already
  // failed the item.
  switch (BeginItem(item.Url)) {
  case TUrlScheme::File:
    ReadFile(item.Url, stream);
    break;
  case TUrlScheme::Http:
    DownloadHttp(item.Url, stream);
    break;
  case TUrlScheme::Ftp:
    DownloadFtp(item.Url, stream);
    break;
  case TUrlScheme::Unknown:
    break; // BeginItem failed the item
  }
}

void TDownloadJob::ReadFile(const std::string& url, IByteSink& stream) {
  // The same "File not found" text is used for a missing path, a non-regular file, a file that
  // will not open and a read error; only the second argument differs.
  const std::string path = LocalPath(url);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    Fail(Format("File not found: %s", path.c_str()), std::strerror(errno));
  if (!S_ISREG(info.st_mode))
    Fail(Format("File not found: %s", path.c_str()), "Not a file");
  std::ifstream file(path, std::ios::binary);
  if (!file)
    Fail(Format("File not found: %s", path.c_str()), std::strerror(errno));
  const std::int64_t size = info.st_size;
  bool readError = false;
  try {
    SetBytes(0, size);
    std::vector<char> buffer(64 * 1024);
    std::int64_t done = 0;
    // The last read is usually short. For example, a 150000-byte file gives pieces of 65536, 65536
    // and 18928 bytes; the short read sets end-of-file, and gcount still delivers the final piece.
    while (file) {
      file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      const std::streamsize count = file.gcount();
      if (count <= 0)
        break;
      stream.Write({buffer.data(), static_cast<size_t>(count)});
      done += count;
      ReportBytes(done, size);
    }
    // bad() separates a real read error from the ordinary end-of-file and fail flags that stop the
    // loop.
    readError = file.bad();
  } catch (const std::exception& error) {
    // Errors thrown by the sink or the progress report are turned into item failures by FailWith.
    FailWith(error);
  }
  if (readError)
    Fail(Format("File not found: %s", path.c_str()), "The file could not be read");
  Status("OK", "");
}

void TDownloadJob::DownloadHttp(const std::string& url, IByteSink& stream) {
  THttpRequest request = HttpRequestFor(url);
  // The job's stored ETag and Last-Modified travel with the request as its validators.
  request.Validators = {ETag, LastModified};
  FinishHttp(HttpGet(HttpClient(), ItemSettings(), request, stream, HttpEvents()));
}

void TDownloadJob::DownloadFtp(const std::string& url, IByteSink& stream) {
  RunFtp(url, [&](TFtpClient& ftp, const std::string& path) {
    // The FTP size is taken before retrieval, so progress has a total.
    SetBytes(0, ftp.Size(path));
    ftp.Retrieve(path, stream);
  });
}

} // namespace qs
