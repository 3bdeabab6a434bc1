// storage/database_exchange.cpp: writing a folder as a channel file (the whole subtree
// inline) or a plain text list of feed addresses, and reading either back for an import.
#include "storage/database.h"

#include "foundation/base/atomic_file.h"
#include "foundation/base/format.h"
#include "model/guids_in_use.h"
#include "model/node_factory.h"
#include "model/site.h"

#include <cassert>
#include <sstream>
#include <unordered_set>

namespace qs {
namespace {

// kFeedChannelIdent is the class ident of feed channels, the nodes a text list holds.
constexpr const char* kFeedChannelIdent = "NewsFeedSite";

std::string Trim(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) {
    return {};
  }
  const size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

// IsFeedAddress accepts an http, https or ftp address with a host and no blanks.
bool IsFeedAddress(std::string_view line) {
  for (std::string_view scheme : {"http://", "https://", "ftp://"}) {
    if (line.size() > scheme.size() && line.substr(0, scheme.size()) == scheme) {
      const std::string_view rest = line.substr(scheme.size());
      return rest.find_first_of(" \t") == std::string_view::npos && rest.front() != '/';
    }
  }
  return false;
}

} // namespace

void TDatabase::ExportChannelFile(TFolder& folder, const std::filesystem::path& file) {
  WriteFileAtomically(file, TreeFileBytes(folder, true, true), kExportWrite);
}

void TDatabase::ExportTextList(TFolder& folder, const std::filesystem::path& file) {
  std::string text;
  folder.ForEach(
      [&](TNodeItem& node) {
        auto* site = dynamic_cast<TSite*>(&node);
        if (site != nullptr && node.ClassIdent() == kFeedChannelIdent) {
          text += site->Url + "\n";
        }
        return true;
      },
      true);
  WriteFileAtomically(file, text, kExportWrite);
}

std::unique_ptr<TFolder> TDatabase::ReadChannelFile(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) {
    throw Exception(Format("Cannot open file \"%s\".", file.c_str()));
  }
  auto folder = std::make_unique<TFolder>();
  const std::optional<TDatabaseVersion> version = ReadTree(*folder, file, true, true);
  // An imported file is read whole or not at all (ReadTree raises).
  assert(version.has_value());
  RunUpgrades(*folder, file, *version, true);
  // The imported nodes are new nodes of this database: their node files are written fresh,
  // and a GUID already in use (an earlier import of the same file, a deleted node whose file
  // goes at exit) or repeated in the file is replaced.
  std::unordered_set<TGuid> used = GuidsInUse();
  ForEachNode(*folder, [&](TNodeItem& node) {
    node.FileName.clear();
    node.FullyLoaded = true;
    if (node.Guid.IsNull() || !used.insert(node.Guid).second) {
      node.Guid = TGuid::NewGuid();
      used.insert(node.Guid);
    }
    node.SetModified(true);
  });
  return folder;
}

std::unique_ptr<TFolder> TDatabase::ReadTextList(const std::filesystem::path& file) {
  if (!IsNodeClassRegistered(kFeedChannelIdent)) {
    throw Exception("Feed channels are not available.");
  }
  std::istringstream lines(ReadWholeFile(file));
  auto folder = std::make_unique<TFolder>();
  folder->Name = file.stem().string();
  for (std::string line; std::getline(lines, line);) {
    line = Trim(line);
    if (!IsFeedAddress(line)) {
      continue;
    }
    std::unique_ptr<TNodeItem> node = CreateNode(kFeedChannelIdent);
    auto* site = dynamic_cast<TSite*>(node.get());
    if (site == nullptr) {
      throw Exception("Feed channels are not available.");
    }
    site->Name = line;
    site->Url = line;
    folder->Children().Add(std::move(node));
  }
  return folder;
}

} // namespace qs
