// feeds/external_entities.h: the allow-list of local files that stand in for the document
// type definitions and entity sets that feeds name (the RSS 0.91 document type declares the
// HTML character entities its feeds use).
//
// The list is read once at start-up from the "Entities" folder of the program data
// ("catalog": one identifier, a tab and a file name per line; "#" starts a comment) and
// consulted by every feed load that resolves externals. A feed can never make the parser read
// anything that is not on the list, and never the network.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace qs {

using TExternalFiles = std::map<std::string, std::filesystem::path>;

// LoadExternalEntityCatalog reads folder/catalog; entries whose file is missing are left out,
// and a missing catalog gives an empty list.
TExternalFiles LoadExternalEntityCatalog(const std::filesystem::path& folder);

// SetExternalEntityFiles makes files the list in force; ExternalEntityFiles is it (empty
// until set). Safe from any thread.
void SetExternalEntityFiles(TExternalFiles files);
std::shared_ptr<const TExternalFiles> ExternalEntityFiles();

} // namespace qs
