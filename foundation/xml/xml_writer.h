// foundation/xml/xml_writer.h: a streaming XML writer for the files the program saves
// (directory exports, the download list, the synchronisation file).
//
// The writer is fed events and produces UTF-8 text that always starts with
// <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, has no byte-order mark and is
// indented by two spaces per level; an element holding only text stays on one line:
//
//   TXmlWriter writer;
//   writer.StartDocument();
//   writer.StartElement("opml", {{"version", "1.0"}});
//   writer.StartElement("title");
//   writer.Characters("News & views");
//   writer.EndElement();
//   writer.EndElement();
//   writer.EndDocument();
//   Save(writer.Output());
//
// Text and attribute values are escaped, and characters that XML does not allow are
// dropped, so the output is always well-formed. Events out of order (text outside the
// document element, an end without a start, a second document element) and bad names
// raise qs::Exception.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _xmlTextWriter;
struct _xmlBuffer;

namespace qs {

struct TXmlAttribute {
  std::string Name; // qualified name as written; "xmlns:p" declares a prefix
  std::string Value;
};

class TXmlWriter {
public:
  TXmlWriter();
  ~TXmlWriter();
  TXmlWriter(const TXmlWriter&) = delete;
  TXmlWriter& operator=(const TXmlWriter&) = delete;

  void StartDocument();
  void StartElement(std::string_view name, const std::vector<TXmlAttribute>& attributes = {});
  void Characters(std::string_view text);
  void EndElement();
  // EndDocument closes the elements still open and ends the output.
  void EndDocument();

  // Output is the text written so far; it is complete after EndDocument.
  std::string Output() const;

private:
  enum class TState { Fresh, InDocument, Ended };
  void Check(int result) const;
  void Require(TState state, const char* event) const;

  struct TWriterDeleter {
    void operator()(_xmlTextWriter* writer) const;
  };
  struct TBufferDeleter {
    void operator()(_xmlBuffer* buffer) const;
  };
  // Declared first so that it outlives the writer that fills it.
  std::unique_ptr<_xmlBuffer, TBufferDeleter> fBuffer;
  std::unique_ptr<_xmlTextWriter, TWriterDeleter> fWriter;
  TState fState = TState::Fresh;
  int fDepth = 0;
  bool fHadRoot = false;
  // Depth of the element whose text switched indentation off, 0 when it is on. White
  // space added inside mixed content would change the text, so none is added there.
  int fTextDepth = 0;
};

} // namespace qs
