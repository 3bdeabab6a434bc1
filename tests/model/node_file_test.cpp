// Tests of the stored forms: node files of channels with their news, the password and
// retention values, old keys, damaged and truncated files, and tree lists with unknown kinds.
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/feed_list.h"
#include "model/model_roots.h"
#include "model/node_factory.h"
#include "tests/model/model_test_support.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qs {
namespace {

using test::MakeItem;

class NodeFileTest : public ::testing::Test {
protected:
  // Each test gets a fresh temporary data folder, so node files land under its "Feeds" subfolder
  // and never collide between tests.
  void SetUp() override { BuildRoots().SetDataFolder(fDir.Path().string()); }

  // FilledChannel is a channel with settings off their defaults and a few threaded items.
  static std::unique_ptr<TNewsContainer> FilledChannel() {
    // Every setting is off its default, so the reload can prove each one is written. The retention
    // zeros check that an explicit 0 survives. The reply is added before its parent, and
    // Thread(*parent) links them.
    auto channel = std::make_unique<TNewsContainer>();
    channel->Name = "Fünf Feeds";
    channel->Url = "http://example.org/feed";
    channel->User = "me";
    channel->Password = "s3cret";
    channel->StoreDays = 0;
    channel->StoreNumber = 0;
    channel->Charset = 0;
    channel->InheritSchedule = true;
    channel->Actions.ShowPopup = true;
    channel->Actions.ColorGroup = "Red";
    channel->Schedule.Ttl = 30;
    channel->News().SetNumberGenerator(3);
    auto parent = MakeItem("<p@x>", "Parent", "http://example.org/1");
    parent->Id = 1;
    parent->Created = 45000.25;
    TNewsAttachment attachment;
    attachment.Url = "http://example.org/a.mp3";
    attachment.MimeType = "audio/mpeg";
    attachment.Size = 1234;
    parent->Attachments.push_back(attachment);
    parent->Categories.push_back({"7", "Tech", "http://dom", "", true});
    auto reply = MakeItem("<r@x>", "Reply", "http://example.org/2");
    reply->Id = 2;
    reply->References = "<p@x>";
    reply->SetFlags(news_flag::kUnread | news_flag::kFlagged);
    channel->News().Add(reply);
    channel->News().Add(parent);
    channel->News().Thread(*parent);
    return channel;
  }

  // Serializes a node's properties inside one list, as in its file, so two nodes can be compared
  // byte for byte.
  static std::string Bytes(const TNodeItem& node) {
    TQSWriter writer;
    writer.WriteListBegin();
    node.WriteProperties(writer, true);
    writer.WriteListEnd();
    return writer.Take();
  }

  test::TempDir fDir;
};

TEST_F(NodeFileTest, ChannelWithNewsSurvivesASaveAndReload) {
  auto channel = FilledChannel();
  channel->SetModified(true);
  // Saving clears Modified and writes under FileName in "Feeds". No file named after the GUID with
  // ".qst" appears.
  channel->SaveNodeFile(true);
  EXPECT_FALSE(channel->Modified());
  EXPECT_TRUE(std::filesystem::exists(fDir.Path() / "Feeds" / channel->FileName));
  EXPECT_FALSE(
      std::filesystem::exists(fDir.Path() / "Feeds" / (channel->Guid.ToString() + ".qst")));

  TNewsContainer loaded;
  loaded.FileName = channel->FileName;
  loaded.LoadNodeFile(true);
  EXPECT_EQ(loaded.Name, "Fünf Feeds");
  EXPECT_EQ(loaded.Password, "s3cret");
  // A retention value of 0 chosen by the user is kept (an absent key would read as 10).
  EXPECT_EQ(loaded.StoreDays, 0);
  EXPECT_EQ(loaded.StoreNumber, 0);
  EXPECT_EQ(loaded.Charset, 0);
  EXPECT_TRUE(loaded.InheritSchedule);
  EXPECT_EQ(loaded.Actions, channel->Actions);
  EXPECT_EQ(loaded.Schedule, channel->Schedule);
  EXPECT_EQ(loaded.News().NumberGenerator(), 3);
  ASSERT_EQ(loaded.News().Count(), 2u);
  auto reply = loaded.News().At(0);
  auto parent = loaded.News().At(1);
  // The load restores the reply's link to its parent from the stored data.
  EXPECT_EQ(reply->Parent(), parent.get());
  EXPECT_EQ(reply->Flags(), news_flag::kUnread | news_flag::kFlagged);
  ASSERT_EQ(parent->Attachments.size(), 1u);
  // Attachment and item GUIDs are stored rather than regenerated on load.
  EXPECT_EQ(parent->Attachments[0].Guid, channel->News().At(1)->Attachments[0].Guid);
  EXPECT_EQ(parent->Attachments[0].Size, 1234);
  ASSERT_EQ(parent->Categories.size(), 1u);
  EXPECT_TRUE(parent->Categories[0].Primary);
  EXPECT_EQ(parent->Created, 45000.25);
  EXPECT_EQ(parent->Guid, channel->News().At(1)->Guid);

  // Written again, the file is the same byte for byte, apart from the password's random
  // byte: compare with the password left out.
  channel->Password.clear();
  loaded.Password.clear();
  EXPECT_EQ(Bytes(loaded), Bytes(*channel));
}

// A node moved to the deleted root keeps its file while the program runs. The file is deleted only
// the next time the roots are built.
TEST_F(NodeFileTest, DeletedNodesLoseTheirFilesWhenTheRootsAreBuiltAgain) {
  TNodeItem* channel = Roots().Channels().Children().Add(FilledChannel());
  channel->SaveNodeFile(true);
  const std::filesystem::path file = fDir.Path() / "Feeds" / channel->FileName;
  ASSERT_TRUE(std::filesystem::exists(file));
  Roots().MoveToDeleted(*channel);
  EXPECT_TRUE(std::filesystem::exists(file)) << "kept while the program runs";
  BuildRoots(); // the next data folder opened
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(NodeFileTest, DefaultsTakeNoBytesAndRetentionZeroIsWritten) {
  TSite site;
  site.StoreDays = 0;
  const std::string bytes = Bytes(site);
  // Ident "STOREDAYS" followed by Int8 0.
  EXPECT_NE(bytes.find(std::string("\x07\x09STOREDAYS\x02\x00", 13)), std::string::npos);
  EXPECT_EQ(bytes.find("STORENUM"), std::string::npos);
  EXPECT_EQ(bytes.find("CHARSET"), std::string::npos);
  EXPECT_EQ(bytes.find("PASSWORD"), std::string::npos);
  // The actions are always written, as an empty list when nothing is chosen.
  EXPECT_NE(bytes.find(std::string("\x07\x07"
                                   "ACTIONS\x01\x00",
                                   11)),
            std::string::npos);
  // The global column layout GUID is always written as braced text, zeros when null.
  EXPECT_NE(bytes.find("{00000000-0000-0000-0000-000000000000}"), std::string::npos);
}

// EncodePassword2 produces a fixed layout for a given text and key byte. Non-ASCII text survives
// the round trip. Malformed or too-short values decode to nullopt rather than throwing.
// DecodeOldPassword returns clear text as it is, but yields an empty string for the 66-character
// input.
TEST(PasswordTest, Password2LayoutAndOldClearPasswords) {
  EXPECT_EQ(EncodePassword2("ab", 0x21), std::string("\x21\x02\x00\x00\x00\x40\x43", 7));
  EXPECT_EQ(DecodePassword2(EncodePassword2("pässword", 7)), "pässword");
  EXPECT_EQ(DecodePassword2(std::string("\x21\x09\x00\x00\x00\x40", 6)), std::nullopt);
  EXPECT_EQ(DecodePassword2("\x21"), std::nullopt);
  EXPECT_EQ(DecodeOldPassword("clear"), "clear");
  EXPECT_EQ(DecodeOldPassword(std::string(66, 'A')), "");
}

// ItemList writes one news list by hand, the way older or foreign files may hold it.
std::string NodeWithItems(const std::function<void(TQSWriter&)>& items,
                          const std::function<void(TQSWriter&)>& after = {}) {
  // The layout is the NEWS ident with a list of item lists, then any further properties given by
  // after, all inside one outer list.
  TQSWriter writer;
  writer.WriteListBegin();
  writer.WriteIdent("NEWS");
  writer.WriteListBegin();
  items(writer);
  writer.WriteListEnd();
  if (after) {
    after(writer);
  }
  writer.WriteListEnd();
  return writer.Take();
}

// Reads the way a node file is read: Reset, then ReadProperty for each name. SkipToNextName passes
// over values that ReadProperty did not consume.
void ReadInto(TNewsContainer& channel, const std::string& bytes) {
  TQSReader reader(bytes);
  channel.Reset();
  reader.ReadListBegin();
  while (!reader.EndOfList()) {
    const std::string name = reader.ReadIdent();
    channel.ReadProperty(name, reader, true);
    reader.SkipToNextName();
  }
  reader.ReadListEnd();
}

// Several old or unknown keys meet in one item. SUBJECT becomes a category, and ENCODING "default"
// reads as empty. A PARENT with no matching Id leaves no parent. The unknown FUTUREKEY, nested
// list included, is skipped, so the later TITLE is still read.
TEST(NewsListFileTest, OldKeysUnknownKeysAndDanglingParents) {
  const std::string bytes = NodeWithItems([](TQSWriter& w) {
    w.WriteListBegin();
    w.WriteIntProp("ID", 5);
    w.WriteIntProp("PARENT", 99); // no item has Id 99
    w.WriteTextProp("SUBJECT", "Old subject");
    w.WriteTextProp("ENCODING", "default");
    w.WriteFloatProp("PUBDATE", 1234.5);
    w.WriteIdent("FUTUREKEY");
    w.WriteListBegin();
    w.WriteTextProp("NESTED", "x");
    w.WriteListEnd();
    w.WriteTextProp("TITLE", "Kept");
    w.WriteListEnd();
  });
  TNewsContainer channel;
  ReadInto(channel, bytes);
  ASSERT_EQ(channel.News().Count(), 1u);
  const auto item = channel.News().At(0);
  EXPECT_EQ(item->Parent(), nullptr);
  ASSERT_EQ(item->Categories.size(), 1u);
  EXPECT_EQ(item->Categories[0].Name, "Old subject");
  EXPECT_EQ(item->Encoding, "");
  EXPECT_EQ(item->Title, "Kept");
  EXPECT_EQ(item->Owner(), &channel.News());
}

// An ID whose value is not a number stops the news list at that item. The two items before it stay
// and the item after it is lost. NAME, written after the list, is still read.
TEST(NewsListFileTest, ABrokenItemEndsTheListButKeepsWhatCameBefore) {
  const std::string bytes = NodeWithItems(
      [](TQSWriter& w) {
        for (const char* title : {"First", "Second"}) {
          w.WriteListBegin();
          w.WriteTextProp("TITLE", title);
          w.WriteListEnd();
        }
        w.WriteListBegin();
        w.WriteIdent("ID");
        w.WriteUtf8("not a number");
        w.WriteListEnd();
        w.WriteListBegin();
        w.WriteTextProp("TITLE", "After the broken one");
        w.WriteListEnd();
      },
      [](TQSWriter& w) { w.WriteTextProp("NAME", "Still read"); });
  TNewsContainer channel;
  ReadInto(channel, bytes);
  ASSERT_EQ(channel.News().Count(), 2u);
  EXPECT_EQ(channel.News().At(1)->Title, "Second");
  EXPECT_EQ(channel.Name, "Still read");
}

TEST_F(NodeFileTest, TruncatedOrHostileNodeFilesFailCleanly) {
  auto channel = FilledChannel();
  const std::string good = Bytes(*channel);
  auto load = [&](const std::string& bytes) {
    TNewsContainer target;
    target.ReadNodeFileBytes(bytes, true);
  };
  for (size_t length = 0; length < good.size(); ++length) {
    // Every cut of the valid bytes, down to zero length, must throw EReadError rather than yield a
    // partial node.
    EXPECT_THROW(load(good.substr(0, length)), EReadError) << "cut at " << length;
  }
  // A length of 0xFFFFFFFF anywhere must be refused before anything is allocated; the file
  // may then fail to read or read differently, but never read out of bounds.
  for (size_t at = 0; at + 4 <= good.size(); ++at) {
    std::string hostile = good;
    hostile.replace(at, 4, "\xFF\xFF\xFF\xFF");
    try {
      load(hostile);
    } catch (const Exception&) {
    }
  }
  // The same through a file on disk.
  fDir.Write("Feeds/damaged.qsn", good.substr(0, good.size() / 2));
  TNewsContainer target;
  target.FileName = "damaged.qsn";
  EXPECT_THROW(target.LoadNodeFile(true), EReadError);
}

// With no prompt set, a missing file throws. With a prompt, Retry asks again and Ignore returns
// normally, so the prompt is called 2 times. Abort throws EStorageAbort.
TEST_F(NodeFileTest, AMissingNodeFileGoesToTheStoragePrompt) {
  TSite site;
  site.FileName = "missing.qsn";
  EXPECT_THROW(site.LoadNodeFile(true), Exception);
  int asked = 0;
  Roots().SetStoragePrompt([&](const std::string& message, const std::string& path) {
    ++asked;
    EXPECT_NE(message.find("missing.qsn"), std::string::npos);
    EXPECT_NE(path.find("missing.qsn"), std::string::npos);
    return asked == 1 ? TStorageAnswer::Retry : TStorageAnswer::Ignore;
  });
  site.LoadNodeFile(true);
  EXPECT_EQ(asked, 2);
  Roots().SetStoragePrompt(
      [](const std::string&, const std::string&) { return TStorageAnswer::Abort; });
  EXPECT_THROW(site.LoadNodeFile(true), EStorageAbort);
}

// The unknown kind "Gadget" is skipped along with its whole subtree, the feed list included. The
// reader still reaches the end. The site after it keeps its name and GUID.
TEST_F(NodeFileTest, TreeListsSkipKindsTheProgramDoesNotKnow) {
  TFolder root;
  root.Name = "Root";
  auto* folder = root.Children().Add(std::make_unique<TFolder>());
  folder->Name = "Sub";
  auto* feeds = folder->Children().Add(std::make_unique<TFeedList>());
  feeds->Port = 0;
  feeds->Url = "news.example.org";
  auto* site = root.Children().Add(std::make_unique<TSite>());
  site->Name = "Last";

  TQSWriter writer;
  root.WriteNode(writer, false, true);
  std::string bytes = writer.Take();
  // Rename the stored kind of the folder to one this program has never heard of.
  const size_t at = bytes.find(std::string("\x07\x06"
                                           "Folder",
                                           8));
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 8,
                std::string("\x07\x06"
                            "Gadget",
                            8));

  TFolder loaded;
  TQSReader reader(bytes);
  loaded.ReadNode(reader, true);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(loaded.Name, "Root");
  ASSERT_EQ(loaded.Children().Count(), 1u);
  EXPECT_EQ(loaded.Children().At(0)->Name, "Last");
  EXPECT_EQ(loaded.Children().At(0)->Guid, site->Guid);

  // Unchanged, the whole tree reads back, the feed list's port 0 included.
  TQSWriter again;
  // Written with the first flag set, the tree reads back with both children and the nested feed
  // list. The feed list's port 0 and URL survive.
  root.WriteNode(again, true, true);
  TFolder inlined;
  TQSReader inlineReader(again.Data());
  inlined.ReadNode(inlineReader, true);
  ASSERT_EQ(inlined.Children().Count(), 2u);
  auto* readFolder = dynamic_cast<TFolder*>(inlined.Children().At(0));
  ASSERT_NE(readFolder, nullptr);
  auto* readFeeds = dynamic_cast<TFeedList*>(readFolder->Children().At(0));
  ASSERT_NE(readFeeds, nullptr);
  EXPECT_EQ(readFeeds->Port, 0);
  EXPECT_EQ(readFeeds->Url, "news.example.org");
}

} // namespace
} // namespace qs
