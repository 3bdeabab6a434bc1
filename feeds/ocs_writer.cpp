// feeds/ocs_writer.cpp: building a TOCS from a folder's feed channels and writing it in the
// OCS form the directory reader accepts.
#include "feeds/ocs_writer.h"

#include "feeds/feed_namespaces.h"
#include "feeds/ocs.h"
#include "foundation/base/atomic_file.h"
#include "foundation/xml/xml_writer.h"
#include "model/folder.h"
#include "model/site.h"

#include <string>
#include <string_view>

namespace qs {
namespace {

// Only nodes whose class ident equals this text are exported; other TSite kinds are passed over.
constexpr const char* kFeedClass = "NewsFeedSite";

// The format every exported feed is described with, as the directory has always named it.
constexpr std::string_view kExportFormat = "http://my.netscape.com/rdf/simple/0.9/";

class TOcsTextWriter {
public:
  std::string Write(const TOCS& directory) {
    fWriter.StartDocument();
    // The ocs prefix is bound to one of the URIs IsOcs accepts and rdf to feed_ns::kRdfSyntax, so
    // LoadDirectory picks the OCS reader for the result.
    fWriter.StartElement("rdf:RDF", {{"xmlns:rdf", std::string(feed_ns::kRdfSyntax)},
                                     {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
                                     {"xmlns:ocs", "http://alchemy.openjava.org/ocs/directory#"}});
    // Channels are written inside this directory description, giving the three levels ReadOcs
    // expects: directory, then channel, then format.
    fWriter.StartElement("rdf:Description", {{"rdf:about", directory.About}});
    Field("dc:title", directory.Title);
    Field("dc:creator", directory.Creator);
    Field("dc:description", directory.Description);
    for (const auto& channel : directory.Channels)
      WriteChannel(*channel);
    fWriter.EndDocument();
    return fWriter.Output();
  }

private:
  void WriteChannel(const TOCSChannel& channel) {
    fWriter.StartElement("rdf:Description", {{"rdf:about", channel.About}});
    Field("dc:title", channel.Title);
    Field("dc:creator", channel.Creator);
    Field("dc:subject", channel.Subject);
    Field("dc:description", channel.Description);
    Field("ocs:image", channel.Image);
    for (const auto& format : channel.Formats) {
      // rdf:about carries the feed address and is written even when empty, unlike the child
      // fields.
      fWriter.StartElement("rdf:Description", {{"rdf:about", format->About}});
      Field("ocs:language", format->Language);
      Field("ocs:format", format->Format);
      // This is written in camel case; the reader lower-cases local names, so it still matches
      // "updateperiod".
      Field("ocs:updatePeriod", format->UpdatePeriod);
      Field("ocs:updateFrequency", format->UpdateFrequency);
      Field("ocs:updateBase", format->UpdateBase);
      fWriter.EndElement();
    }
    fWriter.EndElement();
  }

  void Field(std::string_view name, const std::string& text) {
    // Empty texts are omitted, so a field that was empty stays absent when the file is read back.
    if (text.empty())
      return;
    fWriter.StartElement(name);
    fWriter.Characters(text);
    fWriter.EndElement();
  }

  TXmlWriter fWriter;
};

// AddFeeds appends an entry for each feed channel below the folder, depth-first.
void AddFeeds(TOCS& directory, const TFolder& folder) {
  for (const auto& node : folder.Children()) {
    // Folders produce no entry of their own. Their feeds are added in tree order, so the directory
    // comes out flat.
    if (const auto* subfolder = dynamic_cast<const TFolder*>(node.get())) {
      AddFeeds(directory, *subfolder);
      continue;
    }
    const auto* site = dynamic_cast<const TSite*>(node.get());
    // Nodes that are not a TSite, or whose class ident differs, are skipped.
    if (site == nullptr || node->ClassIdent() != kFeedClass)
      continue;
    TOCSChannel& channel = directory.AddChannel();
    channel.Title = site->Name;
    channel.Description = site->Description;
    channel.Image = site->ImageUrl;
    channel.About = site->Link;
    TOCSChannelFormat& format = channel.AddFormat();
    format.Language = site->Language;
    // Every exported format gets the same fixed format URI, whatever feed format the site itself
    // uses.
    format.Format = kExportFormat;
    format.About = site->Url;
  }
}

} // namespace

void FillOcsFromFolder(TOCS& directory, const TFolder& folder) {
  // Clear empties Creator, Description and About, so the written directory has rdf:about="" and
  // only a dc:title.
  directory.Clear();
  directory.Title = folder.Name;
  AddFeeds(directory, folder);
}

std::string WriteOcs(const TOCS& directory) {
  return TOcsTextWriter().Write(directory);
}

void ExportOcs(const TFolder& folder, const std::filesystem::path& fileName) {
  TOCS directory;
  FillOcsFromFolder(directory, folder);
  // The whole text is built before the file is written.
  WriteFileAtomically(fileName, WriteOcs(directory), kExportWrite);
}

} // namespace qs
