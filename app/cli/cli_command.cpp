// app/cli/cli_command.cpp: the command table and the argument helpers commands share.
#include "app/cli/cli_command.h"

#include "foundation/base/exception.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace qs::cli {
namespace {

// The table lives in a function-local static, so it exists before the first
// TCliCommandRegistration in another file runs at start-up, whatever order those static
// initializers take. Being a std::map, it keeps the commands sorted by name.
std::map<std::string, TCliCommand>& Table() {
  static std::map<std::string, TCliCommand> table;
  return table;
}

} // namespace

TCliCommandRegistration::TCliCommandRegistration(const TCliCommand& command) {
  // emplace leaves an existing entry in place, so a second registration under a name already taken
  // is ignored and the first one stays.
  Table().emplace(command.Name, command);
}

std::vector<TCliCommand> CliCommands() {
  std::vector<TCliCommand> commands;
  for (const auto& [name, command] : Table())
    commands.push_back(command);
  return commands;
}

const TCliCommand* FindCliCommand(const std::string& name) {
  const auto found = Table().find(name);
  // std::map does not move its elements when others are inserted, so the returned pointer stays
  // valid after later registrations.
  return found == Table().end() ? nullptr : &found->second;
}

bool TakeFlag(std::vector<std::string>& args, const std::string& flag) {
  // std::erase returns how many elements it removed, so "--json --json" is taken whole and still
  // reads as one true.
  return std::erase(args, flag) > 0;
}

std::string TakeOption(std::vector<std::string>& args, const std::string& name) {
  for (auto it = args.begin(); it != args.end(); ++it) {
    if (*it == name) {
      if (std::next(it) == args.end())
        throw Exception(name + " needs a value");
      std::string value = *std::next(it);
      // Both the name and its value are erased, e.g. ["--folder", "Tech", "x"] leaves ["x"] and
      // returns "Tech". Only the first occurrence is taken; a repeated option stays in args.
      args.erase(it, it + 2);
      return value;
    }
    if (it->starts_with(name + "=")) {
      // "--name=" yields an empty value, which callers cannot tell apart from an absent option.
      std::string value = it->substr(name.size() + 1);
      args.erase(it);
      return value;
    }
  }
  return {};
}

std::optional<bool> TakeSwitch(std::vector<std::string>& args, const std::string& name) {
  // This check comes first because TakeOption returns empty both when the name is absent and for
  // "NAME=". Without it, an absent switch would throw "not ''" instead of giving nullopt.
  const bool given = std::any_of(args.begin(), args.end(), [&](const std::string& arg) {
    return arg == name || arg.starts_with(name + "=");
  });
  if (!given) {
    return std::nullopt;
  }
  const std::string value = TakeOption(args, name);
  if (value == "on") {
    return true;
  }
  if (value == "off") {
    return false;
  }
  throw Exception(name + " takes on or off, not '" + value + "'");
}

void RejectUnknownOptions(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg.starts_with("--"))
      throw Exception("unknown option '" + arg + "'");
}

} // namespace qs::cli
