// presentation/node_content.h: what the nodes write into the content document (the channel
// element of a node, a folder and a channel, the item element of a container's news) and
// the contents a node and an item build for the browser.
//
// Each class of node adds its own children after those of its base. Channel kinds of the
// layers above register the children of their own with RegisterChannelElementWriter when
// they register their node class; the writer runs after the base children are written.
#pragma once

#include "foundation/xml/xml_document.h"

#include <filesystem>
#include <functional>
#include <string>

namespace qs {

class TContent;
class TNewsContainer;
class TNewsItem;
class TNodeItem;

// WriteXML appends the node's channel element to parent in the content document and
// returns it.
TXmlNode WriteXML(const TNodeItem& node, TContent& content, TXmlNode parent);
// BuildContent makes the content a "channel" document of the node titled with its
// ContentTitle, rendered with the style sheet when one is named.
void BuildContent(const TNodeItem& node, TContent& content,
                  const std::filesystem::path& styleSheet);
// WriteNewsXML appends the item element of one of the container's items to parent.
TXmlNode WriteNewsXML(const TNewsContainer& container, const TNewsItem& item, TContent& content,
                      TXmlNode parent);
// BuildNewsContent makes the content a "newsitem" document (the channel element holding the
// item's), titled with the item's DisplayTitle and rendered with the style sheet when one is
// named; an item with a stored page gives that page instead.
void BuildNewsContent(const TNewsContainer& container, const TNewsItem& item, TContent& content,
                      const std::filesystem::path& styleSheet);

// TChannelElementWriter adds a channel kind's own children to its channel element.
using TChannelElementWriter =
    std::function<void(const TNodeItem& node, TContent& content, TXmlNode channel)>;
// RegisterChannelElementWriter makes WriteXML call writer for nodes whose ClassIdent is
// ident (a later registration of the same ident replaces the earlier one).
void RegisterChannelElementWriter(const std::string& ident, TChannelElementWriter writer);

} // namespace qs
