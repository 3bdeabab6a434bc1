// app/cli/main.cpp: quillstream-cli, the headless front end of Quillstream.
#include "app/cli/cli_command.h"
#include "app/cli/cli_options.h"
#include "app/cli/cli_session.h"

#include "feeds/news_feed_site.h"
#include "foundation/base/exception.h"
#include "qs_version.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace {

using namespace qs::cli;

// GeneralHelp is the usage text followed by the data folder the commands would use.
std::string GeneralHelp(const TCliOptions& options) {
  std::string text = UsageText() + "\n";
  try {
    const TDataFolderChoice choice = DataFolderInUse(options);
    text += "Data folder: " + choice.Folder.string() + " (" + choice.How + ")\n";
  } catch (const qs::Exception& e) {
    text += "Data folder: not known (" + e.Message() + ")\n";
  }
  return text;
}

std::string CommandHelp(const TCliCommand& command) {
  std::string usage = std::string("Usage: quillstream-cli [--data DIR] ") + command.Name;
  if (*command.Usage != '\0') {
    usage += std::string(" ") + command.Usage;
  }
  return usage + "\n" + command.Summary + "\n";
}

int Help(TCliContext& context, std::vector<std::string> args) {
  if (args.empty()) {
    context.Out << GeneralHelp(context.Options);
    return 0;
  }
  const TCliCommand* command = FindCliCommand(args[0]);
  if (!command)
    throw qs::Exception("unknown command '" + args[0] + "'");
  context.Out << CommandHelp(*command);
  return 0;
}

const TCliCommandRegistration kHelp({"help", "[COMMAND]", "show the help of a command", Help});

} // namespace

int main(int argc, char** argv) {
  // Each line reaches a pipe as soon as it is written (progress read by another program).
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    const TCliOptions options = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.ShowVersion) {
      std::cout << "quillstream-cli " QS_VERSION_TEXT "\n";
      return 0;
    }
    if (options.ShowHelp || options.Command.empty()) {
      std::cout << GeneralHelp(options);
      return options.ShowHelp ? 0 : 2;
    }
    const TCliCommand* command = FindCliCommand(options.Command);
    if (!command)
      throw qs::Exception("unknown command '" + options.Command + "'");
    // "COMMAND --help" (or -h) anywhere among its arguments shows that command's usage.
    const auto& args = options.Arguments;
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
      std::cout << CommandHelp(*command);
      return 0;
    }
    // Channel kinds of the higher layers are known before any data folder is read.
    qs::RegisterFeedNodeClasses();
    TCliContext context{options, std::cout, std::cerr};
    return command->Run(context, options.Arguments);
  } catch (const qs::Exception& e) {
    std::cerr << "quillstream-cli: " << e.Message() << "\n";
    return 2;
  }
}
