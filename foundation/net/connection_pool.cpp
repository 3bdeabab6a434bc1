// foundation/net/connection_pool.cpp: the lent connection caches and the locked share of DNS
// answers and TLS sessions.
#include "foundation/net/connection_pool.h"

#include "foundation/net/curl_session.h"

#include <unistd.h>

#include <algorithm>
#include <new>

namespace qs {
namespace {

// A cache idle this long is closed rather than lent: servers drop idle connections after a
// while, and a desktop program between rounds should not hold sockets open for an hour.
constexpr auto kIdleLife = std::chrono::minutes(2);

} // namespace

TConnectionPool::TConnectionPool(std::size_t maxIdle) : fMaxIdle(maxIdle), fProcess(getpid()) {
  EnsureCurlGlobalInit();
  fShare = curl_share_init();
  if (fShare == nullptr)
    throw std::bad_alloc();
  curl_share_setopt(fShare, CURLSHOPT_LOCKFUNC, LockData);
  curl_share_setopt(fShare, CURLSHOPT_UNLOCKFUNC, UnlockData);
  curl_share_setopt(fShare, CURLSHOPT_USERDATA, this);
  curl_share_setopt(fShare, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(fShare, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

TConnectionPool::~TConnectionPool() {
  for (const TIdleCache& idle : fIdle)
    curl_multi_cleanup(idle.Cache);
  // The parent's caches (fInherited) stay as they are, for the parent to close. Every client
  // of the pool holds it, so no easy handle uses the share any more.
  curl_share_cleanup(fShare);
}

void TConnectionPool::LockData(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<TConnectionPool*>(self)->fDataLocks.at(data).lock();
}

void TConnectionPool::UnlockData(CURL*, curl_lock_data data, void* self) {
  static_cast<TConnectionPool*>(self)->fDataLocks.at(data).unlock();
}

void TConnectionPool::LeaveInherited() {
  if (fProcess == getpid())
    return;
  fProcess = getpid();
  for (const TIdleCache& idle : fIdle)
    fInherited.push_back(idle.Cache);
  fIdle.clear();
}

std::vector<CURLM*> TConnectionPool::TakeExpired(TClock::time_point now) {
  std::vector<CURLM*> expired;
  while (!fIdle.empty() && (fIdle.size() > fMaxIdle || now - fIdle.front().Since > kIdleLife)) {
    expired.push_back(fIdle.front().Cache);
    fIdle.erase(fIdle.begin());
  }
  return expired;
}

CURLM* TConnectionPool::Borrow(const std::string& server) {
  CURLM* cache = nullptr;
  std::vector<CURLM*> expired;
  {
    std::lock_guard guard(fLock);
    LeaveInherited();
    expired = TakeExpired(TClock::now());
    const auto found = std::find_if(fIdle.rbegin(), fIdle.rend(),
                                    [&](const TIdleCache& idle) { return idle.Server == server; });
    if (found != fIdle.rend()) {
      cache = found->Cache;
      fIdle.erase(std::next(found).base());
    }
  }
  // Closing says goodbye on each connection (a TLS close), so it happens outside the lock.
  for (CURLM* old : expired)
    curl_multi_cleanup(old);
  if (cache == nullptr)
    cache = curl_multi_init();
  if (cache == nullptr)
    throw std::bad_alloc();
  return cache;
}

void TConnectionPool::Return(CURLM* cache, const std::string& server) {
  std::vector<CURLM*> expired;
  {
    std::lock_guard guard(fLock);
    const TClock::time_point now = TClock::now();
    fIdle.push_back({cache, server, now});
    expired = TakeExpired(now);
  }
  for (CURLM* old : expired)
    curl_multi_cleanup(old);
}

std::size_t TConnectionPool::IdleCount() const {
  std::lock_guard guard(fLock);
  return fIdle.size();
}

} // namespace qs
