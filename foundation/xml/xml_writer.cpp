// foundation/xml/xml_writer.cpp: TXmlWriter on libxml2's text writer.
#include "foundation/xml/xml_writer.h"

#include "foundation/base/exception.h"
#include "foundation/xml/xml_runtime.h"
#include "foundation/xml/xml_text.h"

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

namespace qs {
namespace {

// The name is copied into a std::string to get a zero-terminated form for libxml2; empty names and
// names that are not valid qualified names raise.
std::string CheckedName(std::string_view name) {
  std::string text(name);
  if (text.empty() || xmlValidateQName(BAD_CAST text.c_str(), 0) != 0)
    throw Exception("Invalid XML name \"" + text + "\"");
  return text;
}

} // namespace

void TXmlWriter::TWriterDeleter::operator()(_xmlTextWriter* writer) const {
  xmlFreeTextWriter(writer);
}

void TXmlWriter::TBufferDeleter::operator()(_xmlBuffer* buffer) const {
  xmlBufferFree(buffer);
}

// The runtime is set up before any libxml2 call. The buffer must exist first because the writer is
// created to write into it.
TXmlWriter::TXmlWriter() {
  xml_detail::EnsureXmlRuntime();
  fBuffer.reset(xmlBufferCreate());
  if (!fBuffer)
    throw std::bad_alloc();
  fWriter.reset(xmlNewTextWriterMemory(fBuffer.get(), 0));
  if (!fWriter)
    throw std::bad_alloc();
  // Indentation is on from the start, with two spaces per level.
  Check(xmlTextWriterSetIndent(fWriter.get(), 1));
  Check(xmlTextWriterSetIndentString(fWriter.get(), BAD_CAST "  "));
}

TXmlWriter::~TXmlWriter() = default;

// libxml2's text writer calls return a negative number on error.
void TXmlWriter::Check(int result) const {
  if (result < 0)
    throw Exception("Cannot write the XML output");
}

// Each event must find the writer in the given state; StartDocument moves it from Fresh to
// InDocument, and EndDocument from InDocument to Ended.
void TXmlWriter::Require(TState state, const char* event) const {
  if (fState != state)
    throw Exception(std::string("XML writer: ") + event + " is out of order");
}

void TXmlWriter::StartDocument() {
  Require(TState::Fresh, "start of document");
  Check(xmlTextWriterStartDocument(fWriter.get(), "1.0", "UTF-8", "yes"));
  fState = TState::InDocument;
}

void TXmlWriter::StartElement(std::string_view name, const std::vector<TXmlAttribute>& attributes) {
  Require(TState::InDocument, "start of element");
  // At depth 0 after a root has already been written, a new element would be a second document
  // element.
  if (fDepth == 0 && fHadRoot)
    throw Exception("XML writer: a second document element");
  const std::string elementName = CheckedName(name);
  Check(xmlTextWriterStartElement(fWriter.get(), BAD_CAST elementName.c_str()));
  ++fDepth;
  fHadRoot = true;
  for (const TXmlAttribute& attribute : attributes) {
    const std::string attributeName = CheckedName(attribute.Name);
    // Values are sanitised here, and the text writer escapes markup characters when it writes the
    // attribute.
    const std::string value = SanitizeXmlText(attribute.Value);
    Check(xmlTextWriterWriteAttribute(fWriter.get(), BAD_CAST attributeName.c_str(),
                                      BAD_CAST value.c_str()));
  }
}

void TXmlWriter::Characters(std::string_view text) {
  Require(TState::InDocument, "text");
  if (fDepth == 0)
    throw Exception("XML writer: text outside the document element");
  const std::string clean = SanitizeXmlText(text);
  // The first text in an element turns indentation off and records its depth. For <a><b>x</b></a>,
  // text in b sets fTextDepth to 2, and anything nested below b stays unindented until b ends.
  if (fTextDepth == 0) {
    Check(xmlTextWriterSetIndent(fWriter.get(), 0));
    fTextDepth = fDepth;
  }
  Check(xmlTextWriterWriteString(fWriter.get(), BAD_CAST clean.c_str()));
}

void TXmlWriter::EndElement() {
  Require(TState::InDocument, "end of element");
  if (fDepth == 0)
    throw Exception("XML writer: end of element without a start");
  // Indentation comes back only when the element that turned it off is closed.
  if (fTextDepth == fDepth) {
    // Turning indentation back on would indent the end tag; an empty write with it on
    // tells libxml2's writer that text came last.
    Check(xmlTextWriterSetIndent(fWriter.get(), 1));
    Check(xmlTextWriterWriteString(fWriter.get(), BAD_CAST ""));
    fTextDepth = 0;
  }
  Check(xmlTextWriterEndElement(fWriter.get()));
  --fDepth;
}

void TXmlWriter::EndDocument() {
  Require(TState::InDocument, "end of document");
  // Each open element is closed through EndElement, so indentation is restored exactly as it would
  // be for explicit ends.
  while (fDepth > 0)
    EndElement();
  Check(xmlTextWriterEndDocument(fWriter.get()));
  fDepth = 0;
  fState = TState::Ended;
}

std::string TXmlWriter::Output() const {
  // The writer may hold output back, so it is flushed before reading the buffer; before
  // EndDocument this yields the partial text written so far.
  Check(xmlTextWriterFlush(fWriter.get()));
  const xmlChar* content = xmlBufferContent(fBuffer.get());
  return std::string(reinterpret_cast<const char*>(content),
                     static_cast<size_t>(xmlBufferLength(fBuffer.get())));
}

} // namespace qs
