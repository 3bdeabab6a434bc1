// app/cli/update_report.cpp: the words of update and run.
#include "app/cli/update_report.h"

#include "foundation/base/format.h"
#include "model/clock.h"
#include "model/node_item.h"

namespace qs::cli {

std::string DisplayName(const TNodeItem& node) {
  return node.Name.empty() ? node.Guid.ToString() : node.Name;
}

std::string TUpdateReport::Finished(TNodeItem& node) {
  ++fDone;
  const std::string status = node.StatusText();
  std::string line = DisplayName(node) + ": ";
  if (node.UpdateState() == TUpdateState::Error) {
    ++fFailed;
    fFailures.push_back(DisplayName(node) + ": " + (status.empty() ? "Failed" : status));
    return line + "FAILED: " + status;
  }
  if (status == "Not modified") {
    ++fNotModified;
    return line + status;
  }
  if (status.empty() || status == "OK") {
    fNewItems += node.NewCount;
    return line + Format("OK, %d new", node.NewCount);
  }
  if (status == "Skipped") {
    ++fSkipped;
    const std::string reason = node.BlackoutReason(ModelNow());
    return line + status + (reason.empty() ? "" : " (" + reason + ")");
  }
  // Ended by the user ("Stopped").
  return line + status;
}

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
