// Tests of CRC-32 against the standard check value and in pieces.
#include "foundation/base/crc32.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(Crc32Test, StandardCheckValueWholeAndInPieces) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("6789", Crc32("12345")), 0xCBF43926u);
  EXPECT_EQ(Crc32(""), 0u);
}

} // namespace
} // namespace qs
