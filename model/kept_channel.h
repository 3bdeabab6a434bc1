// model/kept_channel.h: TKeptChannel, a channel of a kind this program cannot run yet
// (newsgroups, watched web pages, weblog accounts, outgoing and search channels), loaded so
// that nothing stored about it is lost.
//
// A kept channel reads what it knows (name, address, dates, news) like any news container
// and keeps, besides, every stored value exactly as it was read: its name, its bytes and its
// place in the order. Writing it back gives the stored values byte for byte; only a value
// the user changed through the model (a rename, an item marked read) is written anew, in its
// old place, and a value the model newly set is added at the end. It never updates itself
// (NoUpdate), so the scheduler passes it over. The ident it was stored under is written back.
//
//   stored value (one per named value of the node file, in stored order)
//   -------------------------------------------------------------------
//   Name    the value's name ("NAME", "HOST", "RANGE", ...)
//   Bytes   the Ident of the name followed by the value's bytes as read
#pragma once

#include "model/news_container.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class TQSReader;

class TKeptChannel : public TNewsContainer {
public:
  explicit TKeptChannel(std::string classIdent);

  std::string ClassIdent() const override { return fClassIdent; }

  void Reset() override;
  // WriteProperties writes the stored values in their order (see above); without full, the
  // news is left out as for every container.
  void WriteProperties(TQSWriter& writer, bool full) const override;
  // ReadProperty keeps the value as stored, then lets the news container read it (a value
  // the container cannot read is only kept).
  bool ReadProperty(const std::string& name, TQSReader& reader, bool full) override;

  // NewsgroupAddress is a newsgroup channel's address as "nntp[s]://host:port/group" (from
  // its HOST, PORT, USESSL and URL); empty for other kinds or when it has no host.
  std::string NewsgroupAddress() const;
  // SetNewsgroupAddress takes an "nntp://" or "nntps://" address apart into HOST, PORT (only
  // when the address names one), USESSL and the group in URL.
  void SetNewsgroupAddress(std::string_view address);

  // ReadStored calls read with a reader placed on the stored value of name (the value
  // alone, its texts read as the file held them); false, without calling read, when no
  // value of that name is stored. The stored value stays as it is.
  bool ReadStored(const std::string& name, const std::function<void(TQSReader&)>& read) const;

  // StoredNames lists the names of the stored values in their order (for tests and
  // diagnostics).
  std::vector<std::string> StoredNames() const;

private:
  struct TStoredValue {
    std::string Name;
    std::string Bytes; // Ident of the name, then the value as stored
  };

  // SetStoredValue replaces the stored value of name (or adds it before the values of the
  // news container) with bytes written by write; an empty write removes it.
  void SetStoredValue(const std::string& name, const std::string& valueBytes);
  const TStoredValue* FindStored(const std::string& name) const;

  std::string fClassIdent;
  std::vector<TStoredValue> fStored;
  // fWasRead: the values came from a file (Reset ran before reading them); a channel made
  // here (an imported outline) writes everything the model holds.
  bool fWasRead = false;
  // fLegacyTexts: the values were read as the 8-bit texts of an old file.
  bool fLegacyTexts = false;
};

// RegisterKeptChannelClasses makes the node factory load every stored ident of a channel
// kind not built yet ("NNTPSite", "HTTPSite", "WeblogSite", "OutgoingSite", "SearchSite") as
// a TKeptChannel. An ident some class has registered already keeps that class, so calling
// this after a channel kind registered itself does not hide it.
void RegisterKeptChannelClasses();

// KeptChannelIdents are the idents RegisterKeptChannelClasses registers.
const std::vector<std::string>& KeptChannelIdents();

} // namespace qs
