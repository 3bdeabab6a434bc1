// tests/transfer/transfer_test_support.cpp: gzip bodies made with zlib, test settings.
#include "tests/transfer/transfer_test_support.h"

#include <zlib.h>

#include <stdexcept>

namespace qs::test {
namespace {

// TGzipWriter deflates pieces into one gzip member.
class TGzipWriter {
public:
  TGzipWriter() {
    if (deflateInit2(&fStream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9,
                     Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("deflateInit2");
  }
  ~TGzipWriter() { deflateEnd(&fStream); }

  void Add(std::string_view bytes, bool last) {
    fStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    fStream.avail_in = static_cast<uInt>(bytes.size());
    char buffer[16384];
    int result;
    do {
      fStream.next_out = reinterpret_cast<Bytef*>(buffer);
      fStream.avail_out = sizeof buffer;
      result = deflate(&fStream, last ? Z_FINISH : Z_NO_FLUSH);
      fOut.append(buffer, sizeof buffer - fStream.avail_out);
    } while (fStream.avail_out == 0 || (last && result != Z_STREAM_END));
  }

  std::string& Out() { return fOut; }

private:
  z_stream fStream{};
  std::string fOut;
};

} // namespace

std::string Gzip(std::string_view bytes) {
  TGzipWriter writer;
  writer.Add(bytes, true);
  return writer.Out();
}

std::string GzipBomb(std::int64_t decodedSize) {
  TGzipWriter writer;
  const std::string zeros(1 << 20, '\0');
  for (std::int64_t left = decodedSize; left > 0; left -= static_cast<std::int64_t>(zeros.size()))
    writer.Add(
        std::string_view(zeros).substr(0, static_cast<size_t>(std::min<std::int64_t>(
                                              left, static_cast<std::int64_t>(zeros.size())))),
        false);
  writer.Add({}, true);
  return writer.Out();
}

std::shared_ptr<TConfiguration> LoopbackSettings(int timeoutMs) {
  auto settings = std::make_shared<TConfiguration>();
  settings->SetConnectionTimeout(timeoutMs);
  return settings;
}

} // namespace qs::test

namespace qs::test {

TJobRecorder::TJobRecorder(TContentJob& job) {
  job.AddLink(this);
  job.OnItemDone = [this](const TJobItem& item, IByteSink& stream) {
    std::lock_guard guard(fMutex);
    fDone.push_back(item.Url);
    if (const auto* memory = dynamic_cast<const TStringSink*>(&stream))
      fBodies.emplace_back(item.Url, memory->Data());
  };
  job.OnItemError = [this](const TJobItem& item, IByteSink&) {
    std::lock_guard guard(fMutex);
    fFailed.push_back(item.Url);
  };
}

void TJobRecorder::Status(TContentJob&, const std::string& text, const std::string&) {
  std::lock_guard guard(fMutex);
  fStatuses.push_back(text);
}

void TJobRecorder::Error(TContentJob&, const std::string& text, const std::string& detail) {
  std::lock_guard guard(fMutex);
  fErrors.push_back(text + " | " + detail);
}

void TJobRecorder::Log(TContentJob&, const std::string& text) {
  std::lock_guard guard(fMutex);
  fLog += text;
}

std::vector<std::string> TJobRecorder::Statuses() const {
  std::lock_guard guard(fMutex);
  return fStatuses;
}

std::vector<std::string> TJobRecorder::Errors() const {
  std::lock_guard guard(fMutex);
  return fErrors;
}

std::string TJobRecorder::LogText() const {
  std::lock_guard guard(fMutex);
  return fLog;
}

std::vector<std::string> TJobRecorder::Done() const {
  std::lock_guard guard(fMutex);
  return fDone;
}

std::vector<std::string> TJobRecorder::Failed() const {
  std::lock_guard guard(fMutex);
  return fFailed;
}

std::string TJobRecorder::Body(const std::string& url) const {
  std::lock_guard guard(fMutex);
  for (const auto& [itemUrl, body] : fBodies)
    if (itemUrl == url)
      return body;
  return "<no body>";
}

} // namespace qs::test
