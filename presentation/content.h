// presentation/content.h: TContent, what a browser frame shows, and the content document that
// nodes and items write for the style sheets.
//
// A content is nothing (kind 0), a web address (1), a stored web page (2), ready HTML (3) or
// the content document (4): an XML document in the program's own namespace,
//
//   <content xmlns:qs="http://quillstream.org/content/1.0/" generator="Quillstream"
//            version="0.1" type="channel|newsitem|clear">
//     <channel type="Site" guid="{...}"> ... <item guid="{...}"> ... </item></channel>
//   </content>
//
// Nodes fill it through TNodeItem::WriteXML and TNewsContainer::WriteNewsXML with the
// building helpers below. Transform renders the document with a view style sheet, after
// the pre-transformations the sheet names (qs:applyxslt elements, run depth first).
//
// Threads: a content belongs to one thread at a time.
#pragma once

#include "foundation/base/date_time.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_stylesheet.h"
#include "model/item_attachments.h"
#include "presentation/style_sheet_cache.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qs {

class TNewsItem;
class TSite;

// kContentNamespace is the program's own namespace of the content document (prefix "qs").
inline constexpr std::string_view kContentNamespace = "http://quillstream.org/content/1.0/";

enum class TContentKind { None = 0, Address = 1, StoredPage = 2, Html = 3, Document = 4 };

// IColorGroups gives the colour of a named colour group (labels given to items).
class IColorGroups {
public:
  virtual ~IColorGroups() = default;
  // GroupColor is the group's colour as 0x00BBGGRR; nullopt when no group has that name.
  virtual std::optional<uint32_t> GroupColor(std::string_view name) const = 0;
};

// TContentEnvironment is what building and transforming consult beyond the model. Every
// member may be left empty.
struct TContentEnvironment {
  TAttachmentServices Attachments;
  const IColorGroups* ColorGroups = nullptr;
  // Locale is the ICU locale name of the date texts (empty: the user's locale).
  std::string Locale;
  // StylesFolder holds the sheets named by pre-transformations (empty: "Templates/Styles"
  // of the program data folder).
  std::filesystem::path StylesFolder;
  // Parameters are given to every sheet of a transformation, the pre-transformations
  // included (the folders, colours and now-playing values of the rendering layer).
  TXslParameters Parameters;
  // SheetCache keeps the compiled sheets between transformations (null: each transformation
  // compiles its sheets anew).
  std::shared_ptr<TStyleSheetCache> SheetCache;
  // ShowError shows a message box with caption and text; it must not wait for the user
  // on the calling thread. Without it, messages are only put into the page.
  std::function<void(const std::string& caption, const std::string& message)> ShowError;
};

class TContent {
public:
  explicit TContent(TContentEnvironment environment = {});

  const TContentEnvironment& Environment() const { return fEnvironment; }
  // SetEnvironment takes new surroundings (new colours after a theme change).
  void SetEnvironment(TContentEnvironment environment) { fEnvironment = std::move(environment); }
  TContentKind Kind() const { return fKind; }

  // Title is shown as the browser's caption.
  std::string Title;
  // ImageIndex is the picture of the node shown; -1 when none.
  int ImageIndex = -1;

  // PageText is the address (kind 1) or the stored page (kind 2); HtmlText the HTML of
  // kind 3 (the output of a transformation or an error message).
  const std::string& PageText() const { return fPageText; }
  const std::string& HtmlText() const { return fHtmlText; }
  // Document is the content document of kind 4 (empty for the other kinds).
  const TXmlDocument& Document() const { return fDocument; }

  void Clear();
  void SetAddress(std::string url);
  void SetStoredPage(std::string page);
  void SetHtml(std::string html);

  // --- Building the content document (kind 4) --------------------------------------------
  // StartDocument replaces the content by an empty document of the type ("channel",
  // "newsitem", "clear") and returns its root element.
  TXmlNode StartDocument(std::string_view type);
  // AddElement appends an element holding text (none when empty); a name with the prefix
  // "qs:" is put in the content namespace.
  TXmlNode AddElement(TXmlNode parent, std::string_view name, std::string_view text = {});
  // AddDate writes a date above 0: the plain element (none when plainName is empty) holds
  // its RFC 1123 form, the qs: element the children long, medium, short, rfc1123, iso8601,
  // float, date and time.
  void AddDate(TXmlNode parent, std::string_view plainName, std::string_view qsName,
               TDateTime date);
  // AddAuthor writes a non-empty author field: the plain element (none when plainName is
  // empty) holds the text, the qs: element the children name, email and url ("mailto:").
  void AddAuthor(TXmlNode parent, std::string_view plainName, std::string_view qsName,
                 std::string_view author);
  // DateTimeText is the date in the short date format and the time with seconds.
  std::string DateTimeText(TDateTime date) const;
  // WriteItem appends the item element of one news item of the channel.
  TXmlNode WriteItem(TXmlNode parent, const TNewsItem& item, const TSite& channel);

  // --- Rendering --------------------------------------------------------------------------
  // Transform renders the content document (kind 4 only; nothing happens without an
  // existing style-sheet file, and false is returned). The result goes to outputFile, or
  // becomes the content's HTML text (kind 3) when none is named. A failure is shown through
  // ShowError (only without an output file) and its message, as HTML "<p>...</p>", is put
  // where the result would have gone; it never raises. True when the sheet ran.
  bool Transform(const std::filesystem::path& styleSheet,
                 const std::filesystem::path& outputFile = {});
  // RenderPage is the page of the content document through the sheet, the content left as it
  // is: nullopt when nothing is rendered (not kind 4, no sheet file); a failure gives its
  // message as HTML "<p>...</p>" (sheets that fail to load inside the chain are also shown
  // through ShowError).
  std::optional<std::string> RenderPage(const std::filesystem::path& styleSheet) const;

private:
  class TTransformRun;

  TContentEnvironment fEnvironment;
  TContentKind fKind = TContentKind::None;
  std::string fPageText;
  std::string fHtmlText;
  TXmlDocument fDocument;
};

// StyleSheetLoadError is the message of a style sheet that does not load: "Error loading
// file: '%s'\r\n\r\n%s\r\nError at line: %d, col: %d\r\nSource: %s".
std::string StyleSheetLoadError(const std::filesystem::path& file, const TXmlParseError& error);

} // namespace qs
