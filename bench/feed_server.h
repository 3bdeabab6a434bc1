// bench/feed_server.h: TFeedServer, the loopback feed server of the update benchmarks. It
// serves generated feeds at /feed/N.xml with validators and 304 answers from a child process
// of its own, so that its work is nobody's CPU time, over keep-alive connections. Each answer
// leaves in one write with TCP_NODELAY, so the server never waits on the client's delayed
// acknowledgements and the figures measure the clients.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qs::bench {

// FeedBody is feed number `feed` with `items` items, as a news site would publish it.
std::string FeedBody(int feed, int items);

// TServerState lies in memory the server process shares with the benchmark.
struct TServerState {
  std::atomic<bool> TenthChanged{false}; // every tenth feed carries one item more
  std::atomic<long> Connections{0};      // connections accepted
};

class TFeedServer {
public:
  // The server listens from construction: `feeds` feeds of `items` items; every tenth can
  // also be served with one item more under a new ETag (State().TenthChanged).
  TFeedServer(int feeds, int items);
  ~TFeedServer();
  TFeedServer(const TFeedServer&) = delete;
  TFeedServer& operator=(const TFeedServer&) = delete;

  int Port() const { return fPort; }
  std::string Url(int feed) const;
  TServerState& State() { return *fState; }

  // Start serves from a child process: call it before this process starts any thread.
  void Start();

private:
  struct TFeed {
    std::string Body;
    std::string ETag;
    std::string LastModified;
  };

  void Serve();
  void Converse(int client);
  std::string Answer(const std::string& request);

  std::vector<TFeed> fFeeds;
  std::vector<TFeed> fChanged;
  TServerState* fState = nullptr;
  int fListener = -1;
  int fPort = 0;
  pid_t fChild = -1;
};

} // namespace qs::bench
