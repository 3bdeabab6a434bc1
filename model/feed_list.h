// model/feed_list.h: TFeedList, a news server or directory entry of the wizards' lists.
#pragma once

#include "model/node_item.h"

namespace qs {

class TFeedList : public TNodeItem {
public:
  static constexpr int32_t kDefaultPort = 119;

  TFeedList();
  std::string ClassIdent() const override { return "FeedList"; }

  void Reset() override;
  void WriteProperties(TQSWriter& writer, bool full) const override;
  bool ReadProperty(const std::string& name, TQSReader& reader, bool full) override;

  std::string Title;
  std::string Url;
  int32_t Port = kDefaultPort;
  bool UseSsl = false;
  std::string LastModified;
  std::string ETag;
  std::string Cache; // name of the local cache file
  bool Logon = false;
  std::string User;
  std::string Password;
};

} // namespace qs
