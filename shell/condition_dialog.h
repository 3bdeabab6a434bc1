// shell/condition_dialog.h: TfrmCritEdit, the condition editor ("Condition") of the smart
// folder properties window, which presents forms/crit_editor.h: the field list, the operator
// list of the chosen field and the one operand control of its group.
//
// The labels of the lists are translatable texts of this window (context "TfrmCritEdit");
// LabelLookup gives the same translation to the rows of the condition tree.
#pragma once

#include "forms/condition_fields.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QStackedWidget;

namespace qs {

class TCritEditor;

class TfrmCritEdit : public QDialog {
  Q_OBJECT

public:
  // A new condition (data null) or an existing one; colorGroups are the names of the colour
  // groups, in their order.
  TfrmCritEdit(const TCritData* data, std::vector<std::string> colorGroups, QWidget* owner);
  ~TfrmCritEdit() override;

  // Condition is what OK accepted.
  const TCritData& Condition() const { return fAccepted; }
  TCritEditor& Editor() { return *fEditor; }

  // ShowError defaults to a message box; tests replace it.
  std::function<void(const QString& caption, const QString& text)> ShowError;

  void accept() override;

  // LabelLookup is the translation of the English labels of the field, operator and block
  // lists.
  static TLabelLookup LabelLookup();
  static QString Label(const std::string& label);

private:
  void FillOperators();
  void ShowOperand();
  void Take();

  std::unique_ptr<TCritEditor> fEditor;
  TCritData fAccepted;
  QComboBox* fFields;
  QComboBox* fOperators;
  QStackedWidget* fOperand;
  QLineEdit* fEdit;
  QDateTimeEdit* fDate;
  QLineEdit* fNumber;
  QComboBox* fColors;
};

} // namespace qs
