// Tests of address cracking and of the file names taken from addresses and
// Content-Disposition values, traversal attempts first.
#include "transfer/url_tools.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(UrlToolsTest, SplitUrlCracksEveryPart) {
  TUrlParts parts;
  ASSERT_TRUE(SplitUrl("FTP://us%40er:p%3Aw@Example.org:2121/pub/a%20b.txt?x=1#top", parts));
  EXPECT_EQ(parts.Scheme, "ftp");
  EXPECT_EQ(parts.User, "us@er");
  EXPECT_EQ(parts.Password, "p:w");
  EXPECT_EQ(parts.Host, "Example.org");
  EXPECT_EQ(parts.Port, "2121");
  EXPECT_EQ(parts.Path, "/pub/a%20b.txt?x=1#top");

  ASSERT_TRUE(SplitUrl("http://[::1]/feed", parts));
  EXPECT_EQ(parts.Host, "::1");
  EXPECT_EQ(parts.Port, "");
  EXPECT_FALSE(SplitUrl("no address", parts));
  EXPECT_EQ(parts.Scheme, "");
}

TEST(UrlToolsTest, ValidityAndSchemes) {
  const struct {
    const char* Url;
    bool Valid;
    TUrlScheme Scheme;
  } cases[] = {
      {"http://example.org/feed.xml", true, TUrlScheme::Http},
      {"HTTPS://example.org", true, TUrlScheme::Http},
      {"ftp://example.org/pub/x", true, TUrlScheme::Ftp},
      {"file:///home/u/feed.xml", true, TUrlScheme::File},
      {"gopher://example.org/1", true, TUrlScheme::Unknown},
      {"example.org/feed.xml", false, TUrlScheme::Unknown},
      {"", false, TUrlScheme::Unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidUrl(c.Url), c.Valid) << c.Url;
    EXPECT_EQ(UrlSchemeOf(c.Url), c.Scheme) << c.Url;
  }
}

TEST(UrlToolsTest, FileNamesFromAddressesAreDecodedThenReducedToABaseName) {
  const struct {
    const char* Url;
    const char* Name;
  } cases[] = {
      {"http://h/files/a%20b.mp3?x=1#y", "a b.mp3"},
      {"http://h/files/%C3%A9t%C3%A9.ogg", "été.ogg"},
      {"http://h/files/100%.txt", "100%.txt"}, // a lone "%" stays
      {"http://h/dir/", ""},
      {"http://h/..%2F..%2Fetc%2Fpasswd", "passwd"},
      {"http://h/%2E%2E", ""},
      {"http://h/a%5C..%5Cevil.exe", "evil.exe"},
      {"http://h/x%0Ay%00z.txt", "x_y_z.txt"},
      {"/home/u/Downloads/show.mp3", "show.mp3"}, // not an address: taken as a path
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileNameFromUrl(c.Url), c.Name) << c.Url;
}

TEST(UrlToolsTest, ContentDispositionNames) {
  const struct {
    const char* Value;
    const char* Name;
  } cases[] = {
      {"attachment; filename=\"a b.mp3\"", "a b.mp3"},
      {"Attachment; FileName=\"Show.MP3\"", "Show.MP3"},
      {"attachment; filename=plain.ogg; size=3", "plain.ogg"},
      {"attachment; filename*=UTF-8''%C3%A9t%C3%A9.ogg; filename=\"ete.ogg\"", "été.ogg"},
      {"attachment; filename=\"../../.bashrc\"", ".bashrc"},
      {"attachment; filename=\"..\\\\..\\\\boot.ini\"", "boot.ini"},
      {"attachment; filename=\"%2e%2e%2fescape.sh\"", "escape.sh"},
      {"attachment; filename=\"..\"", ""},
      {"attachment; filename=\"/etc/\"", ""},
      {"inline", ""},
      {"attachment; name=\"x\"; notfilename=\"y\"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileNameFromContentDisposition(c.Value), c.Name) << c.Value;
}

TEST(UrlToolsTest, LongNamesAreShortenedKeepingTheExtension) {
  const std::string name = SafeFileName(std::string(300, 'a') + ".mp3");
  EXPECT_EQ(name.size(), 200u);
  EXPECT_TRUE(name.ends_with("aaa.mp3"));
  // Cut at a character boundary, never inside a UTF-8 sequence.
  std::string accented = "x";
  for (int i = 0; i < 150; ++i)
    accented += "é";
  const std::string accents = SafeFileName(accented);
  EXPECT_LE(accents.size(), 200u);
  EXPECT_EQ(accents.size() % 2, 1u); // "x" plus whole two-byte characters
}

} // namespace
} // namespace qs
