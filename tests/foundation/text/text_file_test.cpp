// Tests of whole-file reading and crash-safe writing on real files.
#include "foundation/text/text_file.h"

#include "foundation/base/exception.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace qs {
namespace {

// The 14 bytes include CR, LF, a NUL and 0xFF, so reading and writing must pass bytes through
// unchanged. The shorter second write shows that no tail of the old content survives.
TEST(TextFile, WritesAndReadsBytes) {
  test::TempDir dir;
  const auto file = dir.Path() / "a.txt";
  const std::string bytes("line\r\n\0binary\xFF", 14);
  WriteFileText(file, bytes);
  EXPECT_EQ(ReadFileText(file), bytes);
  WriteFileText(file, "shorter");
  EXPECT_EQ(ReadFileText(file), "shorter");
  // Only the target remains: the temporary was renamed over it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

// By default an empty text creates no file, and the third argument forces a zero-length one.
TEST(TextFile, EmptyTextWritesOnlyWhenAsked) {
  test::TempDir dir;
  const auto file = dir.Path() / "empty.txt";
  WriteFileText(file, "");
  EXPECT_FALSE(std::filesystem::exists(file));
  WriteFileText(file, "", true);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

// The replaced file must keep 0600 from the old one instead of taking default permissions for a
// new file.
TEST(TextFile, ReplacingKeepsThePermissions) {
  test::TempDir dir;
  const auto file = dir.Write("private.txt", "old");
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  WriteFileText(file, "new");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Text is written as UTF-16LE after the FF FE mark. é is E9 00, and U+1F600 is the surrogate pair
// D83D DE00, each unit stored low byte first. A leading U+FEFF in the text is not written a second
// time.
TEST(TextFile, UnicodeFilesAreUtf16WithOneByteOrderMark) {
  test::TempDir dir;
  const auto file = dir.Path() / "u.txt";
  WriteFileUnicode(file, "A\u00E9\U0001F600");
  EXPECT_EQ(ReadFileText(file), std::string("\xFF\xFE"
                                            "A\0\xE9\0\x3D\xD8\x00\xDE",
                                            10));
  WriteFileUnicode(file, "\uFEFFB");
  EXPECT_EQ(ReadFileText(file), std::string("\xFF\xFE"
                                            "B\0",
                                            4));
}

// The message quotes the path and appends the system's error text. Writing into a folder that does
// not exist also throws.
TEST(TextFile, FailuresNameTheFileAndTheReason) {
  test::TempDir dir;
  const auto missing = dir.Path() / "missing.txt";
  try {
    ReadFileText(missing);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot read \"" + missing.string() + "\": No such file or directory");
  }
  const auto inMissingFolder = dir.Path() / "no" / "x.txt";
  EXPECT_THROW(WriteFileText(inMissingFolder, "x"), Exception);
}

} // namespace
} // namespace qs
