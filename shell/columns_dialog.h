// shell/columns_dialog.h: TfrmColumns, the "Columns" window, which presents
// forms/columns_editor.h for a header: the check list of its sections in display order, the
// selected section's width, and "Move up" and "Move down". Its owner applies Sections() after
// OK.
#pragma once

#include "forms/columns_editor.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace qs {

class TfrmColumns : public QDialog {
  Q_OBJECT

public:
  // sections are in display order; captions are the sections' captions by section index.
  TfrmColumns(std::vector<THeaderSection> sections, QStringList captions, QWidget* owner);

  TColumnsEditor& Editor() { return fEditor; }
  const std::vector<THeaderSection>& Sections() const { return fEditor.Sections(); }

private:
  // FillList lists the sections in their order; ShowSelected shows the selected section's
  // width and which moves it has.
  void FillList();
  void ShowSelected();

  TColumnsEditor fEditor;
  QStringList fCaptions;
  bool fRefreshing = false;
  QListWidget* fList;
  QLineEdit* fWidth;
  QPushButton* fUp;
  QPushButton* fDown;
};

} // namespace qs
