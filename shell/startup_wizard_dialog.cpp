// shell/startup_wizard_dialog.cpp: the wizard's pages and controls.
#include "shell/startup_wizard_dialog.h"

#include "storage/data_folder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWizardPage>

namespace qs {
namespace {

// TextPage builds a page holding only a title and one word-wrapped label; the stretch after the
// label keeps the text at the top of the page instead of spreading it over the page's height.
QWizardPage* TextPage(const QString& title, const QString& text) {
  auto* page = new QWizardPage;
  page->setTitle(title);
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(label);
  layout->addStretch();
  return page;
}

} // namespace

// Each page is added under the integer value of its TStartupPage, so QWizard page ids and the
// model's pages are the same numbers; nextId and Follow depend on that when they cast between
// them.
TStartupWizardDialog::TStartupWizardDialog(TStartupWizard& wizard, QWidget* parent)
    : QWizard(parent), fWizard(wizard), fFolder(new QLineEdit) {
  setObjectName("StartupWizard");
  setWindowTitle(QString::fromStdString(TStartupWizard::Caption()));
  setWizardStyle(QWizard::ModernStyle);
  // By default AskSwitch shows a Yes/No message box and returns true only for Yes; carriage
  // returns in the question are turned into line feeds before it is shown.
  AskSwitch = [this](const QString& text) {
    return QMessageBox::question(this, tr("Question"), QString(text).replace('\r', '\n')) ==
           QMessageBox::Yes;
  };

  // Every page change the dialog makes, forward or back, goes to Follow, which steps the wizard
  // model to the page now shown.
  connect(this, &QWizard::currentIdChanged, this, &TStartupWizardDialog::Follow);

  setPage(static_cast<int>(TStartupPage::Welcome),
          TextPage(tr("Welcome"),
                   tr("Quillstream gathers the news of the feeds, newsgroups and web pages you "
                      "subscribe to and shows them in one place. This wizard sets up the "
                      "program for its first start.")));
  setPage(static_cast<int>(TStartupPage::Introduction),
          TextPage(tr("Introduction"),
                   tr("The main window has three panes: the channel tree on the left holds "
                      "your channels and folders, the news list shows the news of the "
                      "selected channel, and the browser shows the selected news item.")));

  auto* layoutPage = new QWizardPage;
  layoutPage->setTitle(tr("Layout and style"));
  auto* layoutBox = new QVBoxLayout(layoutPage);
  auto* layouts = new QButtonGroup(layoutPage);
  const std::pair<TBrowserLayout, QString> choices[] = {
      {TBrowserLayout::FullHeightTree, tr("Full height channel tree")},
      {TBrowserLayout::FullWidthBrowser, tr("Full width browser")},
      {TBrowserLayout::FullHeightBrowser, tr("Full height browser")}};
  // Each radio button's id in the group is the integer value of its layout, and the button
  // matching the model's layout starts checked; the idClicked handler below casts that id back
  // into a TBrowserLayout.
  for (const auto& [value, text] : choices) {
    auto* choice = new QRadioButton(text);
    choice->setChecked(value == wizard.Layout);
    layouts->addButton(choice, static_cast<int>(value));
    layoutBox->addWidget(choice);
  }
  connect(layouts, &QButtonGroup::idClicked, this,
          [this](int id) { fWizard.Layout = static_cast<TBrowserLayout>(id); });
  // Each check box starts from the model's value and writes every toggle straight back, so the
  // model holds what the box shows.
  auto* ticker = new QCheckBox(tr("Show news ticker window"));
  ticker->setChecked(wizard.ShowTicker);
  connect(ticker, &QCheckBox::toggled, this, [this](bool on) { fWizard.ShowTicker = on; });
  auto* agent = new QCheckBox(tr("Show MS Agent character"));
  agent->setChecked(wizard.ShowAgent);
  connect(agent, &QCheckBox::toggled, this, [this](bool on) { fWizard.ShowAgent = on; });
  layoutBox->addSpacing(12);
  layoutBox->addWidget(ticker);
  layoutBox->addWidget(agent);
  layoutBox->addStretch();
  setPage(static_cast<int>(TStartupPage::Layout), layoutPage);

  auto* locationPage = new QWizardPage;
  locationPage->setTitle(tr("User database location"));
  auto* locationBox = new QVBoxLayout(locationPage);
  auto* explain = new QLabel(tr("Your channels and news are kept in this folder:"));
  explain->setWordWrap(true);
  fFolder->setObjectName("DatabaseFolder");
  // The field starts with the model's folder text; textEdited fires only for the user's typing,
  // not for setText, so the setText in ChooseFolder does not echo back into the model through this
  // connection.
  fFolder->setText(QString::fromStdString(wizard.FolderText()));
  connect(fFolder, &QLineEdit::textEdited, this,
          [this](const QString& text) { fWizard.SetFolderText(text.toStdString()); });
  auto* change = new QPushButton(tr("Change"));
  connect(change, &QPushButton::clicked, this, [this] {
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("New Database Location"), fFolder->text());
    // An empty result means the folder dialog was cancelled, and then nothing changes.
    if (!folder.isEmpty()) {
      ChooseFolder(folder);
    }
  });
  auto* row = new QHBoxLayout;
  row->addWidget(fFolder, 1);
  row->addWidget(change);
  locationBox->addWidget(explain);
  locationBox->addLayout(row);
  locationBox->addStretch();
  setPage(static_cast<int>(TStartupPage::Location), locationPage);

  setPage(static_cast<int>(TStartupPage::ThankYou),
          TextPage(tr("Thank you"),
                   tr("Quillstream is ready. Press Finish to start the program with a few "
                      "channels to begin with; add your own from the File menu, or hand "
                      "the program a feed address from your web browser.")));
  resize(620, 440);
}

int TStartupWizardDialog::nextId() const {
  // Asked while the dialog changes pages, before the wizard has followed: the shown page
  // decides.
  const std::optional<TStartupPage> next =
      TStartupWizard::PageAfter(static_cast<TStartupPage>(currentId()));
  // PageAfter gives nothing after the last page, and -1 tells QWizard there is no next page, so it
  // offers Finish there.
  return next ? static_cast<int>(*next) : -1;
}

// Follow moves the model one Next or Back at a time, so each step's own rules in the model apply;
// the IsLastPage and CanGoBack checks end a loop when the model can go no further. For example,
// with the model on a page of lower value than `page`, Next is called until the model reaches or
// passes `page` or its last page.
void TStartupWizardDialog::Follow(int page) {
  while (static_cast<int>(fWizard.Page()) < page && !fWizard.IsLastPage()) {
    fWizard.Next();
  }
  while (static_cast<int>(fWizard.Page()) > page && fWizard.CanGoBack()) {
    fWizard.Back();
  }
}

void TStartupWizardDialog::ChooseFolder(const QString& folder) {
  // The model takes the folder first and the field then shows the model's FolderText, not the raw
  // choice, so both agree.
  fWizard.ChooseFolder(folder.toStdString());
  fFolder->setText(QString::fromStdString(fWizard.FolderText()));
  // Only a chosen folder that already holds a database raises the switch question; the answer is
  // passed back to the model.
  if (HoldsDatabase(fWizard.FolderText())) {
    fWizard.AnswerSwitch(AskSwitch(QString::fromUtf8(TStartupWizard::kSwitchQuestion)));
  }
}

void TStartupWizardDialog::accept() {
  // The field's text is copied into the model before QWizard::accept closes the dialog, so the
  // model ends with exactly what the field shows at Finish.
  fWizard.SetFolderText(fFolder->text().toStdString());
  QWizard::accept();
}

} // namespace qs
