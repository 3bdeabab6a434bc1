// bench/storage_bench.cpp: loading and saving a large data folder, beside merely reading the
// same bytes from disk, with the peak memory of the load and the size of the files.
//
// Both are measured twice: with the files in the system's cache (as right after an earlier
// run) and straight from the disk (as after a reboot).
//
// The folder holds 1,000 channels of 200 items each with realistic texts (titles, links,
// authors, categories and HTML descriptions of 1-2 KB). It is written by a child process, so
// that the figures of this process start from an empty model. Usage:
//   bench_storage [--load-only] [FOLDER]
//     FOLDER is a temporary folder by default (removed afterwards); a FOLDER that already
//     holds news.qsw is copied to a temporary folder and the copy is measured as it is (the
//     original is never written). --load-only stops after the load (for profiling).
#include "storage/database.h"

#include "foundation/base/atomic_file.h"
#include "foundation/base/format.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qs;
using TClock = std::chrono::steady_clock;

constexpr int kChannels = 1000;
constexpr int kItemsPerChannel = 200;

double Seconds(TClock::time_point since) {
  return std::chrono::duration<double>(TClock::now() - since).count();
}

// CpuSeconds is the processor time of every thread of the process so far.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return t.tv_sec + t.tv_usec / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// StatusKb reads a "VmRSS"/"VmHWM" line of /proc/self/status in kB.
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) {
      return std::atol(line.c_str() + std::strlen(key) + 1);
    }
  }
  return 0;
}

// ResetPeak makes VmHWM start again from the current resident size.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::string Words(std::mt19937& random, int count) {
  static const char* const kWords[] = {
      "market",  "update", "release", "kernel",  "security", "report", "climate", "election",
      "science", "study",  "launch",  "network", "quarter",  "growth", "policy",  "research",
      "city",    "team",   "season",  "museum",  "library",  "open",   "source",  "project"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += (i == 0 ? "" : " ");
    text += kWords[random() % std::size(kWords)];
  }
  return text;
}

// Description is an HTML body of 1-2 KB.
std::string Description(std::mt19937& random) {
  const size_t target = 1024 + random() % 1024;
  std::string html = "<div class=\"entry\">";
  while (html.size() < target) {
    html += "<p>" + Words(random, 18) + " <a href=\"https://news.example.org/" +
            std::to_string(random() % 100000) + "\">" + Words(random, 2) + "</a>. " +
            Words(random, 10) + "</p>\n";
  }
  return html + "</div>";
}

void Generate(const fs::path& folder) {
  BuildRoots();
  TDatabase database(folder);
  std::mt19937 random(2025);
  for (int c = 0; c < kChannels; ++c) {
    auto channel = std::make_unique<TNewsContainer>();
    channel->Name = "Channel " + std::to_string(c) + " " + Words(random, 2);
    channel->Url = "https://feeds.example.org/" + std::to_string(c) + "/rss.xml";
    channel->Title = Words(random, 4);
    channel->Description = Words(random, 12);
    for (int i = 0; i < kItemsPerChannel; ++i) {
      auto item = std::make_shared<TNewsItem>();
      item->Guid = TGuid::NewGuid();
      item->Id = i + 1;
      item->SetFlags(news_flag::kLoaded | (i % 3 == 0 ? news_flag::kUnread : 0));
      item->Created = 45000 + i * 0.1;
      item->Modified = item->Created;
      item->Received = item->Created + 0.01;
      item->Title = Words(random, 8);
      item->Author = "Author " + std::to_string(random() % 500);
      item->Url = "https://news.example.org/" + std::to_string(c) + "/" + std::to_string(i);
      item->Comments = item->Url + "#comments";
      item->MessageId = item->Url;
      item->IsPermalink = true;
      item->Description = Description(random);
      item->Categories.push_back({"", Words(random, 1), "", "", false});
      channel->News().Add(item);
    }
    Roots().Channels().Children().Add(std::move(channel));
  }
  database.FlushToDisk(true);
}

// ReadEverything reads every file of the folder once, as raw bytes, and returns the total.
uintmax_t ReadEverything(const fs::path& folder) {
  uintmax_t total = 0;
  std::string buffer(1 << 20, '\0');
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) {
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
      total += static_cast<uintmax_t>(in.gcount());
    }
  }
  return total;
}

// EvictFromCache drops the folder's files from the system's cache, so that the next read
// comes from the disk (a file with unwritten changes stays cached).
void EvictFromCache(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) {
      continue;
    }
    const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      close(fd);
    }
  }
}

// ColdLoad measures reading the folder from the disk, raw and as a load, each after the
// files were dropped from the cache.
void ColdLoad(const fs::path& folder) {
  EvictFromCache(folder);
  auto start = TClock::now();
  ReadEverything(folder);
  const double rawRead = Seconds(start);

  BuildRoots();
  EvictFromCache(folder);
  start = TClock::now();
  TDatabase database(folder);
  database.LoadRoots(true);
  const double load = Seconds(start);
  std::printf("from the disk:  raw read %.3f s, load %.3f s = %.2fx the raw read (target: within "
              "3x)\n",
              rawRead, load, load / rawRead);
}

// ReadIntoKeptMemory reads every file into a buffer of its own that is kept until all are
// read, as any load that holds the news in memory must: the cost of the fresh memory alone.
double ReadIntoKeptMemory(const fs::path& folder) {
  const auto start = TClock::now();
  std::vector<std::string> kept;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      kept.push_back(ReadWholeFile(entry.path()));
    }
  }
  return Seconds(start);
}

} // namespace

int main(int argc, char** argv) {
  const bool loadOnly = argc > 1 && std::strcmp(argv[1], "--load-only") == 0;
  const int folderArg = loadOnly ? 2 : 1;
  const fs::path given = argc > folderArg ? fs::path(argv[folderArg]) : fs::path();
  const fs::path scratch =
      fs::temp_directory_path() / ("qs-storage-bench-" + std::to_string(getpid()));
  // A data folder given to be measured is copied first: the save below must never write it.
  const bool reuse = !given.empty() && fs::exists(given / "news.qsw");
  const bool own = given.empty() || reuse;
  const fs::path folder = own ? scratch : given;
  if (reuse) {
    fs::copy(given, folder, fs::copy_options::recursive);
  }
  fs::create_directories(folder);

  auto start = TClock::now();
  const pid_t child = reuse ? 0 : fork();
  if (reuse) {
    std::printf("data folder: a copy of %s as it is\n", given.c_str());
  } else if (child == 0) {
    Generate(folder);
    std::_Exit(0);
  } else {
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "generating the data folder failed\n");
      return 1;
    }
    std::printf("data folder: %d channels x %d items, generated in %.2f s\n", kChannels,
                kItemsPerChannel, Seconds(start));
  }

  // The raw read goes first and twice, so that the load below finds the files in the cache
  // exactly as the raw read does.
  ReadEverything(folder);
  start = TClock::now();
  const uintmax_t bytes = ReadEverything(folder);
  const double rawRead = Seconds(start);

  BuildRoots();
  const long rssBefore = StatusKb("VmRSS:");
  ResetPeak();
  start = TClock::now();
  const double cpuBefore = CpuSeconds();
  auto database = std::make_unique<TDatabase>(folder);
  database->LoadRoots(true);
  const double load = Seconds(start);
  const double loadCpu = CpuSeconds() - cpuBefore;
  const long peakKb = StatusKb("VmHWM:") - rssBefore;
  const long heldKb = StatusKb("VmRSS:") - rssBefore;

  double save = 0;
  if (!loadOnly) {
    start = TClock::now();
    database->FlushToDisk(true);
    save = Seconds(start);
  }

  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  std::printf("file size:      %.1f MB in %zu channels\n", mb,
              Roots().Channels().Children().Count());
  std::printf("cached read:    %.3f s (%.0f MB/s)\n", rawRead, mb / rawRead);
  std::printf("cached load:    %.3f s (%.0f MB/s), %.2fx the raw read; %.3f s of processor "
              "time\n",
              load, mb / load, load / rawRead, loadCpu);
  if (!loadOnly) {
    std::printf("save (fsync'd): %.3f s (%.0f MB/s)\n", save, mb / save);
  }
  std::printf("load memory:    peak %.1f MB, held %.1f MB; peak %.2fx the data size (target: "
              "within 2x)\n",
              peakKb / 1024.0, heldKb / 1024.0, peakKb / 1024.0 / mb);

  if (loadOnly) {
    std::fflush(stdout);
    if (own) {
      fs::remove_all(folder);
    }
    std::_Exit(0); // the model's teardown is not part of what is profiled
  }
  database.reset();
  BuildRoots();
  ReadEverything(folder);
  // In a child, whose heap is as fresh as the load's was.
  std::fflush(stdout);
  if (fork() == 0) {
    const double keptRead = ReadIntoKeptMemory(folder);
    std::printf("kept memory:    reading into a buffer per file %.3f s; the load %.2fx that\n",
                keptRead, load / keptRead);
    std::fflush(stdout);
    std::_Exit(0);
  }
  wait(nullptr);
  ColdLoad(folder);
  BuildRoots();
  if (own) {
    fs::remove_all(folder);
  }
  return 0;
}
