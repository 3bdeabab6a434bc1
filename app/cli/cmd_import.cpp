// app/cli/cmd_import.cpp: "import FILE [--format opml|ocs|channels|text] [--folder PATH]",
// which reads a file into a new folder (named after the file, or the exported folder for a
// channel file) inside a Channels folder (session/site_exchange.h). Addresses already
// subscribed are skipped and named, so importing a file twice adds nothing the second time.
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"
#include "app/cli/node_text.h"

#include "feeds/opml.h"
#include "foundation/base/exception.h"
#include "model/model_roots.h"
#include "session/site_exchange.h"

#include <ostream>

namespace {

using namespace qs;
using namespace qs::cli;

int Import(TCliContext& context, std::vector<std::string> args) {
  const std::string folderPath = TakeOption(args, "--folder");
  const std::string formatName = TakeOption(args, "--format");
  RejectUnknownOptions(args);
  if (args.size() != 1) {
    throw Exception("import takes one file");
  }
  const std::filesystem::path file = args[0];
  const TExchangeFormat format = ExchangeFormatOf(file, formatName);
  TCliSession session(context, TSessionAccess::ReadWrite);
  TFolder* parent = FindFolder(Roots().Channels(), folderPath);
  if (parent == nullptr) {
    throw Exception("No folder \"" + folderPath + "\" in Channels");
  }

  const TFolderImport result = ImportFolder(*session, *parent, file, format);
  for (const TSubscribedAgain& known : result.AlreadySubscribed) {
    context.Out << "Already subscribed: " << known.Name << " " << known.Guid.ToString() << "\n";
  }
  if (result.Added == nullptr) {
    context.Out << "Nothing new to import from " << file.string() << "\n";
    return 0;
  }
  context.Out << "Imported " << result.Channels << (result.Channels == 1 ? " channel" : " channels")
              << " and " << result.Folders << (result.Folders == 1 ? " folder" : " folders")
              << " into " << NodePath(*result.Added) << "\n";
  if (result.Skipped > 0) {
    context.Out << result.Skipped << " outlines of channel kinds this program lacks were skipped\n";
  }
  if (result.GuidsDropped > 0) {
    context.Out << result.GuidsDropped
                << " outlines named identities already in use and got new ones\n";
  }
  return 0;
}

const TCliCommandRegistration
    kImport({"import", "FILE [--format opml|ocs|channels|text] [--folder PATH]",
             "import OPML, an OCS directory, a channel file (.qsw) or a text list of addresses "
             "as a new folder in the Channels folder PATH; addresses already subscribed are "
             "skipped",
             Import});

} // namespace
