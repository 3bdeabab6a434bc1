// app/cli/cli_options.h: the command line of quillstream-cli.
//
//   quillstream-cli [--data DIR] COMMAND [ARGUMENTS...]
//   quillstream-cli --version | --help
//
// Global options come before the command; --data names the data folder and overrides the
// configured one for every command.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qs::cli {

struct TCliOptions {
  bool ShowVersion = false;
  bool ShowHelp = false;
  std::optional<std::string> DataFolder;
  std::string Command;
  std::vector<std::string> Arguments;
};

// ParseCliOptions reads argv; it throws qs::Exception with a message for the user when the
// command line is malformed.
TCliOptions ParseCliOptions(const std::vector<std::string>& args);

// UsageText is the --help text.
std::string UsageText();

} // namespace qs::cli
