// app/cli/cmd_show.cpp: "show CHANNEL [--json]", a node's properties: name, kind, GUID,
// path, address, the schedule it follows, the actions it applies to arriving news, its
// counts, when it was last checked and updated, and its state.
#include "app/cli/channel_lookup.h"
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"
#include "app/cli/node_text.h"

#include "foundation/base/exception.h"
#include "model/node_address.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ostream>

namespace {

using namespace qs;
using namespace qs::cli;

// The interval is in days, so it is multiplied by 1440 and rounded to the nearest minute. For
// example, 0.0625 gives 90, and a stored 89.9999 still shows as 90 rather than 89.
int Minutes(TDateTime interval) {
  return static_cast<int>(std::lround(interval * 24 * 60));
}

std::string OnOff(bool on) {
  return on ? "on" : "off";
}

// Opens the session read-only and changes nothing. The text and JSON forms carry the same facts,
// except that the text form leaves out an empty address.
int Show(TCliContext& context, std::vector<std::string> args) {
  const bool json = TakeFlag(args, "--json");
  RejectUnknownOptions(args);
  if (args.size() != 1) {
    throw Exception("show needs one CHANNEL");
  }
  TCliSession session(context, TSessionAccess::ReadOnly);
  TNodeItem& node = FindChannel(args[0]);
  // These are the values the node follows, whether inherited or its own; InheritSchedule tells
  // which. The last checked and updated dates below are read from the node's own Schedule instead.
  const TUpdateSchedule& schedule = node.EffectiveSchedule();
  const TNewsActions& actions = node.Actions;
  // A folder reports the sum over its children and a smart folder the news its filter accepts.
  const auto [total, unread] = NodeCounts(node);
  // The text form prints "off" for an unused colour. The JSON form below gives null instead of the
  // group in that case.
  const std::string color = actions.ColorUse ? actions.ColorGroup : "off";

  // The JSON always has every key, including an empty "address". It is printed with an indent of
  // two.
  if (json) {
    const nlohmann::json out = {
        {"name", node.Name},
        {"kind", node.ClassIdent()},
        {"guid", node.Guid.ToString()},
        {"path", NodePath(node)},
        {"address", NodeAddress(node)},
        {"schedule",
         {{"inherited", node.InheritSchedule},
          {"automatic", schedule.Check},
          {"intervalMinutes", Minutes(schedule.CheckInterval)},
          {"checkAtStart", schedule.CheckAtStart}}},
        {"actions",
         {{"markRead", actions.SetRead},
          {"flag", actions.SetFlag},
          {"color", actions.ColorUse ? nlohmann::json(actions.ColorGroup) : nlohmann::json()},
          {"delete", actions.SetDeleted},
          {"downloadEnclosures", actions.AttDownload}}},
        {"total", total},
        {"unread", unread},
        {"lastChecked", DateText(node.Schedule.LastChecked)},
        {"lastUpdated", DateText(node.Schedule.LastUpdated)},
        {"status", node.GetStateText()}};
    context.Out << out.dump(2) << "\n";
    return 0;
  }
  context.Out << "Name: " << node.Name << "\n"
              << "Kind: " << node.ClassIdent() << "\n"
              << "GUID: " << node.Guid.ToString() << "\n"
              << "Path: " << NodePath(node) << "\n";
  // The address line is written only when the node has one.
  if (const std::string address = NodeAddress(node); !address.empty()) {
    context.Out << "Address: " << address << "\n";
  }
  context.Out << "Schedule: " << (node.InheritSchedule ? "inherited" : "own") << ", automatic "
              << OnOff(schedule.Check) << ", every " << Minutes(schedule.CheckInterval)
              << " minutes, check-at-start " << OnOff(schedule.CheckAtStart) << "\n"
              << "Actions: mark-read " << OnOff(actions.SetRead) << ", flag "
              << OnOff(actions.SetFlag) << ", color " << color << ", delete "
              << OnOff(actions.SetDeleted) << ", download-enclosures " << OnOff(actions.AttDownload)
              << "\n"
              << "News: " << total << " total, " << unread << " unread\n"
              << "Last checked: " << DateText(node.Schedule.LastChecked) << "\n"
              << "Last updated: " << DateText(node.Schedule.LastUpdated) << "\n"
              << "Status: " << node.GetStateText() << "\n";
  return 0;
}

const TCliCommandRegistration kShow({"show", "CHANNEL [--json]",
                                     "show a channel's or folder's properties, schedule and "
                                     "actions",
                                     Show});

} // namespace
