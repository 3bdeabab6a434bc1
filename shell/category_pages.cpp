// shell/category_pages.cpp: a window's pages chosen from a list (see category_pages.h).
#include "shell/category_pages.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>

namespace qs {

TCategoryPages::TCategoryPages(QWidget* parent)
    : QWidget(parent), fCategories(new QListWidget), fPages(new QStackedWidget) {
  fCategories->setObjectName(QStringLiteral("Categories"));
  fCategories->setSpacing(2);
  // AddPage appends to the list and to the stack together, so a list row and a page index always
  // agree; the row the signal passes is the page to show.
  connect(fCategories, &QListWidget::currentRowChanged, fPages, &QStackedWidget::setCurrentIndex);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(fCategories);
  layout->addWidget(fPages, 1);
}

void TCategoryPages::AddPage(const QString& name, QWidget* page) {
  page->setObjectName(name);
  fPages->addWidget(page);
  fCategories->addItem(name);
  // The list is as wide as its widest name plus 28 pixels. It is worked out again on every add, so
  // a longer name widens it.
  fCategories->setFixedWidth(fCategories->sizeHintForColumn(0) + 28);
  // Only the first add finds no current row. Setting row 0 then shows page 0 through the
  // connection above, and later adds leave the shown page alone.
  if (fCategories->currentRow() < 0) {
    fCategories->setCurrentRow(0);
  }
}

void TCategoryPages::ShowPage(const QString& name) {
  // The match is against the list's text, which is also each page's object name. With duplicate
  // names the first row wins.
  const QList<QListWidgetItem*> found = fCategories->findItems(name, Qt::MatchExactly);
  if (!found.isEmpty()) {
    fCategories->setCurrentItem(found.front());
  }
}

QString TCategoryPages::CurrentPage() const {
  return fPages->currentWidget() != nullptr ? fPages->currentWidget()->objectName() : QString();
}

} // namespace qs
