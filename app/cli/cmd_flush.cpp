// app/cli/cmd_flush.cpp: "flush", which writes every tree file and node file of the data
// folder again, as the program's "Flush To Disk" does.
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"

#include "storage/database.h"

#include <ostream>

namespace {

using namespace qs;
using namespace qs::cli;

int Flush(TCliContext& context, std::vector<std::string> args) {
  RejectUnknownOptions(args);
  if (!args.empty()) {
    throw Exception("flush takes no arguments");
  }
  TCliSession session(context, TSessionAccess::ReadWrite);
  TDatabase& database = session->Database();
  context.Err << "Saving channels and folders...\n";
  database.FlushToDisk(true);
  context.Out << "Saved " << database.DataFolder().string() << "\n";
  return 0;
}

const TCliCommandRegistration
    kFlush({"flush", "", "write every tree and node file of the data folder again", Flush});

} // namespace
