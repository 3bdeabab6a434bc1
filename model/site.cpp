// model/site.cpp: channels: their stored sequence, passwords, icons and state texts.
#include "model/site.h"

#include "foundation/base/atomic_file.h"
#include "foundation/base/format.h"
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "foundation/text/html_text.h"
#include "foundation/text/list_format.h"
#include "model/clock.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "model/value_stream_helpers.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace qs {

namespace {

// These four defaults match the member initializers in the header. Reset restores them, and
// WriteSiteProperties leaves out DELETEBY, STOREDAYS, STORENUM or CHARSET while the value still
// equals its default, so a missing key reads back as the same value.
constexpr int32_t kDefaultDeleteBy = 0;
constexpr int32_t kDefaultStoreDays = 10;
constexpr int32_t kDefaultStoreNumber = 50;
constexpr int32_t kDefaultCharset = 1;
// Old PASSWORD values this long or longer were enciphered.
constexpr size_t kOldPasswordCipherLength = 66;

// HostOf is the host part of an address ("http://user@host:80/x" gives "host").
std::string HostOf(const std::string& url) {
  // Without a scheme the address starts at offset 0. For example, "host:80/x" has no "://", so the
  // authority is "host:80" and the port is cut off, giving "host".
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  size_t end = url.find_first_of("/?#", start);
  // When no '/', '?' or '#' follows the authority, npos is passed as the count, so substr takes
  // the rest of the string.
  std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
  // rfind finds the last '@', so a user part that itself contains '@' is dropped whole.
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    authority.erase(0, at + 1);
  }
  const size_t colon = authority.find(':');
  return colon == std::string::npos ? authority : authority.substr(0, colon);
}

// Draws R for the PASSWORD2 layout in the range 0..254. Each thread has its own engine, seeded
// once from random_device, so threads saving at the same time never share engine state.
uint8_t RandomPasswordByte() {
  static thread_local std::mt19937 engine{std::random_device{}()};
  return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 254)(engine));
}

} // namespace

// Writes R, then the four length bytes lowest first, then each password byte XORed with R. For
// example, "ab" with R=0x10 gives 10 02 00 00 00 71 72.
std::string EncodePassword2(const std::string& password, uint8_t random) {
  std::string bytes;
  bytes.push_back(static_cast<char>(random));
  const auto length = static_cast<uint32_t>(password.size());
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<char>((length >> shift) & 0xFF));
  }
  for (const char c : password) {
    bytes.push_back(static_cast<char>(static_cast<uint8_t>(c) ^ random));
  }
  return bytes;
}

std::string EncodePassword2(const std::string& password) {
  return EncodePassword2(password, RandomPasswordByte());
}

// This is the inverse of EncodePassword2. It needs the 5-byte header plus at least N bytes after
// it; any bytes past those N are ignored.
std::optional<std::string> DecodePassword2(const std::string& bytes) {
  if (bytes.size() < 5) {
    return std::nullopt;
  }
  const auto random = static_cast<uint8_t>(bytes[0]);
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i) {
    length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[1 + i])) << (8 * i);
  }
  // bytes.size() is at least 5 here, so the subtraction cannot wrap. A declared length that runs
  // past the end gives nullopt instead of reading beyond the bytes.
  if (length > bytes.size() - 5) {
    return std::nullopt;
  }
  std::string password(length, '\0');
  for (uint32_t i = 0; i < length; ++i) {
    password[i] = static_cast<char>(static_cast<uint8_t>(bytes[5 + i]) ^ random);
  }
  return password;
}

// For example, a 65-character value is returned unchanged, while a 66-character value gives an
// empty password.
std::string DecodeOldPassword(const std::string& text) {
  return text.size() < kOldPasswordCipherLength ? text : std::string();
}

// --- TSiteIcon -----------------------------------------------------------------------------

std::string TSiteIcon::IconFileName(const std::string& siteUrl) const {
  std::lock_guard guard(fLock);
  if (!IconUrl.empty()) {
    return "Favicons/" + fSite.Guid.ToString() + ".ico";
  }
  return "Favicons/" + HostOf(siteUrl) + ".ico";
}

std::string TSiteIcon::DefaultIconUrl(const std::string& siteUrl) const {
  std::lock_guard guard(fLock);
  if (!IconUrl.empty()) {
    return IconUrl;
  }
  const size_t scheme = siteUrl.find("://");
  const std::string prefix = scheme == std::string::npos ? "http" : siteUrl.substr(0, scheme);
  return prefix + "://" + HostOf(siteUrl) + "/favicon.ico";
}

bool TSiteIcon::LoadFromFile(const std::string& path) {
  // The file is read before the lock is taken, so disk reading does not hold up other users of the
  // icon.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (in) {
    bytes << in.rdbuf();
  }
  std::lock_guard guard(fLock);
  // Every load resets the cached image index, so GetImageIndex adds the new bytes to the image
  // list again.
  fImageIndex = 0;
  // A file that cannot be opened clears the icon and returns false. An empty file reads without
  // error but also returns false, because the data is empty.
  if (!in || in.bad()) {
    fIconData.clear();
    return false;
  }
  fIconData = bytes.str();
  return !fIconData.empty();
}

// IconData copies the bytes under the lock, so the write itself runs without holding it.
void TSiteIcon::SaveToFile(const std::string& path) const {
  // Replaced whole: the channels of one host read the file while it is refreshed.
  WriteFileAtomically(path, IconData(), {.CreateFolders = true});
}

int TSiteIcon::GetImageIndex(IImageList* images) {
  // The option is checked on every call, so turning it on also hides icons that were already
  // added.
  if (ModelOptions()->DoNotDownloadFavicon) {
    return -1;
  }
  std::lock_guard guard(fLock);
  if (fIconData.empty()) {
    return -1;
  }
  // Zero means the icon has not been added yet. Later calls return the cached index and do not add
  // the icon again.
  if (fImageIndex == 0) {
    fImageIndex = images != nullptr ? images->AddIcon(fIconData) : -1;
    // An index of 0 would look the same as "not yet added", and values below -1 are not valid.
    // Both are stored as -1, which stops retries until SetIconData, LoadFromFile or Clear resets
    // the index.
    if (fImageIndex == 0 || fImageIndex < -1) {
      fImageIndex = -1;
    }
  }
  return fImageIndex;
}

void TSiteIcon::Clear() {
  std::lock_guard guard(fLock);
  fIconData.clear();
  fImageIndex = 0;
}

std::string TSiteIcon::IconData() const {
  std::lock_guard guard(fLock);
  return fIconData;
}

// Resetting the index to 0 makes the next GetImageIndex add the new bytes.
void TSiteIcon::SetIconData(std::string data) {
  std::lock_guard guard(fLock);
  fIconData = std::move(data);
  fImageIndex = 0;
}

// --- TSite ---------------------------------------------------------------------------------

TSite::TSite() = default;

// Calls the base Reset first, then returns every channel field to the value a missing key reads
// as. The icon's stored fields are cleared, but its loaded bytes and image index are kept.
void TSite::Reset() {
  TNodeItem::Reset();
  Url.clear();
  LastModified.clear();
  ETag.clear();
  Published.clear();
  Logon = false;
  User.clear();
  Password.clear();
  Title.clear();
  Link.clear();
  Description.clear();
  Language.clear();
  Category.clear();
  WebMaster.clear();
  ManagingEditor.clear();
  Copyright.clear();
  ChannelGenerator.clear();
  Docs.clear();
  ImageLink.clear();
  ImageUrl.clear();
  ImageTitle.clear();
  ImageDesc.clear();
  DeleteNews = false;
  // DeleteBy, StoreDays and StoreNumber read as their defaults when their keys are absent.
  DeleteBy = kDefaultDeleteBy;
  StoreDays = kDefaultStoreDays;
  StoreNumber = kDefaultStoreNumber;
  DeleteReadOnly = false;
  AutoRead = false;
  AutoReadDays = 0;
  // fEncoding is cleared directly rather than through SetEncoding, so EncodingChanged is not
  // called.
  fEncoding.clear();
  Charset = kDefaultCharset;
  ServerResponse = false;
  UseRtl = false;
  LangId = 0;
  Post = false;
  fIcon.IconUrl.clear();
  fIcon.LastChecked = 0;
  fIcon.ETag.clear();
  fIcon.LastModified.clear();
}

// The order of the writes below is the stored sequence. The password is written only as PASSWORD2
// and only when it is non-empty; it gets a fresh random byte each time, so the same password gives
// different bytes on every save.
void TSite::WriteSiteProperties(TQSWriter& writer) const {
  writer.WriteTextProp("URL", Url);
  writer.WriteTextProp("SLASTMODIFIED", LastModified);
  writer.WriteTextProp("ETAG", ETag);
  writer.WriteTextProp("PUBLISHED", Published);
  writer.WriteBoolProp("LOGON", Logon);
  writer.WriteTextProp("USER", User);
  if (!Password.empty()) {
    writer.WriteBytesProp("PASSWORD2", EncodePassword2(Password));
  }
  writer.WriteTextProp("TITLE", Title);
  writer.WriteTextProp("LINK", Link);
  writer.WriteTextProp("DESC", Description);
  writer.WriteTextProp("LANG", Language);
  writer.WriteTextProp("WEBMASTER", WebMaster);
  writer.WriteTextProp("MANAGINGEDITOR", ManagingEditor);
  writer.WriteTextProp("CATEGORY", Category);
  writer.WriteTextProp("COPYRIGHT", Copyright);
  writer.WriteTextProp("CHANNELGENERATOR", ChannelGenerator);
  writer.WriteTextProp("DOCS", Docs);
  writer.WriteTextProp("IMGLINK", ImageLink);
  writer.WriteTextProp("IMGURL", ImageUrl);
  writer.WriteTextProp("IMGTITLE", ImageTitle);
  writer.WriteTextProp("IMGDESC", ImageDesc);
  writer.WriteBoolProp("DELETENEWS", DeleteNews);
  writer.WriteBoolProp("DELETEREADNEWS", DeleteReadOnly);
  // The retention values are written whenever they differ from what an absent key reads
  // as, so that a 0 chosen by the user survives a save and reload.
  if (DeleteBy != kDefaultDeleteBy) {
    WriteIntAlways(writer, "DELETEBY", DeleteBy);
  }
  if (StoreDays != kDefaultStoreDays) {
    WriteIntAlways(writer, "STOREDAYS", StoreDays);
  }
  if (StoreNumber != kDefaultStoreNumber) {
    WriteIntAlways(writer, "STORENUM", StoreNumber);
  }
  writer.WriteBoolProp("AUTOREAD", AutoRead);
  writer.WriteIntProp("AUTOREADDAYS", AutoReadDays);
  writer.WriteTextProp("ENCODING", fEncoding);
  writer.WriteBoolProp("SERVERRESPONSE", ServerResponse);
  if (Charset != kDefaultCharset) {
    WriteIntAlways(writer, "CHARSET", Charset);
  }
  writer.WriteBoolProp("USERTL", UseRtl);
  writer.WriteIntProp("LANGID", LangId);
  writer.WriteBoolProp("POST", Post);
  // The icon's check time and validators are stored with the channel, so after a reload they still
  // record when and against what the icon was last checked.
  writer.WriteFloatProp("ICONLASTCHECKED", fIcon.LastChecked);
  writer.WriteTextProp("ICONURL", fIcon.IconUrl);
  writer.WriteTextProp("ICONETAG", fIcon.ETag);
  writer.WriteTextProp("ICONLASTMOD", fIcon.LastModified);
}

// The site sequence is written before the node sequence. The full flag is not used by the site
// part.
void TSite::WriteProperties(TQSWriter& writer, bool) const {
  WriteSiteProperties(writer);
  WriteNodeProperties(writer);
}

// After the base stamps, this writes the validators and the icon check time as bare idents and
// values instead of through the Prop writers.
void TSite::WriteStamps(TQSWriter& writer) const {
  TNodeItem::WriteStamps(writer);
  writer.WriteIdent("SLASTMODIFIED");
  writer.WriteUtf8(LastModified);
  writer.WriteIdent("ETAG");
  writer.WriteUtf8(ETag);
  writer.WriteIdent("ICONLASTCHECKED");
  writer.WriteFloat(fIcon.LastChecked);
}

// Returns true only when the name belongs to the site sequence and its value has been read. For
// any other name nothing is read, so ReadProperty can pass the name on to TNodeItem.
bool TSite::ReadSiteProperty(const std::string& name, TQSReader& reader) {
  std::string* text = nullptr;
  bool* flag = nullptr;
  int32_t* number = nullptr;
  if (name == "URL") {
    Url = reader.ReadUtf8();
    // The icon file name depends on the URL, so the cached icon is loaded as soon as the URL is
    // known. Without a data folder no icon is loaded.
    if (!Roots().DataFolder().empty()) {
      const auto path = std::filesystem::path(Roots().DataFolder()) / fIcon.IconFileName(Url);
      fIcon.LoadFromFile(path.string());
    }
    return true;
  }
  if (name == "PASSWORD2") {
    // Bytes that do not hold a whole password give an empty password instead of failing the read.
    Password = DecodePassword2(reader.ReadBytes()).value_or(std::string());
    return true;
  }
  if (name == "PASSWORD") {
    // Both PASSWORD2 and PASSWORD set Password, so whichever key comes later in the stream wins.
    Password = DecodeOldPassword(reader.ReadUtf8());
    return true;
  }
  if (name == "ENCODING") {
    fEncoding = reader.ReadUtf8();
    return true;
  }
  if (name == "ICONLASTCHECKED") {
    fIcon.LastChecked = reader.ReadFloat();
    return true;
  }
  // The remaining names only pick a target field. The single read below then reads the value as
  // the type of that field.
  if (name == "SLASTMODIFIED")
    text = &LastModified;
  else if (name == "ETAG")
    text = &ETag;
  else if (name == "PUBLISHED")
    text = &Published;
  else if (name == "LOGON")
    flag = &Logon;
  else if (name == "USER")
    text = &User;
  else if (name == "TITLE")
    text = &Title;
  else if (name == "LINK")
    text = &Link;
  else if (name == "DESC")
    text = &Description;
  else if (name == "LANG")
    text = &Language;
  else if (name == "WEBMASTER")
    text = &WebMaster;
  else if (name == "MANAGINGEDITOR")
    text = &ManagingEditor;
  else if (name == "CATEGORY")
    text = &Category;
  else if (name == "COPYRIGHT")
    text = &Copyright;
  else if (name == "CHANNELGENERATOR")
    text = &ChannelGenerator;
  else if (name == "DOCS")
    text = &Docs;
  else if (name == "IMGLINK")
    text = &ImageLink;
  else if (name == "IMGURL")
    text = &ImageUrl;
  else if (name == "IMGTITLE")
    text = &ImageTitle;
  else if (name == "IMGDESC")
    text = &ImageDesc;
  else if (name == "DELETENEWS")
    flag = &DeleteNews;
  else if (name == "DELETEREADNEWS")
    flag = &DeleteReadOnly;
  else if (name == "DELETEBY")
    number = &DeleteBy;
  else if (name == "STOREDAYS")
    number = &StoreDays;
  else if (name == "STORENUM")
    number = &StoreNumber;
  else if (name == "AUTOREAD")
    flag = &AutoRead;
  else if (name == "AUTOREADDAYS")
    number = &AutoReadDays;
  else if (name == "SERVERRESPONSE")
    flag = &ServerResponse;
  else if (name == "CHARSET")
    number = &Charset;
  else if (name == "USERTL")
    flag = &UseRtl;
  else if (name == "LANGID")
    number = &LangId;
  else if (name == "POST")
    flag = &Post;
  else if (name == "ICONURL")
    text = &fIcon.IconUrl;
  else if (name == "ICONETAG")
    text = &fIcon.ETag;
  else if (name == "ICONLASTMOD")
    text = &fIcon.LastModified;
  if (text != nullptr) {
    *text = reader.ReadUtf8();
  } else if (flag != nullptr) {
    *flag = reader.ReadBoolean();
  } else if (number != nullptr) {
    *number = reader.ReadInteger();
  } else {
    // For an unknown name, nothing has been read from the reader.
    return false;
  }
  return true;
}

bool TSite::ReadProperty(const std::string& name, TQSReader& reader, bool full) {
  // Because of short-circuit evaluation, the base reader only sees names the site did not claim.
  return ReadSiteProperty(name, reader) || TNodeItem::ReadProperty(name, reader, full);
}

void TSite::StartUpdate(INotifier* notifier) {
  // A channel that is marked NoUpdate or already updating is left alone and keeps its server log.
  // Otherwise the previous fetch's log is cleared before the base update starts.
  if (NoUpdate || IsUpdating()) {
    return;
  }
  ClearServerLog();
  TNodeItem::StartUpdate(notifier);
}

void TSite::ClearContent() {
  // The stored validators are cleared together with the content they describe.
  LastModified.clear();
  ETag.clear();
  TNodeItem::ClearContent();
}

int TSite::MatchDegree(const TNodeItem& other) const {
  const auto* site = dynamic_cast<const TSite*>(&other);
  // Another TSite with the same Url passes 160 as the extra degree, and anything else passes 0.
  // MatchDegreeWith decides how this combines with 128.
  return MatchDegreeWith(other, site != nullptr && site->Url == Url ? 160 : 0, 128);
}

void TSite::AssignFrom(const TNodeItem& source, bool keepLocal) {
  // After the base copy, this part copies only Title, Url and Link from another channel.
  // Credentials, retention and icon fields are left as they were.
  TNodeItem::AssignFrom(source, keepLocal);
  if (const auto* site = dynamic_cast<const TSite*>(&source)) {
    Title = site->Title;
    Url = site->Url;
    Link = site->Link;
  }
}

bool TSite::CanAccept(const TDropObject& object) const {
  // Any drop that carries a node is accepted.
  return object.Node != nullptr;
}

int TSite::GetImageIndex(IImageList* images, int frame) {
  const int icon = fIcon.GetImageIndex(images);
  // The base image is used when no icon is available or an update is running, unless frame is -1,
  // in which case the icon index is returned as it is, even -1. For example, icon 5 while idle
  // gives 5, but icon 5 while updating with frame 0 gives the base image.
  if ((icon < 1 || UpdateState() != TUpdateState::Idle) && frame != -1) {
    return TNodeItem::GetImageIndex(images, frame);
  }
  return icon;
}

std::string TSite::ContentTitle() const {
  return Title.empty() ? Name : Title;
}

std::string TSite::GetStateText() const {
  // While an update runs, the base text is shown.
  if (UpdateState() != TUpdateState::Idle) {
    return TNodeItem::GetStateText();
  }
  const TUpdateSchedule& schedule = EffectiveSchedule();
  const auto options = ModelOptions();
  // The interval comes from the effective schedule, but the last-check time is always this node's
  // own Schedule. For example, a last check of 100.0 with an interval of 0.5 shows the next fetch
  // at 100.5.
  if (schedule.Check && !options->OfflineMode && !options->DisableAutomaticChecking) {
    return "Next fetch: " +
           FormatListDate(Schedule.LastChecked + schedule.CheckInterval, ModelNow());
  }
  // A last check at or after the current time, or one that never happened, gives an empty text.
  if (Schedule.LastChecked > 0 && Schedule.LastChecked < ModelNow()) {
    return "Last fetch: " + FormatListDate(Schedule.LastChecked, ModelNow());
  }
  return {};
}

// The default does nothing. An override runs while the old encoding is still stored.
void TSite::EncodingChanged(const std::string&, const std::string&) {}

void TSite::SetEncoding(const std::string& name) {
  // Setting the same name again does nothing and does not call EncodingChanged.
  if (name == fEncoding) {
    return;
  }
  EncodingChanged(fEncoding, name);
  fEncoding = name;
}

void TSite::AppendLog(std::initializer_list<std::string_view> parts) {
  // The flag is read without the lock. The parts of one call are appended in order under fLogLock,
  // so concurrent calls do not interleave within a single call.
  if (!ServerResponse) {
    return;
  }
  std::lock_guard guard(fLogLock);
  for (std::string_view part : parts) {
    fServerLog += part;
  }
}

std::string TSite::TitleAsName() const {
  return TrimmedHtmlText(Title);
}

std::string TSite::ServerLog() const {
  std::lock_guard guard(fLogLock);
  return fServerLog;
}

void TSite::ClearServerLog() {
  std::lock_guard guard(fLogLock);
  fServerLog.clear();
}

} // namespace qs
