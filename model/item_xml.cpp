// model/item_xml.cpp: the Comment API body of a news item, written with the XML writer.
#include "model/item_xml.h"

#include "foundation/xml/xml_writer.h"
#include "model/news_item.h"

namespace qs {
namespace {

void WriteTextElement(TXmlWriter& writer, const char* name, const std::string& text) {
  if (text.empty()) {
    return;
  }
  writer.StartElement(name);
  writer.Characters(text);
  writer.EndElement();
}

} // namespace

std::string CommentXml(const TNewsItem& item) {
  TXmlWriter writer;
  writer.StartDocument();
  writer.StartElement("item");
  WriteTextElement(writer, "title", item.Title);
  WriteTextElement(writer, "link", item.Url);
  for (const TNewsCategory& category : item.Categories) {
    WriteTextElement(writer, "category", category.Name);
  }
  WriteTextElement(writer, "description", item.Description);
  WriteTextElement(writer, "author", item.Author);
  writer.EndDocument();
  return writer.Output();
}

} // namespace qs
