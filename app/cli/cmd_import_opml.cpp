// app/cli/cmd_import_opml.cpp: "import-opml", which reads an OPML file into a new folder named
// after the file, placed in a folder of the Channels tree (session/site_exchange.h), and
// saves the tree; addresses already subscribed are skipped and named.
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

int ImportOpmlCommand(TCliContext& context, std::vector<std::string> args) {
  const std::string folderPath = TakeOption(args, "--folder");
  RejectUnknownOptions(args);
  if (args.size() != 1) {
    throw Exception("import-opml takes one file");
  }
  const std::filesystem::path file = args[0];
  // ReadWrite is needed because the import adds a folder and channels to the tree.
  TCliSession session(context, TSessionAccess::ReadWrite);
  TFolder* parent = FindFolder(Roots().Channels(), folderPath);
  if (parent == nullptr) {
    throw Exception("No folder \"" + folderPath + "\" in Channels");
  }

  // The format is fixed to OPML, whatever the file's extension.
  const TFolderImport result = ImportFolder(*session, *parent, file, TExchangeFormat::Opml);
  for (const TSubscribedAgain& known : result.AlreadySubscribed) {
    // Addresses found already subscribed are reported first, even when nothing new is imported.
    context.Out << "Already subscribed: " << known.Name << " " << known.Guid.ToString() << "\n";
  }
  // Added is null when the file brought nothing new; this still returns 0, so importing the same
  // file twice is not an error.
  if (result.Added == nullptr) {
    context.Out << "Nothing new to import from " << file.string() << "\n";
    return 0;
  }
  // The new folder is shown as its Path(), a backslash and its Name.
  context.Out << "Imported " << result.Channels << " channels and " << result.Folders
              << " folders into " << result.Added->Path() << "\\" << result.Added->Name << "\n";
  // Skipped counts outlines whose channel kind is unknown here; it is reported only when non-zero.
  if (result.Skipped > 0) {
    context.Out << result.Skipped << " outlines of channel kinds this program lacks were skipped\n";
  }
  // GuidsDropped counts outlines whose identity clashed with one in use and was replaced; it too
  // is reported only when non-zero.
  if (result.GuidsDropped > 0) {
    context.Out << result.GuidsDropped
                << " outlines named identities already in use and got new ones\n";
  }
  return 0;
}

const TCliCommandRegistration
    kImportOpml({"import-opml", "FILE [--folder PATH]",
                 "import an OPML file as a new folder (inside the Channels folder PATH, names "
                 "separated by /)",
                 ImportOpmlCommand});

} // namespace
