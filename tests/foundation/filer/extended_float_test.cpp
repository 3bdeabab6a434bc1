// Tests of the 80-bit extended float: exact encodings of doubles (computed independently from
// frexp) and rounding of extended values that a double cannot hold.
#include "foundation/filer/extended_float.h"

#include "tests/foundation/filer/hex_bytes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace qs {
namespace {

using test::Bytes;
using test::Hex;

TExtendedBytes ToArray(const std::string& bytes) {
  TExtendedBytes out{};
  std::memcpy(out.data(), bytes.data(), out.size());
  return out;
}

std::string ToString(const TExtendedBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

uint64_t Bits(double x) {
  return std::bit_cast<uint64_t>(x);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Every double has one exact extended form; reading it back gives the same bits.
TEST(ExtendedFloatTest, DoublesEncodeExactlyAndRoundTrip) {
  const struct {
    double value;
    const char* bytes;
  } cases[] = {
      {0.0, "00 00 00 00 00 00 00 00 | 00 00"},
      {-0.0, "00 00 00 00 00 00 00 00 | 00 80"},
      {1.0, "00 00 00 00 00 00 00 80 | FF 3F"},
      {-2.5, "00 00 00 00 00 00 00 A0 | 00 C0"},
      {0.1, "00 D0 CC CC CC CC CC CC | FB 3F"},
      {1e308, "00 00 45 5E 2F 9C 67 8E | FE 43"},
      {1.7976931348623157e308, "00 F8 FF FF FF FF FF FF | FE 43"},
      {2.2250738585072014e-308, "00 00 00 00 00 00 00 80 | 01 3C"}, // smallest normal
      {5e-324, "00 00 00 00 00 00 00 80 | CD 3B"},                  // smallest denormal
      {37782.4034, "00 38 EF 38 45 67 96 93 | 0E 40"},              // a date and time
      {kInf, "00 00 00 00 00 00 00 80 | FF 7F"},
      {-kInf, "00 00 00 00 00 00 00 80 | FF FF"},
      {std::numeric_limits<double>::quiet_NaN(), "00 00 00 00 00 00 00 C0 | FF 7F"},
  };
  for (const auto& c : cases) {
    const TExtendedBytes encoded = DoubleToExtended(c.value);
    EXPECT_EQ(Hex(ToString(encoded)), Hex(Bytes(c.bytes))) << c.value;
    const double decoded = ExtendedToDouble(encoded);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(decoded));
    } else {
      EXPECT_EQ(Bits(decoded), Bits(c.value)) << c.value;
    }
  }
}

// Extended values carry 11 more mantissa bits and a wider exponent than a double: they are
// rounded to the nearest double, ties to even, with overflow to infinity and underflow
// through the denormals to zero.
TEST(ExtendedFloatTest, ExtendedValuesRoundToTheNearestDouble) {
  const struct {
    const char* bytes;
    double expected;
    const char* what;
  } cases[] = {
      {"CD CC CC CC CC CC CC CC | FB 3F", 0.1, "0.1 at full precision"},
      {"00 04 00 00 00 00 00 80 | FF 3F", 1.0, "tie rounds to even (down)"},
      {"00 0C 00 00 00 00 00 80 | FF 3F", 1.0 + 0x1p-51, "tie rounds to even (up)"},
      {"01 04 00 00 00 00 00 80 | FF 3F", 1.0 + 0x1p-52, "just above a tie rounds up"},
      {"00 00 00 00 00 00 00 40 | FF 3F", 0.5, "unnormal taken at its value"},
      {"00 00 00 00 00 00 00 80 | FF 43", kInf, "2^1024 overflows"},
      {"00 FC FF FF FF FF FF FF | FE 43", kInf, "rounding carries past the largest double"},
      {"00 00 00 00 00 00 00 80 | FF C3", -kInf, "negative overflow"},
      {"FF FF FF FF FF FF FF FF | 00 3C", 0x1p-1022, "rounds up into the smallest normal"},
      {"00 00 00 00 00 00 00 C0 | CD 3B", 0x1p-1073, "denormal, tie to even (up)"},
      {"00 00 00 00 00 00 00 80 | CC 3B", 0.0, "half the smallest denormal: tie to zero"},
      {"01 00 00 00 00 00 00 80 | CC 3B", 0x1p-1074, "just above half the smallest denormal"},
      {"00 00 00 00 00 00 00 80 | 00 80", -0.0, "extended denormal underflows to -0"},
      {"00 00 00 00 00 00 00 80 | 00 00", 0.0, "extended denormal underflows to 0"},
      {"00 00 00 00 00 00 00 00 | 34 12", 0.0, "zero mantissa is zero"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bits(ExtendedToDouble(ToArray(Bytes(c.bytes)))), Bits(c.expected)) << c.what;
  }
}

TEST(ExtendedFloatTest, NaNsStayNaNsWithTheirSign) {
  const struct {
    const char* bytes;
    bool nan;
    bool negative;
  } cases[] = {
      {"01 00 00 00 00 00 00 80 | FF 7F", true, false}, // payload only in the dropped bits
      {"00 00 00 00 00 00 00 C0 | FF FF", true, true},
      {"00 00 00 00 00 00 00 00 | FF 7F", false, false}, // no fraction bits: an infinity
  };
  for (const auto& c : cases) {
    const double value = ExtendedToDouble(ToArray(Bytes(c.bytes)));
    EXPECT_EQ(std::isnan(value), c.nan) << c.bytes;
    EXPECT_EQ(std::isinf(value), !c.nan) << c.bytes;
    EXPECT_EQ(std::signbit(value), c.negative) << c.bytes;
  }
  // A signalling NaN becomes quiet and keeps its payload's top bits.
  const double signalling = std::bit_cast<double>(uint64_t{0x7FF0000000000123});
  EXPECT_EQ(Hex(ToString(DoubleToExtended(signalling))), "00 18 09 00 00 00 00 C0 FF 7F");
}

} // namespace
} // namespace qs
