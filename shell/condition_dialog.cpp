// shell/condition_dialog.cpp: the condition editor window (see condition_dialog.h).
#include "shell/condition_dialog.h"

#include "forms/crit_editor.h"
#include "model/clock.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <variant>

namespace qs {

namespace {

// DecodeDateTime splits the stored value into parts, which are rebuilt as a QDateTime down to the
// millisecond.
QDateTime ToQDateTime(TDateTime value) {
  const TDateParts parts = DecodeDateTime(value);
  return QDateTime(QDate(parts.Year, parts.Month, parts.Day),
                   QTime(parts.Hour, parts.Minute, parts.Second, parts.Millisecond));
}

// FromQDateTime is the reverse of ToQDateTime, going field by field through EncodeDateTime.
TDateTime FromQDateTime(const QDateTime& value) {
  const QDate date = value.date();
  const QTime time = value.time();
  return EncodeDateTime({date.year(), date.month(), date.day(), time.hour(), time.minute(),
                         time.second(), time.msec()});
}

} // namespace

// With data the editor starts from a copy of that condition; with null it starts a new one. Both
// take the colour group names and ModelNow().
TfrmCritEdit::TfrmCritEdit(const TCritData* data, std::vector<std::string> colorGroups,
                           QWidget* owner)
    : QDialog(owner),
      fEditor(data != nullptr
                  ? std::make_unique<TCritEditor>(*data, std::move(colorGroups), ModelNow())
                  : std::make_unique<TCritEditor>(std::move(colorGroups), ModelNow())) {
  setObjectName(QStringLiteral("CritEdit"));
  setWindowTitle(Label(TCritEditor::kCaption));
  ShowError = [this](const QString& caption, const QString& text) {
    QMessageBox::warning(this, caption, text);
  };

  fFields = new QComboBox;
  fFields->setObjectName(QStringLiteral("Field"));
  // The combo rows follow ConditionFields() in order, so a combo index is the editor's field
  // index, as FieldIndex() and SetField(index) expect.
  for (const TConditionField& field : ConditionFields()) {
    fFields->addItem(Label(field.Label));
  }
  fOperators = new QComboBox;
  fOperators->setObjectName(QStringLiteral("Operator"));
  fEdit = new QLineEdit;
  fEdit->setObjectName(QStringLiteral("Text"));
  fDate = new QDateTimeEdit;
  fDate->setObjectName(QStringLiteral("Date"));
  fDate->setCalendarPopup(true);
  fNumber = new QLineEdit;
  fNumber->setObjectName(QStringLiteral("Number"));
  fColors = new QComboBox;
  fColors->setObjectName(QStringLiteral("ColorGroup"));
  for (const std::string& name : fEditor->ColorGroups()) {
    fColors->addItem(QString::fromStdString(name));
  }
  // The pages follow TOperandControl: edit box, date picker, number box, none, colour list.
  fOperand = new QStackedWidget;
  // The order in which pages are added matters: ShowOperand uses the editor's Control() value,
  // cast to int, as the page index.
  fOperand->addWidget(fEdit);
  fOperand->addWidget(fDate);
  fOperand->addWidget(fNumber);
  // An empty page stands for operators that take no operand.
  fOperand->addWidget(new QWidget);
  fOperand->addWidget(fColors);
  fOperand->setMinimumWidth(200);

  // Initial values are set before the signals are connected, so filling the controls does not call
  // SetField or SetOperator.
  fEdit->setText(QString::fromStdString(fEditor->EditText));
  fNumber->setText(QString::fromStdString(fEditor->NumberText));
  fDate->setDateTime(ToQDateTime(fEditor->Date));
  // findText gives -1 when the stored name is not among the groups, which leaves the colour list
  // with no selection.
  fColors->setCurrentIndex(fColors->findText(QString::fromStdString(fEditor->ColorText())));
  fFields->setCurrentIndex(fEditor->FieldIndex());
  FillOperators();
  ShowOperand();

  // The operators and the operand page both depend on the field, so both are rebuilt after
  // SetField.
  connect(fFields, &QComboBox::currentIndexChanged, this, [this](int index) {
    fEditor->SetField(index);
    FillOperators();
    ShowOperand();
  });
  connect(fOperators, &QComboBox::currentIndexChanged, this,
          [this](int index) { fEditor->SetOperator(index); });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmCritEdit::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmCritEdit::reject);

  auto* row = new QHBoxLayout;
  row->addWidget(fFields);
  row->addWidget(fOperators);
  row->addWidget(fOperand, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Show the news items whose")));
  layout->addLayout(row);
  layout->addStretch();
  layout->addWidget(buttons);
  setTabOrder(fFields, fOperators);
  setTabOrder(fOperators, fOperand);
  resize(640, 130);
}

TfrmCritEdit::~TfrmCritEdit() = default;

// The English label is the source text, looked up in the window's translation context.
QString TfrmCritEdit::Label(const std::string& label) {
  return QCoreApplication::translate("TfrmCritEdit", label.c_str());
}

// The lambda captures nothing and calls the static Label, so it can be used after this window is
// gone.
TLabelLookup TfrmCritEdit::LabelLookup() {
  return [](const std::string& label) {
    return Label(label).toStdString();
  };
}

void TfrmCritEdit::FillOperators() {
  // The blocker stops currentIndexChanged during clear and refill, so SetOperator is never called
  // with the temporary indexes; the editor's own OperatorIndex() is restored at the end.
  const QSignalBlocker quiet(fOperators);
  fOperators->clear();
  for (const std::string& label : fEditor->Operators()) {
    fOperators->addItem(Label(label));
  }
  fOperators->setCurrentIndex(fEditor->OperatorIndex());
}

void TfrmCritEdit::ShowOperand() {
  fOperand->setCurrentIndex(static_cast<int>(fEditor->Control()));
  // Only the shown control takes part in the tab order.
  for (int i = 0; i < fOperand->count(); ++i) {
    // Disabled pages are skipped by Tab and cannot take focus.
    fOperand->widget(i)->setEnabled(i == fOperand->currentIndex());
  }
}

void TfrmCritEdit::Take() {
  // Every operand control is copied into the editor, not only the page on show.
  fEditor->EditText = fEdit->text().toStdString();
  fEditor->NumberText = fNumber->text().toStdString();
  // An untouched picker keeps the stored date exactly (the picker rounds it).
  if (fDate->dateTime() != ToQDateTime(fEditor->Date)) {
    fEditor->Date = FromQDateTime(fDate->dateTime());
  }
  fEditor->SetColorText(fColors->currentText().toStdString());
}

void TfrmCritEdit::accept() {
  Take();
  const auto accepted = fEditor->Accept();
  // Accept returns either an error or the finished condition. On an error the window stays open
  // because QDialog::accept is not reached.
  if (const auto* error = std::get_if<TCritEditor::TError>(&accepted)) {
    ShowError(windowTitle(), QString::fromStdString(error->Message));
    fNumber->setFocus();
    fNumber->selectAll();
    return;
  }
  // fAccepted is what Condition() returns after OK.
  fAccepted = std::get<TCritData>(accepted);
  QDialog::accept();
}

} // namespace qs
