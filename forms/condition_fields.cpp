// forms/condition_fields.cpp: the field and operator lists of the condition editor and the
// display text of a condition row.
#include "forms/condition_fields.h"

#include "foundation/base/format.h"
#include "model/filter.h"

namespace qs {

// The order of this list is the order of the field list, and TCritEditor stores the chosen field
// as an index into it, so inserting or moving an entry changes which index means which field. The
// vector is a function-local static built on the first call, so the references and pointers handed
// out by this function and FindConditionField stay valid for the rest of the program.
const std::vector<TConditionField>& ConditionFields() {
  using namespace filter_field;
  static const std::vector<TConditionField> kFields = {
      {kTitle, "Title", TFieldKind::Text},
      {kDescription, "Description", TFieldKind::Text},
      {kUrl, "URL", TFieldKind::Text},
      {kAuthor, "Author", TFieldKind::Text},
      {kTo, "To", TFieldKind::Text},
      {kCategory, "Category", TFieldKind::Text},
      {kCopyright, "Copyright", TFieldKind::Text},
      {kCreated, "Created date", TFieldKind::Date},
      {kModified, "Modified date", TFieldKind::Date},
      {kReceived, "Received date", TFieldKind::Date},
      {kLastSeen, "Last present date", TFieldKind::Date},
      {kAgeModified, "Age (modified)", TFieldKind::Integer},
      {kAgeReceived, "Age (received)", TFieldKind::Integer},
      {kAgeCreated, "Age (created)", TFieldKind::Integer},
      {kAgeLastSeen, "Age (last present)", TFieldKind::Integer},
      {kSize, "Size (bytes)", TFieldKind::Integer},
      {kStatus, "Message", TFieldKind::Status},
      {kColorGroup, "Color group", TFieldKind::Color},
  };
  return kFields;
}

const TConditionField* FindConditionField(int32_t code) {
  // Clearing the low byte drops the operator number, so a code such as 0x0102 is looked up as the
  // field code 0x0100.
  const int32_t field = code & ~0xFF;
  // The search is linear and returns the first entry whose Code matches, as a pointer into the
  // static list.
  for (const TConditionField& entry : ConditionFields()) {
    if (entry.Code == field) {
      return &entry;
    }
  }
  return nullptr;
}

// An operator's number in a criterion code is its index in one of these lists, so reordering an
// entry changes the meaning of stored conditions. Each list is built once, on the first call.
const std::vector<std::string>& OperatorLabels(TFieldKind kind) {
  static const std::vector<std::string> kText = {"is",
                                                 "isn't",
                                                 "contains (case insensitive)",
                                                 "doesn't contain (case insensitive)",
                                                 "contains (case sensitive)",
                                                 "doesn't contains (case sensitive)",
                                                 "begins with",
                                                 "ends with"};
  static const std::vector<std::string> kDate = {"is", "isn't", "is before", "is after"};
  static const std::vector<std::string> kInteger = {"is", "isn't", "is less than",
                                                    "is greater than"};
  static const std::vector<std::string> kStatus = {
      "is read", "is unread", "is flagged", "is unflagged", "has attachment", "hasn't attachment"};
  static const std::vector<std::string> kColor = {"is", "isn't"};
  switch (kind) {
  case TFieldKind::Text:
    return kText;
  case TFieldKind::Date:
    return kDate;
  case TFieldKind::Integer:
    return kInteger;
  case TFieldKind::Status:
    return kStatus;
  case TFieldKind::Color:
    // Color, and any value outside the enum, falls through to the colour operators after the
    // switch.
    break;
  }
  return kColor;
}

TOperandControl OperandControl(TFieldKind kind) {
  switch (kind) {
  case TFieldKind::Text:
    return TOperandControl::EditBox;
  case TFieldKind::Date:
    return TOperandControl::DatePicker;
  case TFieldKind::Integer:
    return TOperandControl::NumberBox;
  case TFieldKind::Status:
    // Status operators such as "is read" need no operand, so the editor shows no operand control.
    return TOperandControl::None;
  case TFieldKind::Color:
    break;
  }
  return TOperandControl::ColorList;
}

TConditionIcon ConditionIcon(TFieldKind kind) {
  switch (kind) {
  case TFieldKind::Text:
    return TConditionIcon::Text;
  case TFieldKind::Date:
  case TFieldKind::Integer:
    // Dates and integers share one icon; Status, Color and any value outside the enum fall through
    // to StatusOrColor.
    return TConditionIcon::DateOrNumber;
  case TFieldKind::Status:
  case TFieldKind::Color:
    break;
  }
  return TConditionIcon::StatusOrColor;
}

std::string ConditionText(const TCritData& data, const TLabelLookup& lookup) {
  const TConditionField* field = FindConditionField(data.T);
  // A criterion whose field code is not in the list has no label to show, so the row text is
  // empty.
  if (field == nullptr) {
    return {};
  }
  const std::vector<std::string>& operators = OperatorLabels(field->Kind);
  // The low byte indexes the group's operator list. For a date field, byte 3 picks "is after",
  // while byte 4 is past the four date operators and gives an empty text.
  const auto op = static_cast<size_t>(data.T & 0xFF);
  if (op >= operators.size()) {
    return {};
  }
  // Both the field label and the operator label go through the lookup; an empty std::function
  // shows the English label as it is.
  const auto shown = [&lookup](const std::string& label) {
    return lookup ? lookup(label) : label;
  };
  std::string text = shown(field->Label) + " " + shown(operators[op]);
  switch (field->Kind) {
  case TFieldKind::Text:
  case TFieldKind::Color:
    text += " \"" + data.P1 + "\"";
    break;
  case TFieldKind::Date:
    text += " " + FormatDay(data.P3);
    break;
  case TFieldKind::Integer:
    text += " " + std::to_string(data.P2);
    break;
  // A status condition reads complete without an operand, for example "Message is read".
  case TFieldKind::Status:
    break;
  }
  return text;
}

} // namespace qs
