// app/cli/update_report.cpp: the words of update and run.
#include "app/cli/update_report.h"

#include "foundation/base/format.h"
#include "model/clock.h"
#include "model/node_item.h"

#include <nlohmann/json.hpp>

namespace qs::cli {

// A node without a name is shown by its GUID, so no line starts with an empty name.
std::string DisplayName(const TNodeItem& node) {
  return node.Name.empty() ? node.Guid.ToString() : node.Name;
}

// Every call counts one done channel and keeps one result. The update state is tested before any
// status text, so an error counts as failed whatever its status says. An unrecognised status ends
// as "stopped" and adds to no counter beyond fDone. Without a status, a failure's Failures entry
// reads "Failed".
std::string TUpdateReport::Finished(TNodeItem& node) {
  ++fDone;
  const std::string status = node.StatusText();
  TResult& result = fResults.emplace_back();
  result.Name = DisplayName(node);
  result.Guid = node.Guid.ToString();
  result.Status = status;
  const std::string line = result.Name + ": ";
  if (node.UpdateState() == TUpdateState::Error) {
    ++fFailed;
    fFailures.push_back(result.Name + ": " + (status.empty() ? "Failed" : status));
    result.Result = "failed";
    return line + "FAILED: " + status;
  }
  if (status == "Not modified") {
    ++fNotModified;
    result.Result = "not modified";
    return line + status;
  }
  if (status.empty() || status == "OK") {
    // Only updates ending "ok" add to fNewItems and carry NewItems; every other result keeps 0.
    fNewItems += node.NewCount;
    result.Result = "ok";
    result.NewItems = node.NewCount;
    return line + Format("OK, %d new", node.NewCount);
  }
  if (status == "Skipped") {
    ++fSkipped;
    result.Result = "skipped";
    // The reason is asked for at the model's present time and may be empty. In that case no
    // parentheses are printed.
    result.Reason = node.BlackoutReason(ModelNow());
    return line + status + (result.Reason.empty() ? "" : " (" + result.Reason + ")");
  }
  // Ended by the user ("Stopped").
  result.Result = "stopped";
  return line + status;
}

// Channels appear in the order their updates finished. notSaved is passed in because saving
// happens after the report is complete.
nlohmann::json TUpdateReport::Json(size_t notSaved) const {
  nlohmann::json channels = nlohmann::json::array();
  for (const TResult& result : fResults) {
    channels.push_back({{"name", result.Name},
                        {"guid", result.Guid},
                        {"result", result.Result},
                        {"new", result.NewItems},
                        {"status", result.Status},
                        {"reason", result.Reason}});
  }
  return {{"channels", channels}, {"new", fNewItems},    {"not_modified", fNotModified},
          {"failed", fFailed},    {"skipped", fSkipped}, {"not_saved", notSaved}};
}

// Ok and stopped channels have no count of their own. For example, "4 channels: 3 new items, 1 not
// modified, 1 failed, 1 skipped" leaves one ok channel unnamed. The not-saved part appears only
// when notSaved is above zero.
std::string TUpdateReport::Summary(size_t notSaved) const {
  std::string summary = Format("%zu channels: %d new items, %zu not modified, %zu failed, %zu "
                               "skipped",
                               fDone, fNewItems, fNotModified, fFailed, fSkipped);
  if (notSaved > 0) {
    summary += Format(", %zu not saved", notSaved);
  }
  return summary;
}

} // namespace qs::cli
