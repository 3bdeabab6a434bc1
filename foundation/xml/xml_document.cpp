// foundation/xml/xml_document.cpp: navigation, selection and building of TXmlDocument trees.
// Loading lives in xml_parser.cpp.
#include "foundation/xml/xml_document.h"

#include "foundation/base/exception.h"
#include "foundation/xml/xml_runtime.h"
#include "foundation/xml/xml_text.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace qs {
namespace {

// The pointer lives only as long as the string, so callers build the string in the same full
// expression as the libxml2 call.
const xmlChar* ToXml(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

// A missing libxml2 string reads as empty.
std::string FromXml(const xmlChar* text) {
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// TakeXml copies and frees a string that libxml2 allocated.
std::string TakeXml(xmlChar* text) {
  std::string result = FromXml(text);
  // The copy is taken before the free; xmlFree must release what libxml2 allocated.
  xmlFree(text);
  return result;
}

bool IsElementOrAttribute(const xmlNode* node) {
  return node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE;
}

// SplitQName splits "prefix:local"; the prefix is empty for a plain name.
std::pair<std::string, std::string> SplitQName(std::string_view name) {
  // Only the first colon splits: "a:b:c" gives prefix "a" and local "b:c".
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos)
    return {std::string(), std::string(name)};
  return {std::string(name.substr(0, colon)), std::string(name.substr(colon + 1))};
}

// LocalNameOf is the name after the prefix; a prefix the document never declared stays in
// libxml2's name, so it is cut off here as well.
std::string_view LocalNameOf(const xmlNode* node) {
  std::string_view name = node->name == nullptr ? "" : reinterpret_cast<const char*>(node->name);
  // A resolved namespace means libxml2 already stored only the local part, so the name is cut only
  // when ns is null.
  if (node->ns == nullptr) {
    const size_t colon = name.find(':');
    if (colon != std::string_view::npos)
      name.remove_prefix(colon + 1);
  }
  return name;
}

std::string QualifiedNameOf(const xmlNode* node) {
  std::string name = FromXml(node->name);
  // Nodes in a default namespace have no prefix and keep their plain name.
  if (node->ns != nullptr && node->ns->prefix != nullptr)
    name = FromXml(node->ns->prefix) + ":" + name;
  return name;
}

// TNameTest matches an element or attribute against one path step.
struct TNameTest {
  std::string Prefix;
  std::string Local;
  // Points into the document's own namespace record, so it is valid only while that document
  // lives.
  const xmlChar* Namespace = nullptr; // the namespace the prefix is bound to, if any

  // Make binds the step's prefix at the node the selection starts from.
  static TNameTest Make(std::string_view step, xmlNode* context) {
    TNameTest test;
    std::tie(test.Prefix, test.Local) = SplitQName(step);
    // Prefixes are resolved once at the start node, against declarations in scope there, not at
    // each matched node; an unbound prefix leaves Namespace null.
    if (!test.Prefix.empty() && context != nullptr) {
      if (xmlNs* ns = xmlSearchNs(context->doc, context, ToXml(test.Prefix)))
        test.Namespace = ns->href;
    }
    return test;
  }

  bool Matches(const xmlNode* node) const {
    // Without a bound namespace the prefix is ignored for elements: "x:item" with x unbound
    // matches any element whose local name is item.
    if (LocalNameOf(node) != Local)
      return false;
    if (Namespace != nullptr)
      return node->ns != nullptr && xmlStrEqual(node->ns->href, Namespace);
    return true;
  }
};

// FindAttribute applies an attribute test: a prefixed name needs that prefix (or its
// namespace); a plain name prefers an attribute without namespace.
xmlAttr* FindAttribute(const xmlNode* element, const TNameTest& test) {
  if (element == nullptr || element->type != XML_ELEMENT_NODE)
    return nullptr;
  // The first same-named attribute that has a namespace, or keeps a colon in its name, is held
  // back and returned only if no plain attribute matches.
  xmlAttr* anyNamespace = nullptr;
  for (xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
    const xmlNode* node = reinterpret_cast<const xmlNode*>(attr);
    if (LocalNameOf(node) != test.Local)
      continue;
    if (!test.Prefix.empty()) {
      // For an unbound prefix the literal qualified name is compared, matching an attribute whose
      // name libxml2 kept as "x:id".
      if (test.Namespace != nullptr
              ? attr->ns != nullptr && xmlStrEqual(attr->ns->href, test.Namespace)
              : QualifiedNameOf(node) == test.Prefix + ":" + test.Local)
        return attr;
      continue;
    }
    // The colon test passes over attributes whose undeclared prefix is still part of their name.
    if (attr->ns == nullptr &&
        std::strchr(reinterpret_cast<const char*>(attr->name), ':') == nullptr)
      return attr;
    if (anyNamespace == nullptr)
      anyNamespace = attr;
  }
  return anyNamespace;
}

// TPath is a parsed selection path.
struct TPath {
  std::vector<TNameTest> Elements;
  std::optional<TNameTest> Attribute;
};

TPath ParsePath(std::string_view path, xmlNode* context) {
  if (path.empty())
    throw Exception("Empty XML selection path");
  TPath parsed;
  size_t start = 0;
  while (true) {
    // Steps are element names split at "/", with an optional final "@name": "item/title",
    // "item/@id", or "@id" for an attribute of the start node itself.
    const size_t slash = path.find('/', start);
    const std::string_view step = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    const bool last = slash == std::string_view::npos;
    const bool attribute = !step.empty() && step.front() == '@';
    const std::string_view name = attribute ? step.substr(1) : step;
    // Rejects "a//b", a leading or trailing "/" (an empty step), and "@x/y".
    if (name.empty() || (attribute && !last))
      throw Exception("Malformed XML selection path \"" + std::string(path) + "\"");
    if (attribute)
      parsed.Attribute = TNameTest::Make(name, context);
    else
      parsed.Elements.push_back(TNameTest::Make(name, context));
    if (last)
      break;
    start = slash + 1;
  }
  return parsed;
}

// Walk collects the nodes that the steps from index on select below node, in document
// order; it stops at the first one when firstOnly is set.
bool Walk(xmlNode* node, const TPath& path, size_t index, bool firstOnly,
          std::vector<TXmlNode>& out) {
  // All element steps matched: the result is this node, or its attribute when the path ends in
  // one.
  if (index == path.Elements.size()) {
    xmlNode* found = node;
    if (path.Attribute)
      found = reinterpret_cast<xmlNode*>(FindAttribute(node, *path.Attribute));
    if (found != nullptr)
      out.emplace_back(found);
    // True stops every enclosing loop, only in first-only mode and only once something is found.
    return firstOnly && !out.empty();
  }
  // Each step looks only at direct children, never deeper descendants; depth-first order keeps
  // results in document order.
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && path.Elements[index].Matches(child) &&
        Walk(child, path, index + 1, firstOnly, out))
      return true;
  }
  return false;
}

void CheckQName(std::string_view name) {
  // xmlValidateQName returns 0 for a valid name such as "p:local"; "a:b:c" or "1x" is rejected.
  if (name.empty() || xmlValidateQName(ToXml(std::string(name)), 0) != 0)
    throw Exception("Invalid XML name \"" + std::string(name) + "\"");
}

xmlNode* RequireElement(xmlNode* node) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE)
    throw Exception("XML node is not an element");
  return node;
}

struct TBufferDeleter {
  void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

} // namespace

// ---- TXmlNode ----

TXmlNodeType TXmlNode::Type() const {
  // An empty handle reports Other rather than failing.
  if (fNode == nullptr)
    return TXmlNodeType::Other;
  switch (fNode->type) {
  // Plain XML documents (type 9) fall into the range below; only the HTML document and DTD types
  // need their own mapping.
  case XML_HTML_DOCUMENT_NODE:
    return TXmlNodeType::Document;
  case XML_DTD_NODE:
    return TXmlNodeType::DocumentType;
  default:
    if (fNode->type >= XML_ELEMENT_NODE && fNode->type <= XML_NOTATION_NODE)
      return static_cast<TXmlNodeType>(fNode->type);
    return TXmlNodeType::Other;
  }
}

std::string TXmlNode::Name() const {
  if (fNode == nullptr)
    return {};
  // Nodes without a name of their own get DOM-style names such as "#text".
  switch (fNode->type) {
  case XML_TEXT_NODE:
    return "#text";
  case XML_CDATA_SECTION_NODE:
    return "#cdata-section";
  case XML_COMMENT_NODE:
    return "#comment";
  case XML_DOCUMENT_NODE:
  case XML_HTML_DOCUMENT_NODE:
    return "#document";
  case XML_DOCUMENT_FRAG_NODE:
    return "#document-fragment";
  default:
    return QualifiedNameOf(fNode);
  }
}

std::string TXmlNode::LocalName() const {
  // Only elements and attributes have a local name; every other node gives an empty string.
  if (fNode == nullptr || !IsElementOrAttribute(fNode))
    return {};
  return std::string(LocalNameOf(fNode));
}

std::string TXmlNode::NamespaceUri() const {
  if (fNode == nullptr || !IsElementOrAttribute(fNode) || fNode->ns == nullptr)
    return {};
  return FromXml(fNode->ns->href);
}

std::string TXmlNode::Text() const {
  if (fNode == nullptr)
    return {};
  // For an element this is the text of all descendants joined together; a null result from libxml2
  // gives an empty string.
  return TakeXml(xmlNodeGetContent(fNode));
}

std::string TXmlNode::OuterXml() const {
  if (fNode == nullptr)
    return {};
  // A document is written whole, with its XML declaration and without indentation.
  if (fNode->type == XML_DOCUMENT_NODE || fNode->type == XML_HTML_DOCUMENT_NODE) {
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(reinterpret_cast<xmlDoc*>(fNode), &text, &size, "UTF-8", 0);
    return TakeXml(text);
  }
  // The node is copied into a scratch document so that the namespace declarations it
  // inherits from its ancestors are written on it.
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> scratch(xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc);
  std::unique_ptr<xmlBuffer, TBufferDeleter> buffer(xmlBufferCreate());
  if (!scratch || !buffer)
    throw std::bad_alloc();
  // An attribute cannot stand alone in a document, so it is copied onto a holder element whose
  // name is never written.
  if (fNode->type == XML_ATTRIBUTE_NODE) {
    xmlNode* holder = xmlNewDocNode(scratch.get(), nullptr, BAD_CAST "a", nullptr);
    xmlDocSetRootElement(scratch.get(), holder);
    xmlAttr* copy = xmlCopyProp(holder, reinterpret_cast<xmlAttr*>(fNode));
    if (copy == nullptr)
      return {};
    xmlNode* copied = reinterpret_cast<xmlNode*>(copy);
    // Linked to the holder by hand so that the dump sees an attribute with a parent element.
    copied->parent = holder;
    holder->properties = copy;
    xmlNodeDump(buffer.get(), scratch.get(), copied, 0, 0);
    std::string text = FromXml(xmlBufferContent(buffer.get()));
    // The attribute is dumped with a leading blank, ` id="7"`, which is cut off to give `id="7"`.
    return text.empty() || text.front() != ' ' ? text : text.substr(1);
  }
  // A deep copy (1), so the whole subtree is written.
  xmlNode* copy = xmlDocCopyNode(fNode, scratch.get(), 1);
  if (copy == nullptr)
    return {};
  // Only an element can be the root element; other nodes become plain children of the scratch
  // document.
  if (copy->type == XML_ELEMENT_NODE)
    xmlDocSetRootElement(scratch.get(), copy);
  else
    xmlAddChild(reinterpret_cast<xmlNode*>(scratch.get()), copy);
  xmlNodeDump(buffer.get(), scratch.get(), copy, 0, 0);
  return FromXml(xmlBufferContent(buffer.get()));
}

TXmlNode TXmlNode::Parent() const {
  // An attribute's parent is its element, and the root element's parent is the document node.
  return fNode == nullptr ? TXmlNode() : TXmlNode(fNode->parent);
}

std::vector<TXmlNode> TXmlNode::Children() const {
  std::vector<TXmlNode> children;
  // An attribute's value nodes are not offered as children.
  if (fNode == nullptr || fNode->type == XML_ATTRIBUTE_NODE)
    return children;
  for (xmlNode* child = fNode->children; child != nullptr; child = child->next)
    children.emplace_back(child);
  return children;
}

std::vector<TXmlNode> TXmlNode::Attributes() const {
  std::vector<TXmlNode> attributes;
  if (fNode == nullptr || fNode->type != XML_ELEMENT_NODE)
    return attributes;
  for (xmlAttr* attr = fNode->properties; attr != nullptr; attr = attr->next)
    attributes.emplace_back(reinterpret_cast<xmlNode*>(attr));
  return attributes;
}

TXmlNode TXmlNode::AttributeNode(std::string_view name) const {
  if (fNode == nullptr)
    return {};
  // The name's prefix is resolved against declarations in scope at this element.
  return TXmlNode(reinterpret_cast<xmlNode*>(FindAttribute(fNode, TNameTest::Make(name, fNode))));
}

std::string TXmlNode::Attribute(std::string_view name) const {
  // A missing attribute gives an empty handle and so an empty string, the same as an empty value.
  return AttributeNode(name).Text();
}

std::string TXmlNode::AttributeNs(std::string_view namespaceUri, std::string_view localName) const {
  if (fNode == nullptr || fNode->type != XML_ELEMENT_NODE)
    return {};
  for (xmlAttr* attr = fNode->properties; attr != nullptr; attr = attr->next) {
    // An empty namespaceUri matches attributes that have no namespace.
    const std::string_view uri =
        attr->ns == nullptr ? "" : reinterpret_cast<const char*>(attr->ns->href);
    if (uri == namespaceUri && LocalNameOf(reinterpret_cast<xmlNode*>(attr)) == localName)
      return TXmlNode(reinterpret_cast<xmlNode*>(attr)).Text();
  }
  return {};
}

TXmlNode TXmlNode::SelectSingle(std::string_view path) const {
  // The path is parsed before the null check, so a malformed path throws even on an empty handle.
  const TPath parsed = ParsePath(path, fNode);
  std::vector<TXmlNode> found;
  if (fNode != nullptr)
    Walk(fNode, parsed, 0, true, found);
  return found.empty() ? TXmlNode() : found.front();
}

std::vector<TXmlNode> TXmlNode::SelectAll(std::string_view path) const {
  const TPath parsed = ParsePath(path, fNode);
  std::vector<TXmlNode> found;
  if (fNode != nullptr)
    Walk(fNode, parsed, 0, false, found);
  return found;
}

TXmlNode TXmlNode::AppendChild(TXmlNode child) const {
  xmlNode* node = child.fNode;
  if (fNode == nullptr || node == nullptr)
    throw Exception("Cannot append a null XML node");
  // Only XML document nodes take children here; an HTML document node is refused.
  const bool toDocument = fNode->type == XML_DOCUMENT_NODE;
  if (!toDocument && fNode->type != XML_ELEMENT_NODE)
    throw Exception("XML node cannot have children");
  // Nodes can only be moved within their own document; attributes and documents are never
  // children.
  if (node->doc != fNode->doc || node->type == XML_ATTRIBUTE_NODE ||
      node->type == XML_DOCUMENT_NODE)
    throw Exception("XML node cannot be appended here");
  // Walks up from the new parent, so appending a node under itself or its own descendant throws
  // instead of making a cycle.
  for (xmlNode* up = fNode; up != nullptr; up = up->parent) {
    if (up == node)
      throw Exception("XML node cannot be appended below itself");
  }
  // A document takes at most one element; other nodes may still be added beside it.
  if (toDocument && node->type == XML_ELEMENT_NODE && xmlDocGetRootElement(fNode->doc) != nullptr)
    throw Exception("XML document already has a document element");
  // Linked by hand: libxml2's own append merges adjacent text nodes and frees the
  // appended one, which would leave the caller's handle dangling.
  xmlUnlinkNode(node);
  node->parent = fNode;
  node->prev = fNode->last;
  node->next = nullptr;
  if (fNode->last != nullptr)
    fNode->last->next = node;
  else
    fNode->children = node;
  fNode->last = node;
  // Once linked, the node has a parent, so FreeOrphans no longer frees it and it is freed with the
  // tree.
  if (node->type == XML_ELEMENT_NODE) {
    // Option 1 removes declarations that the new ancestors already make.
    constexpr int kRemoveRedundantDeclarations = 1;
    xmlDOMWrapReconcileNamespaces(nullptr, node, kRemoveRedundantDeclarations);
  }
  return child;
}

void TXmlNode::SetAttribute(std::string_view name, std::string_view value) const {
  xmlNode* element = RequireElement(fNode);
  CheckQName(name);
  const auto [prefix, local] = SplitQName(name);
  // The value is passed through SanitizeXmlText before storing, in both branches.
  const std::string clean = SanitizeXmlText(value);
  if (prefix.empty()) {
    // xmlSetNsProp replaces an existing attribute of the same name and namespace.
    xmlSetNsProp(element, nullptr, ToXml(local), ToXml(clean));
    return;
  }
  xmlNs* ns = xmlSearchNs(element->doc, element, ToXml(prefix));
  // The prefix must be declared on this element or an ancestor; nothing is declared on the fly
  // here.
  if (ns == nullptr)
    throw Exception("XML prefix \"" + prefix + "\" is not declared");
  xmlSetNsProp(element, ns, ToXml(local), ToXml(clean));
}

void TXmlNode::SetAttributeNs(std::string_view namespaceUri, std::string_view qualifiedName,
                              std::string_view value) const {
  if (namespaceUri.empty()) {
    // With no namespace this is SetAttribute, so a prefixed name must then already be declared.
    SetAttribute(qualifiedName, value);
    return;
  }
  xmlNode* element = RequireElement(fNode);
  CheckQName(qualifiedName);
  const auto [prefix, local] = SplitQName(qualifiedName);
  if (prefix.empty())
    throw Exception("XML attribute in a namespace needs a prefix");
  const std::string uri(namespaceUri);
  xmlNs* ns = xmlSearchNs(element->doc, element, ToXml(prefix));
  // A prefix that is missing or bound to another URI gets a new declaration on this element;
  // xmlNewNs returns null when this element already declares that prefix.
  if (ns == nullptr || !xmlStrEqual(ns->href, ToXml(uri)))
    ns = xmlNewNs(element, ToXml(uri), ToXml(prefix));
  if (ns == nullptr)
    throw Exception("XML prefix \"" + prefix + "\" is bound to another namespace");
  xmlSetNsProp(element, ns, ToXml(local), ToXml(SanitizeXmlText(value)));
}

// ---- TXmlDocument ----

void TXmlDocument::TDocDeleter::operator()(_xmlDoc* doc) const {
  xmlFreeDoc(doc);
}

TXmlDocument::TXmlDocument() {
  // The runtime is set up before the first libxml2 call.
  xml_detail::EnsureXmlRuntime();
  fDoc.reset(xmlNewDoc(BAD_CAST "1.0"));
  if (!fDoc)
    throw std::bad_alloc();
}

TXmlDocument::~TXmlDocument() {
  // Runs in the body, before the fDoc member is destroyed, so orphans are freed while their
  // document still exists.
  FreeOrphans();
}

TXmlDocument::TXmlDocument(TXmlDocument&& other) noexcept
    : fDoc(std::move(other.fDoc)), fCreated(std::move(other.fCreated)),
      fParseError(std::move(other.fParseError)) {
  // Cleared explicitly so the moved-from document's destructor surely frees none of these nodes.
  other.fCreated.clear();
}

TXmlDocument& TXmlDocument::operator=(TXmlDocument&& other) noexcept {
  if (this != &other) {
    // Own orphans go first: they belong to the old document, which the fDoc assignment frees.
    FreeOrphans();
    fDoc = std::move(other.fDoc);
    fCreated = std::move(other.fCreated);
    other.fCreated.clear();
    fParseError = std::move(other.fParseError);
  }
  return *this;
}

// fCreated lists every node CreateElement and CreateTextNode made; those never appended still have
// no parent at this point.
void TXmlDocument::FreeOrphans() {
  // Only the roots of detached subtrees are freed; what hangs below them goes with them.
  std::vector<xmlNode*> roots;
  for (xmlNode* node : fCreated) {
    if (node->parent == nullptr)
      roots.push_back(node);
  }
  for (xmlNode* node : roots)
    xmlFreeNode(node);
  fCreated.clear();
}

TXmlDocument TXmlDocument::Adopt(_xmlDoc* doc) {
  if (doc == nullptr)
    throw Exception("No XML document to adopt");
  // The default constructor creates a fresh document and sets up the runtime; reset then frees
  // that document and takes ownership of doc.
  TXmlDocument result;
  result.fDoc.reset(doc);
  return result;
}

TXmlNode TXmlDocument::Node() const {
  return TXmlNode(reinterpret_cast<xmlNode*>(fDoc.get()));
}

TXmlNode TXmlDocument::DocumentElement() const {
  // fDoc is null in a moved-from document, which then gives an empty handle.
  return TXmlNode(fDoc ? xmlDocGetRootElement(fDoc.get()) : nullptr);
}

std::string TXmlDocument::Xml() const {
  return Node().OuterXml();
}

void TXmlDocument::ReserveCreated() {
  // Room for one more node before it is made, so recording it cannot fail; the list grows
  // by doubling (growing it by one each time made building a large document quadratic).
  if (fCreated.size() == fCreated.capacity()) {
    // Capacity starts at 64 and then doubles: 64, 128, 256.
    fCreated.reserve(std::max<size_t>(64, fCreated.capacity() * 2));
  }
}

TXmlNode TXmlDocument::CreateElement(std::string_view namespaceUri,
                                     std::string_view qualifiedName) {
  CheckQName(qualifiedName);
  const auto [prefix, local] = SplitQName(qualifiedName);
  // A prefix needs a namespace; a namespace without a prefix becomes a default namespace declared
  // on the new element.
  if (!prefix.empty() && namespaceUri.empty())
    throw Exception("XML prefix \"" + prefix + "\" without a namespace");
  // Room is reserved before the node exists, so the push_back after creation cannot throw and lose
  // the node.
  ReserveCreated();
  // Created under its local name only; the namespace and prefix come from the declaration attached
  // below.
  xmlNode* element = xmlNewDocNode(fDoc.get(), nullptr, ToXml(local), nullptr);
  if (element == nullptr)
    throw std::bad_alloc();
  fCreated.push_back(element);
  if (!namespaceUri.empty()) {
    xmlNs* ns = xmlNewNs(element, ToXml(std::string(namespaceUri)),
                         prefix.empty() ? nullptr : ToXml(prefix));
    // The element is already in fCreated, so after this throw FreeOrphans still frees it.
    if (ns == nullptr)
      throw Exception("Invalid XML namespace declaration");
    xmlSetNs(element, ns);
  }
  return TXmlNode(element);
}

TXmlNode TXmlDocument::CreateTextNode(std::string_view text) {
  ReserveCreated();
  // The text is passed through SanitizeXmlText before it is stored.
  xmlNode* node = xmlNewDocText(fDoc.get(), ToXml(SanitizeXmlText(text)));
  if (node == nullptr)
    throw std::bad_alloc();
  fCreated.push_back(node);
  return TXmlNode(node);
}

} // namespace qs
