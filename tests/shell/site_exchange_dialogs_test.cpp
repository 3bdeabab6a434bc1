// Offscreen tests of File > Export Folder... and Import Folder... on a real session and data
// folder, with the answers of the file dialogs and the folder question given by the test:
// what each question shows, the format the filter entry chooses, the error boxes, and the
// channel tree rebuilt with the imported folder. Also the folder question's own window.
#include "shell/site_exchange_dialogs.h"
#include "tests/shell/session_window_test.h"

#include "feeds/news_feed_site.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/smart_folder.h"
#include "session/application_session.h"
#include "shell/channel_tree_pane.h"
#include "shell/folder_picker_dialog.h"
#include "shell/main_form.h"
#include "storage/database.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <memory>

namespace qs {
namespace {

namespace fs = std::filesystem;

// Runs the export and import commands through injected choosers. Choosers replaces the folder
// question, the save and open file dialogs and the message box with lambdas that record into
// fAsked and return the answers the test gives. SetUp opens a session and adds folder Tech with
// two feed sites, Alpha and Beta, to kAlpha and kBeta under Channels, then saves that tree to the
// database. Each command is called with the session and a start folder. The checks look at fAsked,
// the written file, the return value and the model tree.
constexpr const char* kAlpha = "http://example.invalid/alpha.xml";
constexpr const char* kBeta = "http://example.invalid/beta.xml";

// TAsked records what the commands asked and showed, and answers as the test set.
struct TAsked {
  // Prompts of the folder questions, in the order they were asked.
  QStringList Prompts;
  // The folder that the last folder question was opened at.
  TFolder* StartedAt = nullptr;
  // Caption of the last save or open dialog. It stays empty when no file dialog was shown, which
  // the cancel checks rely on.
  QString Caption;
  QStringList Filters;
  QString Suggested;
  // The default suffix passed to the save dialog.
  QString Suffix;
  QStringList Messages; // "error|caption|text" or "info|caption|text"
};

class SiteExchangeDialogsTest : public SessionWindowTest {
protected:
  void SetUp() override {
    SessionWindowTest::SetUp();
    // Opens the session with the default settings. The tree below is then built in memory and
    // saved, so the database matches what Roots() holds.
    Open();
    auto tech = std::make_unique<TFolder>();
    tech->Guid = TGuid::NewGuid();
    tech->Name = "Tech";
    // Add takes ownership and returns the node inside the tree. fTech stays valid while the
    // session lives.
    fTech = Roots().Channels().Children().Add(std::move(tech));
    for (const char* url : {kAlpha, kBeta}) {
      auto site = std::make_unique<TNewsFeedSite>();
      site->Guid = TGuid::NewGuid();
      // Pointer comparison works here because url iterates over the two constants themselves.
      site->Name = url == kAlpha ? "Alpha" : "Beta";
      site->Url = url;
      fTech->Children().Add(std::move(site));
    }
    fSession->Database().SaveTree(Roots().Channels());
  }

  // Choosers answer with folder and file (filter entry `filter`); null folder or empty file
  // cancel.
  TSiteExchangeChoosers Choosers(TFolder* folder, const fs::path& file, int filter) {
    TSiteExchangeChoosers choosers;
    choosers.ChooseFolder = [this, folder](QWidget*, const QString& prompt, TFolder& root,
                                           TFolder* current) {
      // Every folder question must be rooted at the Channels root.
      EXPECT_EQ(&root, &Roots().Channels());
      fAsked.Prompts << prompt;
      fAsked.StartedAt = current;
      return folder;
    };
    // An empty path is the cancel answer, so its filter index becomes -1. Otherwise the given
    // index is returned as the chosen filter entry. Save and open both return this same choice.
    const TFileChoice choice{QString::fromStdString(file.string()), file.empty() ? -1 : filter};
    choosers.ChooseSaveFile = [this, choice](QWidget*, const QString& caption,
                                             const QStringList& filters, const QString& suggested,
                                             const QString& suffix) {
      fAsked.Caption = caption;
      fAsked.Filters = filters;
      fAsked.Suggested = suggested;
      fAsked.Suffix = suffix;
      return choice;
    };
    choosers.ChooseOpenFile = [this, choice](QWidget*, const QString& caption,
                                             const QStringList& filters) {
      fAsked.Caption = caption;
      fAsked.Filters = filters;
      return choice;
    };
    choosers.Tell = [this](QWidget*, bool error, const QString& caption, const QString& text) {
      // Joining the kind, caption and text into one string lets a single comparison check all
      // three.
      fAsked.Messages << QStringLiteral("%1|%2|%3").arg(error ? "error" : "info", caption, text);
    };
    return choosers;
  }

  TFolder* fTech = nullptr;
  TAsked fAsked;
};

TEST_F(SiteExchangeDialogsTest, ExportAsksForAFolderThenAFileWhoseFilterChoosesTheFormat) {
  // Each entry pairs a filter index with text that the written file must contain. For the plain
  // text list, that text is the first URL line.
  const std::pair<int, std::string> entries[] = {
      {0, "<opml"}, {1, "rdf:RDF"}, {2, "Quillstream 1.9"}, {3, std::string(kAlpha) + "\n"}};
  for (const auto& [filter, begins] : entries) {
    SCOPED_TRACE(filter);
    // fAsked is reset each round, so every round checks only its own questions.
    fAsked = {};
    const fs::path file = fFolder.Path() / ("tech-" + std::to_string(filter));
    // The folder question answers with Tech itself, so Tech is exported, and its name gives both
    // the caption and the suggested file name.
    EXPECT_TRUE(ExportFolderWithDialogs(nullptr, *fSession, fTech, Choosers(fTech, file, filter)));
    EXPECT_EQ(fAsked.Prompts, QStringList{"Select the folder for exporting:"});
    EXPECT_EQ(fAsked.StartedAt, fTech);
    EXPECT_EQ(fAsked.Caption, "Export Folder \"Tech\"");
    EXPECT_EQ(fAsked.Filters,
              (QStringList{"OPML files (*.opml)", "Open Content Syndication Directory (*.ocs)",
                           "Quillstream Channels (*.qsw)", "Plain text feed list (*.txt)"}));
    EXPECT_EQ(fAsked.Suggested, "Tech");
    // The default suffix is "opml" whichever filter entry the answer picks, because it is passed
    // before the answer is known.
    EXPECT_EQ(fAsked.Suffix, "opml");
    EXPECT_TRUE(fAsked.Messages.isEmpty()) << fAsked.Messages.join('\n').toStdString();
    const std::string written = test::TempDir::Read(file);
    EXPECT_NE(written.find(begins), std::string::npos) << written.substr(0, 200);
  }

  // The channels root is the whole tree; a folder outside Channels starts the question at
  // the root.
  fAsked = {};
  // Views lies outside Channels, so the question starts at the Channels root. Answering with that
  // root exports the whole tree, here as the plain list of both URLs.
  EXPECT_TRUE(ExportFolderWithDialogs(nullptr, *fSession, &Roots().Views(),
                                      Choosers(&Roots().Channels(), fFolder.Path() / "all", 3)));
  EXPECT_EQ(fAsked.StartedAt, &Roots().Channels());
  EXPECT_EQ(fAsked.Caption, "Export whole tree");
  EXPECT_EQ(test::TempDir::Read(fFolder.Path() / "all"), std::string(kAlpha) + "\n" + kBeta + "\n");
}

TEST_F(SiteExchangeDialogsTest, ExportFailuresAreShownAsErrorsAndWriteNothing) {
  // A filter entry the dialog did not offer, and a folder that does not exist.
  EXPECT_FALSE(ExportFolderWithDialogs(nullptr, *fSession, fTech,
                                       Choosers(fTech, fFolder.Path() / "odd.opml", 7)));
  const fs::path missing = fFolder.Path() / "missing" / "tech.opml";
  EXPECT_FALSE(ExportFolderWithDialogs(nullptr, *fSession, fTech, Choosers(fTech, missing, 0)));
  // Both failures are reported as errors in call order. Neither creates the file, and the missing
  // folder is not created either.
  ASSERT_EQ(fAsked.Messages.size(), 2);
  EXPECT_EQ(fAsked.Messages[0], "error|Error|Unsupported format");
  EXPECT_EQ(fAsked.Messages[1],
            QString("error|Error|Cannot write file \"%1\". No such file or directory")
                .arg(QString::fromStdString(missing.string())));
  EXPECT_FALSE(fs::exists(fFolder.Path() / "odd.opml"));
  EXPECT_FALSE(fs::exists(fFolder.Path() / "missing"));

  // Cancelling the folder question asks for no file.
  fAsked = {};
  // A null folder answer ends the command before any file dialog, so Caption stays empty.
  EXPECT_FALSE(ExportFolderWithDialogs(nullptr, *fSession, fTech,
                                       Choosers(nullptr, fFolder.Path() / "no.opml", 0)));
  EXPECT_TRUE(fAsked.Caption.isEmpty());
  EXPECT_FALSE(fs::exists(fFolder.Path() / "no.opml"));
}

TEST_F(SiteExchangeDialogsTest, ImportAddsANewFolderTheTreeShowsAndSaysWhatWasKnown) {
  // A main window is made so that the import can rebuild its channel tree.
  fWindow = std::make_unique<TQuillstreamMainForm>(*fSession);
  fWindow->show();
  // The list holds one URL already under Tech (Alpha) and one new URL.
  const fs::path list =
      fFolder.Write("my feeds.txt", std::string(kAlpha) + "\nhttp://example.invalid/new.xml\n");

  TFolder* added =
      ImportFolderWithDialogs(fWindow.get(), *fSession, fTech, Choosers(fTech, list, 2));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(fAsked.Caption, "Import Site Tree");
  EXPECT_EQ(fAsked.Filters, (QStringList{"OPML files (*.opml)", "Quillstream Channels (*.qsw)",
                                         "Plain text feed list (*.txt)"}));
  EXPECT_EQ(fAsked.Prompts, QStringList{"Select the folder to place the channels to. New "
                                        "subfolder will be created automatically."});
  // The new folder is named after the file without its extension and is placed under the folder
  // the question returned, Tech.
  EXPECT_EQ(added->Name, "my feeds");
  EXPECT_EQ(added->Parent(), fTech);
  ASSERT_EQ(added->Children().Count(), 1u);
  EXPECT_EQ(dynamic_cast<TNewsFeedSite*>(added->Children().At(0))->Url,
            "http://example.invalid/new.xml");
  // Alpha's URL is skipped and counted in the message, so 1 channel is imported and 1 is left out.
  EXPECT_EQ(fAsked.Messages,
            QStringList{"info|Import Folder|Imported 1 channel and 0 folders into the new folder "
                        "\"my feeds\".\n1 channel was already subscribed and left out."});
  // The window rebuilt its tree: the new folder has a row.
  EXPECT_TRUE(fWindow->ChannelTree()->Select(added));

  // The same file again adds nothing and says so.
  fAsked = {};
  // Both URLs are known now, so nothing is added and the result is null. Tech keeps Alpha, Beta
  // and the first import's folder, three children in all.
  EXPECT_EQ(ImportFolderWithDialogs(fWindow.get(), *fSession, fTech, Choosers(fTech, list, 2)),
            nullptr);
  EXPECT_EQ(fAsked.Messages,
            QStringList{"info|Import Folder|Nothing new to import from my feeds.txt: 2 channels "
                        "are already subscribed."});
  EXPECT_EQ(fTech->Children().Count(), 3u);
}

TEST_F(SiteExchangeDialogsTest, AFailedImportShowsImportErrorAndAddsNothing) {
  // The OPML is never closed, so loading it fails.
  const fs::path broken = fFolder.Write("broken.opml", "<opml><body><outline text=\"x\">");
  EXPECT_EQ(ImportFolderWithDialogs(nullptr, *fSession, nullptr, Choosers(fTech, broken, 0)),
            nullptr);
  ASSERT_EQ(fAsked.Messages.size(), 1);
  EXPECT_TRUE(fAsked.Messages[0].startsWith("error|Error|Import Error: Error loading file: '"))
      << fAsked.Messages[0].toStdString();
  // The failed import left the tree unchanged: Tech still has two children, and Channels holds
  // only Tech.
  EXPECT_EQ(fTech->Children().Count(), 2u);
  EXPECT_EQ(Roots().Channels().Children().Count(), 1u);

  // Cancelling the file dialog asks nothing more.
  fAsked = {};
  // An empty path cancels at the file dialog, before the folder question and without any message.
  EXPECT_EQ(ImportFolderWithDialogs(nullptr, *fSession, nullptr, Choosers(fTech, {}, 0)), nullptr);
  EXPECT_TRUE(fAsked.Prompts.isEmpty());
  EXPECT_TRUE(fAsked.Messages.isEmpty());
}

TEST_F(SiteExchangeDialogsTest, TheFolderQuestionListsPlainFoldersFromTheRoot) {
  // A smart folder placed under Channels must not be offered.
  auto smart = std::make_unique<TSmartFolder>();
  smart->Name = "Smart";
  Roots().Channels().Children().Add(std::move(smart));
  // The picker is built directly rather than through a command. Its first selection is the current
  // folder passed in, Tech.
  TFolderPickerDialog picker("Pick one:", Roots().Channels(), fTech, nullptr);
  QTreeWidget* folders = picker.Folders();
  ASSERT_EQ(folders->topLevelItemCount(), 1);
  QTreeWidgetItem* root = folders->topLevelItem(0);
  EXPECT_EQ(root->text(0), QString::fromStdString(Roots().Channels().Name));
  ASSERT_EQ(root->childCount(), 1) << "channels and smart folders are not offered";
  EXPECT_EQ(root->child(0)->text(0), "Tech");
  EXPECT_EQ(picker.Folder(), fTech);
  // Choosing the root row gives the root itself. With no row selected the result is null and OK is
  // disabled.
  folders->setCurrentItem(root);
  EXPECT_EQ(picker.Folder(), &Roots().Channels());
  folders->setCurrentItem(nullptr);
  EXPECT_EQ(picker.Folder(), nullptr);
  EXPECT_FALSE(picker.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
}

} // namespace
} // namespace qs
