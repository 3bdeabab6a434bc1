// transfer/gzip_sink.h: decodes a gzip-encoded body in memory as it arrives.
//
// The decoded bytes go on to another sink in pieces, so nothing touches the disk and no
// whole body is held twice. The decoded size is capped: a small body that unpacks to
// gigabytes (a gzip bomb) fails with a size error instead of filling memory or the disk.
// Broken or truncated data fails with "Not a gzip".
#pragma once

#include "foundation/net/byte_stream.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace qs {

class TGzipSink : public IByteSink {
public:
  // TGzipSink passes at most `maxDecoded` decoded bytes to `target`.
  TGzipSink(IByteSink& target, std::int64_t maxDecoded);
  ~TGzipSink() override;
  TGzipSink(const TGzipSink&) = delete;
  TGzipSink& operator=(const TGzipSink&) = delete;

  // Write decodes one piece; it throws ENetError ("Not a gzip", or the size limit).
  void Write(std::string_view bytes) override;

  // Finish checks that the data ended where the gzip stream ends; an empty body is an
  // empty result. It throws "Not a gzip" for a truncated stream.
  void Finish();

  std::int64_t DecodedSize() const { return fDecoded; }

private:
  struct TState;

  IByteSink& fTarget;
  std::int64_t fMaxDecoded;
  std::int64_t fDecoded = 0;
  std::int64_t fReceived = 0;
  bool fEnded = false; // the last gzip member is complete
  std::unique_ptr<TState> fState;
};

} // namespace qs
