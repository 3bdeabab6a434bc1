// transfer/upload_job.cpp: uploads by HTTP PUT (Basic credentials sent at once), FTP store,
// and local files written beside the target and renamed over it.
#include "transfer/upload_job.h"

#include "model/base/format.h"
#include "transfer/net/ftp_client.h"
#include "transfer/net/http_client.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qs {
namespace {

// WriteAll writes the whole buffer; false with errno set on failure.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

} // namespace

bool TUploadJob::AddUpload(const std::string& url, std::shared_ptr<IByteSource> body) {
  return AddItem(url, std::static_pointer_cast<void>(std::move(body)));
}

void TUploadJob::ProcessItem(const TJobItem& item, IByteSink&) {
  const EUrlScheme scheme = BeginItem(item.Url);
  if (!item.Object)
    Fail(Format("Nothing to send to %s", item.Url.c_str()), "");
  // AddUpload is the only way bodies are queued, so the object is an IByteSource.
  IByteSource& source = *std::static_pointer_cast<IByteSource>(item.Object);
  source.Rewind();
  switch (scheme) {
  case EUrlScheme::File:
    WriteFile(item.Url, source);
    break;
  case EUrlScheme::Http:
    UploadHttp(item.Url, source);
    break;
  case EUrlScheme::Ftp:
    UploadFtp(item.Url, source);
    break;
  case EUrlScheme::Unknown:
    break; // BeginItem failed the item
  }
}

void TUploadJob::WriteFile(const std::string& url, IByteSource& source) {
  const std::string path = LocalPath(url);
  const std::string error = Format("File write error: %s", path.c_str());
  // The target is replaced only once the whole body is on disk beside it.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0)
    Fail(error, std::strerror(errno));
  // A replaced file keeps its permissions; a new one is readable as files usually are.
  struct stat existing {};
  ::fchmod(fd, ::stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644);
  bool written = true;
  int writeError = 0;
  try {
    const std::int64_t size = source.Size();
    SetBytes(0, size);
    std::vector<char> buffer(64 * 1024);
    std::int64_t done = 0;
    while (written) {
      const size_t count = source.Read(buffer.data(), buffer.size());
      if (count == 0)
        break;
      written = WriteAll(fd, buffer.data(), count);
      writeError = errno;
      done += static_cast<std::int64_t>(count);
      ReportBytes(done, size);
    }
    if (written && ::fsync(fd) != 0) {
      written = false;
      writeError = errno;
    }
  } catch (const std::exception& failure) {
    ::close(fd);
    ::unlink(temporary.c_str());
    FailWith(failure);
  }
  if (::close(fd) != 0 && written) {
    written = false;
    writeError = errno;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    writeError = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    Fail(error, std::strerror(writeError));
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
