// Tests of the in-memory gzip decoder: whole and piecewise bodies, concatenated members,
// broken and truncated data, and a bomb stopped at the cap.
#include "transfer/gzip_sink.h"

#include "foundation/net/net_error.h"
#include "tests/transfer/transfer_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qs {
namespace {

// Appends numbered items until the text is at least size bytes long, then cuts it to exactly size,
// so the data packs well but does not repeat byte for byte.
std::string Text(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i)
    text += "<item><title>News " + std::to_string(i) + "</title></item>\n";
  return text.substr(0, size);
}

// Feeds packed to the sink in slices of piece bytes; substr clamps the last slice, so 777-byte
// pieces of a 1000-byte input give 777 and 223. Finish is what reports a stream that stops early.
// The default cap, 1 << 30, is 1073741824 bytes.
std::string Decode(std::string_view packed, size_t piece, std::int64_t cap = 1 << 30) {
  TStringSink out;
  TGzipSink gzip(out, cap);
  for (size_t at = 0; at < packed.size(); at += piece)
    gzip.Write(packed.substr(at, piece));
  gzip.Finish();
  return out.Data();
}

// Returns the message of an ENetError thrown by call, or "no error" when nothing is thrown; any
// other exception type passes through.
template <typename F> std::string ErrorOf(F call) {
  try {
    call();
  } catch (const ENetError& error) {
    return error.Message();
  }
  return "no error";
}

TEST(GzipSinkTest, DecodesWholeOrByteByByte) {
  const std::string text = Text(300000);
  const std::string packed = test::Gzip(text);
  EXPECT_EQ(Decode(packed, packed.size()), text);
  EXPECT_EQ(Decode(packed, 1), text);
  // Two gzip members back to back must decode to both texts, with the 777-byte slices crossing the
  // boundary between the members.
  EXPECT_EQ(Decode(packed + test::Gzip("tail"), 777), text + "tail");
  // An empty input writes nothing, and Finish must not treat it as a truncated stream.
  EXPECT_EQ(Decode("", 1), "");
}

TEST(GzipSinkTest, BrokenDataIsNotAGzip) {
  const std::string packed = test::Gzip(Text(5000));
  std::string flipped = packed;
  // XOR with 0x55 flips four bits in the middle of the compressed data.
  flipped[packed.size() / 2] ^= 0x55;
  // The cases cover text with no gzip header, a damaged stream, a stream cut 10 bytes short of its
  // end, and bytes after a complete member. Each must give the same message.
  const std::string cases[] = {"<rss>plain text</rss>", flipped,
                               packed.substr(0, packed.size() - 10), packed + "trailing junk"};
  for (const std::string& data : cases)
    EXPECT_EQ(ErrorOf([&] { Decode(data, 1000); }), "Not a gzip");
}

TEST(GzipSinkTest, BombStopsAtTheCapWithoutHoldingItAll) {
  const std::string bomb = test::GzipBomb(std::int64_t{1} << 30); // 1 GiB of zeros
  // 2u << 20 is 2097152 bytes, so the 1 GiB of zeros arrives packed in under 2 MiB.
  ASSERT_LT(bomb.size(), 2u << 20);
  std::int64_t received = 0;
  // Counts the bytes and keeps none of them, so the test itself never holds the unpacked data.
  struct TCounter : IByteSink {
    std::int64_t& Count;
    explicit TCounter(std::int64_t& count) : Count(count) {}
    void Write(std::string_view bytes) override {
      Count += static_cast<std::int64_t>(bytes.size());
    }
  } counter(received);
  // 8 << 20 is 8388608, the number the error message must quote.
  TGzipSink gzip(counter, 8 << 20);
  EXPECT_EQ(ErrorOf([&] { gzip.Write(bomb); }),
            "The unpacked data exceeds the size limit of 8388608 bytes");
  // No more than the cap reached the sink before the throw.
  EXPECT_LE(received, 8 << 20);
}

} // namespace
} // namespace qs
