// shell/drop_dialog.cpp: the dialog's controls. Watched pages have no channel kind yet, so
// "Add as HTML page" cannot be chosen.
#include "shell/drop_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qs {

// Builds the form: address and name fields above a " Method " group holding the three choices,
// then OK and Cancel. The caller reads the result through Url, Name and Method once the dialog is
// accepted.
TDropDialog::TDropDialog(const QString& url, const QString& name, QWidget* parent)
    : QDialog(parent), fUrl(new QLineEdit(url)), fName(new QLineEdit(name)),
      fFeed(new QRadioButton(tr("Add as RSS feed"))),
      fSubscription(new QRadioButton(tr("Add as OCS\\OPML subscription"))),
      fPage(new QRadioButton(tr("Add as HTML page"))) {
  setObjectName("DropDialog");
  setWindowTitle(tr("Drag-n-Drop"));
  auto* fields = new QFormLayout;
  fields->addRow(tr("URL:"), fUrl);
  fields->addRow(tr("Name:"), fName);
  auto* method = new QGroupBox(tr(" Method "));
  auto* choices = new QVBoxLayout(method);
  // The three radio buttons share the group box as parent, so Qt's auto-exclusive radio buttons
  // let at most one of them be checked, with no QButtonGroup needed.
  for (QRadioButton* choice : {fFeed, fSubscription, fPage}) {
    choices->addWidget(choice);
  }
  // Feed starts checked, so the dialog always opens with one method chosen.
  fFeed->setChecked(true);
  fPage->setEnabled(false);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(method);
  layout->addWidget(buttons);
  // The width is fixed at 480 pixels, and the height comes from the layout's size hint, so the
  // dialog is no taller than its controls need.
  resize(480, sizeHint().height());
}

// Surrounding white space is dropped, so a pasted "  News  " comes back as "News"; Name does the
// same.
QString TDropDialog::Url() const {
  return fUrl->text().trimmed();
}

QString TDropDialog::Name() const {
  return fName->text().trimmed();
}

// Subscription is tested first, then Page; anything else, including no checked button, reads as
// Feed.
TDropMethod TDropDialog::Method() const {
  if (fSubscription->isChecked()) {
    return TDropMethod::Subscription;
  }
  return fPage->isChecked() ? TDropMethod::Page : TDropMethod::Feed;
}

} // namespace qs
