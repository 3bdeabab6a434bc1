// bench/transfer_bench.cpp: figures of the transfer conventions: gzip decoding speed of a
// feed-like body and of a bomb up to its cap, and names taken from addresses.
#include "foundation/net/net_error.h"
#include "transfer/gzip_sink.h"
#include "transfer/url_tools.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>

namespace {

// Whole item records are appended until the size is reached, so the text can run slightly past it.
// The changing numbers keep it from being one repeated block.
std::string FeedText(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i)
    text += "<item><title>News number " + std::to_string(i) +
            "</title><link>https://example.org/news/" + std::to_string(i) + "</link></item>\n";
  return text;
}

std::string Gzip(const std::string& text) {
  z_stream stream{};
  // 16 + MAX_WBITS makes zlib write a gzip wrapper rather than a zlib one; level 6, memory level
  // 8.
  deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound is an upper bound for the whole input, so one Z_FINISH call fits all output, and
  // resize then trims it to total_out.
  std::string out(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Counts the decoded bytes without keeping them.
struct TCountingSink : qs::IByteSink {
  std::int64_t Count = 0;
  void Write(std::string_view bytes) override { Count += static_cast<std::int64_t>(bytes.size()); }
};

void BM_GzipDecodeFeed(benchmark::State& state) {
  const std::string text = FeedText(static_cast<size_t>(state.range(0)));
  const std::string packed = Gzip(text);
  for (auto _ : state) {
    TCountingSink sink;
    // The 1 GiB cap is far above the 16 MiB largest input, so it does not stop these decodes.
    qs::TGzipSink gzip(sink, std::int64_t{1} << 30);
    for (size_t at = 0; at < packed.size(); at += 16384) // as the network hands it on
      gzip.Write(std::string_view(packed).substr(at, 16384));
    gzip.Finish();
    benchmark::DoNotOptimize(sink.Count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // ratio is the decoded size over the compressed size.
  state.counters["ratio"] = static_cast<double>(text.size()) / static_cast<double>(packed.size());
}
BENCHMARK(BM_GzipDecodeFeed)->Arg(1 << 20)->Arg(16 << 20);

void BM_GzipBombStopsAtCap(benchmark::State& state) {
  // 256 MiB of zeros compresses to a tiny body; it is built once, outside the timed loop.
  const std::string packed = Gzip(std::string(256 << 20, '\0'));
  // The Arg gives 134,217,728 bytes, half the decoded size of the body.
  const std::int64_t cap = state.range(0);
  for (auto _ : state) {
    TCountingSink sink;
    qs::TGzipSink gzip(sink, cap);
    // The whole body goes in one Write; an ENetError is caught and ignored, and Finish is not
    // called.
    try {
      gzip.Write(packed);
    } catch (const qs::ENetError&) {
    }
    benchmark::DoNotOptimize(sink.Count);
  }
  // The cap is credited per iteration, not sink.Count.
  state.SetBytesProcessed(state.iterations() * cap);
}
BENCHMARK(BM_GzipBombStopsAtCap)->Arg(128 << 20);

void BM_FileNameFromUrl(benchmark::State& state) {
  const std::string url =
      "https://media.example.org/podcasts/2024/..%2F..%2Fepisode%20042%20-%20caf%C3%A9.mp3?x=1";
  for (auto _ : state)
    benchmark::DoNotOptimize(qs::FileNameFromUrl(url));
}
BENCHMARK(BM_FileNameFromUrl);

} // namespace

BENCHMARK_MAIN();
