// bench/update_bench.cpp: aggregation beside newsboat. 1,000 feeds of 50 items are served
// from a loopback server (a child process of its own, so that its work is nobody's CPU
// time); every client updates all of them with 4 simultaneous updates, first cold
// (everything new) and then warm (everything answered 304), and quillstream then runs a
// third round in which 10% of the feeds carry a new item.
//
// Three clients take the rounds:
// - "cli": quillstream-cli, one process per round, which loads and saves the data folder
//   each time (as a script or "How it will be checked" runs it);
// - "session": one TApplicationSession in this process that stays loaded between rounds,
//   as the desktop program or "quillstream-cli run" does;
// - "newsboat -x reload", one process per round.
// The figures are wall time, CPU time (user + system of the child, or of this process during
// a session round), peak memory (a child's maximum resident set), what the round rewrote of
// the client's files (their number and bytes), the fsyncs that costs (the session's are
// counted as they happen; a child's are two per file: every file is written through a
// temporary, flushed, renamed and its folder flushed; newsboat's SQLite cache is one
// rewritten file whose fsyncs are not counted), and the connections the server accepted.
//
//   bench_update [FEEDS] [ITEMS]           (defaults 1000 and 50)
//   bench_update --session-only [FEEDS] [ITEMS]   only the running session's rounds
//   bench_update --serve [FEEDS] [ITEMS]   only serve the feeds, for runs by hand
#include "bench/feed_server.h"
#include "model/message_loop.h"
#include "model/model_roots.h"
#include "model/update_scheduler.h"
#include "session/application_session.h"
#include "settings/configuration.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

std::atomic<long> gFsyncs{0};

// fsync counts the session's flushes to disk on their way to the system.
extern "C" int fsync(int fd) {
  ++gFsyncs;
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct TRun {
  double WallSeconds = 0;
  double CpuSeconds = 0;
  long PeakKb = 0;
  int Status = -1;
  size_t FilesWritten = 0;
  uintmax_t BytesWritten = 0;
  long Fsyncs = -1; // -1: two per file written
  long Connections = 0;
};

// TFolderState is each file below a folder with its modification time, to tell which files a
// run rewrote.
using TFolderState = std::map<std::string, fs::file_time_type>;

TFolderState FolderState(const fs::path& folder) {
  TFolderState state;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error)) {
      state[it->path().string()] = it->last_write_time(error);
    }
  }
  return state;
}

// CountRewritten adds the files below folder that are new or changed since before.
void CountRewritten(const fs::path& folder, const TFolderState& before, TRun& run) {
  for (const auto& [path, time] : FolderState(folder)) {
    const auto old = before.find(path);
    if (old == before.end() || old->second != time) {
      std::error_code error;
      ++run.FilesWritten;
      run.BytesWritten += fs::file_size(path, error);
    }
  }
}

rusage UsageOfThisProcess() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage;
}

double CpuSeconds(const rusage& usage) {
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

// Run starts a program with its output sent to a log file and waits for it.
TRun Run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
         const fs::path& log) {
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) {
      setenv(name.c_str(), value.c_str(), 1);
    }
    if (std::FILE* out = std::freopen(log.c_str(), "w", stdout)) {
      dup2(fileno(out), STDERR_FILENO);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
      args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  TRun run;
  run.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.CpuSeconds = CpuSeconds(usage);
  run.PeakKb = usage.ru_maxrss;
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// RunRound runs a client and counts what it rewrote below folder.
TRun RunRound(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
              const fs::path& log, const fs::path& folder) {
  const TFolderState before = FolderState(folder);
  TRun run = Run(argv, env, log);
  CountRewritten(folder, before, run);
  return run;
}

// TRunningSession is a session of this process on a data folder, driven as a front end
// drives it: its messages are handled on this thread.
class TRunningSession {
public:
  explicit TRunningSession(const fs::path& folder) {
    qs::TApplicationSessionOptions options;
    options.DataFolder = folder;
    options.Settings = qs::TConfiguration();
    fSession = std::make_unique<qs::TApplicationSession>(std::move(options), &fLoop);
    qs::TSchedulerOptions scheduler = fSession->Scheduler().Options();
    scheduler.ConnectionsNumber = 4;
    fSession->Scheduler().SetOptions(scheduler);
  }
  ~TRunningSession() {
    fSession->BeginShutdown();
    fLoop.RunUntil([&] { return fSession->ShutdownDone(); });
    fLoop.ProcessMessages(0ms);
    fSession->SaveModified();
    fSession.reset();
  }

  // Round updates every channel and waits until the updates ended and their files are
  // written, counting what it wrote below the data folder.
  TRun Round(const fs::path& folder, std::atomic<long>& connections) {
    const TFolderState before = FolderState(folder);
    const long fsyncs = gFsyncs;
    const long accepted = connections;
    const double cpu = CpuSeconds(UsageOfThisProcess());
    const auto start = std::chrono::steady_clock::now();
    fSession->Update({&qs::Roots().Channels()});
    const bool done = fLoop.RunUntil([] { return qs::TUpdateScheduler::Idle(); }, 600s);
    fSession->WaitForSaves();
    TRun run;
    run.WallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const rusage usage = UsageOfThisProcess();
    run.CpuSeconds = CpuSeconds(usage) - cpu;
    run.PeakKb = usage.ru_maxrss; // of this process so far
    run.Fsyncs = gFsyncs - fsyncs;
    run.Connections = connections - accepted;
    run.Status = done ? 0 : 1;
    CountRewritten(folder, before, run);
    return run;
  }

private:
  std::unique_ptr<qs::TApplicationSession> fSession;
  qs::TMessageLoop fLoop{[this](qs::TMessageId id, qs::TMessageParam w, qs::TMessageParam l) {
    return fSession != nullptr ? fSession->Handle(id, w, l) : 0;
  }};
};

void Print(const char* client, const char* round, const TRun& run) {
  // newsboat writes one SQLite file whose own fsyncs are not counted here.
  const bool ours = std::string_view(client) != "newsboat";
  const long fsyncs = run.Fsyncs >= 0 ? run.Fsyncs : static_cast<long>(2 * run.FilesWritten);
  std::printf("%-9s %-4s %7.2f s wall %7.2f s CPU %7.1f MB peak %6zu files %9.3f MB "
              "written %6s fsyncs %5ld connections  exit %d\n",
              client, round, run.WallSeconds, run.CpuSeconds, run.PeakKb / 1024.0, run.FilesWritten,
              run.BytesWritten / 1048576.0, ours ? std::to_string(fsyncs).c_str() : "-",
              run.Connections, run.Status);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  // --serve only serves the feeds (for runs by hand) until the program is ended;
  // --session-only runs only the running session's rounds (for profiling them).
  const bool serveOnly = argc > 1 && std::string_view(argv[1]) == "--serve";
  const bool sessionOnly = argc > 1 && std::string_view(argv[1]) == "--session-only";
  const int first = serveOnly || sessionOnly ? 2 : 1;
  const int feeds = argc > first ? std::atoi(argv[first]) : 1000;
  const int items = argc > first + 1 ? std::atoi(argv[first + 1]) : 50;

  // Every tenth feed can carry one item more under a new ETag.
  qs::bench::TFeedServer server(feeds, items);
  server.Start();
  const int port = server.Port();
  if (serveOnly) {
    std::printf("serving %d feeds of %d items at http://127.0.0.1:%d/feed/N.xml\n", feeds, items,
                port);
    std::fflush(stdout);
    pause();
    return 0;
  }
  std::atomic<long>& connections = server.State().Connections;
  const auto changeTenth = [&](bool on) {
    server.State().TenthChanged = on;
  };
  // Rounds of child processes count the connections the server accepted meanwhile.
  const auto childRound = [&](const std::vector<std::string>& argv,
                              const std::map<std::string, std::string>& env, const fs::path& log,
                              const fs::path& folder) {
    const long accepted = connections;
    TRun run = RunRound(argv, env, log, folder);
    run.Connections = connections - accepted;
    return run;
  };

  const fs::path work = fs::temp_directory_path() / ("qs-update-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  std::vector<std::string> urls;
  {
    std::ofstream list(work / "urls");
    for (int i = 0; i < feeds; ++i) {
      urls.push_back(server.Url(i));
      list << urls.back() << "\n";
    }
  }
  std::printf("%d feeds of %d items from 127.0.0.1:%d, 4 simultaneous updates\n", feeds, items,
              port);

  // Quillstream: subscribe (not timed), then the rounds of "update", one process each.
  const std::map<std::string, std::string> qsEnv = {
      {"XDG_CONFIG_HOME", (work / "qs-config").string()}, {"HOME", work.string()}};
  const fs::path cliData = work / "qs-cli-data";
  const fs::path sessionData = work / "qs-session-data";
  for (const fs::path& data : {cliData, sessionData}) {
    std::vector<std::string> add = {QS_CLI_PATH, "--data", data.string(), "add"};
    add.insert(add.end(), urls.begin(), urls.end());
    Run(add, qsEnv, work / "qs-add.log");
  }
  if (!sessionOnly) {
    const std::vector<std::string> update = {QS_CLI_PATH, "--data",        cliData.string(),
                                             "update",    "--connections", "4"};
    Print("cli", "cold", childRound(update, qsEnv, work / "qs-cold.log", cliData));
    Print("cli", "304", childRound(update, qsEnv, work / "qs-warm.log", cliData));
    changeTenth(true);
    Print("cli", "10%", childRound(update, qsEnv, work / "qs-tenth.log", cliData));
    changeTenth(false);
  }

  // The same rounds on one session that stays loaded between them.
  TRun sessionCold, sessionWarm, sessionTenth;
  {
    setenv("XDG_CONFIG_HOME", (work / "qs-config").c_str(), 1);
    TRunningSession session(sessionData);
    sessionCold = session.Round(sessionData, connections);
    Print("session", "cold", sessionCold);
    sessionWarm = session.Round(sessionData, connections);
    Print("session", "304", sessionWarm);
    changeTenth(true);
    sessionTenth = session.Round(sessionData, connections);
    Print("session", "10%", sessionTenth);
    changeTenth(false);
  }

  // newsboat with the same feeds, server and concurrency.
  const bool newsboatInstalled = system("command -v newsboat >/dev/null 2>&1") == 0;
  if (!newsboatInstalled) {
    std::printf("newsboat is not installed: no rounds beside it\n");
  } else if (!sessionOnly) {
    {
      std::ofstream config(work / "newsboat-config");
      config << "reload-threads 4\n";
    }
    const std::map<std::string, std::string> nbEnv = {
        {"HOME", work.string()},
        {"XDG_CONFIG_HOME", (work / "nb-config").string()},
        {"XDG_DATA_HOME", (work / "nb" / "data").string()}};
    const std::vector<std::string> reload = {"newsboat",
                                             "-u",
                                             (work / "urls").string(),
                                             "-c",
                                             (work / "nb" / "cache.db").string(),
                                             "-C",
                                             (work / "newsboat-config").string(),
                                             "-x",
                                             "reload"};
    fs::create_directories(work / "nb");
    const TRun nbCold = childRound(reload, nbEnv, work / "nb-cold.log", work / "nb");
    Print("newsboat", "cold", nbCold);
    const TRun nbWarm = childRound(reload, nbEnv, work / "nb-warm.log", work / "nb");
    Print("newsboat", "304", nbWarm);
    std::printf("the running session beside newsboat: cold %.1fx faster (target 30x), 304 %.1fx "
                "faster (target 150x)\n",
                nbCold.WallSeconds / sessionCold.WallSeconds,
                nbWarm.WallSeconds / sessionWarm.WallSeconds);
  }
  std::printf("the running session's 304 round writes %.3f MB (target under 1 MB); its 10%% "
              "round costs %.0f%% of its cold round (target at most 20%%; %.0f%% in CPU time)\n",
              sessionWarm.BytesWritten / 1048576.0,
              100 * sessionTenth.WallSeconds / sessionCold.WallSeconds,
              100 * sessionTenth.CpuSeconds / sessionCold.CpuSeconds);
  std::error_code ignored;
  if (!std::getenv("QS_BENCH_KEEP")) {
    fs::remove_all(work, ignored);
  } else {
    std::printf("kept %s\n", work.c_str());
  }
  return 0;
}
