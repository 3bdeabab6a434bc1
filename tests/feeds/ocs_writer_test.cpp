// Tests of the OCS export: a folder's feed channels written as an OCS directory and read
// back by the directory reader.
#include "feeds/ocs_writer.h"

#include "feeds/news_feed_site.h"
#include "feeds/ocs.h"
#include "foundation/base/exception.h"
#include "model/folder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

// The folder holds one feed directly and a subfolder with a second feed beside a plain site; the
// export is expected to write both feeds as one flat list of entries in tree order and leave the
// plain site out.
TEST(DirectoryOcsWriterTest, FeedsOfANestedFolderReadBackAsEntries) {
  TFolder folder;
  folder.Name = "Reading & more";
  auto first = std::make_unique<TNewsFeedSite>();
  first->Name = "Wire <daily>";
  first->Title = "ignored, the name is written";
  first->Description = "Stories";
  first->ImageUrl = "http://wire.example/logo.png";
  first->Link = "http://wire.example/";
  first->Language = "en-gb";
  first->Url = "http://wire.example/rss?a=1&b=2";
  folder.Children().Add(std::move(first));
  auto inner = std::make_unique<TFolder>();
  inner->Name = "Inner";
  auto second = std::make_unique<TNewsFeedSite>();
  second->Name = "Caf\xC3\xA9";
  second->Url = "http://cafe.example/atom";
  inner->Children().Add(std::move(second));
  auto plainSite = std::make_unique<TSite>(); // not a feed channel
  plainSite->Url = "http://not.example/";
  inner->Children().Add(std::move(plainSite));
  folder.Children().Add(std::move(inner));

  test::TempDir temp;
  const auto file = temp.Path() / "folder.ocs";
  // ExportOcs writes to the file path, and the reader then loads the text read back from that
  // file, so the file write is covered as well as the format.
  ExportOcs(folder, file);
  TOCS directory;
  ASSERT_TRUE(directory.LoadDirectory(test::TempDir::Read(file)));
  EXPECT_EQ(directory.Title, "Reading & more");
  // Two entries: the nested feed joins the same flat list, and the plain TSite adds none.
  ASSERT_EQ(directory.Channels.size(), 2u);

  const TOCSChannel& wire = *directory.Channels[0];
  EXPECT_EQ(wire.Title, "Wire <daily>");
  EXPECT_EQ(wire.Description, "Stories");
  EXPECT_EQ(wire.Image, "http://wire.example/logo.png");
  // The feed's Link becomes the entry's About, while its Url becomes the About of the entry's
  // single format.
  EXPECT_EQ(wire.About, "http://wire.example/");
  ASSERT_EQ(wire.Formats.size(), 1u);
  EXPECT_EQ(wire.Formats[0]->Language, "en-gb");
  // No field set on the feed holds this URI, so the writer supplies the format itself.
  EXPECT_EQ(wire.Formats[0]->Format, "http://my.netscape.com/rdf/simple/0.9/");
  EXPECT_EQ(wire.Formats[0]->About, "http://wire.example/rss?a=1&b=2");

  const TOCSChannel& cafe = *directory.Channels[1];
  EXPECT_EQ(cafe.Title, "Caf\xC3\xA9");
  // The second feed sets no Link, so its entry's About is empty while its format still carries the
  // Url.
  EXPECT_EQ(cafe.About, "");
  ASSERT_EQ(cafe.Formats.size(), 1u);
  EXPECT_EQ(cafe.Formats[0]->About, "http://cafe.example/atom");
}

// Fields lists every text of a directory, its entries and their formats in order.
std::vector<std::string> Fields(const TOCS& d) {
  // Directory texts come first, then each channel's six texts followed by the six texts of each of
  // its formats, so two lists compare equal only when every field matches at the same position.
  std::vector<std::string> fields = {d.Title, d.Creator, d.Description, d.About};
  for (const auto& c : d.Channels) {
    fields.insert(fields.end(),
                  {c->Title, c->Creator, c->Subject, c->Description, c->Image, c->About});
    for (const auto& f : c->Formats)
      fields.insert(fields.end(), {f->Language, f->Format, f->UpdatePeriod, f->UpdateFrequency,
                                   f->UpdateBase, f->About});
  }
  return fields;
}

// Every field gets a distinct value, so a field that is dropped or written under another field's
// name changes an element of the Fields list.
TEST(DirectoryOcsWriterTest, EveryFieldOfADirectoryIsWritten) {
  TOCS source;
  source.Title = "T";
  source.Creator = "C";
  source.Description = "D";
  source.About = "http://dir.example/";
  TOCSChannel& channel = source.AddChannel();
  channel.Title = "ct";
  channel.Creator = "cc";
  channel.Subject = "cs";
  channel.Description = "cd";
  channel.Image = "ci";
  channel.About = "ca";
  TOCSChannelFormat& format = channel.AddFormat();
  format.Language = "fl";
  format.Format = "ff";
  format.UpdatePeriod = "daily";
  format.UpdateFrequency = "3";
  format.UpdateBase = "fb";
  format.About = "fa";

  TOCS copy;
  // WriteOcs returns the text in memory, and LoadDirectory reads it back without a file.
  ASSERT_TRUE(copy.LoadDirectory(WriteOcs(source)));
  EXPECT_EQ(Fields(copy), Fields(source));
}

} // namespace
} // namespace qs
