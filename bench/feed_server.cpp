// bench/feed_server.cpp: the generated feeds and the blocking server threads.
#include "bench/feed_server.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <thread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qs::bench {
namespace {

// HeaderValue is the value of a request header (names compared without regard to case).
std::string HeaderValue(std::string_view request, std::string_view name) {
  // Scanning starts just past each CRLF, so the request line is never taken for a header, and a
  // line matches only when the name is followed directly by a colon: "If-None-Match-X:" does not
  // match "If-None-Match".
  size_t at = 0;
  while ((at = request.find("\r\n", at)) != std::string_view::npos) {
    at += 2;
    // The size test keeps the colon index inside the request before it is read.
    if (request.size() - at > name.size() && request[at + name.size()] == ':' &&
        strncasecmp(request.data() + at, name.data(), name.size()) == 0) {
      // Spaces after the colon are skipped and the value runs to the next CRLF; Converse keeps the
      // last header's CRLF in the request, so the last header ends like the others.
      const size_t begin = request.find_first_not_of(' ', at + name.size() + 1);
      return std::string(request.substr(begin, request.find("\r\n", begin) - begin));
    }
  }
  // An absent header gives an empty string, which never equals a feed's ETag or Last-Modified
  // since both are built non-empty, so it never produces a 304.
  return {};
}

} // namespace

// Each item's id is "<feed>-<i>", used in its title, link and guid, so no two items of any feeds
// share a guid; the day of the month cycles through 1 + i % 28, so item 30 gets day 3.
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

// Both vectors get one slot per feed; slots of fChanged whose index is not a multiple of ten stay
// empty, and Answer reads fChanged only for such multiples.
TFeedServer::TFeedServer(int feeds, int items)
    : fFeeds(static_cast<size_t>(feeds)), fChanged(static_cast<size_t>(feeds)) {
  for (int i = 0; i < feeds; ++i) {
    fFeeds[static_cast<size_t>(i)] = {FeedBody(i, items), "\"v1-" + std::to_string(i) + "\"",
                                      "Mon, 05 Oct 2026 10:00:00 GMT"};
    // Feeds 0, 10, 20 and so on get a second version with one item more, a "v2-" ETag and a later
    // Last-Modified, so a client holding the v1 validators gets a full 200 once TenthChanged is
    // set.
    if (i % 10 == 0) {
      fChanged[static_cast<size_t>(i)] = {FeedBody(i, items + 1),
                                          "\"v2-" + std::to_string(i) + "\"",
                                          "Tue, 06 Oct 2026 10:00:00 GMT"};
    }
  }
  // The state lives in an anonymous shared mapping so that after fork the child's Connections
  // counts and the parent's TenthChanged writes reach the other process; heap memory would be
  // copied apart by fork.
  void* shared = mmap(nullptr, sizeof(TServerState), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    std::perror("mmap");
    std::exit(1);
  }
  fState = new (shared) TServerState;
  fListener = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(fListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port is left zero, so bind picks a free one and getsockname reads it back into fPort.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fListener, 128) != 0) {
    std::perror("listen");
    std::exit(1);
  }
  socklen_t length = sizeof address;
  getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length);
  fPort = ntohs(address.sin_port);
}

// SIGKILL then waitpid ends and reaps the child; in the parent the listener is already closed
// after Start, so only an unstarted server closes it here.
TFeedServer::~TFeedServer() {
  if (fChild > 0) {
    kill(fChild, SIGKILL);
    waitpid(fChild, nullptr, 0);
  }
  if (fListener >= 0) {
    close(fListener);
  }
}

std::string TFeedServer::Url(int feed) const {
  return "http://127.0.0.1:" + std::to_string(fPort) + "/feed/" + std::to_string(feed) + ".xml";
}

void TFeedServer::Start() {
  // The child gets copies of the feeds, the listener and the shared mapping; its 16 threads all
  // block in accept on the one listener, so up to 16 connections are served at once, and _exit
  // leaves without running this process's exit handlers.
  fChild = fork();
  if (fChild == 0) {
    // The server ends with the benchmark, also when that is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
      threads.emplace_back([this] { Serve(); });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    _exit(0);
  }
  // The parent drops its listener descriptor; the child's copy keeps the port listening.
  close(fListener);
  fListener = -1;
}

void TFeedServer::Serve() {
  for (;;) {
    const int client = accept(fListener, nullptr, nullptr);
    // A failing accept ends only this thread; the others keep serving.
    if (client < 0) {
      return;
    }
    ++fState->Connections;
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Converse(client);
    close(client);
  }
}

// pending carries bytes across reads, so a head split over several reads, or several requests
// arriving in one read, are each answered in turn on the same connection.
void TFeedServer::Converse(int client) {
  std::string pending;
  char buffer[16384];
  for (;;) {
    size_t end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = read(client, buffer, sizeof buffer);
      // End of stream or a read error ends the conversation; Serve then closes the socket.
      if (n <= 0) {
        return;
      }
      pending.append(buffer, static_cast<size_t>(n));
    }
    // The request keeps its last CRLF (end + 2) while the whole blank line leaves pending (end +
    // 4): for "GET / HTTP/1.1\r\n\r\n", end is 14, the request is 16 characters and 18 are erased.
    const std::string request = pending.substr(0, end + 2);
    pending.erase(0, end + 4);
    const std::string answer = Answer(request);
    // Writes may be partial, so the loop resumes at sent until the whole answer is out; a failed
    // write drops the connection.
    for (size_t sent = 0; sent < answer.size();) {
      const ssize_t n = write(client, answer.data() + sent, answer.size() - sent);
      if (n <= 0) {
        return;
      }
      sent += static_cast<size_t>(n);
    }
  }
}

std::string TFeedServer::Answer(const std::string& request) {
  // The path is the text between the first two spaces of the request line.
  const size_t pathStart = request.find(' ') + 1;
  const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
  unsigned index = 0;
  if (std::sscanf(path.c_str(), "/feed/%u.xml", &index) != 1 || index >= fFeeds.size()) {
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
  }
  // The flag is read on every request, so flipping it changes answers at once, even on open
  // connections: index 20 is then served from fChanged[20] under "v2-20".
  const bool changed = fState->TenthChanged && index % 10 == 0;
  const TFeed& feed = changed ? fChanged[index] : fFeeds[index];
  const std::string validators =
      "ETag: " + feed.ETag + "\r\nLast-Modified: " + feed.LastModified + "\r\n";
  // Either validator matching gives a 304 with the validators and no body; otherwise the 200
  // carries Content-Length, so the connection can stay open for the next request.
  if (HeaderValue(request, "If-None-Match") == feed.ETag ||
      HeaderValue(request, "If-Modified-Since") == feed.LastModified) {
    return "HTTP/1.1 304 Not Modified\r\n" + validators + "\r\n";
  }
  return "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n" + validators +
         "Content-Length: " + std::to_string(feed.Body.size()) + "\r\n\r\n" + feed.Body;
}

} // namespace qs::bench
