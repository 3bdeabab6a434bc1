// app/cli/cli_command.h: the commands of quillstream-cli and how they are registered.
//
// Each command lives in its own file (app/cli/cmd_NAME.cpp) and registers itself with a
// static TCliCommandRegistration; main finds it by name. A command returns the process's
// exit status and reports failures by throwing qs::Exception.
#pragma once

#include "app/cli/cli_options.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace qs::cli {

// TCliContext is what a command runs with.
struct TCliContext {
  const TCliOptions& Options;
  std::ostream& Out;
  std::ostream& Err;
};

struct TCliCommand {
  const char* Name;
  const char* Usage;   // the arguments, e.g. "CHANNEL [--json]"
  const char* Summary; // one line for --help
  int (*Run)(TCliContext& context, std::vector<std::string> args);
};

// TCliCommandRegistration adds a command to the table at start-up.
struct TCliCommandRegistration {
  explicit TCliCommandRegistration(const TCliCommand& command);
};

// CliCommands lists the registered commands in name order.
std::vector<TCliCommand> CliCommands();

// FindCliCommand returns the named command, or nullptr.
const TCliCommand* FindCliCommand(const std::string& name);

// TakeFlag removes every occurrence of a flag from the arguments and says whether there
// was one.
bool TakeFlag(std::vector<std::string>& args, const std::string& flag);

// TakeOption removes "NAME VALUE" or "NAME=VALUE" from the arguments and returns the value
// (empty when absent); a NAME without a value throws.
std::string TakeOption(std::vector<std::string>& args, const std::string& name);

// TakeSwitch removes "NAME on|off" (or "NAME=on|off") and returns its value; nullopt when
// absent. Any other value throws.
std::optional<bool> TakeSwitch(std::vector<std::string>& args, const std::string& name);

// RejectUnknownOptions throws for any remaining argument that starts with "--".
void RejectUnknownOptions(const std::vector<std::string>& args);

} // namespace qs::cli
