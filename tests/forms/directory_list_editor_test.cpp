// Tests of the "Directories" window's logic: which entries are refused, and what adding,
// editing and removing do to the list and to an entry's cached copy.
#include "forms/directory_list_editor.h"

#include "model/feed_list.h"
#include "model/folder.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(DirectoryListEditorTest, EntriesRefusedWithTheirMessage) {
  struct TCase {
    TDirectoryEntry Entry;
    const char* Refusal;
  };
  const std::vector<TCase> cases = {
      {{"Roll", "http://example.org/roll.opml"}, ""},
      {{"Roll", " https://example.org/x.ocs "}, ""},
      {{"Roll", "file:///home/jo/feeds.opml"}, ""},
      {{"  ", "http://example.org/roll.opml"}, TDirectoryListEditor::kNoTitle},
      {{"Roll", ""}, TDirectoryListEditor::kBadAddress},
      {{"Roll", "example.org/roll.opml"}, TDirectoryListEditor::kBadAddress},
      {{"Roll", "gopher://example.org/"}, TDirectoryListEditor::kBadAddress},
      {{"Roll", "ftp://example.org/roll.opml"}, TDirectoryListEditor::kBadAddress},
      {{"Roll", "file://"}, TDirectoryListEditor::kBadAddress},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ValidateDirectoryEntry(c.Entry), c.Refusal) << c.Entry.Title << " " << c.Entry.Url;
  }
}

TEST(DirectoryListEditorTest, AddEditRemove) {
  TFolder list;
  TDirectoryListEditor editor(list);
  // A refused add leaves the list untouched, so Changed still reports false afterwards.
  EXPECT_EQ(editor.Add({"", "http://a.example/"}), TDirectoryListEditor::kNoTitle);
  EXPECT_FALSE(editor.Changed());
  // The entry fields are title, address, logon flag, user and password; title and address come
  // back trimmed of surrounding spaces.
  EXPECT_EQ(editor.Add({" A ", " http://a.example/a.opml ", true, "jo", "pw"}), "");
  EXPECT_EQ(editor.Add({"B", "http://b.example/b.opml", false, "ignored", "ignored"}), "");
  EXPECT_TRUE(editor.Changed());
  ASSERT_EQ(editor.Entries().size(), 2u);
  // A is a reference into the editor's own list, so the edits below are seen through it, and
  // Remove later hands back this same object.
  TFeedList& a = *editor.Entries()[0];
  EXPECT_EQ(a.Title, "A");
  EXPECT_EQ(a.Url, "http://a.example/a.opml");
  EXPECT_TRUE(a.Logon);
  EXPECT_EQ(a.Password, "pw");
  EXPECT_FALSE(a.Guid.IsNull());
  // Without logon no credentials are kept.
  EXPECT_EQ(editor.Entries()[1]->User, "");

  // A new title keeps the cached copy; a new address forgets it.
  a.Cache = "<opml/>";
  a.ETag = "\"1\"";
  // Keeping the address while changing the title leaves the cached copy in place.
  EXPECT_EQ(editor.Edit(0, {"A2", "http://a.example/a.opml", true, "jo", "pw"}), "");
  EXPECT_EQ(a.Cache, "<opml/>");
  // Leaving the logon fields out clears Logon, and the changed address empties both Cache and
  // ETag.
  EXPECT_EQ(editor.Edit(0, {"A2", "http://a.example/new.opml"}), "");
  EXPECT_EQ(a.Cache, "");
  EXPECT_EQ(a.ETag, "");
  EXPECT_FALSE(a.Logon);
  // A refused edit changes nothing, so the title stays at the previous edit's "A2".
  EXPECT_EQ(editor.Edit(0, {"A3", "nonsense"}), TDirectoryListEditor::kBadAddress);
  EXPECT_EQ(a.Title, "A2");

  // Remove hands the node back to the caller as a unique_ptr, and the remaining entry shifts to
  // index 0.
  const std::unique_ptr<TNodeItem> removed = editor.Remove(0);
  EXPECT_EQ(removed.get(), &a);
  ASSERT_EQ(editor.Entries().size(), 1u);
  EXPECT_EQ(editor.Entries()[0]->Title, "B");
}

} // namespace
} // namespace qs
