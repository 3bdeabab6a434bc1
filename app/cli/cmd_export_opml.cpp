// app/cli/cmd_export_opml.cpp: "export-opml", which writes a folder of the Channels tree (the
// whole tree by default) as an OPML file (session/site_exchange.h).
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"

#include "feeds/opml.h"
#include "foundation/base/exception.h"
#include "model/model_roots.h"
#include "session/site_exchange.h"

#include <filesystem>
#include <ostream>

namespace {

using namespace qs;
using namespace qs::cli;

int ExportOpmlCommand(TCliContext& context, std::vector<std::string> args) {
  // Without --folder the path is empty, which by the usage text means all of Channels.
  const std::string folderPath = TakeOption(args, "--folder");
  const bool full = TakeFlag(args, "--full");
  RejectUnknownOptions(args);
  if (args.size() != 1) {
    throw Exception("export-opml takes one file");
  }
  // The session opens only after the arguments pass, so a usage error never opens the data folder;
  // ReadOnly suits a command that only writes the file.
  TCliSession session(context, TSessionAccess::ReadOnly);
  TFolder* folder = FindFolder(Roots().Channels(), folderPath);
  if (folder == nullptr) {
    throw Exception("No folder \"" + folderPath + "\" in Channels");
  }
  // The format is fixed to OPML, whatever the file's extension; args[0] becomes the path of the
  // file written.
  ExportFolder(*session, *folder, args[0], TExchangeFormat::Opml, full);
  // Only the folder's own name is printed, not its path in the tree.
  context.Out << "Exported " << folder->Name << " to " << args[0] << "\n";
  return 0;
}

const TCliCommandRegistration
    kExportOpml({"export-opml", "FILE [--folder PATH] [--full]",
                 "write a Channels folder (names separated by /; all of Channels by default) as "
                 "OPML; --full adds identities, newsgroups and watched pages",
                 ExportOpmlCommand});

} // namespace
