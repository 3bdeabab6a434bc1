// app/cli/cmd_add.cpp: "add URL... [--folder PATH] [--name NAME]", which subscribes to feeds:
// each address becomes a feed channel in a folder of the Channels tree, and the data folder
// is saved. Nothing is fetched; "update" does that.
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"

#include "feeds/opml.h"
#include "foundation/base/exception.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "session/feed_subscriptions.h"
#include "storage/database.h"

#include <algorithm>
#include <ostream>

namespace {

using namespace qs;
using namespace qs::cli;

int AddCommand(TCliContext& context, std::vector<std::string> args) {
  // Both options are taken before RejectUnknownOptions, so only unrecognised "--" arguments are
  // refused; what remains is the addresses.
  const std::string folderPath = TakeOption(args, "--folder");
  const std::string name = TakeOption(args, "--name");
  RejectUnknownOptions(args);
  if (args.empty()) {
    throw Exception("add takes at least one feed address");
  }
  if (!name.empty() && args.size() > 1) {
    throw Exception("--name names one channel; give one address with it");
  }
  std::vector<std::string> urls;
  for (const std::string& arg : args) {
    // Every address is converted before the session is opened, so argument errors surface before
    // the data folder is touched.
    urls.push_back(FeedAddress(arg));
  }
  TCliSession session(context, TSessionAccess::ReadWrite);
  TDatabase& database = session->Database();
  // folderPath is empty when --folder is absent; FindFolder receives it unchanged.
  TFolder* folder = FindFolder(Roots().Channels(), folderPath);
  if (folder == nullptr) {
    throw Exception("No folder \"" + folderPath + "\" in Channels");
  }

  std::vector<std::string> fresh;
  for (const std::string& url : urls) {
    // Matching uses the converted address. "add A A" with A new adds A once, while "add A A" with
    // A subscribed prints "Already subscribed" twice.
    if (const TNodeItem* existing = FindFeedChannel(Roots().Channels(), url)) {
      context.Out << "Already subscribed: " << existing->Name << " " << existing->Guid.ToString()
                  << "\n";
    } else if (std::find(fresh.begin(), fresh.end(), url) == fresh.end()) {
      fresh.push_back(url);
    }
  }
  if (fresh.empty()) {
    // When every address is already subscribed, the command succeeds with nothing added.
    return 0;
  }
  // With an empty Path() the name alone follows a backslash, e.g. "\Tech"; otherwise Path(), a
  // backslash and the name are joined.
  const std::string where =
      folder->Path().empty() ? "\\" + folder->Name : folder->Path() + "\\" + folder->Name;
  // name is empty unless --name was given, and then the check above leaves fresh with at most one
  // address.
  for (const TNodeItem* added : AddFeedChannels(database, *folder, fresh, name)) {
    context.Out << "Added " << added->Name << " " << added->Guid.ToString() << " to " << where
                << "\n";
  }
  return 0;
}

const TCliCommandRegistration
    kAdd({"add", "URL... [--folder PATH] [--name NAME]",
          "subscribe to feeds (in the Channels folder PATH, names separated by /); "
          "\"update\" fetches them",
          AddCommand});

} // namespace
