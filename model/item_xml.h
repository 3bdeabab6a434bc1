// model/item_xml.h: the XML body of a comment posted to an item's Comment API address.
#pragma once

#include <string>

namespace qs {

class TNewsItem;

// CommentXml serialises the item as a document with root "item" and the children title,
// link, one category per category (its name), description and author, each only when its
// text is not empty. Texts are escaped and cleaned of characters XML does not allow.
std::string CommentXml(const TNewsItem& item);

} // namespace qs
