// forms/crit_editor.h: TCritEditor, the logic of the condition editor ("Condition"): the
// field list, the operator list of the chosen field, the operand controls and the condition
// they make on OK.
//
// The window shows the lists and the one operand control of the chosen field's group and
// passes every change back; the editor keeps all three operands, whatever the field, so that
// switching fields back and forth loses nothing.
#pragma once

#include "forms/condition_fields.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qs {

class TCritEditor {
public:
  // A new condition: the first field, its first operator, now in the date picker.
  TCritEditor(std::vector<std::string> colorGroups, TDateTime now);
  // An existing condition: the field of T (the first when T names none), the operator of T's
  // low byte (the first when out of range), P1 in the edit box and the colour list, P2 in the
  // number box, P3 in the date picker (now when P3 is 0).
  TCritEditor(const TCritData& data, std::vector<std::string> colorGroups, TDateTime now);

  static constexpr const char* kCaption = "Condition";

  // The field list (ConditionFields()) and the chosen entry.
  int FieldIndex() const { return fField; }
  const TConditionField& Field() const;
  // SetField chooses another field; the operator list is that of its group and its first
  // operator is chosen unless the group stays the same.
  void SetField(int index);

  const std::vector<std::string>& Operators() const { return OperatorLabels(Field().Kind); }
  int OperatorIndex() const { return fOperator; }
  void SetOperator(int index);

  TOperandControl Control() const { return OperandControl(Field().Kind); }

  // The operand controls.
  std::string EditText;
  std::string NumberText;
  TDateTime Date = 0;
  // ColorGroups is the colour list: the colour group names, followed by P1 when the
  // condition names a group that no longer exists (so that OK keeps it).
  const std::vector<std::string>& ColorGroups() const { return fColorGroups; }
  const std::string& ColorText() const { return fColorText; }
  void SetColorText(const std::string& name) { fColorText = name; }

  // The control that is refused on OK, and why.
  struct TError {
    TOperandControl Control;
    std::string Message;
  };
  // Accept is the condition on OK: T = field code + operator, P1 the colour list's text when
  // it is shown, else the edit box, P2 the number box, P3 the date picker. A number box that
  // holds no integer refuses OK while it is shown (an empty one is 0); hidden, it keeps the
  // condition's P2.
  std::variant<TCritData, TError> Accept() const;

private:
  int fField = 0;
  int fOperator = 0;
  int32_t fP2 = 0;
  std::vector<std::string> fColorGroups;
  std::string fColorText;
};

} // namespace qs
