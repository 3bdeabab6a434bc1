// bench/update_bench.cpp: aggregation beside newsboat. 1,000 feeds of 50 items are served
// from a loopback server; quillstream-cli and "newsboat -x reload" each update all of them
// with 4 simultaneous updates, first cold (everything new) and then warm (everything
// answered 304); quillstream then runs a third round in which 10% of the feeds carry a new
// item. Both clients run as child processes against the same server; the figures are wall
// time, CPU time (user + system of the child), peak memory (its maximum resident set), and
// what the round rewrote of the client's files: their number, their bytes, and the fsyncs
// that costs (every file is written through a temporary, flushed, renamed and its folder
// flushed: two per file; newsboat's SQLite cache is one rewritten file whose fsyncs are not
// counted).
//
//   bench_update [FEEDS] [ITEMS]           (defaults 1000 and 50)
//   bench_update --serve [FEEDS] [ITEMS]   only serve the feeds, for runs by hand
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <strings.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TFeed {
  std::string Body;
  std::string ETag;
  std::string LastModified;
};

std::string FeedBody(int feed, int items) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>"
                    "<title>Bench feed " +
                    std::to_string(feed) +
                    "</title><link>http://example.org/</link><description>Generated</description>";
  for (int i = 0; i < items; ++i) {
    const std::string id = std::to_string(feed) + "-" + std::to_string(i);
    xml += "<item><title>Story " + id + " about something</title><link>http://example.org/" + id +
           "</link><guid isPermaLink=\"false\">urn:bench:" + id + "</guid><pubDate>Mon, " +
           std::to_string(1 + i % 28) +
           " Oct 2026 10:00:00 GMT</pubDate><description>Paragraph of text for story " + id +
           ", long enough to look like a summary that a real feed would carry along with a "
           "link and a date.</description></item>";
  }
  return xml + "</channel></rss>\n";
}

// HeaderValue is the value of a request header (names compared without regard to case).
std::string HeaderValue(std::string_view request, std::string_view name) {
  size_t at = 0;
  while ((at = request.find("\r\n", at)) != std::string_view::npos) {
    at += 2;
    if (request.size() - at > name.size() && request[at + name.size()] == ':' &&
        strncasecmp(request.data() + at, name.data(), name.size()) == 0) {
      const size_t begin = request.find_first_not_of(' ', at + name.size() + 1);
      return std::string(request.substr(begin, request.find("\r\n", begin) - begin));
    }
  }
  return {};
}

// TFeedServer serves /feed/N.xml with validators and 304 answers from a pool of blocking
// threads over keep-alive connections. Each answer leaves in one write with TCP_NODELAY,
// so that the server never waits on the client's delayed acknowledgements and the figures
// measure the clients.
class TFeedServer {
public:
  explicit TFeedServer(const std::vector<TFeed>& feeds) : fFeeds(feeds) {
    fListener = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(fListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fListener, 128) != 0) {
      std::perror("listen");
      std::exit(1);
    }
    socklen_t length = sizeof address;
    getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length);
    fPort = ntohs(address.sin_port);
    for (int i = 0; i < 16; ++i) {
      fThreads.emplace_back([this] { Serve(); });
    }
  }
  ~TFeedServer() {
    shutdown(fListener, SHUT_RDWR);
    close(fListener);
    for (std::thread& thread : fThreads) {
      thread.join();
    }
  }
  int Port() const { return fPort; }

private:
  void Serve() {
    for (;;) {
      const int client = accept(fListener, nullptr, nullptr);
      if (client < 0) {
        return;
      }
      const int on = 1;
      setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      Converse(client);
      close(client);
    }
  }

  void Converse(int client) {
    std::string pending;
    char buffer[16384];
    for (;;) {
      size_t end;
      while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = read(client, buffer, sizeof buffer);
        if (n <= 0) {
          return;
        }
        pending.append(buffer, static_cast<size_t>(n));
      }
      const std::string request = pending.substr(0, end + 2);
      pending.erase(0, end + 4);
      const std::string answer = Answer(request);
      for (size_t sent = 0; sent < answer.size();) {
        const ssize_t n = write(client, answer.data() + sent, answer.size() - sent);
        if (n <= 0) {
          return;
        }
        sent += static_cast<size_t>(n);
      }
    }
  }

  std::string Answer(const std::string& request) {
    const size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    unsigned index = 0;
    if (std::sscanf(path.c_str(), "/feed/%u.xml", &index) != 1 || index >= fFeeds.size()) {
      return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    }
    const TFeed& feed = fFeeds[index];
    const std::string validators =
        "ETag: " + feed.ETag + "\r\nLast-Modified: " + feed.LastModified + "\r\n";
    if (HeaderValue(request, "If-None-Match") == feed.ETag ||
        HeaderValue(request, "If-Modified-Since") == feed.LastModified) {
      return "HTTP/1.1 304 Not Modified\r\n" + validators + "\r\n";
    }
    return "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n" + validators +
           "Content-Length: " + std::to_string(feed.Body.size()) + "\r\n\r\n" + feed.Body;
  }

  const std::vector<TFeed>& fFeeds;
  int fListener = -1;
  int fPort = 0;
  std::vector<std::thread> fThreads;
};

struct TRun {
  double WallSeconds = 0;
  double CpuSeconds = 0;
  long PeakKb = 0;
  int Status = -1;
  size_t FilesWritten = 0;
  uintmax_t BytesWritten = 0;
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
  run.CpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                   usage.ru_stime.tv_usec / 1e6;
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

void Print(const char* client, const char* round, const TRun& run) {
  // newsboat writes one SQLite file whose own fsyncs are not counted here.
  const bool ours = std::string_view(client) == "quillstream";
  std::printf("%-12s %-5s %7.2f s wall %7.2f s CPU %7.1f MB peak %6zu files %9.2f MB "
              "written %6s fsyncs  exit %d\n",
              client, round, run.WallSeconds, run.CpuSeconds, run.PeakKb / 1024.0, run.FilesWritten,
              run.BytesWritten / 1048576.0,
              ours ? std::to_string(2 * run.FilesWritten).c_str() : "-", run.Status);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  // --serve only serves the feeds (for runs by hand) until the program is ended.
  const bool serveOnly = argc > 1 && std::string_view(argv[1]) == "--serve";
  const int first = serveOnly ? 2 : 1;
  const int feeds = argc > first ? std::atoi(argv[first]) : 1000;
  const int items = argc > first + 1 ? std::atoi(argv[first + 1]) : 50;

  std::vector<TFeed> served(static_cast<size_t>(feeds));
  for (int i = 0; i < feeds; ++i) {
    served[static_cast<size_t>(i)] = {FeedBody(i, items), "\"v1-" + std::to_string(i) + "\"",
                                      "Mon, 05 Oct 2026 10:00:00 GMT"};
  }
  TFeedServer server(served);
  const int port = server.Port();
  if (serveOnly) {
    std::printf("serving %d feeds of %d items at http://127.0.0.1:%d/feed/N.xml\n", feeds, items,
                port);
    std::fflush(stdout);
    pause();
    return 0;
  }

  const fs::path work = fs::temp_directory_path() / ("qs-update-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  std::vector<std::string> urls;
  {
    std::ofstream list(work / "urls");
    for (int i = 0; i < feeds; ++i) {
      urls.push_back("http://127.0.0.1:" + std::to_string(port) + "/feed/" + std::to_string(i) +
                     ".xml");
      list << urls.back() << "\n";
    }
  }
  std::printf("%d feeds of %d items from 127.0.0.1:%d, 4 simultaneous updates\n", feeds, items,
              port);

  // Quillstream: subscribe (not timed), then two rounds of "update".
  const std::map<std::string, std::string> qsEnv = {
      {"XDG_CONFIG_HOME", (work / "qs-config").string()}, {"HOME", work.string()}};
  const std::string data = (work / "qs-data").string();
  std::vector<std::string> add = {QS_CLI_PATH, "--data", data, "add"};
  add.insert(add.end(), urls.begin(), urls.end());
  Run(add, qsEnv, work / "qs-add.log");
  const std::vector<std::string> update = {QS_CLI_PATH, "--data",        data,
                                           "update",    "--connections", "4"};
  const TRun qsCold = RunRound(update, qsEnv, work / "qs-cold.log", data);
  Print("quillstream", "cold", qsCold);
  const TRun qsWarm = RunRound(update, qsEnv, work / "qs-warm.log", data);
  Print("quillstream", "warm", qsWarm);
  // Every tenth feed carries one item more under a new ETag (the server is idle meanwhile).
  for (int i = 0; i < feeds; i += 10) {
    served[static_cast<size_t>(i)] = {FeedBody(i, items + 1), "\"v2-" + std::to_string(i) + "\"",
                                      "Tue, 06 Oct 2026 10:00:00 GMT"};
  }
  const TRun qsTenth = RunRound(update, qsEnv, work / "qs-tenth.log", data);
  Print("quillstream", "10%", qsTenth);
  for (int i = 0; i < feeds; i += 10) {
    served[static_cast<size_t>(i)] = {FeedBody(i, items), "\"v1-" + std::to_string(i) + "\"",
                                      "Mon, 05 Oct 2026 10:00:00 GMT"};
  }

  // newsboat with the same feeds, server and concurrency.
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
  const TRun nbCold = RunRound(reload, nbEnv, work / "nb-cold.log", work / "nb");
  Print("newsboat", "cold", nbCold);
  const TRun nbWarm = RunRound(reload, nbEnv, work / "nb-warm.log", work / "nb");
  Print("newsboat", "warm", nbWarm);

  std::printf("quillstream beside newsboat: cold %.1fx faster (target 30x), warm %.1fx faster "
              "(target 150x) writing %.2f MB (target under 1 MB); the 10%% round costs %.0f%% "
              "of the cold round (target at most 20%%)\n",
              nbCold.WallSeconds / qsCold.WallSeconds, nbWarm.WallSeconds / qsWarm.WallSeconds,
              qsWarm.BytesWritten / 1048576.0, 100 * qsTenth.WallSeconds / qsCold.WallSeconds);
  std::error_code ignored;
  if (!std::getenv("QS_BENCH_KEEP")) {
    fs::remove_all(work, ignored);
  } else {
    std::printf("kept %s\n", work.c_str());
  }
  return 0;
}
