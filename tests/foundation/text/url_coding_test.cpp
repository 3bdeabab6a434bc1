// Tests of percent-coding and the conversions between local paths and file URLs.
#include "foundation/text/url_coding.h"

#include "foundation/text/text_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qs {
namespace {

struct Case {
  std::string in, out;
};

// Space, '&', '"', '%', parentheses, the apostrophe, angle brackets and control bytes are escaped.
// '=', '/', '?', '#' and non-ASCII bytes pass through.
TEST(PercentEncode, EncodesUnsafeBytesOnly) {
  const Case cases[] = {
      {"a b&c=\"d\"", "a%20b%26c=%22d%22"},
      {"100% (it's <x>)", "100%25%20%28it%27s%20%3Cx%3E%29"},
      {"tab\there\n", "tab%09here%0A"},
      {"caf\u00E9/?q=1#f", "caf\u00E9/?q=1#f"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
}

// Escapes that form valid UTF-8 decode as UTF-8. A byte that does not, such as %E9 or a lone %80,
// is read as Latin-1. A '%' not followed by two hex digits stays as it is.
TEST(PercentDecode, DecodesUtf8AndFallsBackToLatin1) {
  const Case cases[] = {
      {"a%20b%26c", "a b&c"},
      {"caf%C3%A9", "caf\u00E9"},
      {"caf%E9", "caf\u00E9"},
      {"%E2%82%AC and %80", "\u20AC and \u0080"},
      {"100% sure %zz %4", "100% sure %zz %4"},
      {"%ef%bf%bd", "\uFFFD"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PercentDecode(c.in), c.out) << c.in;
  // Encoding then decoding must return the original text.
  EXPECT_EQ(PercentDecode(PercentEncode("it's 100% <ok> caf\u00E9")), "it's 100% <ok> caf\u00E9");
}

// In paths, '?', '#', '%', space and backslash are escaped and non-ASCII goes out as UTF-8
// escapes, but '&' and ':' stay. An address already in file form only has its scheme lowercased.
// Going back, a "localhost" host is dropped and other hosts become a "//server" path. %00 and
// broken escapes are left undecoded.
TEST(FileUrl, PathsAndAddressesConvertBothWays) {
  const Case toUrl[] = {
      {"/home/u/a b.txt", "file:///home/u/a%20b.txt"},
      {"/tmp/what?#100%.txt", "file:///tmp/what%3F%23100%25.txt"},
      {"/home/u/caf\u00E9 & co/x:y.txt", "file:///home/u/caf%C3%A9%20&%20co/x:y.txt"},
      {"/back\\slash", "file:///back%5Cslash"},
      {"FILE:///home/u/x", "file:///home/u/x"},
  };
  for (const Case& c : toUrl)
    EXPECT_EQ(PathToFileUrl(c.in), c.out) << c.in;

  const Case toPath[] = {
      {"file:///home/u/a%20b.txt", "/home/u/a b.txt"},
      {"file://localhost/home/u/a%20b.txt", "/home/u/a b.txt"},
      {"File:/home/u/x", "/home/u/x"},
      {"file:///tmp/caf%C3%A9%3F", "/tmp/caf\u00E9?"},
      {"file:///tmp/a%00b%zz%4", "/tmp/a%00b%zz%4"},
      {"home/u/a%20b", "home/u/a b"},
      {"file://server/share/a%20b", "//server/share/a b"},
  };
  for (const Case& c : toPath)
    EXPECT_EQ(FileUrlToPath(c.in), c.out) << c.in;
}

// The folder name holds '?', '&' and spaces, so both conversions must round-trip through a real
// file on disk.
TEST(FileUrl, ARealFileIsFoundThroughItsAddress) {
  test::TempDir dir;
  const std::filesystem::path file = dir.Write("caf\u00E9 & bar?/r\u00E9sum\u00E9 #1.txt", "x");
  const std::string url = PathToFileUrl(file.string());
  EXPECT_EQ(url.find(' '), std::string::npos);
  EXPECT_EQ(url.find('?'), std::string::npos);
  EXPECT_EQ(ReadFileText(FileUrlToPath(url)), "x");
  EXPECT_EQ(ReadFileText(FileUrlToPath("file:///" + EscapeFileUrl(file.string()))), "x");
}

TEST(EscapeFileUrl, WritesTheAddressAfterTheScheme) {
  const Case cases[] = {
      {"/usr/share/quillstream/Templates/", "usr/share/quillstream/Templates/"},
      {"/opt/My Apps/Quill stream/", "opt/My%20Apps/Quill%20stream/"},
      {"file:///opt/a%20b/", "opt/a%20b/"},
      {"/opt/50%/x#y?z", "opt/50%25/x%23y%3Fz"},
      {"/opt/caf\u00E9\x7F", "opt/caf\u00E9%7F"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EscapeFileUrl(c.in), c.out) << c.in;
}

} // namespace
} // namespace qs
