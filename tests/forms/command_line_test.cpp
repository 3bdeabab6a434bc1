// Tests of the command-line rules: "RSS" and "DELAYED" first lines, "feed:" addresses.
#include "forms/command_line.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// One case holds the joined command-line text and the addresses expected from it.
struct TCommandLineCase {
  const char* Text;
  std::vector<std::string> Addresses;
};

class CommandLineTest : public testing::TestWithParam<TCommandLineCase> {};

TEST_P(CommandLineTest, GivesTheAddressesTheWizardOpensOn) {
  EXPECT_EQ(CommandLineAddresses(GetParam().Text), GetParam().Addresses);
}

// First an initial RSS line and then a DELAYED line are dropped, in any letter case and each at
// most once. A feed: prefix in any case becomes http:, unless another scheme follows it, and a //
// after it is kept. Text without the prefix passes through unchanged. Empty lines are skipped, and
// line ends may be CRLF or LF.
INSTANTIATE_TEST_SUITE_P(
    Rules, CommandLineTest,
    testing::Values(
        TCommandLineCase{"", {}},
        TCommandLineCase{"feed://example.org/rss.xml", {"http://example.org/rss.xml"}},
        TCommandLineCase{"FeEd:https://example.org/atom", {"https://example.org/atom"}},
        TCommandLineCase{"feed:example.org/rss", {"http://example.org/rss"}},
        TCommandLineCase{"feed://127.0.0.1:8080/rss?a=b:c", {"http://127.0.0.1:8080/rss?a=b:c"}},
        TCommandLineCase{"feed:localhost:81", {"http://localhost:81"}},
        TCommandLineCase{"feed:ftp://example.org/f.xml", {"ftp://example.org/f.xml"}},
        TCommandLineCase{"example.org/rss", {"example.org/rss"}}, TCommandLineCase{"rss", {}},
        TCommandLineCase{"Rss\r\nDelayed\r\nFEED://host/path", {"http://host/path"}},
        TCommandLineCase{"delayed\r\nrss", {"rss"}}, TCommandLineCase{"RSS\r\nRSS", {"RSS"}},
        TCommandLineCase{"https://a.example/1\r\n\r\nhttps://b.example/2\n",
                         {"https://a.example/1", "https://b.example/2"}}));

// JoinedArguments puts CRLF between arguments only, with no line end at the end, and its output
// feeds CommandLineAddresses as one text.
TEST(JoinedArgumentsTest, JoinsWithCarriageReturnLineFeed) {
  EXPECT_EQ(JoinedArguments({}), "");
  EXPECT_EQ(JoinedArguments({"RSS", "feed://x/y"}), "RSS\r\nfeed://x/y");
  EXPECT_EQ(CommandLineAddresses(JoinedArguments({"rss", "feed://x/y"})),
            std::vector<std::string>{"http://x/y"});
}

} // namespace
} // namespace qs
