// Tests of the conversion of old search channels: search texts and field switches as a table
// of the conditions they become, the converted folder accepting what the channel found, and
// the settings read from a search channel kept as it was stored.
#include "model/search_conversion.h"

#include "foundation/filer/qs_writer.h"
#include "model/kept_channel.h"
#include "model/model_roots.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qs {
namespace {

// Describe writes conditions compactly: "AND[...]" or "OR[...]" for the top level and for
// blocks, and t, d or u (title, description, URL) followed by "~" (contains, case
// insensitive) or "!" (doesn't contain) and the operand for a condition. Any other code is
// written in hexadecimal; an empty block (code 0) is "OR[]" or "AND[]".
std::string Describe(const TFilterConditions& conditions, bool andAll) {
  std::string text = andAll ? "AND[" : "OR[";
  for (size_t i = 0; i < conditions.Count(); ++i) {
    const TFilterCriteria& c = conditions.At(i);
    text += i == 0 ? "" : " ";
    if (c.IsBlock() || c.T == 0) {
      text += Describe(c.CRIT, c.CAND);
      continue;
    }
    const char* field = c.Field() == filter_field::kTitle         ? "t"
                        : c.Field() == filter_field::kDescription ? "d"
                        : c.Field() == filter_field::kUrl         ? "u"
                                                                  : nullptr;
    const char* op = c.Operator() == filter_op::kContains      ? "~"
                     : c.Operator() == filter_op::kNotContains ? "!"
                                                               : nullptr;
    char code[16];
    std::snprintf(code, sizeof code, "%x:", c.T);
    text += field != nullptr && op != nullptr ? std::string(field) + op : std::string(code);
    text += c.P1;
  }
  return text + "]";
}

struct TConversionCase {
  const char* Text;
  bool InTitle, InDescription, InUrl;
  const char* Conditions;
};

TEST(SearchConversion, SearchTextsAndSwitchesBecomeConditions) {
  const TConversionCase cases[] = {
      // Optional terms only: any of them in any enabled field, at the top level.
      {"apple pie", false, false, true, "OR[u~apple u~pie]"},
      {"apple pie", true, true, true, "OR[t~apple d~apple u~apple t~pie d~pie u~pie]"},
      {"\tapple\t", true, false, false, "OR[t~apple]"},
      // Signed terms: AND at the top; the optional terms share a first block, wherever they
      // stand in the text; a required term's block holds any field, an excluded term's block
      // needs the term absent from every field.
      {"apple +pie -cake", true, true, false,
       "AND[OR[t~apple d~apple] OR[t~pie d~pie] AND[t!cake d!cake]]"},
      {"+pie apple -cake tart", false, true, true,
       "AND[OR[d~apple u~apple d~tart u~tart] OR[d~pie u~pie] AND[d!cake u!cake]]"},
      {"+a -b", true, false, false, "AND[OR[t~a] AND[t!b]]"},
      {"-b", false, true, false, "AND[AND[d!b]]"},
      // Quotes group a phrase; a doubled quote stands for one.
      {"\"red pie\" -\"say \"\"no\"\"\"", true, false, false,
       "AND[OR[t~red pie] AND[t!say \"no\"]]"},
      // Texts are kept as they are (UTF-8).
      {"Äpfel +süß", false, true, false, "AND[OR[d~Äpfel] OR[d~süß]]"},
      // A channel that found nothing gives a folder that shows nothing: no term at all, or no
      // field to look for the terms in (an empty block never matches).
      {"", true, true, true, "OR[OR[]]"},
      {" \t ", true, false, false, "OR[OR[]]"},
      {"apple pie", false, false, false, "OR[OR[]]"},
      {"+apple", false, false, false, "AND[OR[]]"},
      {"apple +pie", false, false, false, "AND[OR[] OR[]]"},
  };
  for (const TConversionCase& c : cases) {
    TFilterState state;
    state.Conditions.Append() = TFilterCriteria(filter_field::kStatus); // replaced
    state.And = true;
    BuildSearchConditions(state, {"", c.Text, c.InTitle, c.InDescription, c.InUrl});
    EXPECT_EQ(Describe(state.Conditions, state.And), c.Conditions)
        << "\"" << c.Text << "\" title " << c.InTitle << " description " << c.InDescription
        << " URL " << c.InUrl;
  }
}

// The converted folder accepts what the search channel found: an optional term in any
// searched field, every required term, and no excluded term in any searched field.
TEST(SearchConversion, ConvertedFolderAcceptsWhatTheChannelFound) {
  BuildRoots();
  auto smart = ConvertSearchChannel({"Pies", "apple tart +pie -cake", true, true, false},
                                    Roots().Channels());
  struct TItemCase {
    const char* Title;
    const char* Description;
    const char* Url;
    bool Found;
  };
  const TItemCase items[] = {
      {"Apple pie", "", "", true},
      {"Pie", "with tart cherries", "", true},
      {"Apple", "", "", false},                          // the required term is missing
      {"Pie", "", "http://apple.example/", false},       // the address is not searched
      {"Apple pie", "and cake", "", false},              // excluded in the description
      {"Apple pie and cake", "nothing else", "", false}, // excluded in the title only
      {"<b>Apple</b> <i>pie</i>", "", "", true},         // markup is not searched
  };
  for (const TItemCase& c : items) {
    TNewsItemPtr item = test::MakeItem("id", c.Title, c.Url);
    item->Description = c.Description;
    EXPECT_EQ(smart->MatchesItem(*item), c.Found) << c.Title << " / " << c.Description;
  }

  auto nothing = ConvertSearchChannel({"Empty", "", true, true, false}, Roots().Channels());
  EXPECT_FALSE(nothing->MatchesItem(*test::MakeItem("id", "anything")))
      << "a search channel without words found nothing";
}

// StoredSearchChannel reads a search channel from a node file holding the given values
// (written as the channel kind writes them) after a name.
std::unique_ptr<TKeptChannel> StoredSearchChannel(const std::string& values,
                                                  const char* ident = kSearchChannelIdent) {
  TQSWriter writer;
  writer.WriteListBegin();
  writer.WriteTextProp("NAME", "Pies");
  writer.WriteEncoded(values);
  writer.WriteListEnd();
  auto channel = std::make_unique<TKeptChannel>(ident);
  channel->ReadNodeFileBytes(writer.Data(), true);
  return channel;
}

std::string AnsiText(const char* name, const std::string& bytes) {
  TQSWriter writer;
  writer.WriteIdent(name);
  writer.WriteValue(TQSValueType::String);
  writer.WriteStr(bytes);
  return writer.Take();
}

TEST(SearchConversion, SettingsAreReadFromTheStoredChannel) {
  {
    // The words in the 8-bit code page, two switches on, one left out (off).
    TQSWriter switches;
    switches.WriteBoolProp("InTitle", true);
    switches.WriteBoolProp("InURL", true);
    switches.WriteBoolProp("WholeWords", true);
    const auto channel =
        StoredSearchChannel(AnsiText("SearchString", "caf\xE9 +cr\xE8me") + switches.Data());
    const auto search = ReadSearchChannelSettings(*channel);
    ASSERT_TRUE(search.has_value());
    EXPECT_EQ(search->Name, "Pies");
    EXPECT_EQ(search->SearchString, "café +crème");
    EXPECT_TRUE(search->InTitle);
    EXPECT_FALSE(search->InDescription);
    EXPECT_TRUE(search->InUrl);
  }
  {
    // Words stored as a Unicode text; no switch stored: all off.
    TQSWriter values;
    values.WriteIdent("SearchString");
    values.WriteUtf8("süß");
    const auto search = ReadSearchChannelSettings(*StoredSearchChannel(values.Data()));
    ASSERT_TRUE(search.has_value());
    EXPECT_EQ(search->SearchString, "süß");
    EXPECT_FALSE(search->InTitle || search->InDescription || search->InUrl);
  }
  {
    // Damaged values count as left out; the other values are still read.
    TQSWriter values;
    values.WriteIntProp("SearchString", 7);
    values.WriteTextProp("InDesc", "yes");
    values.WriteBoolProp("InTitle", true);
    const auto search = ReadSearchChannelSettings(*StoredSearchChannel(values.Data()));
    ASSERT_TRUE(search.has_value());
    EXPECT_EQ(search->SearchString, "");
    EXPECT_TRUE(search->InTitle);
    EXPECT_FALSE(search->InDescription);
  }
  // Other kinds of channel are no search channels.
  const auto newsgroup = StoredSearchChannel(AnsiText("SearchString", "x"), "NNTPSite");
  EXPECT_FALSE(ReadSearchChannelSettings(*newsgroup).has_value());
  BuildRoots();
  EXPECT_EQ(ConvertSearchChannel(*newsgroup, Roots().Channels()), nullptr);
  TNewsContainer plain;
  EXPECT_FALSE(ReadSearchChannelSettings(plain).has_value());
}

// The stored channel, converted: its name, syndicated, the Channels root as root and only
// source, and its words over its switches.
TEST(SearchConversion, StoredChannelBecomesASmartFolderOverTheChannels) {
  BuildRoots();
  TQSWriter switches;
  switches.WriteBoolProp("InDesc", true);
  const auto channel =
      StoredSearchChannel(AnsiText("SearchString", "linux -windows") + switches.Data());
  const auto smart = ConvertSearchChannel(*channel, Roots().Channels());
  ASSERT_NE(smart, nullptr);
  EXPECT_EQ(smart->Name, "Pies");
  EXPECT_TRUE(smart->Syndicate);
  EXPECT_FALSE(smart->Guid.IsNull());
  EXPECT_EQ(&smart->Filter().Root(), &Roots().Channels());
  const auto state = smart->Filter().State();
  EXPECT_EQ(state->Sources, std::vector<TNodeItem*>{&Roots().Channels()});
  EXPECT_EQ(Describe(state->Conditions, state->And), "AND[OR[d~linux] AND[d!windows]]");
}

} // namespace
} // namespace qs
