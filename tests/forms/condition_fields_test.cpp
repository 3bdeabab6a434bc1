// Tests of the condition editor's logic: the display text of every field and operator, the
// field and operator lists, opening and accepting conditions, and the number fields of the
// properties windows with their messages.
#include "forms/condition_tree.h"
#include "forms/crit_editor.h"
#include "forms/number_field.h"
#include "model/filter.h"

#include <gtest/gtest.h>

#include <map>
#include <variant>

namespace qs {
namespace {

// A time just before midnight, so a text showing only 2024-03-01 proves that the time part is left
// out.
const TDateTime kDay = EncodeDateTime({2024, 3, 1, 23, 59, 0, 0});
// A now three days after kDay, so a condition that opened without a date can be told apart from
// one that kept kDay.
const TDateTime kNow = EncodeDateTime({2024, 3, 4, 12, 30, 0, 0});

TEST(ConditionTextTest, EveryFieldAndOperator) {
  struct Case {
    TCritData Data;
    const char* Text;
  };
  // A code holds the field in its upper part and the operator in its low byte. 0x10002 is Title
  // with the third text operator, and 0x10102 is the same operator on Description. A date field
  // shows the date operand, an age or size field shows P2, and the other operands are left out of
  // the text.
  const Case cases[] = {
      {{0x10000, "Good news"}, "Title is \"Good news\""},
      {{0x10001, "x"}, "Title isn't \"x\""},
      {{0x10002, "NEWS"}, "Title contains (case insensitive) \"NEWS\""},
      {{0x10003, "a"}, "Title doesn't contain (case insensitive) \"a\""},
      {{0x10004, "a"}, "Title contains (case sensitive) \"a\""},
      {{0x10005, "a"}, "Title doesn't contains (case sensitive) \"a\""},
      {{0x10006, "Re:"}, "Title begins with \"Re:\""},
      {{0x10007, "!"}, "Title ends with \"!\""},
      {{0x10102, "b"}, "Description contains (case insensitive) \"b\""},
      {{0x10200, "http://a/"}, "URL is \"http://a/\""},
      {{0x10306, "Jo"}, "Author begins with \"Jo\""},
      {{0x10401, ""}, "To isn't \"\""},
      {{0x10502, "Sport"}, "Category contains (case insensitive) \"Sport\""},
      {{0x10607, "ltd"}, "Copyright ends with \"ltd\""},
      // Only the operand of the field's group is shown.
      {{0x20000, "ignored", 9, kDay}, "Created date is 2024-03-01"},
      {{0x20101, {}, 0, kDay}, "Modified date isn't 2024-03-01"},
      {{0x20202, {}, 0, kDay}, "Received date is before 2024-03-01"},
      {{0x20303, {}, 0, kDay}, "Last present date is after 2024-03-01"},
      {{0x30000, "ignored", 0}, "Age (modified) is 0"},
      {{0x30101, {}, 7}, "Age (received) isn't 7"},
      {{0x30202, {}, -3}, "Age (created) is less than -3"},
      {{0x30303, {}, 30}, "Age (last present) is greater than 30"},
      {{0x30402, {}, 1048576}, "Size (bytes) is less than 1048576"},
      {{0x40000, "ignored", 5, kDay}, "Message is read"},
      {{0x40001}, "Message is unread"},
      {{0x40002}, "Message is flagged"},
      {{0x40003}, "Message is unflagged"},
      {{0x40004}, "Message has attachment"},
      {{0x40005}, "Message hasn't attachment"},
      {{0x50000, "Important"}, "Color group is \"Important\""},
      {{0x50001, "Büro \"A\""}, "Color group isn't \"Büro \"A\"\""},
      // Codes that name no entry, and operators outside their group's list, show nothing.
      {{0}, ""},
      {{0x10008, "a"}, ""},
      {{0x10700, "a"}, ""},
      {{0x20004, {}, 0, kDay}, ""},
      {{0x30500, {}, 1}, ""},
      {{0x40006}, ""},
      {{0x50002, "a"}, ""},
      {{0x60000}, ""},
  };
  for (const Case& c : cases) {
    // The code is streamed in hexadecimal as the failure message, so a mismatch names its case.
    EXPECT_EQ(ConditionText(c.Data), c.Text) << std::hex << c.Data.T;
  }
}

TEST(ConditionTextTest, LabelsPassThroughTheLookupButOperandsDoNot) {
  const std::map<std::string, std::string> german = {{"Title", "Titel"},
                                                     {"contains (case insensitive)", "enthält"},
                                                     {"Size (bytes)", "Größe (Bytes)"},
                                                     {"is less than", "ist kleiner als"},
                                                     {"Message", "Nachricht"},
                                                     {"is unread", "ist ungelesen"},
                                                     {"Match all conditions", "Alle Bedingungen"}};
  // Labels missing from the map come back with a question mark in front. Any label looked up under
  // the wrong key would therefore break the expected text.
  const TLabelLookup lookup = [&german](const std::string& label) {
    const auto found = german.find(label);
    return found != german.end() ? found->second : "?" + label;
  };
  struct Case {
    TCritData Data;
    const char* Text;
  };
  // The first operand equals a mapped label yet stays "Title" in quotes, which shows that operands
  // bypass the lookup.
  const Case cases[] = {
      {{0x10002, "Title"}, "Titel enthält \"Title\""},
      {{0x30402, {}, 10}, "Größe (Bytes) ist kleiner als 10"},
      {{0x40001}, "Nachricht ist ungelesen"},
      {{0x10008, "x"}, ""}, // no such operator: still nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConditionText(c.Data, lookup), c.Text) << std::hex << c.Data.T;
  }
  TConditionTree tree;
  // A block's text, too, goes through the lookup.
  tree.SetMatchAll(tree.Top(), true);
  EXPECT_EQ(tree.Top().Text(lookup), "Alle Bedingungen");
  EXPECT_EQ(tree.AddCondition({0x40001}).Text(lookup), "Nachricht ist ungelesen");
}

TEST(ConditionTextTest, FieldListCodesFollowPositionsAndGroups) {
  const auto& fields = ConditionFields();
  // There are 18 fields in five groups. Within a group, each step in list position adds 0x100 to
  // the code, starting from the group's base.
  ASSERT_EQ(fields.size(), 18u);
  struct Group {
    int32_t Base;
    size_t First;
    size_t Count;
    size_t Operators;
    TOperandControl Control;
    TConditionIcon Icon;
  };
  // Each entry gives the code base, first list position, field count, operator count, operand
  // control and icon. For example, the number group starts at position 11 with 0x30000, so
  // position 15 has 0x30400.
  const Group groups[] = {
      {0x10000, 0, 7, 8, TOperandControl::EditBox, TConditionIcon::Text},
      {0x20000, 7, 4, 4, TOperandControl::DatePicker, TConditionIcon::DateOrNumber},
      {0x30000, 11, 5, 4, TOperandControl::NumberBox, TConditionIcon::DateOrNumber},
      {0x40000, 16, 1, 6, TOperandControl::None, TConditionIcon::StatusOrColor},
      {0x50000, 17, 1, 2, TOperandControl::ColorList, TConditionIcon::StatusOrColor},
  };
  for (const Group& group : groups) {
    for (size_t i = 0; i < group.Count; ++i) {
      const TConditionField& field = fields[group.First + i];
      EXPECT_EQ(field.Code, group.Base + static_cast<int32_t>(i) * 0x100) << field.Label;
      EXPECT_EQ(OperatorLabels(field.Kind).size(), group.Operators) << field.Label;
      EXPECT_EQ(OperandControl(field.Kind), group.Control) << field.Label;
      EXPECT_EQ(ConditionIcon(field.Kind), group.Icon) << field.Label;
      // The field is still found with an operator added in the low byte, even where the group has
      // fewer than four operators (the colour group has two). The lookup therefore goes by the
      // field part alone.
      EXPECT_EQ(FindConditionField(field.Code + 3), &field);
    }
  }
  // The lists agree with the codes the filter evaluates.
  EXPECT_EQ(fields[2].Code, filter_field::kUrl);
  EXPECT_EQ(fields[15].Code, filter_field::kSize);
  // 0x10700 lies past the text group's seven fields, so no field is found.
  EXPECT_EQ(FindConditionField(0x10700), nullptr);
}

TEST(CritEditorTest, NewConditionStartsWithTheFirstFieldAndNow) {
  // A new condition starts on field 0 and operator 0, with its date set to the now passed in.
  TCritEditor editor({"Red"}, kNow);
  EXPECT_EQ(TCritEditor::kCaption, std::string("Condition"));
  EXPECT_EQ(editor.FieldIndex(), 0);
  EXPECT_EQ(editor.OperatorIndex(), 0);
  EXPECT_EQ(editor.Control(), TOperandControl::EditBox);
  EXPECT_EQ(editor.Date, kNow);
  editor.EditText = "Linux";
  editor.SetOperator(2);
  const auto accepted = editor.Accept();
  ASSERT_TRUE(std::holds_alternative<TCritData>(accepted));
  // The code is built from field 0 and operator 2, and the untouched P2 of 0 and the date now are
  // stored alongside P1.
  EXPECT_EQ(std::get<TCritData>(accepted), (TCritData{0x10002, "Linux", 0, kNow}));
}

TEST(CritEditorTest, OpensAnExistingConditionAndKeepsEveryOperand) {
  struct Case {
    TCritData Open;
    int Field;
    int Operator;
    TOperandControl Control;
    TCritData Accepted; // after OK without changes
  };
  // The field index is the list position. 0x30101 is the second field of the number group, which
  // starts at 11, so it opens as 12. 0x20302 is the fourth of the date group, which starts at 7,
  // so it opens as 10. The low byte gives the operator index.
  const Case cases[] = {
      {{0x30101, "kept", 14, kDay}, 12, 1, TOperandControl::NumberBox, {0x30101, "kept", 14, kDay}},
      // A date of 0 opens as now; OK then stores now.
      {{0x20302, "", 0, 0}, 10, 2, TOperandControl::DatePicker, {0x20302, "", 0, kNow}},
      {{0x50001, "Red", 0, kDay}, 17, 1, TOperandControl::ColorList, {0x50001, "Red", 0, kDay}},
      // A colour group that was deleted since stays the condition's group.
      {{0x50000, "Gone", 0, kDay}, 17, 0, TOperandControl::ColorList, {0x50000, "Gone", 0, kDay}},
      {{0x40005, "", 0, kDay}, 16, 5, TOperandControl::None, {0x40005, "", 0, kDay}},
      // An operator outside the list opens as the first; an unknown field as the first field.
      {{0x10009, "x", 0, kDay}, 0, 0, TOperandControl::EditBox, {0x10000, "x", 0, kDay}},
      {{0x90003, "x", 0, kDay}, 0, 3, TOperandControl::EditBox, {0x10003, "x", 0, kDay}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Open.T);
    // Each case offers the colour list Red and Green.
    TCritEditor editor(c.Open, {"Red", "Green"}, kNow);
    EXPECT_EQ(editor.FieldIndex(), c.Field);
    EXPECT_EQ(editor.OperatorIndex(), c.Operator);
    EXPECT_EQ(editor.Control(), c.Control);
    const auto accepted = editor.Accept();
    ASSERT_TRUE(std::holds_alternative<TCritData>(accepted));
    EXPECT_EQ(std::get<TCritData>(accepted), c.Accepted);
  }
  TCritEditor gone({0x50000, "Gone"}, {"Red"}, kNow);
  // A group name that is missing from the list is appended after the offered names, so the list
  // can show the condition's group.
  EXPECT_EQ(gone.ColorGroups(), (std::vector<std::string>{"Red", "Gone"}));
  EXPECT_EQ(gone.ColorText(), "Gone");
}

TEST(CritEditorTest, ChangingTheFieldChoosesOperatorsOfItsGroup) {
  TCritEditor editor({0x10005, "text", 3, kDay}, {"Red"}, kNow);
  editor.SetField(1); // Description: same operators, the choice stays
  // Title and Description share the text group's operators, so index 5 survives the change of
  // field.
  EXPECT_EQ(editor.OperatorIndex(), 5);
  editor.SetField(15); // Size (bytes): another group, its first operator
  EXPECT_EQ(editor.OperatorIndex(), 0);
  // The number group has four operators and the last is "is greater than", so index 3 with field
  // 15 gives code 0x30403.
  EXPECT_EQ(editor.Operators().back(), "is greater than");
  editor.SetOperator(3);
  // Spaces around the number are accepted when OK reads it.
  editor.NumberText = " 2048 ";
  auto accepted = editor.Accept();
  ASSERT_TRUE(std::holds_alternative<TCritData>(accepted));
  // All three operands are stored whatever the field.
  EXPECT_EQ(std::get<TCritData>(accepted), (TCritData{0x30403, "text", 2048, kDay}));

  // Position 17 is the colour-list field, so OK takes P1 from the chosen colour and "text" is
  // replaced by "Red".
  editor.SetField(17);
  editor.SetColorText("Red");
  accepted = editor.Accept();
  ASSERT_TRUE(std::holds_alternative<TCritData>(accepted));
  EXPECT_EQ(std::get<TCritData>(accepted).P1, "Red") << "the colour list, not the edit box";

  editor.SetField(99); // no such entry: nothing changes
  EXPECT_EQ(editor.FieldIndex(), 17);
}

TEST(CritEditorTest, NumberBoxMustHoldAnInteger) {
  TCritEditor editor({0x30000, "", 7, kDay}, {}, kNow);
  editor.NumberText = "seven";
  // A non-integer in a shown number box refuses OK. The error names the number box, so the window
  // knows which control is at fault.
  const auto refused = editor.Accept();
  ASSERT_TRUE(std::holds_alternative<TCritEditor::TError>(refused));
  EXPECT_EQ(std::get<TCritEditor::TError>(refused).Control, TOperandControl::NumberBox);
  EXPECT_EQ(std::get<TCritEditor::TError>(refused).Message, "'seven' is not a valid integer value");

  editor.NumberText = "-2"; // ages may be negative (dates in the future)
  auto accepted = editor.Accept();
  ASSERT_TRUE(std::holds_alternative<TCritData>(accepted));
  EXPECT_EQ(std::get<TCritData>(accepted).P2, -2);

  // A number box that is not shown cannot take the focus: the condition keeps its P2.
  editor.NumberText = "seven";
  editor.SetField(0);
  accepted = editor.Accept();
  ASSERT_TRUE(std::holds_alternative<TCritData>(accepted));
  EXPECT_EQ(std::get<TCritData>(accepted).P2, 7);
}

TEST(NumberFieldTest, ValuesAndMessages) {
  struct Case {
    const char* Text;
    int32_t Min;
    int32_t Max;
    std::optional<int32_t> Value;
    const char* Error;
  };
  // Blank or all-space text gives no value and no error. One sign may come before the digits, and
  // -0 reads as 0. A negative number below a minimum of 0 gets its own message, other values out
  // of range get the between message, and a number too large for 32 bits counts as not an integer.
  const Case cases[] = {
      {"10", 0, 100, 10, ""},
      {" 7\t", 0, 100, 7, ""},
      {"+5", 0, 100, 5, ""},
      {"0", 0, 100, 0, ""},
      {"", 0, 100, std::nullopt, ""},
      {"   ", 0, 100, std::nullopt, ""},
      {"-1", 0, 100, std::nullopt, "Value must not be negative"},
      {"-0", 0, 100, 0, ""},
      {"abc", 0, 100, std::nullopt, "'abc' is not a valid integer value"},
      {"12abc", 0, 100, std::nullopt, "'12abc' is not a valid integer value"},
      {"1.5", 0, 100, std::nullopt, "'1.5' is not a valid integer value"},
      {"+-3", 0, 100, std::nullopt, "'+-3' is not a valid integer value"},
      {"+", 0, 100, std::nullopt, "'+' is not a valid integer value"},
      {"99999999999", 0, 100, std::nullopt, "'99999999999' is not a valid integer value"},
      {"101", 0, 100, std::nullopt, "Value must be between 0 and 100"},
      {"0", 1, 3650, std::nullopt, "Value must be between 1 and 3650"},
      {"-4", -10, 10, -4, ""},
  };
  for (const Case& c : cases) {
    const TNumberField field = ParseNumberField(c.Text, c.Min, c.Max);
    EXPECT_EQ(field.Value, c.Value) << c.Text;
    EXPECT_EQ(field.Error, c.Error) << c.Text;
  }
}

} // namespace
} // namespace qs
