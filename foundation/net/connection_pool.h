// foundation/net/connection_pool.h: the connections, DNS answers and TLS sessions that HTTP
// clients on several threads share, so that requests to one server reuse them.
//
// libcurl keeps open connections in a cache that two threads must never use at once (its
// shared connection cache, CURL_LOCK_DATA_CONNECT, is documented as unsafe across threads).
// So the pool lends whole caches: an idle cache is a multi handle holding what its last
// transfer left open, tagged with that transfer's server. A client borrows the cache of the
// server it is about to ask (a new one when none is idle), runs its transfer in it alone and
// gives it back. DNS answers and TLS sessions are shared through libcurl's share interface,
// which locks each kind of data with a mutex of its own. A cache left idle for two minutes
// is closed at the next borrow or return, and beyond MaxIdle the oldest idle one is. A
// process forked from the one that opened the connections never lends them.
//
//   auto pool = std::make_shared<TConnectionPool>();
//   THttpClient client;                        // one per thread, as always
//   client.Settings().Connections = pool;     // every client of the pool reuses connections
#pragma once

#include <curl/curl.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace qs {

class TConnectionPool {
public:
  explicit TConnectionPool(std::size_t maxIdle = 16);
  ~TConnectionPool();
  TConnectionPool(const TConnectionPool&) = delete;
  TConnectionPool& operator=(const TConnectionPool&) = delete;

  // Share is the share handle holding the DNS answers and TLS sessions; an easy handle
  // joins it with CURLOPT_SHARE and must leave it (or be cleaned up) before the pool dies.
  CURLSH* Share() const { return fShare; }

  // Borrow gives the most recently returned idle cache whose transfer went to `server`, or a
  // new cache; the caller uses it alone until it gives it back with Return.
  CURLM* Borrow(const std::string& server);

  // Return takes back a borrowed cache after a transfer to `server`, with no easy handle in
  // it.
  void Return(CURLM* cache, const std::string& server);

  // IdleCount is how many caches wait to be borrowed.
  std::size_t IdleCount() const;

private:
  using TClock = std::chrono::steady_clock;
  struct TIdleCache {
    CURLM* Cache = nullptr;
    std::string Server;
    TClock::time_point Since;
  };

  static void LockData(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void UnlockData(CURL*, curl_lock_data data, void* self);
  // TakeExpired moves the caches to close (idle too long, or beyond the limit) out of
  // fIdle; the caller closes them after letting go of fLock.
  std::vector<CURLM*> TakeExpired(TClock::time_point now);
  // LeaveInherited sets aside, in a forked process, the idle caches of the parent: the
  // parent may be halfway through a conversation on their connections, and closing one here
  // would end it for the parent too (a TLS goodbye).
  void LeaveInherited();

  const std::size_t fMaxIdle;
  CURLSH* fShare = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> fDataLocks; // one per kind of shared data
  mutable std::mutex fLock;
  std::vector<TIdleCache> fIdle;  // guarded by fLock; oldest first
  pid_t fProcess;                 // guarded by fLock: the process fIdle's connections belong to
  std::vector<CURLM*> fInherited; // guarded by fLock: the parent's, never used nor closed
};

} // namespace qs
