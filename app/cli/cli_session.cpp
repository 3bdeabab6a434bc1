// app/cli/cli_session.cpp: the application session of one command.
#include "app/cli/cli_session.h"

#include "foundation/base/exception.h"
#include "foundation/base/program_paths.h"
#include "settings/configuration.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"
#include "storage/data_folder.h"
#include "storage/data_folder_session.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <ostream>

namespace qs::cli {

namespace {

TApplicationSessionOptions OptionsFor(TCliContext& context, TSessionAccess access) {
  TApplicationSessionOptions options;
  // Only the data folder and the read-only flag come from the command line; every other field
  // keeps the TApplicationSessionOptions defaults.
  if (context.Options.DataFolder) {
    options.DataFolder = *context.Options.DataFolder;
  }
  options.ReadOnly = access == TSessionAccess::ReadOnly;
  return options;
}

// The flag is global because a signal handler gets no context; OnStopSignal only stores into it,
// and TStopSignals reads it.
std::atomic<bool> gStopRequested{false};

// extern "C" gives the handler the C linkage that std::signal expects.
extern "C" void OnStopSignal(int) {
  gStopRequested = true;
}

} // namespace

TDataFolderChoice DataFolderInUse(const TCliOptions& options) {
  if (options.DataFolder) {
    return {*options.DataFolder, "chosen with --data"};
  }
  // The same rule as DefaultDataFolder, told step by step.
  const TSystemProbe probe = SystemProbe();
  // location decides both which settings file is read and whether file mode is on; both feed
  // ResolveDataFolder below.
  const TStoreLocation location = ResolveStoreLocation(ExecutablePath(), probe);
  const TSettingsStore store(location.File);
  const TConfiguration settings = LoadSettings(store, probe);
  const std::filesystem::path folder =
      ResolveDataFolder(settings.Database(), location.FileMode, ProgramFolder(), probe);
  // The reason is chosen in this order: a non-empty Database setting first, then file mode,
  // otherwise the per-user folder.
  if (!settings.Database().empty()) {
    return {folder, "the General\\Database setting of " + location.File.string()};
  }
  if (location.FileMode) {
    return {folder, "file mode: " + location.File.string() + " lies beside the program"};
  }
  return {folder, "the per-user folder"};
}

TCliSession::TCliSession(TCliContext& context, TSessionAccess access)
    : fLoop([this](TMessageId id, TMessageParam w, TMessageParam l) {
        return fSession != nullptr ? fSession->Handle(id, w, l) : 0;
      }) {
  TApplicationSessionOptions options = OptionsFor(context, access);
  // Resolving the default folder here gives the hooks and the session the same concrete folder.
  const std::filesystem::path folder =
      options.DataFolder ? *options.DataFolder : DefaultDataFolder();
  options.DataFolder = folder;
  // The hook captures context by reference, so the session must not outlive the command's
  // TCliContext.
  options.Hooks = UnattendedHooks(folder, [&context](const std::string& line) {
    context.Err << "quillstream-cli: " << line;
    // For example, "Damaged file X" is printed as "quillstream-cli: Damaged file X See
    // quillstream-cli repair.".
    if (line.starts_with("Damaged file")) {
      context.Err << " See quillstream-cli repair.";
    }
    context.Err << "\n";
  });
  fSession = std::make_unique<TApplicationSession>(std::move(options), &fLoop);
}

void LimitConnections(TApplicationSession& session, const std::string& count) {
  if (count.empty()) {
    return;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), value);
  // from_chars stops at the first non-digit, so "8x" fails the end check. It also rejects a
  // leading "+" or space, and "0" fails value < 1.
  if (error != std::errc() || end != count.data() + count.size() || value < 1) {
    throw Exception("--connections takes a number of at least 1");
  }
  // The options are read, changed and written back, so every other scheduler setting keeps its
  // value.
  TSchedulerOptions options = session.Scheduler().Options();
  options.ConnectionsNumber = value;
  session.Scheduler().SetOptions(options);
}

TStopSignals::TStopSignals() {
  // The flag is reset, so a stop caught by an earlier instance does not carry over into this one.
  gStopRequested = false;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

TStopSignals::~TStopSignals() {
  // This restores SIG_DFL, not whatever handler was installed before the constructor ran.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

bool TStopSignals::Requested() const {
  return gStopRequested;
}

} // namespace qs::cli
