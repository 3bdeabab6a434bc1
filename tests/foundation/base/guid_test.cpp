// Tests of GUID creation, the registry text form and the stored byte layout.
#include "foundation/base/guid.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <unordered_set>

namespace qs {
namespace {

TEST(GuidTest, TextAndStoredLayoutOfAKnownGuid) {
  const auto g = TGuid::FromString("{00112233-4455-6677-8899-aabbccddeeff}");
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->Data1, 0x00112233u);
  EXPECT_EQ(g->Data2, 0x4455u);
  EXPECT_EQ(g->Data3, 0x6677u);
  EXPECT_EQ(g->ToString(), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  // Data1, Data2 and Data3 are little-endian in the stored form; Data4 is as it is.
  const std::array<uint8_t, 16> expected = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                            0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  EXPECT_EQ(g->ToBytes(), expected);
  EXPECT_EQ(TGuid::FromBytes(expected.data()), *g);
}

TEST(GuidTest, RejectsMalformedText) {
  for (const char* text :
       {"", "00112233-4455-6677-8899-AABBCCDDEEFF", "{00112233-4455-6677-8899-AABBCCDDEEF}",
        "{00112233-4455-6677-8899-AABBCCDDEEFG}", "{00112233-4455-6677-8899_AABBCCDDEEFF}",
        "{0011223-34455-6677-8899-AABBCCDDEEFF}", "{00112233-4455-6677-8899-AABBCCDDEEFF}x"}) {
    EXPECT_FALSE(TGuid::FromString(text).has_value()) << text;
  }
}

TEST(GuidTest, NewGuidsAreVersionFourAndDistinct) {
  std::unordered_set<TGuid> seen;
  for (int i = 0; i < 1000; ++i) {
    const TGuid g = TGuid::NewGuid();
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] >> 6, 2);
    EXPECT_FALSE(g.IsNull());
    EXPECT_EQ(TGuid::FromString(g.ToString()), g);
    EXPECT_TRUE(seen.insert(g).second);
  }
  EXPECT_TRUE(TGuid{}.IsNull());
}

// GUIDs come from a reserve of random bytes; threads, and a process forked with a reserve
// half used, must each make GUIDs of their own.
TEST(GuidTest, OtherThreadsAndForkedProcessesMakeOtherGuids) {
  const TGuid first = TGuid::NewGuid();
  TGuid onThread;
  std::thread([&] { onThread = TGuid::NewGuid(); }).join();
  EXPECT_NE(onThread, first);

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::array<uint8_t, 16> bytes = TGuid::NewGuid().ToBytes();
    _exit(write(pipeEnds[1], bytes.data(), bytes.size()) == 16 ? 0 : 1);
  }
  const TGuid inParent = TGuid::NewGuid();
  std::array<uint8_t, 16> bytes{};
  EXPECT_EQ(read(pipeEnds[0], bytes.data(), bytes.size()), 16);
  int status = 0;
  waitpid(child, &status, 0);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  EXPECT_NE(TGuid::FromBytes(bytes.data()), inParent);
}

} // namespace
} // namespace qs
