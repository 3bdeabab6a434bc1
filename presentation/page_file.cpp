// presentation/page_file.cpp: creating, writing and renewing page files, and writing a content
// as a page.
#include "presentation/page_file.h"

#include "foundation/base/exception.h"
#include "foundation/text/text_file.h"
#include "presentation/content.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

namespace qs {

namespace fs = std::filesystem;

namespace {

// Together with kNames this bounds Write at 10 attempts on each of 10 names, so the writer runs at
// most 100 times before the last failure is raised again.
constexpr int kAttemptsPerName = 10;
constexpr int kNames = 10;
constexpr const char* kHomePage = "https://quillstream.org/";

// CreateUniqueFile makes a new file "fraXXXXXX.html" with mode 0600 (O_EXCL: an existing
// file, or a link planted under that name, is never opened).
fs::path CreateUniqueFile(const fs::path& folder) {
  std::string pattern = (folder / "fraXXXXXX.html").string();
  // mkstemps replaces the six X's and keeps the last 5 characters, ".html", as they are; it
  // rewrites pattern in place, so on success pattern holds the name of the file it created.
  const int handle = mkstemps(pattern.data(), 5);
  if (handle < 0) {
    throw Exception("Can't create a page file in " + folder.string() + ": " + std::strerror(errno));
  }
  // Only the name is needed, so the handle is closed at once; the empty file stays on disk and
  // writers open it again by its path.
  close(handle);
  return pattern;
}

// Each char goes through unsigned char because std::tolower is undefined for negative values other
// than EOF.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

} // namespace

TPageFile::TPageFile(fs::path folder)
    : fFolder(std::move(folder)), fPath(CreateUniqueFile(fFolder)) {}

TPageFile::~TPageFile() {
  std::error_code error;
  // The error_code overload keeps the destructor from throwing when the file is already gone or
  // cannot be removed.
  fs::remove(fPath, error);
}

void TPageFile::Renew() {
  // The new file is created before the old one is removed, so if creation throws, fPath still
  // names a file that exists and the object stays usable.
  fs::path renewed = CreateUniqueFile(fFolder);
  std::error_code error;
  fs::remove(fPath, error);
  fPath = std::move(renewed);
}

void TPageFile::Write(const std::function<void(const fs::path&)>& writer) {
  // name counts the names tried and attempt the tries on the current name; success on name 3,
  // attempt 4 means 2 renewals and 24 writer calls. Only exceptions derived from std::exception
  // are retried, and a throw from Renew ends the loop with that exception.
  for (int name = 1;; ++name) {
    for (int attempt = 1; attempt <= kAttemptsPerName; ++attempt) {
      try {
        writer(fPath);
        return;
      } catch (const std::exception&) {
        // Every failure but the hundredth is swallowed; only the last one is rethrown.
        if (name == kNames && attempt == kAttemptsPerName) {
          throw;
        }
      }
    }
    std::this_thread::yield();
    Renew();
  }
}

bool IsPageFileName(const std::string& name) {
  // 14 is 3 for "fra", 6 random characters and 5 for ".html": "fraA1b2C3.html" passes, and a
  // 13-character name fails before any letter is checked.
  return name.size() == 14 && name.starts_with("fra") && name.ends_with(".html") &&
         std::all_of(name.begin() + 3, name.end() - 5,
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

TPageTarget WriteContentPage(TContent& content, const fs::path& styleSheet, TPageFile& page) {
  // None and Address return without touching the page file; every other kind gives PageFile, even
  // a Document that rendered nothing.
  switch (content.Kind()) {
  case TContentKind::None:
    return TPageTarget::StartPage;
  case TContentKind::Address:
    return TPageTarget::Address;
  case TContentKind::StoredPage:
    // content is captured by reference, so PageText is read again on every retry.
    page.Write([&content](const fs::path& file) { WriteFileText(file, content.PageText(), true); });
    break;
  case TContentKind::Html:
    page.Write([&content](const fs::path& file) { WriteFileUnicode(file, content.HtmlText()); });
    break;
  case TContentKind::Document:
    // Without a sheet file nothing is rendered and the page file keeps what it held.
    if (const std::optional<std::string> html = content.RenderPage(styleSheet)) {
      // html is captured by reference; it lives until the end of the if statement, which outlasts
      // the whole Write call.
      page.Write([&html](const fs::path& file) { WriteFileText(file, *html, true); });
    }
    break;
  }
  return TPageTarget::PageFile;
}

void SaveContent(TContent& content, const fs::path& styleSheet, const fs::path& file) {
  // Unlike WriteContentPage, this writes straight to the chosen file with no retries and no page
  // file.
  switch (content.Kind()) {
  case TContentKind::None:
    WriteFileText(file, "", true);
    return;
  case TContentKind::Address:
    // The shortcut uses CRLF line endings; an address X gives "[InternetShortcut]\r\nURL=X\r\n".
    WriteFileText(file, "[InternetShortcut]\r\nURL=" + content.PageText() + "\r\n", true);
    return;
  case TContentKind::StoredPage:
    WriteFileText(file, content.PageText(), true);
    return;
  case TContentKind::Html:
    WriteFileUnicode(file, content.HtmlText());
    return;
  case TContentKind::Document:
    // A document that renders nothing still gives a file, an empty one.
    WriteFileText(file, content.RenderPage(styleSheet).value_or(std::string()), true);
    return;
  }
}

fs::path ChooseStyleSheet(const fs::path& stylesFolder, const std::string& nodeStyle,
                          const std::string& globalStyle) {
  std::error_code error;
  // The node's style is tried first, then the global one. Errors from is_regular_file are kept in
  // error and count as "not a file".
  for (const std::string* name : {&nodeStyle, &globalStyle}) {
    // A style is a file name inside the styles folder, never a path leading elsewhere.
    if (name->empty() || fs::path(*name).filename() != fs::path(*name)) {
      continue;
    }
    const fs::path file = stylesFolder / *name;
    if (fs::is_regular_file(file, error)) {
      return file;
    }
  }
  return {};
}

std::vector<std::string> ViewStyles(const fs::path& stylesFolder) {
  std::vector<std::string> styles;
  std::error_code error;
  // With the error_code overload, a missing or unreadable folder gives an empty range and so an
  // empty list.
  for (const auto& entry : fs::directory_iterator(stylesFolder, error)) {
    // The extension is lowered before the comparison, so "A.QSXSL" is listed too.
    if (entry.is_regular_file(error) && Lower(entry.path().extension().string()) == ".qsxsl") {
      styles.push_back(entry.path().filename().string());
    }
  }
  // The sort compares bytes, so upper-case names come before lower-case ones.
  std::sort(styles.begin(), styles.end());
  return styles;
}

void BuildStartPage(TContent& content) {
  // The document holds a title and one channel with a single item; Title and ImageIndex are set on
  // the content itself after the document is built.
  const TXmlNode root = content.StartDocument("clear");
  content.AddElement(root, "title", "Quillstream");
  const TXmlNode channel = content.AddElement(root, "channel");
  content.AddElement(channel, "title", "Quillstream");
  content.AddElement(channel, "qs:name", "Quillstream");
  content.AddElement(channel, "description", "News Aggregator");
  content.AddElement(channel, "link", kHomePage);
  const TXmlNode item = content.AddElement(channel, "item");
  content.AddElement(item, "title", "Quillstream");
  content.AddElement(item, "description", "News Aggregator");
  content.AddElement(item, "link", kHomePage);
  content.Title = "Quillstream";
  content.ImageIndex = -1;
}

} // namespace qs
