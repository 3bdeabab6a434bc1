// app/cli/exchange_format.h: the file formats "import" and "export" read and write, chosen
// with --format or from the file's extension.
#pragma once

#include <filesystem>
#include <string>

namespace qs::cli {

enum class TExchangeFormat { Opml, Ocs, Channels, Text };

// ExchangeFormatOf is the format named by `option` (opml, ocs, channels, text) or, when that
// is empty, the one the extension implies (.opml .xml, .ocs .rdf, .qsw, .txt); raises
// Exception when neither tells.
TExchangeFormat ExchangeFormatOf(const std::filesystem::path& file, const std::string& option);

// ExchangeFormatName is the --format word of a format.
const char* ExchangeFormatName(TExchangeFormat format);

} // namespace qs::cli
