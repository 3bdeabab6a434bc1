// shell/feed_wizard_dialog.cpp: the widgets of the "Add Newsfeed Channel" window; every
// decision is the wizard logic's (forms/rss_site_wiz.h), the window shows it.
#include "shell/feed_wizard_dialog.h"

#include "feeds/news_feed_site.h"
#include "feeds/ocs.h"
#include "forms/rss_site_wiz.h"
#include "foundation/base/program_paths.h"
#include "foundation/text/html_text.h"
#include "model/feed_list.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "session/application_session.h"
#include "session/feed_subscriptions.h"
#include "settings/system_environment.h"
#include "shell/directory_list_dialog.h"
#include "shell/window_notifier.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qs {
namespace {

// fromStdString reads the bytes as UTF-8, the encoding every std::string passed between this
// window and the wizard logic is assumed to use.
QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// SetText changes a line edit only when its text differs, so the cursor stays put while
// the user types.
void SetText(QLineEdit* edit, const std::string& text) {
  if (edit->text() != Text(text)) {
    edit->setText(Text(text));
  }
}

// The note indented 24 pixels on the left, so it sits under its radio button's text, with 8 pixels
// below it before the next choice.
QLabel* Explanation(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setContentsMargins(24, 0, 0, 8);
  return label;
}

// Item-data roles above Qt::UserRole. kFolderRole holds the TFolder pointer of a folder tree item;
// kSelectRowRole holds the row's index into SelectRows() for a select tree item.
constexpr int kFolderRole = Qt::UserRole + 1;
constexpr int kSelectRowRole = Qt::UserRole + 2;

// The file filter of Browse... on the directory page.
constexpr const char* kDirectoryFilter =
    "OPML files (*.opml);;OCS files (*.ocs *.xml);;All files (*)";

// OpensInBrowser: the address is one the system's web browser may be handed.
bool OpensInBrowser(const QUrl& url) {
  // The scheme is lowered so "HTTP" passes too. A valid URL with an empty host is refused, so file
  // addresses and bare words never reach the browser.
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == "http" || scheme == "https" || scheme == "ftp");
}

// TEnterFilter runs the search at once when Enter is pressed in the search field.
class TEnterFilter : public QObject {
public:
  TEnterFilter(QObject* parent, std::function<void()> onEnter)
      : QObject(parent), fOnEnter(std::move(onEnter)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Returning true consumes the key, so Enter in the search field runs the search and does not
      // also press the dialog's default button.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        fOnEnter();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> fOnEnter;
};

} // namespace

// Order matters here: the wizard and its callbacks come first, then every page is built, then the
// buttons and fonts, and OnChanged is set last, so that no change report can refresh widgets that
// do not exist yet.
TFeedWizardDialog::TFeedWizardDialog(TApplicationSession& session, TFolder* target, QWidget* owner)
    : QDialog(owner, Qt::Window), fSession(session),
      fNotifier(std::make_unique<TWindowNotifier>(this)) {
  setObjectName("FeedWizard");
  setWindowTitle(QString::fromUtf8(TfrmRSSSiteWiz::kCaption));
  setSizeGripEnabled(true);
  resize(560, 440);

  const TConfiguration& settings = session.Settings();
  // The wizard works on the channel root and the target folder and posts its messages to
  // fNotifier, which routes them back into this window.
  fWizard = std::make_unique<TfrmRSSSiteWiz>(
      Roots().Channels(), target, session.Window(), fNotifier.get(),
      TSettingsStore(ProgramStoreLocation().File), settings.CheckAfterCreate());
  fWizard->SearchFolder = ProgramDataFolder() / "Search";
  fWizard->SimpleMode = settings.SimpleMode();
  // Only news feed sites carry a FixupCount; every other site kind counts as 0.
  fWizard->FixupCountOf = [](const TSite& site) {
    const auto* feed = dynamic_cast<const TNewsFeedSite*>(&site);
    return feed != nullptr ? feed->FixupCount : 0;
  };
  fWizard->ClipboardText = [] {
    return QGuiApplication::clipboard()->text().toStdString();
  };
  // ShowError, Ask, ChooseFile and OpenManage are callable members given their message-box and
  // file-dialog defaults here; everything else in the window calls them rather than Qt directly.
  ShowError = [this](const QString& caption, const QString& text) {
    QMessageBox::warning(this, caption, text);
  };
  Ask = [this](const QString& caption, const QString& text) {
    return QMessageBox::question(this, caption, text) == QMessageBox::Yes;
  };
  ChooseFile = [this](const QString& filter) {
    return QFileDialog::getOpenFileName(this, tr("Open"), QString(), filter);
  };
  // The Directories window runs modally; ManageDirectories saves the list before it opens and
  // reloads the list afterwards.
  OpenManage = [this] {
    TDirectoryListDialog manage(fSession, this);
    manage.exec();
  };
  // This runs after ShowError is set, because a failed load is reported through it; the wizard
  // then receives an empty list pointer.
  LoadDirectoryList();
  // The wizard's callbacks only convert its strings to QString and forward to the window's own, so
  // replacing the window's ShowError or Ask also covers the wizard's reports.
  fWizard->ShowError = [this](const std::string& caption, const std::string& text) {
    ShowError(Text(caption), Text(text));
  };
  fWizard->Ask = [this](const std::string& caption, const std::string& text) {
    return Ask(Text(caption), Text(text));
  };
  // When verification starts on a row, that row is scrolled into view; topLevelItem returns null
  // for a row not yet listed, and that case is skipped.
  fWizard->OnRowStarted = [this](size_t row) {
    if (QTreeWidgetItem* item = fRows->topLevelItem(static_cast<int>(row))) {
      fRows->scrollToItem(item);
    }
  };
  // Every message for this window goes to the wizard first; the widgets are refreshed afterwards
  // unless closeEvent has started, and the handler always answers 0.
  fNotifier->SetHandler([this](TMessageId id, TMessageParam w, TMessageParam l) {
    fWizard->HandleMessage(id, w, l);
    if (!fClosing) {
      Refresh();
    }
    return TMessageParam(0);
  });

  fTitle = new QLabel;
  QFont titleFont = fTitle->font();
  titleFont.setBold(true);
  // The title is bold and 1.3 times the default size, so a 9 point font becomes 11.7 points.
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  fTitle->setFont(titleFont);
  fPages = new QStackedWidget;
  // One widget per wizard page, added in page order, so the stacked widget's index equals the
  // wizard's page number; an unknown number still gets an empty widget to keep later indices
  // aligned.
  for (int page = 0; page < fWizard->PageCount(); ++page) {
    QWidget* widget = nullptr;
    switch (page) {
    case TfrmRSSSiteWiz::kStart:
      widget = BuildStart();
      break;
    case TfrmRSSSiteWiz::kSearch:
      widget = BuildSearch();
      break;
    case TfrmRSSSiteWiz::kWeblog:
      widget = BuildWeblog();
      break;
    case TfrmRSSSiteWiz::kLocation:
      widget = BuildLocation();
      break;
    case TfrmRSSSiteWiz::kName:
      widget = BuildName();
      break;
    case TfrmRSSSiteWiz::kDirectory:
      widget = BuildDirectory();
      break;
    case TfrmRSSSiteWiz::kSelect:
      widget = BuildSelect();
      break;
    case TfrmRSSSiteWiz::kVerify:
      widget = BuildVerify();
      break;
    case TfrmRSSSiteWiz::kProperties:
      widget = BuildProperties();
      break;
    case TfrmRSSSiteWiz::kFolder:
      widget = BuildFolder();
      break;
    case TfrmRSSSiteWiz::kFinish:
      widget = BuildFinish();
      break;
    default:
      widget = new QWidget;
      break;
    }
    // Names the pages "Page0", "Page1" and so on, so each page can be found by name.
    widget->setObjectName(QStringLiteral("Page%1").arg(page));
    fPages->addWidget(widget);
  }

  fPrev = new QPushButton(tr("< Prev"));
  fNext = new QPushButton(tr("Next >"));
  fCancel = new QPushButton(tr("Cancel"));
  fFinish = new QPushButton(tr("Finish"));
  fSaveDefault = new QPushButton(tr("Save as Default"));
  // Next starts as the default button; Refresh moves the default to Finish whenever Finish is
  // visible.
  fNext->setDefault(true);
  fFinish->setAutoDefault(true);
  connect(fPrev, &QPushButton::clicked, this, [this] { fWizard->Prev(); });
  connect(fNext, &QPushButton::clicked, this, [this] { fWizard->Next(); });
  // Cancel goes through close(), so it reaches closeEvent and its deferred teardown like every
  // other way out.
  connect(fCancel, &QPushButton::clicked, this, &TFeedWizardDialog::close);
  connect(fFinish, &QPushButton::clicked, this, &TFeedWizardDialog::FinishClicked);
  // A failed save as default is only reported, and the wizard stays open.
  connect(fSaveDefault, &QPushButton::clicked, this, [this] {
    try {
      fWizard->SaveAsDefault();
    } catch (const std::exception& error) {
      ShowError(tr("Error"), QString::fromUtf8(error.what()));
    }
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(fSaveDefault);
  buttons->addStretch(1);
  buttons->addWidget(fPrev);
  buttons->addWidget(fNext);
  buttons->addWidget(fCancel);
  buttons->addWidget(fFinish);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fTitle);
  layout->addWidget(fPages, 1);
  layout->addLayout(buttons);

  // The lists of channels and folders use the channel tree's font.
  QFont treeFont = font();
  // An empty font name or a size of zero or less keeps the dialog's own family or size.
  if (!settings.ChannelsFont().empty()) {
    treeFont.setFamily(Text(settings.ChannelsFont()));
  }
  if (settings.ChannelsFontSize() > 0) {
    treeFont.setPointSize(settings.ChannelsFontSize());
  }
  // These trees exist only because the page builders above have run; they are built on the Verify,
  // Folder and Select pages.
  fRows->setFont(treeFont);
  fFolders->setFont(treeFont);
  fSelectTree->setFont(treeFont);

  // Set last: from here on, every change the wizard reports redraws the window.
  fWizard->OnChanged = [this] {
    Refresh();
  };
}

// The handler is cleared first, so nothing delivered during teardown reaches the wizard. Then an
// edited directory list is saved and forgotten, and the wizard is freed explicitly before any
// other member is destroyed.
TFeedWizardDialog::~TFeedWizardDialog() {
  // Messages still queued for this window are dropped with it; none may reach the wizard.
  fNotifier->SetHandler(nullptr);
  SaveDirectoryList();
  if (TFolder* list = fWizard->DirectoryList()) {
    ForgetDirectoryList(fSession, *list);
  }
  fWizard.reset();
}

// QStackedWidget::widget gives null for an index outside the pages.
QWidget* TFeedWizardDialog::Page(int page) const {
  return fPages->widget(page);
}

// --- Pages ---------------------------------------------------------------------------------

QWidget* TFeedWizardDialog::BuildStart() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* group = new QButtonGroup(page);
  // choices, notes and options are parallel arrays: entry i of each describes the same radio
  // button.
  const char* choices[4] = {"Enter newsfeed channel URL", "Subscribe to regular weblog",
                            "Choose channels from a directory or file",
                            "Create search result channel"};
  const char* notes[4] = {
      "Type or paste the address of a feed (RSS, RDF or Atom).",
      "Subscribe to the feed of a weblog at one of the well-known weblog services.",
      "Pick feeds from an OPML or OCS directory or file.",
      "Subscribe to the results of a search engine for your keywords as a feed."};
  const TFeedWizardOption options[4] = {TFeedWizardOption::Address, TFeedWizardOption::Weblog,
                                        TFeedWizardOption::Directory, TFeedWizardOption::Search};
  // Refresh checks fChoices[static_cast<int>(Option())] and treats fChoices[2] as the directory
  // choice, so this order has to match those option values.
  for (int i = 0; i < 4; ++i) {
    fChoices[i] = new QRadioButton(tr(choices[i]));
    group->addButton(fChoices[i]);
    QLabel* note = Explanation(tr(notes[i]));
    layout->addWidget(fChoices[i]);
    layout->addWidget(note);
    // The directory note is kept so Refresh can hide it together with its radio button when no
    // directory is offered.
    if (options[i] == TFeedWizardOption::Directory) {
      fDirectoryNote = note;
    }
    const TFeedWizardOption option = options[i];
    // Only the button being turned on reports, and the fRefreshing guard keeps Refresh's own
    // setChecked from echoing back into the wizard.
    connect(fChoices[i], &QRadioButton::toggled, this, [this, option](bool on) {
      if (on && !fRefreshing) {
        fWizard->SetOption(option);
      }
    });
  }
  layout->addStretch(1);
  return page;
}

QWidget* TFeedWizardDialog::BuildSearch() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  fEngine = new QComboBox;
  fEngineDescription = new QLabel;
  fEngineDescription->setWordWrap(true);
  fEngineDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The description area is at least three lines tall, so the page keeps its layout when engines
  // have descriptions of different lengths.
  fEngineDescription->setMinimumHeight(fEngineDescription->fontMetrics().lineSpacing() * 3);
  fEngineLink = new QPushButton(tr("About..."));
  fKeywords = new QLineEdit;
  fSearchUrl = new QLineEdit;
  // The channel URL is only shown; the wizard builds it from the engine and keywords, and Refresh
  // writes it in.
  fSearchUrl->setReadOnly(true);
  auto* engineRow = new QHBoxLayout;
  engineRow->addWidget(fEngine, 1);
  engineRow->addWidget(fEngineLink);
  form->addRow(tr("Search engine:"), engineRow);
  form->addRow(QString(), fEngineDescription);
  form->addRow(tr("Search for:"), fKeywords);
  form->addRow(tr("Channel URL:"), fSearchUrl);
  // Refresh's clear() and addItem also fire this signal, with -1 or a new index; the guard keeps
  // those from reaching SetEngine.
  connect(fEngine, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!fRefreshing) {
      fWizard->SetEngine(index);
    }
  });
  // textEdited fires only for the user's typing, not for setText, so Refresh writing the wizard's
  // value back cannot loop.
  connect(fKeywords, &QLineEdit::textEdited, this,
          [this](const QString& text) { fWizard->SetKeywords(text.toStdString()); });
  connect(fEngineLink, &QPushButton::clicked, this, [this] {
    // Engine() is below zero when no engine is chosen, and the button then does nothing.
    const int engine = fWizard->Engine();
    if (engine >= 0) {
      QDesktopServices::openUrl(QUrl(Text(fWizard->Engines()[engine].Link)));
    }
  });
  return page;
}

QWidget* TFeedWizardDialog::BuildWeblog() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  fProvider = new QComboBox;
  // Each provider shows its icon from the program's data folder, labelled "Name (Host)".
  for (const TWeblogProvider& provider : WeblogProviders()) {
    const std::filesystem::path icon = ProgramDataFolder() / provider.Icon;
    fProvider->addItem(QIcon(QString::fromStdString(icon.string())),
                       QStringLiteral("%1 (%2)").arg(QString::fromUtf8(provider.Name),
                                                     QString::fromUtf8(provider.Host)));
  }
  fUserName = new QLineEdit;
  fBlogName = new QLineEdit;
  fFormat = new QComboBox;
  // Index 0 is RSS and index 1 is ATOM; SetAtomFormat receives index == 1, and Refresh maps
  // AtomFormat back to that index.
  fFormat->addItems({QStringLiteral("RSS"), QStringLiteral("ATOM")});
  fWeblogUrl = new QLineEdit;
  fWeblogUrl->setReadOnly(true);
  form->addRow(tr("Weblog Service Provider:"), fProvider);
  form->addRow(tr("User Name:"), fUserName);
  form->addRow(tr("Blog Name:"), fBlogName);
  form->addRow(tr("Feed format"), fFormat);
  form->addRow(tr("Channel URL:"), fWeblogUrl);
  connect(fProvider, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!fRefreshing) {
      fWizard->SetProvider(index);
    }
  });
  connect(fUserName, &QLineEdit::textEdited, this,
          [this](const QString& text) { fWizard->SetUserName(text.toStdString()); });
  connect(fBlogName, &QLineEdit::textEdited, this,
          [this](const QString& text) { fWizard->SetBlogName(text.toStdString()); });
  connect(fFormat, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!fRefreshing) {
      fWizard->SetAtomFormat(index == 1);
    }
  });
  return page;
}

// The widgets come back through the reference parameters, so each of the three pages that show a
// download gets its own status, progress bar and Stop; every Stop calls the same wizard Stop.
QWidget* TFeedWizardDialog::StatusRow(QLabel*& status, QProgressBar*& progress,
                                      QPushButton*& stop) {
  auto* row = new QWidget;
  auto* layout = new QVBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  status = new QLabel;
  status->setObjectName("Status");
  status->setToolTip(tr("HTTP Status"));
  status->setWordWrap(true);
  progress = new QProgressBar;
  stop = new QPushButton(tr("&Stop"));
  auto* line = new QHBoxLayout;
  line->addWidget(progress, 1);
  line->addWidget(stop);
  layout->addWidget(status);
  layout->addLayout(line);
  connect(stop, &QPushButton::clicked, this, [this] { fWizard->Stop(); });
  return row;
}

QWidget* TFeedWizardDialog::BuildLocation() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  fAddress = new QLineEdit;
  fAddress->setObjectName("Address");
  fLogon = new QCheckBox(tr("Server requires &logon"));
  fUser = new QLineEdit;
  fPassword = new QLineEdit;
  fPassword->setEchoMode(QLineEdit::Password);
  fVerifyAddress = new QCheckBox(tr("Download And Verify"));
  form->addRow(tr("Channel URL:"), fAddress);
  form->addRow(QString(), fLogon);
  form->addRow(tr("Use&r:"), fUser);
  form->addRow(tr("&Password:"), fPassword);
  form->addRow(QString(), fVerifyAddress);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addWidget(StatusRow(fLocationStatus, fLocationProgress, fLocationStop));
  connect(fAddress, &QLineEdit::textEdited, this,
          [this](const QString& text) { fWizard->SetAddress(text.toStdString()); });
  // Refresh runs at once so the user and password fields follow the box. When Refresh itself
  // changes the box, the wizard's own value is written back and the nested Refresh returns
  // immediately because fRefreshing is set.
  connect(fLogon, &QCheckBox::toggled, this, [this](bool on) {
    fWizard->Logon = on;
    Refresh();
  });
  connect(fUser, &QLineEdit::textEdited, this,
          [this](const QString& text) { fWizard->User = text.toStdString(); });
  connect(fPassword, &QLineEdit::textEdited, this,
          [this](const QString& text) { fWizard->Password = text.toStdString(); });
  // No guard needed: writing the wizard's own value back during Refresh changes nothing.
  connect(fVerifyAddress, &QCheckBox::toggled, this,
          [this](bool on) { fWizard->DownloadAndVerify = on; });
  return page;
}

QWidget* TFeedWizardDialog::BuildName() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  fName = new QLineEdit;
  fName->setObjectName("Name");
  fFixupNote = new QLabel;
  fFixupNote->setWordWrap(true);
  form->addRow(tr("Newsfeed &Name:"), fName);
  form->addRow(QString(), fFixupNote);
  connect(fName, &QLineEdit::textEdited, this,
          [this](const QString& text) { fWizard->SetName(text.toStdString()); });
  return page;
}

QWidget* TFeedWizardDialog::BuildDirectory() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  fDirectories = new QListWidget;
  fDirectories->setObjectName("Directories");
  fDirectoryAddress = new QLineEdit;
  fDirectoryAddress->setObjectName("DirectoryAddress");
  fDirectoryAddress->setPlaceholderText(tr("(none)"));
  auto* browse = new QPushButton(tr("Browse..."));
  // The icon comes from the desktop theme; when the theme has none, the button shows the text
  // "Open" instead.
  fOpenDirectory = new QPushButton(QIcon::fromTheme("web-browser"), QString());
  fOpenDirectory->setObjectName("OpenDirectory");
  fOpenDirectory->setToolTip(tr("Open the link in your default web browser"));
  if (fOpenDirectory->icon().isNull()) {
    fOpenDirectory->setText(tr("Open"));
  }
  fManage = new QPushButton(tr("Manage..."));
  fManage->setObjectName("Manage");
  fUseCached = new QCheckBox(tr("Use currently cached file instead of downloading again"));
  fUseCached->setObjectName("UseCached");
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(fDirectories, 1);
  auto* side = new QVBoxLayout;
  side->addWidget(fManage);
  side->addStretch(1);
  listRow->addLayout(side);
  auto* addressRow = new QHBoxLayout;
  addressRow->addWidget(new QLabel(tr("Address:")));
  addressRow->addWidget(fDirectoryAddress, 1);
  addressRow->addWidget(fOpenDirectory);
  addressRow->addWidget(browse);
  layout->addLayout(listRow, 1);
  layout->addLayout(addressRow);
  layout->addWidget(fUseCached);
  layout->addWidget(StatusRow(fDirectoryStatus, fDirectoryProgress, fDirectoryStop));
  // clear() and setCurrentRow in RefreshDirectory fire this too, with -1 among others; the guard
  // keeps those from selecting a directory.
  connect(fDirectories, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!fRefreshing) {
      fWizard->SelectDirectory(row);
    }
  });
  connect(fDirectoryAddress, &QLineEdit::textEdited, this,
          [this](const QString& text) { fWizard->SetDirectoryAddress(text.toStdString()); });
  connect(fUseCached, &QCheckBox::toggled, this, [this](bool on) {
    if (!fRefreshing) {
      fWizard->UseCached = on;
    }
  });
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString file = ChooseFile(QString::fromUtf8(kDirectoryFilter));
    if (!file.isEmpty()) {
      fWizard->SetDirectoryAddress("file://" + file.toStdString());
    }
  });
  // The address is opened only when OpensInBrowser accepts it, the same test that enables the
  // button.
  connect(fOpenDirectory, &QPushButton::clicked, this, [this] {
    const QUrl url(fDirectoryAddress->text().trimmed());
    if (OpensInBrowser(url)) {
      QDesktopServices::openUrl(url);
    }
  });
  connect(fManage, &QPushButton::clicked, this, &TFeedWizardDialog::ManageDirectories);
  return page;
}

QWidget* TFeedWizardDialog::BuildSelect() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  fSelectTree = new QTreeWidget;
  fSelectTree->setObjectName("SelectTree");
  fSelectTree->setHeaderLabels({tr("Channel"), tr("Description")});
  fDetails = new QPlainTextEdit;
  fDetails->setObjectName("Details");
  fDetails->setReadOnly(true);
  fDetails->setMaximumHeight(fDetails->fontMetrics().lineSpacing() * 6);
  fSearch = new QLineEdit;
  fSearch->setObjectName("SearchCriteria");
  // The single-shot timer restarts on every keystroke, so a search runs one second after the user
  // stops typing.
  fSearchTimer = new QTimer(this);
  fSearchTimer->setSingleShot(true);
  fSearchTimer->setInterval(1000);
  auto* selectAll = new QPushButton(tr("Select All"));
  auto* unselectAll = new QPushButton(tr("Unselect All"));
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(tr("Search criteria:")));
  searchRow->addWidget(fSearch, 1);
  searchRow->addWidget(selectAll);
  searchRow->addWidget(unselectAll);
  layout->addWidget(fSelectTree, 1);
  layout->addWidget(fDetails);
  layout->addLayout(searchRow);
  // Only column 0 carries a check box. The row is looked up in a fresh SelectRows(), and rows out
  // of range or without a Format, which are never checkable, are ignored.
  connect(fSelectTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (fRefreshing || column != 0) {
      return;
    }
    const std::vector<TSelectRow> rows = fWizard->SelectRows();
    const int index = item->data(0, kSelectRowRole).toInt();
    if (index >= 0 && index < static_cast<int>(rows.size()) && rows[index].Format != nullptr) {
      fWizard->SetSelected(*rows[index].Format, item->checkState(0) == Qt::Checked);
    }
  });
  connect(fSelectTree, &QTreeWidget::currentItemChanged, this, [this] { ShowDetails(); });
  connect(fSearch, &QLineEdit::textEdited, this, [this](const QString& text) {
    fWizard->SearchText = text.toStdString();
    fSearchTimer->start();
  });
  connect(fSearchTimer, &QTimer::timeout, this, [this] { fWizard->Search(); });
  // Enter stops the pending timer and searches at once with the field's current text. The filter
  // is parented to the field and is freed with it.
  fSearch->installEventFilter(new TEnterFilter(fSearch, [this] {
    fSearchTimer->stop();
    fWizard->SearchText = fSearch->text().toStdString();
    fWizard->Search();
  }));
  // The wizard changes the selection, and its change report redraws the check boxes.
  connect(selectAll, &QPushButton::clicked, this, [this] { fWizard->SelectAll(true); });
  connect(unselectAll, &QPushButton::clicked, this, [this] { fWizard->SelectAll(false); });
  return page;
}

QWidget* TFeedWizardDialog::BuildVerify() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  fRows = new QTreeWidget;
  fRows->setObjectName("Channels");
  // The channels form a flat list, so no expand decoration is drawn.
  fRows->setRootIsDecorated(false);
  fRows->setHeaderLabels({tr("Name"), tr("Address"), tr("Status")});
  fRows->header()->setStretchLastSection(true);
  fVerifyChannels = new QCheckBox(tr("Verify Channels"));
  layout->addWidget(fRows, 1);
  layout->addWidget(fVerifyChannels);
  layout->addWidget(StatusRow(fVerifyStatus, fVerifyProgress, fVerifyStop));
  // The item's position is the wizard's row number, because RefreshVerify builds one item per row,
  // in row order.
  connect(fRows, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (!fRefreshing && column == 0) {
      fWizard->SetTicked(static_cast<size_t>(fRows->indexOfTopLevelItem(item)),
                         item->checkState(0) == Qt::Checked);
    }
  });
  connect(fVerifyChannels, &QCheckBox::toggled, this,
          [this](bool on) { fWizard->VerifyChannels = on; });
  return page;
}

QWidget* TFeedWizardDialog::BuildProperties() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  fParentSchedule = new QCheckBox(tr("Use parent folder update schedule"));
  fCheckEnabled = new QCheckBox(tr("Enable automatic (periodical) updates"));
  fCheckD = new QLineEdit;
  fCheckH = new QLineEdit;
  fCheckM = new QLineEdit;
  fPeriodLabel = new QLabel(tr("Update periodicity:"));
  auto* period = new QHBoxLayout;
  period->addWidget(fPeriodLabel);
  // Each period field is paired with its unit label, and the unit is passed through tr for
  // translation.
  for (auto [edit, unit] : {std::pair{fCheckD, "Days"}, {fCheckH, "Hours"}, {fCheckM, "Minutes"}}) {
    edit->setMaximumWidth(60);
    period->addWidget(edit);
    period->addWidget(new QLabel(tr(unit)));
  }
  period->addStretch(1);
  fDeleteNews = new QCheckBox(tr("Delete news"));
  fByDays = new QRadioButton(tr("After"));
  fByNumber = new QRadioButton(tr("Store"));
  fStoreDays = new QLineEdit;
  fStoreNum = new QLineEdit;
  fStoreDays->setMaximumWidth(60);
  fStoreNum->setMaximumWidth(60);
  auto* byDays = new QHBoxLayout;
  byDays->addWidget(fByDays);
  byDays->addWidget(fStoreDays);
  byDays->addWidget(new QLabel(tr("days after being downloaded")));
  byDays->addStretch(1);
  auto* byNumber = new QHBoxLayout;
  byNumber->addWidget(fByNumber);
  byNumber->addWidget(fStoreNum);
  byNumber->addWidget(new QLabel(tr("latest news items")));
  byNumber->addStretch(1);
  fShowPopup = new QCheckBox(tr("Show news titles in News Baloon"));
  fShowSummary = new QCheckBox(tr("Show only summary"));
  fShowTicker = new QCheckBox(tr("Show news titles in News Ticker"));
  layout->addWidget(fParentSchedule);
  layout->addWidget(fCheckEnabled);
  layout->addLayout(period);
  layout->addWidget(fDeleteNews);
  layout->addLayout(byDays);
  layout->addLayout(byNumber);
  layout->addWidget(fShowPopup);
  layout->addWidget(fShowSummary);
  layout->addWidget(fShowTicker);
  layout->addStretch(1);

  // One lambda per box through a pointer to member, so six check boxes share the code. After each
  // change RefreshProperties updates the fields that depend on it, e.g. turning Delete news off
  // disables After and Store.
  auto bindBox = [this](QCheckBox* box, bool TSiteProperties::*field) {
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
      if (!fRefreshing) {
        fWizard->Properties.*field = on;
        RefreshProperties();
      }
    });
  };
  bindBox(fParentSchedule, &TSiteProperties::ParentSchedule);
  bindBox(fCheckEnabled, &TSiteProperties::CheckEnabled);
  bindBox(fDeleteNews, &TSiteProperties::DeleteNews);
  bindBox(fShowPopup, &TSiteProperties::ShowNewsPopup);
  bindBox(fShowSummary, &TSiteProperties::ShowSummary);
  bindBox(fShowTicker, &TSiteProperties::ShowNewsTicker);
  // Text is stored as typed, with no RefreshProperties call; the wizard reports a refused field
  // through ErrorField, and RefreshProperties focuses it.
  auto bindEdit = [this](QLineEdit* edit, std::string TSiteProperties::*field) {
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
      fWizard->Properties.*field = text.toStdString();
    });
  };
  bindEdit(fCheckD, &TSiteProperties::CheckD);
  bindEdit(fCheckH, &TSiteProperties::CheckH);
  bindEdit(fCheckM, &TSiteProperties::CheckM);
  bindEdit(fStoreDays, &TSiteProperties::StoreDays);
  bindEdit(fStoreNum, &TSiteProperties::StoreNum);
  // Only the radio button being turned on writes DeleteBy, so one click makes exactly one change.
  connect(fByDays, &QRadioButton::toggled, this, [this](bool on) {
    if (on && !fRefreshing) {
      fWizard->Properties.DeleteBy = TDeleteChoice::ByDays;
      RefreshProperties();
    }
  });
  connect(fByNumber, &QRadioButton::toggled, this, [this](bool on) {
    if (on && !fRefreshing) {
      fWizard->Properties.DeleteBy = TDeleteChoice::ByNumber;
      RefreshProperties();
    }
  });
  return page;
}

QWidget* TFeedWizardDialog::BuildFolder() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  fFolders = new QTreeWidget;
  fFolders->setObjectName("Folders");
  fFolders->setHeaderHidden(true);
  auto* create = new QPushButton(tr("Create folder"));
  layout->addWidget(fFolders, 1);
  layout->addWidget(create, 0, Qt::AlignLeft);
  // The folder pointer stored in the item goes to the wizard; with no current item the wizard
  // receives null.
  connect(fFolders, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!fRefreshing) {
      fWizard->FocusFolder(item != nullptr ? item->data(0, kFolderRole).value<TFolder*>()
                                           : nullptr);
    }
  });
  connect(create, &QPushButton::clicked, this, &TFeedWizardDialog::CreateFolder);
  return page;
}

QWidget* TFeedWizardDialog::BuildFinish() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* label = new QLabel(tr("Press Finish to create the channel. Its news shows in the "
                              "folder you chose."));
  label->setWordWrap(true);
  layout->addWidget(label);
  layout->addStretch(1);
  return page;
}

// --- Showing the wizard's state --------------------------------------------------------------

void TFeedWizardDialog::Refresh() {
  // Setting widgets fires signals whose handlers may call Refresh again, and fRefreshing stops
  // that recursion; fWizard is null once the destructor has freed it.
  if (fRefreshing || fWizard == nullptr) {
    return;
  }
  fRefreshing = true;
  TfrmRSSSiteWiz& w = *fWizard;
  const int page = w.ActivePage();
  // A page below zero leaves the stack on its current page and never counts as a page change.
  const bool pageChanged = page >= 0 && fPages->currentIndex() != page;
  if (page >= 0) {
    fPages->setCurrentIndex(page);
  }
  fTitle->setText(Text(w.Title()));
  const TWizardButtons buttons = w.Buttons();
  fPrev->setEnabled(buttons.PrevEnabled);
  fNext->setEnabled(buttons.NextEnabled);
  fCancel->setVisible(buttons.CancelVisible);
  fCancel->setEnabled(buttons.CancelEnabled);
  fFinish->setVisible(buttons.FinishVisible);
  // Exactly one of Next and Finish is the default, so Enter finishes on the last page and moves
  // forward before it.
  fNext->setDefault(!buttons.FinishVisible);
  fFinish->setDefault(buttons.FinishVisible);
  fSaveDefault->setVisible(w.SaveAsDefaultVisible());

  switch (page) {
  case TfrmRSSSiteWiz::kStart:
    fChoices[static_cast<int>(w.Option())]->setChecked(true);
    fChoices[2]->setVisible(w.DirectoryOffered());
    fChoices[2]->setEnabled(w.DirectoryOffered());
    fDirectoryNote->setVisible(w.DirectoryOffered());
    break;
  case TfrmRSSSiteWiz::kSearch:
    // The engine list is rebuilt only when its length differs from the wizard's, so an unchanged
    // list keeps its items.
    if (fEngine->count() != static_cast<int>(w.Engines().size())) {
      fEngine->clear();
      for (const TSearchEngine& engine : w.Engines()) {
        fEngine->addItem(QIcon(QString::fromStdString(engine.Icon.string())), Text(engine.Name));
      }
    }
    // An index of -1, no engine, leaves the combo box with nothing shown.
    fEngine->setCurrentIndex(w.Engine());
    fEngineDescription->setText(w.Engine() >= 0 ? Text(w.Engines()[w.Engine()].Description)
                                                : tr("No search engines are installed."));
    fEngineLink->setEnabled(w.Engine() >= 0 && !w.Engines()[w.Engine()].Link.empty());
    if (w.Engine() >= 0) {
      fEngineLink->setToolTip(Text(w.Engines()[w.Engine()].Link));
    }
    SetText(fKeywords, w.Keywords);
    SetText(fSearchUrl, w.SearchUrl());
    break;
  case TfrmRSSSiteWiz::kWeblog:
    fProvider->setCurrentIndex(w.Provider());
    SetText(fUserName, w.UserName);
    SetText(fBlogName, w.BlogName);
    fBlogName->setEnabled(w.BlogNameEnabled());
    fFormat->setEnabled(w.FormatEnabled());
    fFormat->setCurrentIndex(w.AtomFormat ? 1 : 0);
    SetText(fWeblogUrl, w.WeblogUrl());
    break;
  case TfrmRSSSiteWiz::kLocation:
    SetText(fAddress, w.Address);
    fLogon->setChecked(w.Logon);
    fUser->setEnabled(w.Logon);
    fPassword->setEnabled(w.Logon);
    SetText(fUser, w.User);
    SetText(fPassword, w.Password);
    fVerifyAddress->setChecked(w.DownloadAndVerify);
    ShowStatusRow(fLocationStatus, fLocationProgress, fLocationStop, 100);
    break;
  case TfrmRSSSiteWiz::kName:
    SetText(fName, w.Name);
    fFixupNote->setText(Text(w.FixupNote()));
    fFixupNote->setVisible(!w.FixupNote().empty());
    break;
  case TfrmRSSSiteWiz::kDirectory:
    RefreshDirectory();
    break;
  case TfrmRSSSiteWiz::kSelect:
    // Entering the page empties fShownRows, so RefreshSelect rebuilds the tree from scratch.
    if (pageChanged) {
      fShownRows.clear();
      fSelectTree->clear();
    }
    RefreshSelect();
    break;
  case TfrmRSSSiteWiz::kVerify:
    RefreshVerify();
    break;
  case TfrmRSSSiteWiz::kProperties:
    RefreshProperties();
    break;
  case TfrmRSSSiteWiz::kFolder:
    // The folder tree is rebuilt only on entering the page, so the user's expanding and scrolling
    // survive later refreshes on the page.
    if (pageChanged) {
      FillFolders();
    }
    break;
  default:
    break;
  }
  // The guard is lowered before FocusPage, which only moves focus and changes no values.
  fRefreshing = false;
  if (pageChanged) {
    FocusPage();
  }
}

void TFeedWizardDialog::FocusPage() {
  switch (fWizard->ActivePage()) {
  case TfrmRSSSiteWiz::kStart:
    fChoices[0]->setFocus();
    break;
  case TfrmRSSSiteWiz::kSearch:
    fKeywords->setFocus();
    fKeywords->selectAll();
    break;
  case TfrmRSSSiteWiz::kWeblog:
    fUserName->setFocus();
    fUserName->selectAll();
    break;
  case TfrmRSSSiteWiz::kLocation:
    fAddress->setFocus();
    break;
  case TfrmRSSSiteWiz::kName:
    fName->setFocus();
    break;
  case TfrmRSSSiteWiz::kDirectory:
    // With the directory list hidden, the address field is the place to type.
    if (fWizard->DirectoryListVisible()) {
      fDirectories->setFocus();
    } else {
      fDirectoryAddress->setFocus();
    }
    break;
  case TfrmRSSSiteWiz::kSelect:
    fSelectTree->setFocus();
    break;
  case TfrmRSSSiteWiz::kFolder:
    fFolders->setFocus();
    break;
  default:
    fNext->setFocus();
    break;
  }
}

void TFeedWizardDialog::RefreshVerify() {
  const TfrmRSSSiteWiz& w = *fWizard;
  const auto& rows = w.Rows();
  // Items are recreated only when the row count changes; otherwise the loop below updates them in
  // place, keeping scroll position and selection.
  if (fRows->topLevelItemCount() != static_cast<int>(rows.size())) {
    fRows->clear();
    for (size_t i = 0; i < rows.size(); ++i) {
      auto* item = new QTreeWidgetItem(fRows);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    QTreeWidgetItem* item = fRows->topLevelItem(static_cast<int>(i));
    item->setCheckState(0, rows[i].Ticked ? Qt::Checked : Qt::Unchecked);
    item->setText(0, Text(rows[i].Name()));
    item->setText(1, Text(rows[i].Address()));
    item->setText(2, Text(rows[i].Status));
  }
  fVerifyChannels->setChecked(w.VerifyChannels);
  // The maximum is at least 1: a QProgressBar with range 0 to 0 shows a busy indicator instead of
  // a bar, so a maximum of 0 becomes 1.
  ShowStatusRow(fVerifyStatus, fVerifyProgress, fVerifyStop, std::max(w.ProgressMaximum(), 1));
}

void TFeedWizardDialog::ShowStatusRow(QLabel* status, QProgressBar* progress, QPushButton* stop,
                                      int maximum) {
  const TfrmRSSSiteWiz& w = *fWizard;
  status->setVisible(w.StatusVisible());
  status->setText(Text(w.StatusText()));
  progress->setVisible(w.StatusVisible());
  progress->setRange(0, maximum);
  // The position is kept inside the range, so 130 with a maximum of 100 shows 100 and -5 shows 0.
  progress->setValue(std::clamp(w.ProgressPosition(), 0, maximum));
  stop->setVisible(w.StopVisible());
  stop->setEnabled(w.StopEnabled());
}

void TFeedWizardDialog::RefreshDirectory() {
  const TfrmRSSSiteWiz& w = *fWizard;
  const std::vector<TFeedList*> entries = w.DirectoryEntries();
  // The list is rebuilt only when a count or title differs, e.g. the same three titles in the same
  // order keep the existing items.
  bool same = fDirectories->count() == static_cast<int>(entries.size());
  for (int i = 0; same && i < fDirectories->count(); ++i) {
    same = fDirectories->item(i)->text() == Text(entries[static_cast<size_t>(i)]->Title);
  }
  if (!same) {
    fDirectories->clear();
    for (const TFeedList* entry : entries) {
      fDirectories->addItem(Text(entry->Title));
    }
  }
  fDirectories->setCurrentRow(w.DirectoryIndex());
  fDirectories->setVisible(w.DirectoryListVisible());
  SetText(fDirectoryAddress, w.DirectoryAddress);
  fOpenDirectory->setEnabled(OpensInBrowser(QUrl(Text(w.DirectoryAddress).trimmed())));
  // Manage is enabled only when the wizard allows it and an OpenManage callback is set.
  fManage->setEnabled(w.ManageEnabled() && static_cast<bool>(OpenManage));
  fUseCached->setEnabled(w.UseCachedEnabled());
  // The box shows checked only while it is enabled; the wizard's UseCached value itself is left as
  // it is.
  fUseCached->setChecked(w.UseCached && w.UseCachedEnabled());
  ShowStatusRow(fDirectoryStatus, fDirectoryProgress, fDirectoryStop, 100);
}

void TFeedWizardDialog::RefreshSelect() {
  const std::vector<TSelectRow> rows = fWizard->SelectRows();
  // Each row contributes its Channel and Format pointers, so three rows give six entries; the tree
  // is rebuilt only when this list differs from fShownRows or the tree is empty.
  std::vector<const void*> shown;
  for (const TSelectRow& row : rows) {
    shown.push_back(row.Channel);
    shown.push_back(row.Format);
  }
  if (shown != fShownRows || fSelectTree->topLevelItemCount() == 0) {
    fShownRows = shown;
    fSelectTree->clear();
    std::vector<QTreeWidgetItem*> parents;
    for (size_t i = 0; i < rows.size(); ++i) {
      const TSelectRow& row = rows[i];
      // parents is cut back to the row's depth, so a row of depth 0 goes to the top level and a
      // row of depth 2 hangs under the last item added at depth 1.
      parents.resize(static_cast<size_t>(row.Depth));
      auto* item =
          parents.empty() ? new QTreeWidgetItem(fSelectTree) : new QTreeWidgetItem(parents.back());
      item->setText(0, Text(TrimmedHtmlText(row.Text)));
      item->setText(1, Text(TrimmedHtmlText(row.Description)));
      item->setData(0, kSelectRowRole, static_cast<int>(i));
      // Only rows with a Format get a check box; the others are headings.
      item->setFlags(row.Format != nullptr ? item->flags() | Qt::ItemIsUserCheckable
                                           : item->flags() & ~Qt::ItemIsUserCheckable);
      parents.push_back(item);
    }
    if (QTreeWidgetItem* root = fSelectTree->topLevelItem(0)) {
      root->setExpanded(true);
      fSelectTree->setCurrentItem(root);
    }
    // The titles take what they need, at least half the width; the descriptions the rest.
    fSelectTree->resizeColumnToContents(0);
    // Column 0 is at least half the viewport, so titles needing 150 pixels in a 600 pixel view get
    // 300.
    fSelectTree->setColumnWidth(
        0, std::max(fSelectTree->columnWidth(0), fSelectTree->viewport()->width() / 2));
  }
  // Check states are redrawn on every refresh, rebuild or not, since Select All and single clicks
  // change them without changing the rows.
  QTreeWidgetItemIterator it(fSelectTree);
  for (; *it != nullptr; ++it) {
    const int index = (*it)->data(0, kSelectRowRole).toInt();
    if (const TOCSChannelFormat* format = rows[static_cast<size_t>(index)].Format) {
      (*it)->setCheckState(0, format->Selected ? Qt::Checked : Qt::Unchecked);
    }
  }
  SetText(fSearch, fWizard->SearchText);
  ShowDetails();
}

void TFeedWizardDialog::ShowDetails() {
  QTreeWidgetItem* item = fSelectTree->currentItem();
  const std::vector<TSelectRow> rows = fWizard->SelectRows();
  // No current item gives -1, and the details area is emptied.
  const int index = item != nullptr ? item->data(0, kSelectRowRole).toInt() : -1;
  fDetails->setPlainText(index >= 0 && index < static_cast<int>(rows.size())
                             ? Text(fWizard->Details(rows[static_cast<size_t>(index)]))
                             : QString());
}

void TFeedWizardDialog::RefreshProperties() {
  // The old flag is saved and restored, because this runs both inside Refresh, with the flag
  // already set, and straight from the property handlers, where it is not.
  const bool refreshing = fRefreshing;
  fRefreshing = true;
  const TSiteProperties& p = fWizard->Properties;
  fParentSchedule->setChecked(p.ParentSchedule);
  fCheckEnabled->setChecked(p.CheckEnabled);
  fCheckEnabled->setEnabled(p.CheckEnabledEnabled());
  for (QWidget* widget : {static_cast<QWidget*>(fCheckD), static_cast<QWidget*>(fCheckH),
                          static_cast<QWidget*>(fCheckM), static_cast<QWidget*>(fPeriodLabel)}) {
    widget->setEnabled(p.PeriodEnabled());
  }
  SetText(fCheckD, p.CheckD);
  SetText(fCheckH, p.CheckH);
  SetText(fCheckM, p.CheckM);
  fDeleteNews->setChecked(p.DeleteNews);
  fByDays->setEnabled(p.DeleteNews);
  fByNumber->setEnabled(p.DeleteNews);
  fByDays->setChecked(p.DeleteBy == TDeleteChoice::ByDays);
  fByNumber->setChecked(p.DeleteBy == TDeleteChoice::ByNumber);
  fStoreDays->setEnabled(p.StoreDaysEnabled());
  fStoreNum->setEnabled(p.StoreNumEnabled());
  SetText(fStoreDays, p.StoreDays);
  SetText(fStoreNum, p.StoreNum);
  fShowPopup->setChecked(p.ShowNewsPopup);
  fShowSummary->setChecked(p.ShowSummary);
  fShowSummary->setEnabled(p.ShowSummaryEnabled());
  fShowTicker->setChecked(p.ShowNewsTicker);
  // The guard is lowered before focusing, since focusing writes no values.
  fRefreshing = refreshing;
  // A refused field gets the focus.
  QLineEdit* refused = nullptr;
  switch (fWizard->ErrorField()) {
  case TPropertiesField::Days:
    refused = fCheckD;
    break;
  case TPropertiesField::Hours:
    refused = fCheckH;
    break;
  case TPropertiesField::Minutes:
    refused = fCheckM;
    break;
  case TPropertiesField::StoreDays:
    refused = fStoreDays;
    break;
  case TPropertiesField::StoreNum:
    refused = fStoreNum;
    break;
  case TPropertiesField::None:
    break;
  }
  if (refused != nullptr) {
    refused->setFocus();
  }
}

void TFeedWizardDialog::FillFolders() {
  const bool refreshing = fRefreshing;
  fRefreshing = true;
  fFolders->clear();
  QTreeWidgetItem* current = nullptr;
  // A std::function so the lambda can call itself for subfolders; current is captured by reference
  // and ends up as the item of the wizard's target folder.
  std::function<void(TFolder&, QTreeWidgetItem*)> add = [&](TFolder& folder,
                                                            QTreeWidgetItem* parent) {
    auto* item = parent == nullptr ? new QTreeWidgetItem(fFolders) : new QTreeWidgetItem(parent);
    item->setText(0, Text(folder.Name));
    item->setData(0, kFolderRole, QVariant::fromValue(&folder));
    if (&folder == fWizard->TargetFolder()) {
      current = item;
    }
    for (size_t i = 0; i < folder.Children().Count(); ++i) {
      auto* child = dynamic_cast<TFolder*>(folder.Children().At(i));
      // Only children whose ClassIdent is "Folder" are listed, so channels and other nodes never
      // appear in the tree.
      if (child != nullptr && child->ClassIdent() == "Folder") {
        add(*child, item);
      }
    }
    // The root item is always expanded; other folders follow their own Expanded flag.
    item->setExpanded(parent == nullptr || folder.Expanded);
  };
  add(fWizard->RootFolder(), nullptr);
  if (current != nullptr) {
    fFolders->setCurrentItem(current);
    fFolders->scrollToItem(current);
  }
  fRefreshing = refreshing;
}

// --- Actions -------------------------------------------------------------------------------

void TFeedWizardDialog::LoadDirectoryList() {
  // The database's memory of the old list is dropped before SetDirectoryList replaces it.
  if (TFolder* previous = fWizard->DirectoryList()) {
    ForgetDirectoryList(fSession, *previous);
  }
  // When loading fails, list stays null and the wizard receives no list.
  std::unique_ptr<TFolder> list;
  try {
    list = LoadDirectoryFile(fSession);
  } catch (const std::exception& error) {
    ShowError(tr("Error"), QString::fromUtf8(error.what()));
  }
  fWizard->SetDirectoryList(std::move(list));
}

void TFeedWizardDialog::SaveDirectoryList() {
  TFolder* list = fWizard->DirectoryList();
  // Nothing is written when there is no list or the wizard reports it unchanged.
  if (list == nullptr || !fWizard->DirectoryListChanged()) {
    return;
  }
  try {
    SaveDirectoryFile(fSession, *list);
    // The wizard is told of the save only after the write succeeded; a failed write leaves its
    // state as it was.
    fWizard->DirectoryListSaved();
  } catch (const std::exception& error) {
    ShowError(tr("Error"), QString::fromUtf8(error.what()));
  }
}

void TFeedWizardDialog::ManageDirectories() {
  // Saving first lets the Directories window read the wizard's changes from the file, and
  // reloading afterwards brings that window's changes back into the wizard.
  SaveDirectoryList();
  if (OpenManage) {
    OpenManage();
  }
  LoadDirectoryList();
  Refresh();
}

void TFeedWizardDialog::CreateFolder() {
  bool ok = false;
  // The default new folder name serves as the window title and as the preset text.
  const QString name = QInputDialog::getText(
      this, QString::fromUtf8(TfrmSiteWizard::kNewFolderName), tr("Name:"), QLineEdit::Normal,
      QString::fromUtf8(TfrmSiteWizard::kNewFolderName), &ok);
  // A cancelled dialog or a blank name creates nothing.
  if (!ok || name.trimmed().isEmpty()) {
    return;
  }
  // Pending saves finish before the tree changes; the tree file is written afterwards and the
  // folder list rebuilt to show the new folder.
  fSession.WaitForSaves();
  fWizard->CreateFolder(name.trimmed().toStdString());
  SaveTree();
  FillFolders();
}

void TFeedWizardDialog::SaveTree() {
  try {
    TFolder& root = Roots().Channels();
    // The whole channel tree is written to its database file; a failure is reported, not thrown.
    fSession.Database().SaveDatabase(root, fSession.Database().DatabaseFileOf(root), false, false);
  } catch (const std::exception& error) {
    ShowError(tr("Error"), QString::fromUtf8(error.what()));
  }
}

void TFeedWizardDialog::FinishClicked() {
  fSession.WaitForSaves();
  // Finish returns the sites it created, an empty list when none.
  const std::vector<TSite*> created = fWizard->Finish();
  if (!created.empty()) {
    // The new channels' node files are being written (1139); the tree file names them.
    fSession.WaitForSaves();
    SaveTree();
  }
  // OnFinished is called even when nothing was created.
  if (OnFinished) {
    OnFinished(created);
  }
  close();
}

// Escape and other rejections go through close(), the same teardown as Cancel.
void TFeedWizardDialog::reject() {
  close();
}

void TFeedWizardDialog::closeEvent(QCloseEvent* event) {
  // The event is always accepted; the fClosing flag makes a second close do nothing.
  event->accept();
  if (fClosing) {
    return;
  }
  fClosing = true;
  // The window disappears at once, even when the wizard cannot be freed yet.
  hide();
  // Channels being verified stay alive until their updates have reported their end.
  if (fWizard->Close()) {
    deleteLater();
  } else {
    fWizard->OnFreeable = [this] {
      deleteLater();
    };
  }
}

// The wizard window is not modal and deletes itself after closing, so the returned pointer holds
// only until then.
TFeedWizardDialog* RunFeedWizard(QWidget* owner, TApplicationSession& session, TFolder* target,
                                 const std::vector<std::string>& addresses, bool directory,
                                 const std::vector<std::string>& names) {
  std::vector<std::string> feeds;
  for (const std::string& address : addresses) {
    try {
      // An address FeedAddress cannot convert is still passed on unchanged rather than dropped.
      feeds.push_back(FeedAddress(address)); // "feed:" forms become the feed's own address
    } catch (const std::exception&) {
      feeds.push_back(address); // shown as given; the location page tells what is wrong
    }
  }
  auto* dialog = new TFeedWizardDialog(session, target, owner);
  // Setup runs before the first Refresh, which then shows the page Setup chose.
  dialog->Wizard().Setup(feeds, directory, names);
  dialog->Refresh();
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

} // namespace qs
