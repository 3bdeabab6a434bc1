// feeds/external_entities.cpp: reading and keeping the allow-list of local entity files.
#include "feeds/external_entities.h"

#include <atomic>
#include <fstream>

namespace qs {
namespace {

// Current holds the list in force. The static is made on first use with an empty map, so
// ExternalEntityFiles returns an empty list until SetExternalEntityFiles runs. Every access goes
// through atomic_load or atomic_store, so a reader keeps its own pointer to the old list while a
// new one is swapped in.
std::shared_ptr<const TExternalFiles>& Current() {
  static std::shared_ptr<const TExternalFiles> files = std::make_shared<TExternalFiles>();
  return files;
}

} // namespace

TExternalFiles LoadExternalEntityCatalog(const std::filesystem::path& folder) {
  TExternalFiles files;
  std::ifstream catalog(folder / "catalog");
  std::string line;
  while (std::getline(catalog, line)) {
    // Dropping a trailing carriage return lets a catalog saved with CRLF line ends give file names
    // without "\r".
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    const size_t tab = line.find('\t');
    if (line.empty() || line.front() == '#' || tab == std::string::npos) {
      continue;
    }
    const std::filesystem::path file = folder / line.substr(tab + 1);
    // The error_code overload keeps is_regular_file from throwing; an error counts as no file, and
    // the entry is left out.
    std::error_code missing;
    if (std::filesystem::is_regular_file(file, missing)) {
      // Example: "rss-0.91\tdtd/rss.dtd" maps "rss-0.91" to folder/dtd/rss.dtd. A repeated
      // identifier replaces the earlier entry.
      files[line.substr(0, tab)] = file;
    }
  }
  return files;
}

void SetExternalEntityFiles(TExternalFiles files) {
  std::atomic_store(&Current(), std::shared_ptr<const TExternalFiles>(
                                    std::make_shared<TExternalFiles>(std::move(files))));
}

std::shared_ptr<const TExternalFiles> ExternalEntityFiles() {
  return std::atomic_load(&Current());
}

} // namespace qs
