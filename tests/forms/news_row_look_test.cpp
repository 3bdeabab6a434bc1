// Tests of what rows look like beyond their texts: the script of a channel's character set
// number and the picture of the Attachments cell.
#include "forms/news_row_look.h"

#include "model/model_options.h"
#include "model/news_item.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qs {
namespace {

// The table expects 0 and 238 both to give Latin. Numbers it does not list, such as 1, 255,
// negatives and 100000, fall back to Any rather than failing.
TEST(NewsRowLookTest, CharsetNumbersNameTheirScripts) {
  const struct {
    int32_t Charset;
    TScript Expected;
  } cases[] = {
      {1, TScript::Any},        {0, TScript::Latin},    {238, TScript::Latin},
      {204, TScript::Cyrillic}, {177, TScript::Hebrew}, {178, TScript::Arabic},
      {128, TScript::Japanese}, {130, TScript::Korean}, {136, TScript::TraditionalChinese},
      {2, TScript::Symbol},     {255, TScript::Any},    {-7, TScript::Any},
      {100000, TScript::Any},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharsetScript(c.Charset), c.Expected) << c.Charset;
  }
}

// FindDownload ignores the news GUID and looks only in ByUrl, so a case's download state follows
// from the attachment address alone.
class Downloads : public IAttachmentDownloads {
public:
  std::optional<TAttachmentDownload> FindDownload(std::string_view url,
                                                  const TGuid& /*newsGuid*/) const override {
    const auto found = ByUrl.find(std::string(url));
    return found != ByUrl.end() ? std::optional(found->second) : std::nullopt;
  }
  std::map<std::string, TAttachmentDownload> ByUrl;
};

// The picture is kNoAttachmentPicture without attachments. It is kPlainAttachmentPicture when no
// address matches the mask or has an extension. Otherwise a podcast outranks a document: pdf plus
// mp3 gives 3, not 0. Download state shifts the number: a downloading pdf gives 1 and a downloaded
// mp3 gives 5.
TEST(NewsRowLookTest, AttachmentPictureFollowsTheMasksAndDownloads) {
  Downloads downloads;
  downloads.ByUrl["http://e/done.mp3"] = {.Downloaded = true};
  downloads.ByUrl["http://e/busy.pdf"] = {.Downloading = true};
  const struct {
    const char* Name;
    const char* Mask;
    std::vector<std::string> Urls;
    int Expected;
  } cases[] = {
      {"none", "*", {}, kNoAttachmentPicture},
      {"outside the mask", "pdf", {"http://e/a.zip"}, kPlainAttachmentPicture},
      {"no extension at all", "*", {"http://e/download"}, kPlainAttachmentPicture},
      {"an enclosure", "*", {"http://e/a.pdf"}, 0},
      {"a podcast", "*", {"http://e/a.mp3"}, 3},
      {"a podcast and a document", "pdf;mp3", {"http://e/a.pdf", "http://e/b.mp3"}, 3},
      {"a document downloading", "*", {"http://e/busy.pdf"}, 1},
      {"a podcast downloaded", "*", {"http://e/done.mp3"}, 5},
  };
  for (const auto& c : cases) {
    TModelOptions options;
    options.AttachmentExtMask = c.Mask;
    SetModelOptions(options);
    TNewsItem item;
    for (const std::string& url : c.Urls) {
      item.Attachments.push_back({.Url = url});
    }
    EXPECT_EQ(AttachmentPicture(item, {&downloads, nullptr}), c.Expected) << c.Name;
  }
  SetModelOptions(TModelOptions{});
}

// Only the ReadToggler cell's command depends on Unread. Cells without a command return null,
// which is mapped to "(none)" so both sides can be compared and printed.
TEST(NewsRowLookTest, ClicksOnPictureCellsRunTheirCommands) {
  using S = TNewsSection;
  const struct {
    S Section;
    bool Unread;
    const char* Expected;
  } cases[] = {
      {S::Flag, false, "actToggleFlagging"},
      {S::Watch, true, "actToggleWatch"},
      {S::Content, false, "actToggleDownloadLater"},
      {S::Attachments, false, "actToggleSaveAttachments"},
      {S::ReadToggler, true, "actNewsMarkAsRead"},
      {S::ReadToggler, false, "actNewsMarkAsUnread"},
      {S::Headline, true, nullptr},
      {S::Modified, true, nullptr},
  };
  for (const auto& c : cases) {
    const char* command = CellClickCommand(c.Section, c.Unread);
    EXPECT_EQ(command == nullptr ? std::string("(none)") : std::string(command),
              c.Expected == nullptr ? std::string("(none)") : std::string(c.Expected))
        << static_cast<int>(c.Section);
  }
}

} // namespace
} // namespace qs
