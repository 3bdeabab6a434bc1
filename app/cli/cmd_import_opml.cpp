// app/cli/cmd_import_opml.cpp: "import-opml", which reads an OPML file into a new folder named
// after the file, placed in a folder of the Channels tree, and saves the data folder.
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"

#include "feeds/news_feed_site.h"
#include "feeds/opml.h"
#include "foundation/base/exception.h"
#include "storage/database.h"

#include <filesystem>
#include <memory>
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
  TCliSession session(context, TSessionAccess::ReadWrite);
  TDatabase& database = session->Database();
  TFolder* parent = FindFolder(Roots().Channels(), folderPath);
  if (parent == nullptr) {
    throw Exception("No folder \"" + folderPath + "\" in Channels");
  }

  auto folder = std::make_unique<TFolder>();
  folder->Name = file.stem().string();
  const TOpmlImportResult result = ImportOpml(*folder, file);
  TFolder& added = *parent->Children().Add(std::move(folder));
  context.Err << "Saving channels and folders...\n";
  database.FlushToDisk(true);

  context.Out << "Imported " << result.Channels << " channels and " << result.Folders
              << " folders into " << added.Path() << "\\" << added.Name << "\n";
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
    kImportOpml({"import-opml", "FILE [--folder PATH]",
                 "import an OPML file as a new folder (inside the Channels folder PATH, names "
                 "separated by /)",
                 ImportOpmlCommand});

} // namespace
