// tests/transfer/raw_http_server.cpp: the raw loopback server: one accepting thread that
// serves connections one after another.
#include "tests/transfer/raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace qs::test {

bool TRawConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (fStopping)
      return false;
    const ssize_t sent = ::send(fFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0)
      return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

bool TRawConnection::Drip(std::string_view bytes, int pauseMs) {
  for (char c : bytes) {
    if (!Send(std::string_view(&c, 1)))
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
  return true;
}

TRawHttpServer::TRawHttpServer(THandler handler) : fHandler(std::move(handler)) {
  fListener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fListener < 0 || ::bind(fListener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(fListener, 16) != 0 ||
      ::getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("the raw server could not listen");
  fPort = ntohs(address.sin_port);
  fThread = std::thread([this] { Serve(); });
}

TRawHttpServer::~TRawHttpServer() {
  fStopping = true;
  ::shutdown(fListener, SHUT_RDWR);
  fThread.join();
  ::close(fListener);
}

std::string TRawHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(fPort) + std::string(path);
}

void TRawHttpServer::Serve() {
  while (!fStopping) {
    pollfd waiting{fListener, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0)
      continue;
    const int fd = ::accept(fListener, nullptr, nullptr);
    if (fd < 0)
      continue;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd readable{fd, POLLIN, 0};
      if (fStopping || ::poll(&readable, 1, 2000) <= 0)
        break;
      const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
      if (count <= 0)
        break;
      request.append(buffer, static_cast<size_t>(count));
    }
    TRawConnection connection(fd, fStopping);
    fHandler(connection, request);
    ::close(fd);
  }
}

} // namespace qs::test
