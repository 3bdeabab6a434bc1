// model/feed_list.cpp: the stored form of news-server and directory entries.
#include "model/feed_list.h"

#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/site.h"
#include "model/value_stream_helpers.h"

namespace qs {

TFeedList::TFeedList() = default;

// Clears every stored field and puts the port back to kDefaultPort, after the base node's own
// reset.
void TFeedList::Reset() {
  TNodeItem::Reset();
  Title.clear();
  Url.clear();
  Port = kDefaultPort;
  UseSsl = false;
  LastModified.clear();
  ETag.clear();
  Cache.clear();
  Logon = false;
  User.clear();
  Password.clear();
}

void TFeedList::WriteProperties(TQSWriter& writer, bool) const {
  writer.WriteTextProp("TITLE", Title);
  writer.WriteTextProp("URL", Url);
  // An entry on the default port stores no PORT, so a reader that finds none keeps whatever the
  // field already holds, which the constructor and Reset set to kDefaultPort.
  if (Port != kDefaultPort) {
    WriteIntAlways(writer, "PORT", Port);
  }
  writer.WriteBoolProp("USESSL", UseSsl);
  writer.WriteTextProp("SLASTMODIFIED", LastModified);
  writer.WriteTextProp("ETAG", ETag);
  writer.WriteTextProp("CACHE", Cache);
  writer.WriteBoolProp("LOGON", Logon);
  writer.WriteTextProp("USER", User);
  // PASSWORD2 is written only for a non-empty password, in the byte form EncodePassword2 gives.
  // The old text key PASSWORD is never written, so saving an entry that was read with it stores
  // the password under PASSWORD2.
  if (!Password.empty()) {
    writer.WriteBytesProp("PASSWORD2", EncodePassword2(Password));
  }
  // The node's shared properties are written after the entry's own.
  WriteNodeProperties(writer);
}

bool TFeedList::ReadProperty(const std::string& name, TQSReader& reader, bool full) {
  if (name == "TITLE") {
    Title = reader.ReadUtf8();
  } else if (name == "URL") {
    Url = reader.ReadUtf8();
  } else if (name == "PORT") {
    Port = reader.ReadInteger();
  } else if (name == "USESSL") {
    UseSsl = reader.ReadBoolean();
  } else if (name == "SLASTMODIFIED") {
    LastModified = reader.ReadUtf8();
  } else if (name == "ETAG") {
    ETag = reader.ReadUtf8();
  } else if (name == "CACHE") {
    Cache = reader.ReadUtf8();
  } else if (name == "LOGON") {
    Logon = reader.ReadBoolean();
  } else if (name == "USER") {
    User = reader.ReadUtf8();
  } else if (name == "PASSWORD2") {
    // A PASSWORD2 value that DecodePassword2 cannot decode leaves the password empty rather than
    // failing the read.
    Password = DecodePassword2(reader.ReadBytes()).value_or(std::string());
  } else if (name == "PASSWORD") {
    Password = DecodeOldPassword(reader.ReadUtf8());
  } else {
    // Names this class does not know go to the base node, and its answer is returned.
    return TNodeItem::ReadProperty(name, reader, full);
  }
  return true;
}

} // namespace qs
