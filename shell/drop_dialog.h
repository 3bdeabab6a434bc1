// shell/drop_dialog.h: TDropDialog, the "Drag-n-Drop" dialog for an address dropped on the
// main window: the address, its name, and what to add it as.
#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace qs {

enum class TDropMethod { Feed, Subscription, Page };

class TDropDialog : public QDialog {
  Q_OBJECT

public:
  TDropDialog(const QString& url, const QString& name, QWidget* parent = nullptr);

  QString Url() const;
  QString Name() const;
  TDropMethod Method() const;

private:
  QLineEdit* fUrl;
  QLineEdit* fName;
  QRadioButton* fFeed;
  QRadioButton* fSubscription;
  QRadioButton* fPage;
};

} // namespace qs
