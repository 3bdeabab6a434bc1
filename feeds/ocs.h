// feeds/ocs.h: TOCS, one directory of feeds (an OPML outline list, an OCS directory or a
// service list) read into a tree of channels and their feed formats for the user to pick from.
//
// All three kinds are read by LoadDirectory from the raw bytes of a download or a file; the
// reader is chosen from the document element. Element and attribute names are compared
// without regard to case. Texts are UTF-8.
//
//   TOCS directory;
//   if (directory.LoadDirectory(body))          // throws qs::Exception on unusable bytes
//     for (const auto& channel : directory.Channels)
//       for (const auto& format : channel->Formats)
//         Offer(channel->Title, format->About);
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class TOCSChannel;

// TOCSChannelFormat is one feed of a directory entry.
class TOCSChannelFormat {
public:
  explicit TOCSChannelFormat(TOCSChannel& channel) : fChannel(&channel) {}

  // Channel is the entry that owns this format.
  TOCSChannel& Channel() const { return *fChannel; }

  // Selected: the user ticked this feed.
  bool Selected = false;
  std::string Language;
  std::string Format; // a format name ("rss") or a format URI
  std::string UpdatePeriod;
  std::string UpdateFrequency;
  std::string UpdateBase;
  std::string About; // the feed's address

private:
  TOCSChannel* fChannel;
};

// TOCSChannel is one entry of a directory with the feeds offered for it.
class TOCSChannel {
public:
  TOCSChannel() = default;
  TOCSChannel(const TOCSChannel&) = delete;
  TOCSChannel& operator=(const TOCSChannel&) = delete;

  // AddFormat appends a new format owned by this entry and returns it.
  TOCSChannelFormat& AddFormat();

  // Shown: the entry passes the user's search filter.
  bool Shown = true;
  std::vector<std::unique_ptr<TOCSChannelFormat>> Formats;
  std::string Title;
  std::string Creator;
  std::string Description;
  std::string Subject;
  std::string Image;
  std::string About; // the entry's home page
};

// TOCS is one directory document.
class TOCS {
public:
  TOCS() = default;
  TOCS(const TOCS&) = delete;
  TOCS& operator=(const TOCS&) = delete;

  // LoadDirectory reads a directory from the raw bytes of a document, replacing what was
  // read before. True for an OPML document, an OCS directory (RDF) or a service list; false,
  // with no channels, for an empty text or a well-formed document of another kind (a feed).
  // Broken XML is repaired as for feeds (FixupCount counts the repairs); bytes that cannot be
  // read raise qs::Exception with the loader's message.
  bool LoadDirectory(std::string_view text);

  // AddChannel appends a new entry and returns it.
  TOCSChannel& AddChannel();
  // Clear forgets the entries, the descriptive texts and the repair count.
  void Clear();

  std::string Title;
  std::string Creator;
  std::string Description;
  std::string About; // the directory's own link
  int FixupCount = 0;
  std::vector<std::unique_ptr<TOCSChannel>> Channels;
};

} // namespace qs
