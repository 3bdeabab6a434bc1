// forms/crit_editor.cpp: the condition editor's choices and the condition built from
// them on OK.
#include "forms/crit_editor.h"

#include "forms/number_field.h"

#include <algorithm>
#include <limits>

namespace qs {

TCritEditor::TCritEditor(std::vector<std::string> colorGroups, TDateTime now)
    : NumberText(1, '0'), Date(now), fColorGroups(std::move(colorGroups)) {}

TCritEditor::TCritEditor(const TCritData& data, std::vector<std::string> colorGroups, TDateTime now)
    : TCritEditor(std::move(colorGroups), now) {
  const auto& fields = ConditionFields();
  const TConditionField* field = FindConditionField(data.T);
  // The field is stored as its index, taken from the pointer's offset into the static field list;
  // a field code that is not in the list gives index 0.
  fField = field == nullptr ? 0 : static_cast<int>(field - fields.data());
  // SetOperator runs after the field is set, because its range check uses that field's operator
  // list.
  SetOperator(data.T & 0xFF);
  EditText = data.P1;
  NumberText = std::to_string(data.P2);
  // fP2 keeps the stored P2, which Accept returns when a hidden number box holds no integer.
  fP2 = data.P2;
  Date = data.P3 == 0 ? now : data.P3;
  // A colour condition naming a group that is missing from the list gets it appended, so that OK
  // keeps it. Any P1 that then matches a list entry is preselected, for any field.
  if (std::find(fColorGroups.begin(), fColorGroups.end(), data.P1) == fColorGroups.end() &&
      !data.P1.empty() && Field().Kind == TFieldKind::Color) {
    fColorGroups.push_back(data.P1);
  }
  if (std::find(fColorGroups.begin(), fColorGroups.end(), data.P1) != fColorGroups.end()) {
    fColorText = data.P1;
  }
}

const TConditionField& TCritEditor::Field() const {
  return ConditionFields()[static_cast<size_t>(fField)];
}

void TCritEditor::SetField(int index) {
  const auto& fields = ConditionFields();
  if (index < 0 || static_cast<size_t>(index) >= fields.size() || index == fField) {
    return;
  }
  const TFieldKind before = Field().Kind;
  fField = index;
  // Operator numbers mean different things in different groups, so the operator resets only when
  // the group changes.
  if (Field().Kind != before) {
    fOperator = 0;
  }
}

void TCritEditor::SetOperator(int index) {
  const auto count = static_cast<int>(Operators().size());
  fOperator = index >= 0 && index < count ? index : 0;
}

std::variant<TCritData, TCritEditor::TError> TCritEditor::Accept() const {
  const TNumberField number = ParseNumberField(NumberText, std::numeric_limits<int32_t>::min());
  // A number box that is not shown cannot take the focus: its value then stays as it was.
  if (number.Refused() && Control() == TOperandControl::NumberBox) {
    return TError{TOperandControl::NumberBox, number.Error};
  }
  TCritData data;
  // The operator lives in the code's low byte, so the code is the field code plus the operator
  // index.
  data.T = Field().Code + fOperator;
  data.P1 = Control() == TOperandControl::ColorList ? fColorText : EditText;
  // A box that yields no value, such as an empty one, gives 0.
  data.P2 = number.Refused() ? fP2 : number.Value.value_or(0);
  data.P3 = Date;
  return data;
}

} // namespace qs
