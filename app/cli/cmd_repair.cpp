// app/cli/cmd_repair.cpp: "repair [--restore-backup | --accept-damaged]", the user's choice
// about tree files that could not be read whole. Such a file is kept aside as ".bad" and is
// never written again until the user chooses: without an option the damaged files are listed
// with their copies and the backup on offer; --restore-backup puts the newest backup in place,
// --accept-damaged keeps what could be read and writes the tree from it.
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"

#include "foundation/base/exception.h"
#include "model/folder.h"
#include "storage/database.h"

#include <ostream>

namespace {

using namespace qs;
using namespace qs::cli;

int Repair(TCliContext& context, std::vector<std::string> args) {
  const bool restore = TakeFlag(args, "--restore-backup");
  const bool accept = TakeFlag(args, "--accept-damaged");
  RejectUnknownOptions(args);
  if (!args.empty()) {
    throw Exception("repair takes no arguments");
  }
  if (restore && accept) {
    throw Exception("choose one of --restore-backup and --accept-damaged");
  }
  TCliSession session(context, TSessionAccess::ReadWrite);
  TDatabase& database = session->Database();
  // The list changes as files are repaired: the choice works on a copy.
  const std::vector<TDamagedFile> damaged = database.DamagedFiles();
  if (damaged.empty()) {
    context.Out << "No damaged files\n";
    return 0;
  }
  int status = 0;
  for (const TDamagedFile& file : damaged) {
    auto& root = const_cast<TFolder&>(*file.Root);
    const std::optional<std::filesystem::path> backup = database.NewestBackupOf(root);
    if (restore) {
      if (!backup) {
        context.Err << "quillstream-cli: no backup of " << file.File.string() << "\n";
        status = 1;
        continue;
      }
      database.RestoreBackup(root);
      if (database.IsDamaged(root)) {
        context.Err << "quillstream-cli: the backup " << backup->string()
                    << " cannot be read whole either\n";
        status = 1;
        continue;
      }
      context.Out << "Restored " << file.File.string() << " from " << backup->string() << "\n";
    } else if (accept) {
      database.AcceptDamaged(root);
      database.SaveDatabase(root, file.File, false, false);
      context.Out << "Saved " << file.File.string() << " with what could be read\n";
    } else {
      context.Out << file.File.string() << ": " << file.Message << "\n"
                  << "  copy: " << (file.BadCopy.empty() ? "(none)" : file.BadCopy.string()) << "\n"
                  << "  backup: " << (backup ? backup->string() : "(none)") << "\n";
      status = 1;
    }
  }
  return status;
}

const TCliCommandRegistration
    kRepair({"repair", "[--restore-backup | --accept-damaged]",
             "list the data files that could not be read whole (exit status 1 when any); "
             "--restore-backup puts the newest backup in place, --accept-damaged keeps what "
             "could be read and saves it",
             Repair});

} // namespace
