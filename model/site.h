// model/site.h: TSite, a channel (an address with credentials, channel metadata, retention
// rules and an icon), and TSiteIcon, the channel's icon.
//
// Passwords are stored as PASSWORD2, a Binary value:
//
//   offset  size  meaning
//   0       1     R, a random byte 0..254
//   1       4     N, the password length, little-endian
//   5       N     the password bytes, each combined with R by exclusive or
//
// Older files hold PASSWORD, a text: shorter than 66 characters it is the password in clear;
// longer values were enciphered with a key this program does not have and are read as lost.
#pragma once

#include "model/node_item.h"

#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qs {

class TSite;

class TSiteIcon {
public:
  explicit TSiteIcon(TSite& site) : fSite(site) {}

  // IconFileName: "Favicons/" + the site's GUID + ".ico" when a custom address is set,
  // else "Favicons/" + the host of siteUrl + ".ico" (relative to the data folder).
  std::string IconFileName(const std::string& siteUrl) const;
  // DefaultIconUrl: the custom address, else scheme://host/favicon.ico of siteUrl.
  std::string DefaultIconUrl(const std::string& siteUrl) const;
  // LoadFromFile reads the icon bytes; false (and no icon) when the file cannot be read.
  bool LoadFromFile(const std::string& path);
  // SaveToFile writes the icon bytes; raises an Exception when it cannot.
  void SaveToFile(const std::string& path) const;
  // GetImageIndex adds the icon to the image list once: -1 when icons are off, none is
  // loaded or adding failed (a failure is not retried).
  int GetImageIndex(IImageList* images);
  void Clear();

  std::string IconData() const;
  void SetIconData(std::string data);

  // Stored with the site: ICONURL, ICONLASTCHECKED, ICONETAG, ICONLASTMOD.
  std::string IconUrl;
  TDateTime LastChecked = 0;
  std::string ETag;
  std::string LastModified;

private:
  TSite& fSite;
  mutable std::mutex fLock;
  std::string fIconData;
  int fImageIndex = 0; // 0 not yet added, -1 failed
};

class TSite : public TNodeItem {
public:
  TSite();

  std::string ClassIdent() const override { return "Site"; }

  void Reset() override;
  void WriteProperties(TQSWriter& writer, bool full) const override;
  bool ReadProperty(const std::string& name, TQSReader& reader, bool full) override;
  // WriteStamps adds the validators (SLASTMODIFIED, ETAG) and ICONLASTCHECKED.
  void WriteStamps(TQSWriter& writer) const override;
  void StartUpdate(INotifier* notifier) override;
  void ClearContent() override;
  int MatchDegree(const TNodeItem& other) const override;
  void AssignFrom(const TNodeItem& source, bool keepLocal) override;
  bool CanAccept(const TDropObject& object) const override;
  int GetImageIndex(IImageList* images, int frame) override;
  std::string GetStateText() const override;
  // ContentTitle is the channel's Title, or its Name when it has none.
  std::string ContentTitle() const override;
  // TitleAsName is the Title as a channel name: feeds deliver titles as HTML ("Tom &amp;
  // Jerry"), names are plain text shown as they stand.
  std::string TitleAsName() const;

  // EncodingChanged is called before the channel's forced encoding changes.
  virtual void EncodingChanged(const std::string& oldName, const std::string& newName);
  void SetEncoding(const std::string& name);
  const std::string& Encoding() const { return fEncoding; }
  // AppendLog adds to the server log while ServerResponse is on; the parts are joined only
  // then (a whole feed body is one of them).
  void AppendLog(std::initializer_list<std::string_view> parts);
  void AppendLog(std::string_view text) { AppendLog({text}); }
  std::string ServerLog() const;
  void ClearServerLog();

  TSiteIcon& Icon() { return fIcon; }
  const TSiteIcon& Icon() const { return fIcon; }

  std::string Url;
  std::string LastModified;
  std::string ETag;
  std::string Published;
  bool Logon = false;
  std::string User;
  std::string Password;
  std::string Title;
  std::string Link;
  std::string Description;
  std::string Language;
  std::string Category;
  std::string WebMaster;
  std::string ManagingEditor;
  std::string Copyright;
  std::string ChannelGenerator;
  std::string Docs;
  std::string ImageLink, ImageUrl, ImageTitle, ImageDesc;
  bool DeleteNews = false;
  int32_t DeleteBy = 0;
  bool DeleteReadOnly = false;
  int32_t StoreDays = 10;
  int32_t StoreNumber = 50;
  bool AutoRead = false;
  int32_t AutoReadDays = 0;
  int32_t Charset = 1;
  bool ServerResponse = false;
  bool UseRtl = false;
  int32_t LangId = 0;
  bool Post = false;

protected:
  // WriteSiteProperties writes the TSite sequence (without the TNodeItem one).
  void WriteSiteProperties(TQSWriter& writer) const;
  // ReadSiteProperty reads a name of the TSite sequence.
  bool ReadSiteProperty(const std::string& name, TQSReader& reader);

private:
  std::string fEncoding;
  mutable std::mutex fLogLock;
  std::string fServerLog;
  TSiteIcon fIcon{*this};
};

// EncodePassword2 and DecodePassword2 convert a password to and from its PASSWORD2 bytes;
// the random byte is given so that the layout can be checked. DecodePassword2 is nullopt
// for bytes that do not hold a whole password.
std::string EncodePassword2(const std::string& password, uint8_t random);
// EncodePassword2 with a fresh random byte (what is written to files).
std::string EncodePassword2(const std::string& password);
std::optional<std::string> DecodePassword2(const std::string& bytes);
// DecodeOldPassword reads a PASSWORD text: the clear password when shorter than 66
// characters, otherwise empty (the enciphered form cannot be read back).
std::string DecodeOldPassword(const std::string& text);

} // namespace qs
