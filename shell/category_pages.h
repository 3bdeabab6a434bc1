// shell/category_pages.h: TCategoryPages, the list of page names on the left and the page it
// names on the right, as the properties and preferences windows show their pages.
#pragma once

#include <QWidget>

class QListWidget;
class QStackedWidget;

namespace qs {

class TCategoryPages : public QWidget {
  Q_OBJECT

public:
  explicit TCategoryPages(QWidget* parent = nullptr);

  // AddPage appends a page under its name, which also becomes its object name; the first
  // page added is shown.
  void AddPage(const QString& name, QWidget* page);
  // ShowPage shows the page of that name (nothing happens for an unknown name).
  void ShowPage(const QString& name);
  QString CurrentPage() const;

private:
  QListWidget* fCategories;
  QStackedWidget* fPages;
};

} // namespace qs
