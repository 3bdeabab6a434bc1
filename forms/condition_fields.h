// forms/condition_fields.h: the fields and operators a smart folder's conditions offer, as
// the condition editor lists them, and the text a condition row shows.
//
// A criterion code is a field code plus an operator number (model/filter.h). The field list
// is the five groups in order; within a group a field's code is the group base plus its
// position times 0x100, and an operator's number is its position in the group's list.
#pragma once

#include "foundation/base/date_time.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qs {

// The groups of fields, each with its own operators and operand.
enum class TFieldKind { Text, Date, Integer, Status, Color };

// The operand control the condition editor shows for a group.
enum class TOperandControl { EditBox, DatePicker, NumberBox, None, ColorList };

// The icon of a row of the condition tree: by the condition's group, a block's own, or none
// for a condition of no known field.
enum class TConditionIcon { Text, DateOrNumber, StatusOrColor, Block, None };

struct TConditionField {
  int32_t Code;      // field code (no operator)
  const char* Label; // the text of the field list
  TFieldKind Kind;
};

// TCritData is the editable copy of one condition: its code and its three operands.
struct TCritData {
  int32_t T = 0;
  std::string P1; // UTF-8
  int32_t P2 = 0;
  TDateTime P3 = 0;

  bool operator==(const TCritData&) const = default;
};

// ConditionFields is the editor's field list, in order.
const std::vector<TConditionField>& ConditionFields();
// FindConditionField is the entry of a field code (the operator byte is ignored), or null.
const TConditionField* FindConditionField(int32_t code);
// OperatorLabels are the operators of a group, in order.
const std::vector<std::string>& OperatorLabels(TFieldKind kind);
TOperandControl OperandControl(TFieldKind kind);
TConditionIcon ConditionIcon(TFieldKind kind);

// TLabelLookup gives the text shown for one of the English labels of the lists (a
// translation); an empty lookup shows the labels as they are.
using TLabelLookup = std::function<std::string(const std::string& label)>;

// ConditionText is the row text: field, operator and, by group, "P1" in double quotes
// (text and colour), P3 as a short date (dates), P2 in decimal (integers) or nothing
// (status); the field and operator labels pass through the lookup. A code whose field or
// operator is unknown gives an empty text.
std::string ConditionText(const TCritData& data, const TLabelLookup& lookup = {});

// The texts of a block row's choice: index 0 combines with OR, 1 with AND.
inline constexpr const char* kMatchAny = "Match any condition";
inline constexpr const char* kMatchAll = "Match all conditions";
inline const char* BlockText(bool matchAll) {
  return matchAll ? kMatchAll : kMatchAny;
}

} // namespace qs
