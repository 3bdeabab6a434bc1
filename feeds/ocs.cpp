// feeds/ocs.cpp: the three directory readers (OPML, OCS, service list) behind
// TOCS::LoadDirectory, each filling the same channels-and-formats model from a loaded document.
#include "feeds/ocs.h"

#include "feeds/feed_namespaces.h"
#include "feeds/xml_helpers.h"
#include "feeds/xml_loader.h"
#include "settings/current_settings.h"

#include <string>
#include <string_view>

namespace qs {
namespace {

// Element namespaces that count as OCS are these four URIs, compared exactly and with case.
// WriteOcs binds its ocs prefix to the last of them, so exported directories pass this test when
// read back.
constexpr bool IsOcs(std::string_view uri) {
  return uri == "http://InternetAlchemy.org/ocs/ocs-syntax#" ||
         uri == "http://InternetAlchemy.org/ocs/directory#" ||
         uri == "http://alchemy.openjava.org/ocs/ocs-syntax#" ||
         uri == "http://alchemy.openjava.org/ocs/directory#";
}

// True only for the exact namespace in feed_ns::kRdfSyntax, the same constant WriteOcs binds to
// the rdf prefix. The document element and every nesting level of an OCS directory are tested
// against it.
bool IsRdf(std::string_view uri) {
  return uri == feed_ns::kRdfSyntax;
}

// Child elements are visited with their namespace and their lower-cased local name.
template <class Visit> void ForEachChildElement(TXmlNode parent, Visit visit) {
  // Text, comment and other non-element children are passed over, so whitespace between elements
  // never reaches a visitor. An unprefixed element outside any default namespace arrives with an
  // empty ns, which the callers test for.
  for (TXmlNode child : parent.Children()) {
    if (child.Type() == TXmlNodeType::Element)
      visit(child, child.NamespaceUri(), LowerLocalName(child));
  }
}

// ---- OPML ----

// ReadOutline appends an entry for an outline that names a feed, then reads the outlines
// nested in it; outlines that only group others add nothing themselves.
void ReadOutline(TOCS& directory, TXmlNode outline, const std::string& outlineNs) {
  // Each field stays empty when the outline lacks the attribute. An empty feedUrl together with a
  // type other than "rss" marks a grouping outline.
  std::string type, title, feedUrl, homePage, description;
  // Of two attributes that mean the same ("title" and "text", "xmlurl" and "link"), the one
  // standing later in the element wins.
  for (TXmlNode attribute : outline.Attributes()) {
    // ReadOpml always passes an empty namespace, so only unprefixed attributes are read and
    // prefixed ones are ignored.
    if (attribute.NamespaceUri() != outlineNs)
      continue;
    const std::string name = LowerLocalName(attribute);
    if (name == "type")
      type = TrimmedText(attribute);
    else if (name == "title" || name == "text")
      title = TrimmedText(attribute);
    else if (name == "xmlurl" || name == "link")
      feedUrl = TrimmedText(attribute);
    else if (name == "htmlurl")
      homePage = TrimmedText(attribute);
    else if (name == "description")
      description = TrimmedText(attribute);
  }
  // Either test alone is enough. An outline with type "rss" but no address still becomes an entry
  // whose format has an empty About. One with any other type and xmlUrl="a" becomes an "rss" entry
  // with About "a".
  if (type == "rss" || !feedUrl.empty()) {
    TOCSChannel& channel = directory.AddChannel();
    channel.Title = title;
    channel.Description = description;
    channel.About = homePage;
    // Every OPML entry gets exactly one format, always named "rss"; the outline's own type text is
    // not copied.
    TOCSChannelFormat& format = channel.AddFormat();
    format.Format = "rss";
    format.About = feedUrl;
  }
  // The parser refuses documents nested deeper than a few hundred levels, which bounds this
  // recursion.
  ForEachChildElement(outline, [&](TXmlNode child, const std::string& ns, const std::string& name) {
    // Only outlines in the parent's namespace recurse; any other child element is skipped together
    // with everything nested in it.
    if (ns == outlineNs && name == "outline")
      ReadOutline(directory, child, outlineNs);
  });
}

void ReadOpml(TOCS& directory, TXmlNode root) {
  ForEachChildElement(root, [&](TXmlNode part, const std::string& ns, const std::string& name) {
    // Parts in any namespace are ignored, as are unprefixed elements other than head and body.
    if (!ns.empty())
      return;
    if (name == "head") {
      ForEachChildElement(
          part, [&](TXmlNode field, const std::string& fieldNs, const std::string& fieldName) {
            if (!fieldNs.empty())
              return;
            // Names arrive lower-cased, so "ownerName" matches here. A repeated title or ownerName
            // overwrites the earlier one.
            if (fieldName == "title")
              directory.Title = TrimmedText(field);
            else if (fieldName == "ownername")
              directory.Creator = TrimmedText(field);
          });
    } else if (name == "body") {
      ForEachChildElement(part, [&](TXmlNode outline, const std::string& outlineNs,
                                    const std::string& outlineName) {
        // Outlines are read in document order and each entry is appended before its nested ones,
        // so Channels ends up depth-first.
        if (outlineNs.empty() && outlineName == "outline")
          ReadOutline(directory, outline, "");
      });
    }
  });
}

// ---- OCS ----

bool IsRdfDescription(const std::string& ns, const std::string& name) {
  // The local name is compared lower-cased, so it matches rdf:Description as written by WriteOcs.
  return IsRdf(ns) && name == "description";
}

void ReadOcsFormat(TOCSChannelFormat& format, TXmlNode node) {
  format.About = TrimmedText(node.AttributeNode("about"));
  ForEachChildElement(node, [&](TXmlNode field, const std::string& ns, const std::string& name) {
    if (IsOcs(ns)) {
      // Names arrive lower-cased, so ocs:updatePeriod as written by WriteOcs matches
      // "updateperiod". Both ocs:language and dc:language fill Language, and whichever stands
      // later wins.
      if (name == "language")
        format.Language = TrimmedText(field);
      else if (name == "format")
        format.Format = TrimmedText(field);
      else if (name == "updateperiod")
        format.UpdatePeriod = TrimmedText(field);
      else if (name == "updatefrequency")
        format.UpdateFrequency = TrimmedText(field);
      else if (name == "updatebase")
        format.UpdateBase = TrimmedText(field);
    } else if (feed_ns::IsDublinCore(ns) && name == "language") {
      format.Language = TrimmedText(field);
    }
  });
}

void ReadOcsChannel(TOCSChannel& channel, TXmlNode node) {
  channel.About = TrimmedText(node.AttributeNode("about"));
  // Each nested rdf:Description becomes one more format, in document order. Elements in other
  // namespaces are skipped.
  ForEachChildElement(node, [&](TXmlNode field, const std::string& ns, const std::string& name) {
    if (feed_ns::IsDublinCore(ns)) {
      if (name == "title")
        channel.Title = TrimmedText(field);
      else if (name == "creator")
        channel.Creator = TrimmedText(field);
      else if (name == "subject")
        channel.Subject = TrimmedText(field);
      else if (name == "description")
        channel.Description = TrimmedText(field);
    } else if (IsOcs(ns) && name == "image") {
      channel.Image = TrimmedText(field);
    } else if (IsRdfDescription(ns, name)) {
      ReadOcsFormat(channel.AddFormat(), field);
    }
  });
}

void ReadOcs(TOCS& directory, TXmlNode root) {
  // Each top-level rdf:Description is taken as the directory. With several, About comes from the
  // last one, each text from the last one that has it, and channels from all of them are appended.
  ForEachChildElement(root, [&](TXmlNode node, const std::string& ns, const std::string& name) {
    if (!IsRdfDescription(ns, name))
      return;
    directory.About = TrimmedText(node.AttributeNode("about"));
    ForEachChildElement(
        node, [&](TXmlNode field, const std::string& fieldNs, const std::string& fieldName) {
          if (feed_ns::IsDublinCore(fieldNs)) {
            if (fieldName == "title")
              directory.Title = TrimmedText(field);
            else if (fieldName == "creator")
              directory.Creator = TrimmedText(field);
            else if (fieldName == "description")
              directory.Description = TrimmedText(field);
          } else if (IsRdfDescription(fieldNs, fieldName)) {
            // Only descriptions one level below the directory become channels, and those two
            // levels below become their formats.
            ReadOcsChannel(directory.AddChannel(), field);
          }
        });
  });
}

// ---- Service list ----

void ReadService(TOCSChannel& channel, TXmlNode service) {
  // Every service offers exactly one feed, even one without an address.
  TOCSChannelFormat& format = channel.AddFormat();
  // The fields are read after the format is appended, so "url" and "format" fill that single
  // format. A repeated field overwrites the earlier one.
  ForEachChildElement(service, [&](TXmlNode field, const std::string& ns, const std::string& name) {
    if (!ns.empty())
      return;
    if (name == "title")
      channel.Title = TrimmedText(field);
    else if (name == "description")
      channel.Description = TrimmedText(field);
    else if (name == "submitter")
      channel.Creator = TrimmedText(field);
    else if (name == "htmlurl")
      channel.About = TrimmedText(field);
    else if (name == "url")
      format.About = TrimmedText(field);
    else if (name == "format")
      format.Format = TrimmedText(field);
  });
}

void ReadServiceList(TOCS& directory, TXmlNode root) {
  ForEachChildElement(root, [&](TXmlNode part, const std::string& ns, const std::string& name) {
    // Only the unprefixed header and services parts count. A service list gives the directory no
    // title, only the About taken from docs.
    if (!ns.empty())
      return;
    if (name == "header") {
      ForEachChildElement(
          part, [&](TXmlNode field, const std::string& fieldNs, const std::string& fieldName) {
            if (fieldNs.empty() && fieldName == "docs")
              directory.About = TrimmedText(field);
          });
    } else if (name == "services") {
      ForEachChildElement(part, [&](TXmlNode service, const std::string& serviceNs,
                                    const std::string& serviceName) {
        // Each service becomes one entry, in document order; other elements inside services are
        // skipped.
        if (serviceNs.empty() && serviceName == "service")
          ReadService(directory.AddChannel(), service);
      });
    }
  });
}

} // namespace

TOCSChannelFormat& TOCSChannel::AddFormat() {
  // Formats and channels are held by unique_ptr, so the references handed out here and by
  // AddChannel stay valid when the vectors grow. The format's back-pointer stays valid too,
  // because a channel object never moves.
  return *Formats.emplace_back(std::make_unique<TOCSChannelFormat>(*this));
}

TOCSChannel& TOCS::AddChannel() {
  return *Channels.emplace_back(std::make_unique<TOCSChannel>());
}

void TOCS::Clear() {
  Title.clear();
  Creator.clear();
  Description.clear();
  About.clear();
  FixupCount = 0;
  // Dropping Channels destroys every channel together with its formats, so references kept from an
  // earlier load are invalid afterwards.
  Channels.clear();
}

bool TOCS::LoadDirectory(std::string_view text) {
  // Clearing comes before the empty check, so an empty text also drops the previous directory and
  // then returns false.
  Clear();
  if (text.empty())
    return false;

  const auto settings = CurrentSettings();
  TXmlLoaderOptions options;
  // External resources are resolved only when the setting allows it and offline mode is off;
  // either one alone switches it off.
  options.ResolveExternals = settings->ResolveExternals() && !settings->OfflineMode();
  TXmlDocument document;
  // The loader returns the repair count. It is kept even when the document turns out not to be a
  // directory and false is returned.
  FixupCount = LoadXmlDocument(document, text, options);

  const TXmlNode root = document.DocumentElement();
  const std::string ns = root.NamespaceUri();
  const std::string name = LowerLocalName(root);
  // Local names are compared lower-cased, so "OPML" and "serviceList" match too. Any other root,
  // such as an RSS feed, leaves Channels empty.
  if (ns.empty() && name == "opml")
    ReadOpml(*this, root);
  else if (IsRdf(ns) && name == "rdf")
    ReadOcs(*this, root);
  else if (ns.empty() && name == "servicelist")
    ReadServiceList(*this, root);
  else
    return false;
  return true;
}

} // namespace qs
