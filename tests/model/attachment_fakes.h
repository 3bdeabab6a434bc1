// tests/model/attachment_fakes.h: stand-ins for the download manager and the file-type
// pictures that the attachment helpers consult, and XML compared in canonical form.
#pragma once

#include "model/item_attachments.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qs::test {

// CanonicalXml parses text without the white space between elements and returns its
// canonical form (C14N 1.0), so that indentation and attribute order do not count.
inline std::string CanonicalXml(std::string_view text) {
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                XML_PARSE_NOBLANKS | XML_PARSE_NONET);
  if (doc == nullptr) {
    return "(not well-formed)";
  }
  xmlChar* out = nullptr;
  const int size = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
  std::string result = size < 0 ? std::string("(cannot be canonicalised)")
                                : std::string(reinterpret_cast<char*>(out), size);
  xmlFree(out);
  xmlFreeDoc(doc);
  return result;
}

class TFakeDownloads : public IAttachmentDownloads {
public:
  std::optional<TAttachmentDownload> FindDownload(std::string_view url,
                                                  const TGuid& newsGuid) const override {
    if (const auto found = ByUrl.find(std::string(url)); found != ByUrl.end()) {
      return found->second;
    }
    if (const auto found = ByItem.find(newsGuid.ToString()); found != ByItem.end()) {
      return found->second;
    }
    return std::nullopt;
  }
  std::map<std::string, TAttachmentDownload> ByUrl;
  std::map<std::string, TAttachmentDownload> ByItem; // keyed by braced GUID text
};

// TFakeIcons names a picture file in a fixed folder for every extension.
class TFakeIcons : public IAttachmentIcons {
public:
  std::string IconUrl(std::string_view extension) override {
    return "file:///run/qs/Thumbnail." + std::string(extension) + ".bmp";
  }
};

} // namespace qs::test
