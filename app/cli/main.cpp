// app/cli/main.cpp: quillstream-cli, the headless front end of Quillstream.
#include "app/cli/cli_command.h"
#include "app/cli/cli_options.h"

#include "feeds/news_feed_site.h"
#include "foundation/base/exception.h"
#include "qs_version.h"

#include <iostream>

namespace {

using namespace qs::cli;

int Help(TCliContext& context, std::vector<std::string> args) {
  if (args.empty()) {
    context.Out << UsageText();
    return 0;
  }
  const TCliCommand* command = FindCliCommand(args[0]);
  if (!command)
    throw qs::Exception("unknown command '" + args[0] + "'");
  context.Out << "Usage: quillstream-cli [--data DIR] " << command->Name << " " << command->Usage
              << "\n"
              << command->Summary << "\n";
  return 0;
}

const TCliCommandRegistration kHelp({"help", "[COMMAND]", "show the help of a command", Help});

} // namespace

int main(int argc, char** argv) {
  try {
    const TCliOptions options = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.ShowVersion) {
      std::cout << "quillstream-cli " QS_VERSION_TEXT "\n";
      return 0;
    }
    if (options.ShowHelp || options.Command.empty()) {
      std::cout << UsageText();
      return options.ShowHelp ? 0 : 2;
    }
    const TCliCommand* command = FindCliCommand(options.Command);
    if (!command)
      throw qs::Exception("unknown command '" + options.Command + "'");
    // Channel kinds of the higher layers are known before any data folder is read.
    qs::RegisterFeedNodeClasses();
    TCliContext context{options, std::cout, std::cerr};
    return command->Run(context, options.Arguments);
  } catch (const qs::Exception& e) {
    std::cerr << "quillstream-cli: " << e.Message() << "\n";
    return 2;
  }
}
