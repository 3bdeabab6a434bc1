// model/kept_channel.cpp: the channel that keeps the stored values of a kind not built yet,
// and the registration of those kinds' idents.
#include "model/kept_channel.h"

#include "foundation/base/exception.h"
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/node_factory.h"

#include <charconv>
#include <map>
#include <optional>
#include <utility>

namespace qs {
namespace {

// TNamedValues are the named values of one written object, in order, each with its bytes
// (the value alone, without the name).
using TNamedValues = std::vector<std::pair<std::string, std::string>>;

// SplitNamedValues takes the properties a writer wrote (names and values, no List) apart.
TNamedValues SplitNamedValues(const std::string& properties) {
  std::string list;
  list.reserve(properties.size() + 2);
  list += static_cast<char>(TQSValueType::List);
  list += properties;
  list += static_cast<char>(TQSValueType::Null);
  TQSReader reader(list);
  TNamedValues values;
  reader.ReadListBegin();
  while (!reader.EndOfList()) {
    std::string name = reader.ReadIdent();
    const size_t begin = reader.Position();
    reader.SkipToNextName();
    values.emplace_back(std::move(name), std::string(reader.Slice(begin, reader.Position())));
  }
  return values;
}

const std::string* Find(const TNamedValues& values, const std::string& name) {
  const std::string* found = nullptr;
  for (const auto& [key, bytes] : values) {
    if (key == name) {
      found = &bytes;
    }
  }
  return found;
}

// SameValue compares two written values; a password's stored form starts with a random
// byte, so passwords are compared by what they hold.
bool SameValue(const std::string& name, const std::string* a, const std::string* b) {
  if (a == nullptr || b == nullptr) {
    return a == b;
  }
  if (name == "PASSWORD2") {
    try {
      TQSReader ra(*a);
      TQSReader rb(*b);
      return DecodePassword2(ra.ReadBytes()) == DecodePassword2(rb.ReadBytes());
    } catch (const Exception&) {
      return false;
    }
  }
  return *a == *b;
}

std::string IdentBytes(const std::string& name) {
  TQSWriter writer;
  writer.WriteIdent(name);
  return writer.Take();
}

} // namespace

TKeptChannel::TKeptChannel(std::string classIdent) : fClassIdent(std::move(classIdent)) {
  NoUpdate = true;
}

void TKeptChannel::Reset() {
  TNewsContainer::Reset();
  fStored.clear();
  fWasRead = true;
}

bool TKeptChannel::ReadProperty(const std::string& name, TQSReader& reader, bool full) {
  const size_t begin = reader.Position();
  reader.SkipToNextName();
  const std::string_view value = reader.Slice(begin, reader.Position());
  fLegacyTexts = reader.LegacyTexts();
  fStored.push_back({name, IdentBytes(name) + std::string(value)});
  TQSReader own(value);
  own.SetLegacyTexts(fLegacyTexts);
  try {
    TNewsContainer::ReadProperty(name, own, full);
  } catch (const Exception&) {
    // A value of this name that the container cannot read: it is kept as stored all the same.
  }
  return true;
}

void TKeptChannel::WriteProperties(TQSWriter& writer, bool full) const {
  // What the model holds now, and what it held when it had just read the stored values: a
  // value that differs between the two was changed through the model.
  TQSWriter nowWriter;
  TNewsContainer::WriteProperties(nowWriter, full);
  const TNamedValues now = SplitNamedValues(nowWriter.Data());
  if (!fWasRead) {
    for (const TStoredValue& stored : fStored) {
      writer.WriteEncoded(stored.Bytes);
    }
    for (const auto& [name, bytes] : now) {
      if (FindStored(name) == nullptr) {
        writer.WriteEncoded(IdentBytes(name) + bytes);
      }
    }
    return;
  }

  TNewsContainer read;
  read.Guid = Guid;
  read.Reset();
  for (const TStoredValue& stored : fStored) {
    TQSReader reader(stored.Bytes);
    reader.SetLegacyTexts(fLegacyTexts);
    try {
      reader.ReadIdent();
      read.ReadProperty(stored.Name, reader, full);
    } catch (const Exception&) {
      // kept as stored (see ReadProperty)
    }
  }
  TQSWriter readWriter;
  read.WriteProperties(readWriter, full);
  const TNamedValues before = SplitNamedValues(readWriter.Data());

  std::map<std::string, bool> storedNames;
  for (const TStoredValue& stored : fStored) {
    storedNames[stored.Name] = true;
    if (!full && stored.Name == "NEWS") {
      continue;
    }
    const std::string* current = Find(now, stored.Name);
    const std::string* previous = Find(before, stored.Name);
    if (SameValue(stored.Name, current, previous)) {
      writer.WriteEncoded(stored.Bytes); // unchanged, or a value the model does not know
    } else if (current != nullptr) {
      writer.WriteEncoded(IdentBytes(stored.Name) + *current);
    }
    // else: the model cleared the value to its default, which is not written
  }
  for (const auto& [name, bytes] : now) {
    if (storedNames.count(name) == 0 && !SameValue(name, &bytes, Find(before, name))) {
      writer.WriteEncoded(IdentBytes(name) + bytes);
    }
  }
}

const TKeptChannel::TStoredValue* TKeptChannel::FindStored(const std::string& name) const {
  for (const TStoredValue& stored : fStored) {
    if (stored.Name == name) {
      return &stored;
    }
  }
  return nullptr;
}

bool TKeptChannel::ReadStored(const std::string& name,
                              const std::function<void(TQSReader&)>& read) const {
  const TStoredValue* stored = FindStored(name);
  if (stored == nullptr) {
    return false;
  }
  TQSReader reader(stored->Bytes);
  reader.SetLegacyTexts(fLegacyTexts);
  reader.ReadIdent();
  read(reader);
  return true;
}

std::vector<std::string> TKeptChannel::StoredNames() const {
  std::vector<std::string> names;
  for (const TStoredValue& stored : fStored) {
    names.push_back(stored.Name);
  }
  return names;
}

void TKeptChannel::SetStoredValue(const std::string& name, const std::string& valueBytes) {
  for (auto it = fStored.begin(); it != fStored.end(); ++it) {
    if (it->Name == name) {
      if (valueBytes.empty()) {
        fStored.erase(it);
      } else {
        it->Bytes = IdentBytes(name) + valueBytes;
      }
      return;
    }
  }
  if (!valueBytes.empty()) {
    // A channel kind's own values come before those of the news container.
    fStored.insert(fStored.begin(), {name, IdentBytes(name) + valueBytes});
  }
}

std::string TKeptChannel::NewsgroupAddress() const {
  if (fClassIdent != "NNTPSite") {
    return {};
  }
  std::string host;
  int32_t port = 119;
  bool ssl = false;
  try {
    if (const TStoredValue* stored = FindStored("HOST")) {
      TQSReader reader(stored->Bytes);
      reader.ReadIdent();
      host = reader.ReadUtf8();
    }
    if (const TStoredValue* stored = FindStored("PORT")) {
      TQSReader reader(stored->Bytes);
      reader.ReadIdent();
      port = reader.ReadInteger();
    }
    if (const TStoredValue* stored = FindStored("USESSL")) {
      TQSReader reader(stored->Bytes);
      reader.ReadIdent();
      ssl = reader.ReadBoolean();
    }
  } catch (const Exception&) {
    return {};
  }
  if (host.empty()) {
    return {};
  }
  return std::string(ssl ? "nntps://" : "nntp://") + host + ":" + std::to_string(port) + "/" + Url;
}

void TKeptChannel::SetNewsgroupAddress(std::string_view address) {
  const size_t schemeEnd = address.find("://");
  if (schemeEnd == std::string_view::npos) {
    return;
  }
  std::string scheme(address.substr(0, schemeEnd));
  for (char& c : scheme) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  if (scheme != "nntp" && scheme != "nntps" && scheme != "news") {
    return;
  }
  std::string_view rest = address.substr(schemeEnd + 3);
  const size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  const std::string_view group =
      slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  std::optional<int32_t> port;
  if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    int32_t value = 0;
    const std::string_view digits = authority.substr(colon + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc() && end == digits.data() + digits.size() && value > 0 &&
        value < 65536) {
      port = value;
    }
  }
  // Written in the order the newsgroup channel writes them: HOST, PORT, USESSL.
  TQSWriter ssl;
  if (scheme == "nntps") {
    ssl.WriteBoolean(true);
  }
  SetStoredValue("USESSL", ssl.Data());
  if (port) {
    TQSWriter portValue;
    if (*port != 119) {
      portValue.WriteInteger(*port);
    }
    SetStoredValue("PORT", portValue.Data());
  }
  TQSWriter hostValue;
  if (!host.empty()) {
    hostValue.WriteUtf8(host);
  }
  SetStoredValue("HOST", hostValue.Data());
  Url = std::string(group);
}

const std::vector<std::string>& KeptChannelIdents() {
  static const std::vector<std::string> idents = {"NNTPSite", "HTTPSite", "WeblogSite",
                                                  "OutgoingSite", "SearchSite"};
  return idents;
}

void RegisterKeptChannelClasses() {
  for (const std::string& ident : KeptChannelIdents()) {
    if (!IsNodeClassRegistered(ident)) {
      RegisterNodeClass(ident, [ident] { return std::make_unique<TKeptChannel>(ident); });
    }
  }
}

} // namespace qs
