// app/cli/cli_options.cpp: parsing the command line of quillstream-cli.
#include "app/cli/cli_options.h"

#include "app/cli/cli_command.h"

#include "foundation/base/exception.h"
#include "foundation/base/format.h"

namespace qs::cli {

TCliOptions ParseCliOptions(const std::vector<std::string>& args) {
  TCliOptions options;
  size_t i = 0;
  // The scan stops at the first argument that is not a global option. That argument is the
  // command, so anything after it, including "--help", goes to the command untouched.
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--version" || arg == "-V") {
      options.ShowVersion = true;
    } else if (arg == "--help" || arg == "-h") {
      options.ShowHelp = true;
    } else if (arg == "--data" || arg.starts_with("--data=")) {
      if (arg == "--data") {
        // Advancing i here consumes the folder, so the loop does not read it as the command.
        if (++i == args.size())
          throw Exception("--data needs a folder");
        options.DataFolder = args[i];
      } else {
        // 7 is the length of "--data=", so "--data=/tmp/q" gives "/tmp/q".
        options.DataFolder = arg.substr(7);
      }
      if (options.DataFolder->empty())
        throw Exception("--data needs a folder");
    } else if (arg.starts_with("-") && arg != "-") {
      throw Exception("unknown option '" + arg + "'");
    } else {
      break;
    }
  }
  // When only global options are given, Command stays empty and Arguments stays empty.
  if (i < args.size()) {
    options.Command = args[i];
    options.Arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  }
  return options;
}

std::string UsageText() {
  std::string usage = "Usage: quillstream-cli [--data DIR] COMMAND [ARGUMENTS...]\n"
                      "       quillstream-cli --version | --help\n"
                      "\n"
                      "The headless front end of Quillstream, the desktop news aggregator.\n"
                      "\n"
                      "Commands:\n";
  for (const TCliCommand& command : CliCommands())
    usage += Format("  %-12s %s\n", command.Name, command.Summary);
  usage +=
      "\n"
      "Options:\n"
      "  --data DIR     use DIR as the data folder instead of the configured one\n"
      "  --version      print the version and exit\n"
      "  --help         print this help and exit\n"
      "\n"
      "Run 'quillstream-cli help COMMAND' or 'quillstream-cli COMMAND --help' for a command's\n"
      "arguments.\n";
  return usage;
}

} // namespace qs::cli
