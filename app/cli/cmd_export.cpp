// app/cli/cmd_export.cpp: "export FILE [--format opml|ocs|channels|text] [--folder PATH]
// [--full]", which writes a Channels folder (all of Channels by default) as OPML, an OCS
// directory, a channel file (every property and news item) or a text list of addresses
// (session/site_exchange.h). It only reads the data folder.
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

int Export(TCliContext& context, std::vector<std::string> args) {
  const std::string folderPath = TakeOption(args, "--folder");
  const std::string formatName = TakeOption(args, "--format");
  const bool full = TakeFlag(args, "--full");
  RejectUnknownOptions(args);
  if (args.size() != 1) {
    throw Exception("export takes one file");
  }
  const std::filesystem::path file = args[0];
  const TExchangeFormat format = ExchangeFormatOf(file, formatName);
  if (full && format != TExchangeFormat::Opml) {
    throw Exception("--full is an option of the opml format");
  }
  TCliSession session(context, TSessionAccess::ReadOnly);
  TFolder* folder = FindFolder(Roots().Channels(), folderPath);
  if (folder == nullptr) {
    throw Exception("No folder \"" + folderPath + "\" in Channels");
  }
  ExportFolder(*session, *folder, file, format, full);
  context.Out << "Exported " << NodePath(*folder) << " to " << file.string() << " as "
              << ExchangeFormatName(format) << "\n";
  return 0;
}

const TCliCommandRegistration
    kExport({"export", "FILE [--format opml|ocs|channels|text] [--folder PATH] [--full]",
             "write a Channels folder (names separated by /; all of Channels by default) as "
             "OPML, OCS, a channel file (.qsw) or a text list of addresses; --full adds "
             "identities, newsgroups and watched pages to OPML",
             Export});

} // namespace
