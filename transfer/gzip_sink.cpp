// transfer/gzip_sink.cpp: streaming gzip decoding with zlib, capped in decoded size.
#include "transfer/gzip_sink.h"

#include "foundation/base/format.h"
#include "foundation/net/net_error.h"

#include <zlib.h>

#include <array>

namespace qs {
namespace {

[[noreturn]] void NotAGzip() {
  throw ENetError(TNetErrorKind::Protocol, "Not a gzip");
}

// 16 + MAX_WBITS: a gzip wrapper, the largest window.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;

} // namespace

struct TGzipSink::TState {
  z_stream Stream{};
  std::array<unsigned char, 64 * 1024> Out{};
};

TGzipSink::TGzipSink(IByteSink& target, std::int64_t maxDecoded)
    : fTarget(target), fMaxDecoded(maxDecoded), fState(std::make_unique<TState>()) {
  if (inflateInit2(&fState->Stream, kGzipWindowBits) != Z_OK)
    throw ENetError(TNetErrorKind::Protocol, "The gzip decoder could not start");
}

TGzipSink::~TGzipSink() {
  inflateEnd(&fState->Stream);
}

void TGzipSink::Write(std::string_view bytes) {
  z_stream& stream = fState->Stream;
  fReceived += static_cast<std::int64_t>(bytes.size());
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  for (;;) {
    if (fEnded) {
      if (stream.avail_in == 0)
        return;
      // Another member follows a complete one: concatenated gzip files are one body.
      if (inflateReset(&stream) != Z_OK)
        NotAGzip();
      fEnded = false;
    }
    stream.next_out = fState->Out.data();
    stream.avail_out = static_cast<uInt>(fState->Out.size());
    const int result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
      NotAGzip();
    const size_t produced = fState->Out.size() - stream.avail_out;
    fDecoded += static_cast<std::int64_t>(produced);
    if (fDecoded > fMaxDecoded)
      throw ENetError(TNetErrorKind::TooLarge,
                      Format("The unpacked data exceeds the size limit of %lld bytes",
                             static_cast<long long>(fMaxDecoded)));
    if (produced > 0)
      fTarget.Write({reinterpret_cast<const char*>(fState->Out.data()), produced});
    if (result == Z_STREAM_END) {
      fEnded = true;
      continue;
    }
    // A full output buffer may hide more output; otherwise zlib wants more input.
    if (stream.avail_out != 0 || result == Z_BUF_ERROR)
      return;
  }
}

void TGzipSink::Finish() {
  if (fReceived > 0 && !fEnded)
    NotAGzip();
}

} // namespace qs
