// foundation/xml/xml_document.h: the XML document service: load, navigate and build documents.
//
// Every XML document the program reads or builds is a TXmlDocument: feeds and directories
// loaded from bytes, style sheets loaded from text, the content document handed to the
// rendering style sheets. Loading is safe by default: no network access ever, no DTD or
// external entity unless the caller names the local file that stands in for it, and
// entity expansion is bounded (an expansion bomb fails to load).
//
//   TXmlDocument doc;
//   if (!doc.Load(bytes))
//     throw Exception(doc.ParseError().Reason);
//   for (TXmlNode item : doc.DocumentElement().SelectAll("channel/item"))
//     std::string url = item.SelectSingle("media:content/@url").Text();
//
// Threads: a document and its nodes belong to one thread at a time. Different documents
// may be used on different threads at once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace qs {

// TXmlNodeType uses the DOM's node type numbers.
enum class TXmlNodeType {
  Other = 0,
  Element = 1,
  Attribute = 2,
  Text = 3,
  CData = 4,
  EntityReference = 5,
  Entity = 6,
  ProcessingInstruction = 7,
  Comment = 8,
  Document = 9,
  DocumentType = 10,
  DocumentFragment = 11,
  Notation = 12,
};

// TXmlNode is a light handle to a node of a TXmlDocument; it stays valid while the
// document holds the node (until the document is reloaded or destroyed). A default
// handle is null: every query on it returns an empty result.
class TXmlNode {
public:
  TXmlNode() = default;
  explicit TXmlNode(_xmlNode* node) : fNode(node) {}

  explicit operator bool() const { return fNode != nullptr; }
  bool operator==(const TXmlNode& other) const = default;
  _xmlNode* Raw() const { return fNode; }

  TXmlNodeType Type() const;
  // Name is the qualified name as written ("media:content"); "#text", "#cdata-section",
  // "#comment" and "#document" for those node types.
  std::string Name() const;
  // LocalName is the name without its prefix (also for a prefix the document never
  // declared, which the parser keeps as part of the name).
  std::string LocalName() const;
  // NamespaceUri is the namespace of an element or attribute, empty for none.
  std::string NamespaceUri() const;

  // Text is all descendant text joined (an attribute's value, a text node's text), UTF-8.
  std::string Text() const;
  // OuterXml serialises the node with the namespace declarations it needs; the document
  // node serialises the whole document with its XML declaration.
  std::string OuterXml() const;

  TXmlNode Parent() const;
  // Children are the child nodes in document order (attributes are not children).
  std::vector<TXmlNode> Children() const;
  std::vector<TXmlNode> Attributes() const;

  // AttributeNode finds an attribute by its qualified name ("xml:lang", "url"); a name
  // without prefix also finds an attribute of that local name in any namespace
  // ("about" finds rdf:about) when no attribute without namespace has it.
  TXmlNode AttributeNode(std::string_view name) const;
  // Attribute is AttributeNode's value, empty when there is none.
  std::string Attribute(std::string_view name) const;
  std::string AttributeNs(std::string_view namespaceUri, std::string_view localName) const;

  // SelectSingle and SelectAll follow a relative path of element names separated by "/",
  // with an optional final "@attribute" step. A step matches child elements by local
  // name; a prefixed step ("media:content") also requires the namespace that its prefix
  // is bound to at this node, when the document binds it. Results are in document order.
  // An empty or malformed path raises qs::Exception.
  TXmlNode SelectSingle(std::string_view path) const;
  std::vector<TXmlNode> SelectAll(std::string_view path) const;

  // Building (the node must be an element). Names are checked and text is cleaned of
  // characters that XML does not allow; a bad name raises qs::Exception.
  // AppendChild moves a created node below this one (an element or the document node)
  // and returns it; namespace declarations made redundant by the move are removed.
  TXmlNode AppendChild(TXmlNode child) const;
  void SetAttribute(std::string_view name, std::string_view value) const;
  // SetAttributeNs sets a namespaced attribute ("xml:lang", "qs:kind"), declaring the
  // prefix on this element when it is not in scope.
  void SetAttributeNs(std::string_view namespaceUri, std::string_view qualifiedName,
                      std::string_view value) const;

private:
  _xmlNode* fNode = nullptr;
};

// TXmlParseKind tells apart the load errors that the loader's repair knows how to fix.
enum class TXmlParseKind {
  None,                 // no error
  UndefinedEntity,      // a reference to an entity that is not declared ("&nbsp;")
  InvalidNameStart,     // a name started with a character that cannot start one ("&=")
  InvalidCharacter,     // a character not allowed in text (a control, malformed UTF-8)
  MissingSemicolon,     // a reference not closed by ";" ("AT&T<", "&#8211 ")
  WhiteSpaceNotAllowed, // white space where a name must start ("AT & T", "< b")
  LateDeclaration,      // the XML declaration not at the start ("\n<?xml ...", from scripts)
  Other,
};

// TXmlParseError describes why the last load failed.
struct TXmlParseError {
  int Code = 0; // libxml2's error number (xmlParserErrors); 0 after a clean load
  TXmlParseKind Kind = TXmlParseKind::None;
  std::string Reason;     // the parser's message, one line
  int Line = 0;           // 1-based
  int LinePosition = 0;   // 1-based column, in characters
  std::string SourceText; // the text of the failing line (long lines: a window around it)
  // AbsolutePosition is where the parser stood, counted from 0 into the loaded text: in
  // bytes for byte input (a byte-order mark included), in UTF-16 units for UTF-16 text.
  // For UndefinedEntity it lies after the reference, so "&" is found searching back from
  // AbsolutePosition - 1; for the other repairable kinds it is the offending character.
  size_t AbsolutePosition = 0;

  bool Failed() const { return Code != 0; }
};

// TXmlLoadOptions are the choices a caller makes for one load.
struct TXmlLoadOptions {
  // ResolveExternals loads the DTD and external entities, but only from the local files
  // named in ExternalFiles (keyed by the system or public identifier as written in the
  // document); anything else, and the network always, is refused.
  bool ResolveExternals = false;
  std::map<std::string, std::filesystem::path> ExternalFiles;
  // BaseUrl is the document's address (a file path for style sheets), against which
  // relative references such as style-sheet imports are resolved.
  std::string BaseUrl;
};

// TXmlDocument owns one libxml2 document. It is movable, not copyable.
class TXmlDocument {
public:
  // An empty document (no document element), ready to be built or loaded.
  TXmlDocument();
  ~TXmlDocument();
  TXmlDocument(TXmlDocument&&) noexcept;
  TXmlDocument& operator=(TXmlDocument&&) noexcept;
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  // Load parses bytes; the encoding comes from the byte-order mark and the XML
  // declaration (UTF-8 without either). On success the document holds the result (entity
  // references replaced by their text) and ParseError() is clear; on failure the document
  // is empty and ParseError() says why. Earlier node handles become invalid either way.
  [[nodiscard]] bool Load(std::string_view bytes, const TXmlLoadOptions& options = {});
  // LoadUtf16 parses text held in memory as UTF-16 (style sheets kept as text); an
  // encoding named in its XML declaration is ignored.
  [[nodiscard]] bool LoadUtf16(std::u16string_view text, const TXmlLoadOptions& options = {});
  const TXmlParseError& ParseError() const { return fParseError; }

  // The document node (parent of the document element).
  TXmlNode Node() const;
  // DocumentElement is the root element; null when the document is empty.
  TXmlNode DocumentElement() const;
  // Xml serialises the whole document as UTF-8 with an XML declaration.
  std::string Xml() const;

  // CreateElement makes an element in a namespace ("" for none); a qualified name
  // ("qs:item") gives the prefix. CreateTextNode makes a text node. Both belong to this
  // document and are freed with it unless appended somewhere.
  TXmlNode CreateElement(std::string_view namespaceUri, std::string_view qualifiedName);
  TXmlNode CreateTextNode(std::string_view text);

  _xmlDoc* Raw() const { return fDoc.get(); }
  // Adopt takes ownership of a libxml2 document (from a transformation); null is refused.
  static TXmlDocument Adopt(_xmlDoc* doc);

private:
  struct TDocDeleter {
    void operator()(_xmlDoc* doc) const;
  };
  bool Parse(std::string_view utf8OrBytes, bool utf16Text, const TXmlLoadOptions& options);
  void FreeOrphans();
  void ReserveCreated();

  std::unique_ptr<_xmlDoc, TDocDeleter> fDoc;
  // Nodes made by CreateElement and CreateTextNode; those never appended are freed with
  // the document.
  std::vector<_xmlNode*> fCreated;
  TXmlParseError fParseError;
};

} // namespace qs
