// tests/transfer/raw_http_server.h: a loopback TCP server that answers each connection
// with bytes the test writes itself, for servers a well-behaved HTTP library cannot play:
// lying lengths, answers that trickle byte by byte, headers that never end.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace qs::test {

// TRawConnection is one accepted connection; its request has been read up to the blank
// line.
class TRawConnection {
public:
  TRawConnection(int fd, const std::atomic<bool>& stopping) : fFd(fd), fStopping(stopping) {}

  // Send writes bytes; false once the client has gone or the server is stopping.
  bool Send(std::string_view bytes);

  // Drip sends `bytes` one at a time, `pauseMs` apart, until done or the client has gone.
  bool Drip(std::string_view bytes, int pauseMs);

  // Stopping tells a handler that loops to end.
  bool Stopping() const { return fStopping; }

private:
  int fFd;
  const std::atomic<bool>& fStopping;
};

class TRawHttpServer {
public:
  using THandler = std::function<void(TRawConnection&, const std::string& request)>;

  explicit TRawHttpServer(THandler handler);
  ~TRawHttpServer();
  TRawHttpServer(const TRawHttpServer&) = delete;
  TRawHttpServer& operator=(const TRawHttpServer&) = delete;

  std::string Url(std::string_view path) const;

private:
  void Serve();

  THandler fHandler;
  int fListener = -1;
  int fPort = 0;
  std::atomic<bool> fStopping{false};
  std::thread fThread;
};

} // namespace qs::test
