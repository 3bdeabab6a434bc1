// app/cli/exchange_format.cpp: choosing the format of an imported or exported file.
#include "app/cli/exchange_format.h"

#include "foundation/base/exception.h"
#include "foundation/text/text_util.h"

#include <string_view>

namespace qs::cli {
namespace {

// Each format's --format word and two extensions. A format with one extension repeats it, so every
// entry has the same shape.
struct TFormatName {
  TExchangeFormat Format;
  const char* Name;
  const char* Extensions[2];
};

constexpr TFormatName kFormats[] = {
    {TExchangeFormat::Opml, "opml", {".opml", ".xml"}},
    {TExchangeFormat::Ocs, "ocs", {".ocs", ".rdf"}},
    {TExchangeFormat::Channels, "channels", {".qsw", ".qsw"}},
    {TExchangeFormat::Text, "text", {".txt", ".txt"}},
};

} // namespace

// A non-empty option wins and must match a format word exactly, in any case-sensitive way.
// Otherwise the extension is compared without case at equal length, so ".OPML" matches but
// ".opmlx" does not. A file without an extension matches nothing and raises.
TExchangeFormat ExchangeFormatOf(const std::filesystem::path& file, const std::string& option) {
  if (!option.empty()) {
    for (const TFormatName& each : kFormats) {
      if (option == each.Name) {
        return each.Format;
      }
    }
    throw Exception("unknown format '" + option + "' (opml, ocs, channels or text)");
  }
  const std::string extension = file.extension().string();
  for (const TFormatName& each : kFormats) {
    for (const char* known : each.Extensions) {
      if (extension.size() == std::string_view(known).size() &&
          StartsWithNoCase(extension, known)) {
        return each.Format;
      }
    }
  }
  throw Exception("cannot tell the format of " + file.string() +
                  " from its name; give --format opml, ocs, channels or text");
}

// Gives an empty string for a format not in kFormats.
const char* ExchangeFormatName(TExchangeFormat format) {
  for (const TFormatName& each : kFormats) {
    if (each.Format == format) {
      return each.Name;
    }
  }
  return "";
}

} // namespace qs::cli
