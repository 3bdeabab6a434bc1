// app/cli/cmd_mkdir.cpp: "mkdir PATH", which creates a folder and every missing folder on
// the way to it. PATH starts in Channels unless its first name is another root's.
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"
#include "app/cli/node_text.h"

#include "foundation/base/exception.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "storage/database.h"

#include <memory>
#include <ostream>
#include <sstream>

namespace {

using namespace qs;
using namespace qs::cli;

// Splits PATH on '/' and drops empty parts, so "a//b/" gives {"a", "b"}, while "" or "/" gives no
// names, which MakeFolder rejects.
std::vector<std::string> Names(const std::string& path) {
  std::vector<std::string> names;
  std::istringstream parts(path);
  for (std::string part; std::getline(parts, part, '/');) {
    if (!part.empty()) {
      names.push_back(part);
    }
  }
  return names;
}

int MakeFolder(TCliContext& context, std::vector<std::string> args) {
  RejectUnknownOptions(args);
  if (args.size() != 1) {
    throw Exception("mkdir needs one PATH");
  }
  std::vector<std::string> names = Names(args[0]);
  if (names.empty()) {
    throw Exception("mkdir needs a PATH of folder names separated by /");
  }
  TCliSession session(context, TSessionAccess::ReadWrite);
  // The walk starts in Channels. ForEachRoot stops at the first root whose name equals the first
  // path name, because its callback returns false there.
  TFolder* folder = &Roots().Channels();
  Roots().ForEachRoot(root_set::kAll, [&](TFolder& root) {
    if (root.Name == names.front()) {
      folder = &root;
      return false;
    }
    return true;
  });
  // The matched root's name is dropped from the path. Because Channels is the fallback,
  // "Channels/News" and "News" both lead to News in Channels, and "Channels" alone leaves no
  // names, so it only reports "Folder exists".
  if (folder->Name == names.front()) {
    names.erase(names.begin());
  }
  // The tree's root is kept before `folder` walks down, because SaveTree is given the root of the
  // whole tree.
  TFolder& root = *folder;
  int created = 0;
  for (const std::string& name : names) {
    TNodeItem* found = nullptr;
    // The first child whose name matches exactly is taken.
    for (const auto& child : folder->Children()) {
      if (child->Name == name) {
        found = child.get();
        break;
      }
    }
    if (found != nullptr) {
      folder = dynamic_cast<TFolder*>(found);
      // An existing node of that name must be a real folder. A channel or smart folder there stops
      // the command with an exception.
      if (folder == nullptr || found->ClassIdent() == "SmartFolder") {
        throw Exception(NodePath(*found) + " is no folder (" + found->ClassIdent() + ")");
      }
      continue;
    }
    auto added = std::make_unique<TFolder>();
    added->Guid = TGuid::NewGuid();
    added->Name = name;
    added->AddDate = ModelNow();
    added->SetModified(true);
    // Add returns the inserted folder, which becomes the parent of the next name. For "a/b/c" with
    // only "a" present, this creates b inside a, then c inside b, so created = 2.
    folder = folder->Children().Add(std::move(added));
    ++created;
  }
  // When every folder already exists, nothing is saved and the command still succeeds.
  if (created == 0) {
    context.Out << "Folder exists: " << NodePath(*folder) << "\n";
    return 0;
  }
  session->Database().SaveTree(root);
  context.Out << "Created " << NodePath(*folder) << " " << folder->Guid.ToString() << "\n";
  return 0;
}

// The command is registered when this static object is constructed.
const TCliCommandRegistration kMkdir({"mkdir", "PATH",
                                      "create a folder and the missing folders on the way to it "
                                      "(names separated by /; in Channels unless PATH starts "
                                      "with another root's name)",
                                      MakeFolder});

} // namespace
