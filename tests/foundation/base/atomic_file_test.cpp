// Tests of the folder flushes a thread may gather while it writes many files in a row.
#include "foundation/base/atomic_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <thread>

namespace qs {
namespace {

// The writes of the thread that opened the scope leave their folders to the batch, once
// each; a write on another thread meanwhile flushes its own folder, since nobody would
// flush it later.
TEST(FolderSyncBatchTest, GathersOnlyTheWritesOfItsOwnThread) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "a");
  TFolderSyncBatch batch;
  {
    TFolderSyncBatch::TScope scope(batch);
    std::thread other([&] { WriteFileAtomically(dir.Path() / "other.txt", "x"); });
    other.join();
    EXPECT_TRUE(batch.Empty()) << "another thread's write was left to this batch";
    WriteFileAtomically(dir.Path() / "a" / "one.txt", "1");
    WriteFileAtomically(dir.Path() / "a" / "two.txt", "2");
    EXPECT_FALSE(batch.Empty());
  }
  WriteFileAtomically(dir.Path() / "after.txt", "3"); // the scope has closed
  EXPECT_EQ(ReadWholeFile(dir.Path() / "a" / "two.txt"), "2");
  batch.Flush();
  EXPECT_TRUE(batch.Empty());
}

} // namespace
} // namespace qs
