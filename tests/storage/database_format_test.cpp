// Tests of the header's version rule and the node file name rule.
#include "storage/database_format.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// The text after the last blank is read as major.minor. A major part that is not a number still
// reads as 1, so "x.5" gives {1,5}. A lone number, a minor part that is not all digits, or no
// blank at all falls back to {1,0}.
TEST(DatabaseFormatTest, VersionsAreReadFromTheTextAfterTheLastBlank) {
  const struct {
    const char* Header;
    TDatabaseVersion Expected;
  } cases[] = {
      {"Quillstream 1.9", {1, 9}},     {"Quillstream 2.0", {2, 0}},
      {"Quillstream 1.x", {1, 0}},     {"Quillstream x.5", {1, 5}},
      {"Quillstream 17", {1, 0}},      {"Quillstream", {1, 0}},
      {"Old Name 1.4", {1, 4}},        {"Quillstream 1.10", {1, 10}},
      {"Quillstream 1.7beta", {1, 0}}, {"", {1, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDatabaseVersion(c.Header), c.Expected) << c.Header;
  }
}

// AtMost holds only for major 1 with a minor at or below the given one. Any other major, lower or
// higher, gives false.
TEST(DatabaseFormatTest, AtMostComparesOnlyWithinMajorVersionOne) {
  EXPECT_TRUE((TDatabaseVersion{1, 7}).AtMost(1, 7));
  EXPECT_TRUE((TDatabaseVersion{1, 4}).AtMost(1, 7));
  EXPECT_FALSE((TDatabaseVersion{1, 8}).AtMost(1, 7));
  EXPECT_FALSE((TDatabaseVersion{2, 0}).AtMost(1, 8));
  EXPECT_FALSE((TDatabaseVersion{0, 1}).AtMost(1, 8));
}

// Only a braced GUID of hex digits in either case, followed by ".qsn" and with no folder part, is
// accepted. A short last group or a non-hex digit also fails.
TEST(DatabaseFormatTest, OnlyBracedGuidNamesAreNodeFileNames) {
  const struct {
    const char* Name;
    bool Valid;
  } cases[] = {
      {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.qsn", true},
      {"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}.qsn", true},
      {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.qst", false},
      {"../{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.qsn", false},
      {"/etc/passwd", false},
      {"..", false},
      {"", false},
      {"sub/{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}.qsn", false},
      {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FZ}.qsn", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNodeFileName(c.Name), c.Valid) << c.Name;
  }
}

} // namespace
} // namespace qs
