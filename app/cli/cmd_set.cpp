// app/cli/cmd_set.cpp: "set CHANNEL [options]", which changes a node's schedule and the
// actions it applies to arriving news, and saves its node file. Any schedule option gives
// the node a schedule of its own, starting from the one it followed until then.
#include "app/cli/channel_lookup.h"
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"
#include "app/cli/node_text.h"

#include "foundation/base/exception.h"
#include "storage/database.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace {

using namespace qs;
using namespace qs::cli;

// kMaxIntervalMinutes is a year: anything longer is a typing error.
constexpr int kMaxIntervalMinutes = 366 * 24 * 60;

// Returns nullopt only when no --interval argument is present. The value must be a whole number of
// minutes from 1 to kMaxIntervalMinutes, or Exception is raised.
std::optional<int> TakeMinutes(std::vector<std::string>& args) {
  // Presence is checked on the raw arguments before TakeOption removes them. An option given with
  // an empty value therefore reaches the parse below and is rejected, instead of being read as not
  // given.
  const bool given = std::any_of(args.begin(), args.end(), [](const std::string& arg) {
    return arg == "--interval" || arg.starts_with("--interval=");
  });
  if (!given) {
    return std::nullopt;
  }
  const std::string text = TakeOption(args, "--interval");
  int minutes = 0;
  // The whole text must be consumed. "90" gives 90, while "1.5" or "90m" stops early and fails the
  // end check. Out-of-range or non-numeric text sets the error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
  if (error != std::errc() || end != text.data() + text.size() || minutes < 1 ||
      minutes > kMaxIntervalMinutes) {
    throw Exception("--interval takes a number of minutes from 1 to " +
                    std::to_string(kMaxIntervalMinutes) + ", not '" + text + "'");
  }
  return minutes;
}

std::string OnOff(bool on) {
  return on ? "on" : "off";
}

// Every option is taken out of args and checked before the session is opened read-write, so a
// typing error fails without touching the data folder. After RejectUnknownOptions only CHANNEL may
// remain.
int Set(TCliContext& context, std::vector<std::string> args) {
  const std::optional<int> interval = TakeMinutes(args);
  const std::optional<bool> checkAtStart = TakeSwitch(args, "--check-at-start");
  const std::optional<bool> automatic = TakeSwitch(args, "--automatic");
  const std::optional<bool> markRead = TakeSwitch(args, "--mark-read");
  const std::optional<bool> flag = TakeSwitch(args, "--flag");
  const std::optional<bool> erase = TakeSwitch(args, "--delete");
  const std::optional<bool> enclosures = TakeSwitch(args, "--download-enclosures");
  const bool colorGiven = std::any_of(args.begin(), args.end(), [](const std::string& arg) {
    return arg == "--color" || arg.starts_with("--color=");
  });
  const std::string color = TakeOption(args, "--color");
  // "--color=" or a bare "--color" with no value is refused here. "off" is the only way to clear a
  // colour.
  if (colorGiven && color.empty()) {
    throw Exception("--color takes a colour group or off");
  }
  RejectUnknownOptions(args);
  if (args.size() != 1) {
    throw Exception("set needs one CHANNEL");
  }
  // Each optional counts when it is engaged, whatever its value. "--automatic off" or "--mark-read
  // off" is a change, just as "on" is.
  const bool schedule = interval || checkAtStart || automatic;
  if (!schedule && !markRead && !flag && !erase && !enclosures && !colorGiven) {
    throw Exception("set needs at least one option to change; see quillstream-cli set --help");
  }
  TCliSession session(context, TSessionAccess::ReadWrite);
  TNodeItem& node = FindChannel(args[0]);

  std::vector<std::string> changes;
  if (schedule) {
    if (node.InheritSchedule) {
      // The own schedule starts as the one the node followed, so that an option changes
      // only what it names.
      const TUpdateSchedule effective = node.EffectiveSchedule();
      // Only Check, CheckAtStart and CheckInterval are copied. LastChecked and LastUpdated stay in
      // node.Schedule as they were.
      node.Schedule.Check = effective.Check;
      node.Schedule.CheckAtStart = effective.CheckAtStart;
      node.Schedule.CheckInterval = effective.CheckInterval;
      node.InheritSchedule = false;
      changes.push_back("own schedule");
    }
    if (automatic) {
      node.Schedule.Check = *automatic;
      changes.push_back("automatic " + OnOff(*automatic));
    }
    if (interval) {
      // CheckInterval is kept as a fraction of a day. For example, 90 minutes / 1440 = 0.0625;
      // show turns it back into minutes with rounding.
      node.Schedule.CheckInterval = *interval / (24.0 * 60.0);
      changes.push_back("interval " + std::to_string(*interval) + " minutes");
    }
    if (checkAtStart) {
      node.Schedule.CheckAtStart = *checkAtStart;
      changes.push_back("check-at-start " + OnOff(*checkAtStart));
    }
  }
  // Each parsed switch is paired with the action field it writes and the word printed for it. The
  // table's order is the order of the changes in the closing line.
  const std::pair<const std::optional<bool>*, std::pair<bool*, const char*>> actions[] = {
      {&markRead, {&node.Actions.SetRead, "mark-read"}},
      {&flag, {&node.Actions.SetFlag, "flag"}},
      {&erase, {&node.Actions.SetDeleted, "delete"}},
      {&enclosures, {&node.Actions.AttDownload, "download-enclosures"}}};
  for (const auto& [value, target] : actions) {
    // The outer dereference tests whether the switch was given; the inner one is its on/off value.
    if (*value) {
      *target.first = **value;
      changes.push_back(std::string(target.second) + " " + OnOff(**value));
    }
  }
  if (colorGiven) {
    // "off" turns the colour off and empties the group. Any other word turns it on and becomes the
    // group, so "--color work" sets ColorUse true and ColorGroup "work".
    node.Actions.ColorUse = color != "off";
    node.Actions.ColorGroup = color == "off" ? std::string() : color;
    changes.push_back("color " + color);
  }
  node.SetModified(true);
  // The in-memory node is already changed when a failed save raises.
  if (!session->Database().SaveNodeFile(node)) {
    throw Exception("the node file of " + NodePath(node) +
                    " could not be read completely; it is not written over");
  }
  // For example: "Set Channels/Tech/Example: own schedule, interval 90 minutes".
  std::string line = "Set " + NodePath(node) + ":";
  for (size_t i = 0; i < changes.size(); ++i) {
    line += (i == 0 ? " " : ", ") + changes[i];
  }
  context.Out << line << "\n";
  return 0;
}

// Ties the word "set" to Set, with the usage and summary that "help set" and "set --help" print.
const TCliCommandRegistration
    kSet({"set",
          "CHANNEL [--interval MINUTES] [--check-at-start on|off] [--automatic on|off] "
          "[--mark-read on|off] [--flag on|off] [--color GROUP|off] [--delete on|off] "
          "[--download-enclosures on|off]",
          "change a channel's or folder's schedule (its own from then on) and the actions it "
          "applies to arriving news",
          Set});

} // namespace
