// Tests of OPML import and export with the newsgroup and web page kinds as the program has
// them today: their outlines become kept channels (model/kept_channel.h), not empty folders,
// keep their addresses through a node file, and come back out of a full export. A test
// program of its own, since the other OPML tests register stand-ins for these kinds.
#include "feeds/opml.h"

#include "foundation/filer/qs_writer.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/kept_channel.h"
#include "model/model_roots.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace qs {
namespace {

class OpmlKeptKindsTest : public ::testing::Test {
protected:
  void SetUp() override {
    BuildRoots();
    SetModelClock(&fClock);
  }
  void TearDown() override { SetModelClock(nullptr); }

  TFixedClock fClock{45000.25};
};

std::string Document(const std::string& outlines) {
  return "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body>" + outlines + "</body></opml>";
}

TKeptChannel& KeptChild(TFolder& folder, size_t index) {
  auto* kept = dynamic_cast<TKeptChannel*>(folder.Children().At(index));
  if (kept == nullptr) {
    throw std::runtime_error("child " + std::to_string(index) + " is not a kept channel");
  }
  return *kept;
}

// NodeFileCopy is the channel as read back from the node file it would be saved as.
std::unique_ptr<TKeptChannel> NodeFileCopy(const TKeptChannel& channel) {
  TQSWriter writer;
  writer.WriteListBegin();
  channel.WriteProperties(writer, true);
  writer.WriteListEnd();
  auto copy = std::make_unique<TKeptChannel>(channel.ClassIdent());
  copy->ReadNodeFileBytes(writer.Data(), true);
  return copy;
}

TEST_F(OpmlKeptKindsTest, NewsgroupAndPageOutlinesImportAsKeptChannels) {
  const std::string opml = Document(
      "<outline text=\"Usenet and pages\">"
      "<outline type=\"nntp\" text=\"comp.lang.c\" "
      "nntpUrl=\"news://news.example.org/comp.lang.c\"/>"
      "<outline type=\"web\" text=\"Watched page\" htmlUrl=\"http://watched.example/p.html\"/>"
      "</outline>");
  TFolder target;
  const TOpmlImportResult result = ImportOpmlText(target, opml, "kinds.opml");
  EXPECT_EQ(result.Folders, 1);
  EXPECT_EQ(result.Channels, 2);
  EXPECT_EQ(result.Skipped, 0);

  ASSERT_EQ(target.Children().Count(), 1u);
  auto* folder = dynamic_cast<TFolder*>(target.Children().At(0));
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(folder->Children().Count(), 2u);

  TKeptChannel& newsgroup = KeptChild(*folder, 0);
  EXPECT_EQ(newsgroup.ClassIdent(), "NNTPSite");
  EXPECT_EQ(newsgroup.Name, "comp.lang.c");
  EXPECT_EQ(newsgroup.Title, "comp.lang.c");
  EXPECT_EQ(newsgroup.Url, "comp.lang.c");
  EXPECT_EQ(newsgroup.NewsgroupAddress(), "nntp://news.example.org:119/comp.lang.c");
  EXPECT_TRUE(newsgroup.NoUpdate);
  EXPECT_EQ(newsgroup.AddDate, fClock.Now());

  TKeptChannel& page = KeptChild(*folder, 1);
  EXPECT_EQ(page.ClassIdent(), "HTTPSite");
  EXPECT_EQ(page.Name, "Watched page");
  EXPECT_EQ(page.Title, "Watched page");
  EXPECT_EQ(page.Url, "http://watched.example/p.html");
  EXPECT_EQ(page.NewsgroupAddress(), "");
  EXPECT_TRUE(page.NoUpdate);

  // What the import made survives the channels' node files.
  for (size_t i = 0; i < 2; ++i) {
    const TKeptChannel& imported = KeptChild(*folder, i);
    SCOPED_TRACE(imported.ClassIdent());
    const std::unique_ptr<TKeptChannel> copy = NodeFileCopy(imported);
    EXPECT_EQ(copy->Name, imported.Name);
    EXPECT_EQ(copy->Title, imported.Title);
    EXPECT_EQ(copy->Url, imported.Url);
    EXPECT_EQ(copy->NewsgroupAddress(), imported.NewsgroupAddress());
    EXPECT_EQ(copy->AddDate, imported.AddDate);
  }
}

TEST_F(OpmlKeptKindsTest, NewsgroupAddressesComeBackOutOfAFullExport) {
  struct Case {
    const char* imported;
    const char* exported; // the address the kept channel gives, with scheme and port
  };
  const Case cases[] = {
      {"news://news.example.org/comp.lang.c", "nntp://news.example.org:119/comp.lang.c"},
      {"nntp://news.example.org:119/de.test", "nntp://news.example.org:119/de.test"},
      {"nntps://secure.example:563/alt.test", "nntps://secure.example:563/alt.test"},
      {"nntp://reader@host.example:8119/misc.test", "nntp://host.example:8119/misc.test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imported);
    TFolder target;
    ImportOpmlText(
        target,
        Document(std::string("<outline type=\"nntp\" text=\"g\" nntpUrl=\"") + c.imported + "\"/>"),
        "groups.opml");
    ASSERT_EQ(target.Children().Count(), 1u);
    const std::unique_ptr<TKeptChannel> saved = NodeFileCopy(KeptChild(target, 0));
    EXPECT_EQ(saved->NewsgroupAddress(), c.exported);

    TFolder holder;
    holder.Children().Add(NodeFileCopy(KeptChild(target, 0)));
    const std::string exported = WriteOpml(holder, true);
    EXPECT_NE(exported.find(std::string("nntpUrl=\"") + c.exported + "\""), std::string::npos)
        << exported;
    EXPECT_EQ(WriteOpml(holder, false).find("nntp"), std::string::npos);
  }
}

} // namespace
} // namespace qs
