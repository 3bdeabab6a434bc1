// app/cli/update_report.h: TUpdateReport, the words of update and run: one line per channel
// whose update ended, the counts of a run, and its summary.
//
//   Tech/Example: OK, 3 new
//   Other: Not modified
//   Slow: Skipped (time to live of 60 minutes)
//   Broken: FAILED: Not Found
//   4 channels: 3 new items, 1 not modified, 1 failed, 1 skipped
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace qs {
class TNodeItem;
}

namespace qs::cli {

class TUpdateReport {
public:
  // Finished counts the ended update of node and returns its line (without a line break).
  std::string Finished(TNodeItem& node);
  // Summary is the closing line; notSaved channels could not be written.
  std::string Summary(size_t notSaved) const;
  // Json is the whole run for scripts: {"channels": [{"name", "guid", "result" ("ok",
  // "not modified", "skipped", "failed", "stopped"), "new", "status", "reason"}...], "new",
  // "not_modified", "failed", "skipped", "not_saved"}.
  nlohmann::json Json(size_t notSaved) const;

  size_t Done() const { return fDone; }
  size_t Failed() const { return fFailed; }
  // Failures are "name: reason" of each failed update.
  const std::vector<std::string>& Failures() const { return fFailures; }

private:
  struct TResult {
    std::string Name, Guid, Result, Status, Reason;
    int NewItems = 0;
  };

  size_t fDone = 0;
  size_t fFailed = 0;
  size_t fNotModified = 0;
  size_t fSkipped = 0;
  int fNewItems = 0;
  std::vector<std::string> fFailures;
  std::vector<TResult> fResults;
};

// DisplayName is how the command line names a node: its name, or its GUID without one.
std::string DisplayName(const TNodeItem& node);

} // namespace qs::cli
