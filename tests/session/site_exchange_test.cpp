// Tests of the import and export of a Channels folder on real data folders: every format
// written and read back into another data folder, a second import adding nothing, and
// failures (a broken file, a tree file that cannot be saved, an export that cannot be
// written) leaving the trees, the data folder and an existing target as they were.
#include "session/site_exchange.h"

#include "feeds/news_feed_site.h"
#include "feeds/opml.h"
#include "foundation/base/exception.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/message_loop.h"
#include "model/model_roots.h"
#include "model/node_address.h"
#include "session/application_session.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <set>

#include <sys/resource.h>

namespace qs {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAlpha = "http://example.invalid/alpha.xml";
constexpr const char* kBeta = "http://example.invalid/beta.xml";

// Snapshot is every file below a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).string()] = test::TempDir::Read(entry.path());
    }
  }
  return files;
}

// Addresses are the channel addresses below a folder.
std::set<std::string> Addresses(TFolder& folder) {
  std::set<std::string> found;
  folder.ForEach(
      [&](TNodeItem& node) {
        if (const std::string address = NodeAddress(node); !address.empty()) {
          found.insert(address);
        }
        return true;
      },
      true);
  return found;
}

class SiteExchangeTest : public ::testing::Test {
protected:
  void SetUp() override { SetModelClock(&fClock); }
  void TearDown() override {
    fSession.reset();
    SetModelClock(nullptr);
  }

  // Open starts a session on a data folder of the test (closing the one open).
  TApplicationSession& Open(const std::string& name, TDatabaseHooks hooks = {}) {
    fSession.reset();
    TApplicationSessionOptions options;
    options.DataFolder = Data(name);
    options.Hooks = std::move(hooks);
    fSession = std::make_unique<TApplicationSession>(std::move(options), &fLoop);
    return *fSession;
  }
  fs::path Data(const std::string& name) const { return fFolder.Path() / name; }

  // OpenWithTech opens a data folder whose Channels hold the folder Tech with two feeds,
  // saved; returns Tech.
  TFolder& OpenWithTech(const std::string& name) {
    TApplicationSession& session = Open(name);
    auto tech = std::make_unique<TFolder>();
    tech->Guid = TGuid::NewGuid();
    tech->Name = "Tech";
    for (const char* url : {kAlpha, kBeta}) {
      auto site = std::make_unique<TNewsFeedSite>();
      site->Guid = TGuid::NewGuid();
      site->Name = url == kAlpha ? "Alpha" : "Beta";
      site->Url = url;
      tech->Children().Add(std::move(site));
    }
    TFolder& added = *Roots().Channels().Children().Add(std::move(tech));
    session.Database().SaveTree(Roots().Channels());
    return added;
  }

  test::TempDir fFolder;
  TFixedClock fClock{EncodeDate(2026, 3, 10) + 0.5};
  TMessageLoop fLoop{[this](TMessageId id, TMessageParam w, TMessageParam l) {
    return fSession != nullptr ? fSession->Handle(id, w, l) : 0;
  }};
  std::unique_ptr<TApplicationSession> fSession;
};

TEST_F(SiteExchangeTest, EveryFormatComesBackInANewFolderOnceAndIsSaved) {
  const std::pair<TExchangeFormat, const char*> formats[] = {
      {TExchangeFormat::Opml, "tech.opml"},
      {TExchangeFormat::Ocs, "tech.ocs"},
      {TExchangeFormat::Channels, "tech.qsw"},
      {TExchangeFormat::Text, "tech.txt"}};
  TFolder& tech = OpenWithTech("source");
  for (const auto& [format, name] : formats) {
    ExportFolder(*fSession, tech, fFolder.Path() / name, format);
  }

  for (const auto& [format, name] : formats) {
    SCOPED_TRACE(name);
    const std::string data = std::string("into-") + name;
    TApplicationSession& session = Open(data);
    auto other = std::make_unique<TNewsFeedSite>();
    other->Name = "Other";
    other->Url = "http://example.invalid/other.xml";
    TFolder& channels = Roots().Channels();
    channels.Children().Add(std::move(other));
    session.Database().SaveTree(channels);

    const TFolderImport first = ImportFolder(session, channels, fFolder.Path() / name, format);
    ASSERT_NE(first.Added, nullptr);
    EXPECT_EQ(first.Channels, 2);
    EXPECT_EQ(first.Folders, 0);
    EXPECT_TRUE(first.AlreadySubscribed.empty());
    EXPECT_EQ(first.Added->Parent(), &channels);
    EXPECT_EQ(Addresses(*first.Added), (std::set<std::string>{kAlpha, kBeta}));
    first.Added->ForEach(
        [&](TNodeItem& node) {
          EXPECT_FALSE(node.Guid.IsNull());
          EXPECT_FALSE(node.Name.empty());
          EXPECT_EQ(node.AddDate, fClock.Now()) << node.Name;
          EXPECT_TRUE(node.EffectiveSchedule().Check) << node.Name;
          return true;
        },
        true);
    const std::string folderName = first.Added->Name;

    // The same file again: every channel is known now, nothing is added or written.
    const auto before = Snapshot(Data(data));
    const TFolderImport second = ImportFolder(session, channels, fFolder.Path() / name, format);
    EXPECT_EQ(second.Added, nullptr);
    EXPECT_EQ(second.AlreadySubscribed.size(), 2u);
    EXPECT_EQ(channels.Children().Count(), 2u);
    EXPECT_EQ(Snapshot(Data(data)), before);

    // What was imported was saved: it is there after the data folder is opened again.
    Open(data);
    TFolder* reloaded = FindFolder(Roots().Channels(), folderName);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(Addresses(*reloaded), (std::set<std::string>{kAlpha, kBeta}));
  }
}

TEST_F(SiteExchangeTest, AnUnreadableFileAddsNothing) {
  const std::pair<TExchangeFormat, std::string> broken[] = {
      {TExchangeFormat::Opml, "<opml><body><outline xmlUrl=\"http://x.invalid/\">"},
      {TExchangeFormat::Opml, "<rss version=\"2.0\"/>"},
      {TExchangeFormat::Ocs, "not a directory"},
      {TExchangeFormat::Channels, "no header at all"},
  };
  TFolder& tech = OpenWithTech("data");
  ExportFolder(*fSession, tech, fFolder.Path() / "whole.qsw", TExchangeFormat::Channels);
  const std::string whole = test::TempDir::Read(fFolder.Path() / "whole.qsw");
  std::vector<std::pair<TExchangeFormat, std::string>> cases(std::begin(broken), std::end(broken));
  cases.emplace_back(TExchangeFormat::Channels, whole.substr(0, whole.size() - 20));

  const auto before = Snapshot(Data("data"));
  for (const auto& [format, bytes] : cases) {
    SCOPED_TRACE(bytes.substr(0, 40));
    const fs::path file = fFolder.Write("broken.file", bytes);
    EXPECT_THROW(ImportFolder(*fSession, Roots().Channels(), file, format), Exception);
    EXPECT_EQ(Roots().Channels().Children().Count(), 1u);
    EXPECT_EQ(Snapshot(Data("data")), before);
  }
  EXPECT_THROW(ImportFolder(*fSession, Roots().Channels(), fFolder.Path() / "missing.opml",
                            TExchangeFormat::Opml),
               Exception);
}

TEST_F(SiteExchangeTest, ATreeFileThatCannotBeSavedTakesTheImportBackOut) {
  // Without a prompt the failed save raises; a prompt answered Ignore gives the save up.
  const std::pair<const char*, TStorageQuestion> prompts[] = {
      {"raised", {}}, {"ignored", [](const TStorageProblem&) {
                         return TStorageAnswer::Ignore;
                       }}};
  for (const auto& [name, prompt] : prompts) {
    SCOPED_TRACE(name);
    const fs::path list = fFolder.Write("list.txt", std::string(kAlpha) + "\n" + kBeta + "\n");
    TApplicationSession& session = Open(name, TDatabaseHooks{.Prompt = prompt});
    // The tree file's temporary cannot be created: a folder of that name is in its way.
    fs::create_directories(Data(name) / "news.qst" / "in the way");
    const auto before = Snapshot(Data(name));

    EXPECT_THROW(ImportFolder(session, Roots().Channels(), list, TExchangeFormat::Text), Exception);
    EXPECT_EQ(Roots().Channels().Children().Count(), 0u);
    EXPECT_EQ(Snapshot(Data(name)), before) << "no node file of the new channels is left";
    fs::remove_all(Data(name) / "news.qst");
  }
}

// TFileSizeLimit lets no file grow past a few bytes while it lives, so that writing a file
// fails part way as on a full disk (also for root, whom permissions do not stop).
class TFileSizeLimit {
public:
  TFileSizeLimit() {
    getrlimit(RLIMIT_FSIZE, &fSaved);
    fSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = fSaved;
    limit.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &fSaved);
    std::signal(SIGXFSZ, fSignal);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  rlimit fSaved{};
  void (*fSignal)(int) = nullptr;
};

TEST_F(SiteExchangeTest, AFailedExportLeavesNoFileAndTheOldTargetWhole) {
  TFolder& tech = OpenWithTech("data");
  for (const TExchangeFormat format : {TExchangeFormat::Opml, TExchangeFormat::Ocs,
                                       TExchangeFormat::Channels, TExchangeFormat::Text}) {
    SCOPED_TRACE(ExchangeFormatName(format));
    const test::TempDir out;
    // Into a folder that does not exist: nothing is created.
    EXPECT_THROW(ExportFolder(*fSession, tech, out.Path() / "missing" / "tech.out", format),
                 Exception);
    EXPECT_FALSE(fs::exists(out.Path() / "missing"));

    // Over an existing file, failing part way: the old file stays, no temporary is left.
    const fs::path target = out.Write("tech.out", "the old file");
    {
      TFileSizeLimit full;
      EXPECT_THROW(ExportFolder(*fSession, tech, target, format), Exception);
    }
    EXPECT_EQ(Snapshot(out.Path()),
              (std::map<std::string, std::string>{{"tech.out", "the old file"}}));
  }
}

TEST_F(SiteExchangeTest, TheFormatFollowsTheNameOrTheExtension) {
  const std::tuple<const char*, const char*, TExchangeFormat> cases[] = {
      {"a.OPML", "", TExchangeFormat::Opml},
      {"a.xml", "", TExchangeFormat::Opml},
      {"a.rdf", "", TExchangeFormat::Ocs},
      {"a.qsw", "", TExchangeFormat::Channels},
      {"a.txt", "", TExchangeFormat::Text},
      {"a.txt", "opml", TExchangeFormat::Opml},
      {"a.any", "channels", TExchangeFormat::Channels}};
  for (const auto& [file, name, format] : cases) {
    EXPECT_EQ(ExchangeFormatOf(file, name), format) << file << " " << name;
  }
  EXPECT_THROW(ExchangeFormatOf("a.unknown", ""), Exception);
  EXPECT_THROW(ExchangeFormatOf("a.opml", "mbox"), Exception);
}

} // namespace
} // namespace qs
