// foundation/text/html_normalizer.cpp: tag normalisation on libxml2's HTML parser.
//
// The parser is the tolerant scanner: it never fetches anything (HTML_PARSE_NONET), keeps
// quiet about errors and recovers from any input. A fragment is parsed inside a body
// element of our own, so the parser adds no paragraph around leading text, and only that
// element's children are written. The tree is walked without recursion.
#include "foundation/text/html_normalizer.h"

#include "foundation/base/format.h"
#include "foundation/text/text_util.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

namespace qs {
namespace {

struct TDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

std::string_view Name(const xmlNode* node) {
  return node->name ? reinterpret_cast<const char*>(node->name) : "";
}

void AppendEscaped(std::string& out, const xmlChar* text, bool attribute) {
  if (text == nullptr)
    return;
  for (const char* p = reinterpret_cast<const char*>(text); *p; ++p) {
    switch (*p) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += attribute ? ">" : "&gt;";
      break;
    case '"':
      out += attribute ? "&quot;" : "\"";
      break;
    default:
      out += *p;
    }
  }
}

bool IsVoidElement(std::string_view name) {
  static constexpr std::string_view kVoid[] = {"area",  "base",   "br",    "col",  "embed",
                                               "hr",    "img",    "input", "link", "meta",
                                               "param", "source", "track", "wbr"};
  for (const std::string_view v : kVoid)
    if (v == name)
      return true;
  return false;
}

bool IsRawTextElement(std::string_view name) {
  return name == "script" || name == "style";
}

void WriteStartTag(std::string& out, const xmlNode* node, bool selfClosing) {
  out += '<';
  out += LowerAscii(Name(node));
  for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
    out += ' ';
    out += LowerAscii(a->name ? reinterpret_cast<const char*>(a->name) : "");
    out += "=\"";
    for (const xmlNode* v = a->children; v != nullptr; v = v->next)
      AppendEscaped(out, v->content, true);
    out += '"';
  }
  out += selfClosing ? " />" : ">";
}

// WriteChildren writes the children of parent in document order.
void WriteChildren(std::string& out, const xmlNode* parent) {
  const xmlNode* node = parent->children;
  while (node != nullptr) {
    bool descend = false;
    switch (node->type) {
    case XML_ELEMENT_NODE: {
      const std::string name = LowerAscii(Name(node));
      const bool empty = node->children == nullptr;
      if (empty && IsVoidElement(name)) {
        WriteStartTag(out, node, true);
      } else {
        WriteStartTag(out, node, false);
        descend = !empty;
        if (empty)
          out += "</" + name + ">";
      }
      break;
    }
    case XML_TEXT_NODE:
      if (node->parent && IsRawTextElement(LowerAscii(Name(node->parent))))
        out += reinterpret_cast<const char*>(node->content ? node->content : BAD_CAST "");
      else
        AppendEscaped(out, node->content, false);
      break;
    case XML_CDATA_SECTION_NODE: // the parser's form of script and style contents
      if (node->content)
        out += reinterpret_cast<const char*>(node->content);
      break;
    default: // comments, processing instructions, document type
      break;
    }
    if (descend) {
      node = node->children;
      continue;
    }
    // Climb until a following sibling exists, closing every element left on the way.
    while (node != nullptr && node->next == nullptr) {
      node = node->parent;
      if (node == nullptr || node == parent)
        return;
      out += "</" + LowerAscii(Name(node)) + ">";
    }
    if (node != nullptr)
      node = node->next;
  }
}

const xmlNode* FindElement(const xmlNode* parent, std::string_view name) {
  for (const xmlNode* n = parent ? parent->children : nullptr; n != nullptr; n = n->next)
    if (n->type == XML_ELEMENT_NODE && LowerAscii(Name(n)) == name)
      return n;
  return nullptr;
}

} // namespace

std::string NormalizeHtmlTags(std::string_view html) {
  if (html.size() > static_cast<size_t>(INT_MAX) - 16)
    return {};
  const bool document = FindNoCase(html, "<html") != std::string_view::npos ||
                        FindNoCase(html, "<body") != std::string_view::npos ||
                        FindNoCase(html, "</body") != std::string_view::npos;
  const std::string source = document ? std::string(html) : "<body>" + std::string(html);
  const int options =
      HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER;
  const std::unique_ptr<xmlDoc, TDocFree> doc(
      htmlReadMemory(source.data(), static_cast<int>(source.size()), nullptr, "UTF-8", options));
  if (!doc)
    return {};
  std::string out;
  out.reserve(html.size() + html.size() / 8);
  if (document) {
    WriteChildren(out, reinterpret_cast<const xmlNode*>(doc.get()));
    return out;
  }
  const xmlNode* body =
      FindElement(FindElement(reinterpret_cast<const xmlNode*>(doc.get()), "html"), "body");
  if (body != nullptr)
    WriteChildren(out, body);
  return out;
}

} // namespace qs
