// foundation/net/net_error.h: the error raised by the protocol clients.
//
// Every failure of an HTTP or FTP transfer (no such host, refused connection, time-out,
// TLS, protocol errors, a stop from another thread, an oversized body) surfaces as an
// ENetError: a qs::Exception whose message is meant for the user, plus a kind that lets
// callers tell a stop by the user from a real failure without parsing the text.
#pragma once

#include "foundation/base/exception.h"

#include <string>

namespace qs {

enum class TNetErrorKind {
  Resolve,  // the server's name could not be resolved
  Connect,  // the connection was refused or could not be made
  Timeout,  // connecting took too long, or the server sent nothing for too long
  Tls,      // the secure connection failed (certificate, handshake, protocol version)
  Login,    // the server refused the user name or password (FTP)
  Redirect, // too many redirects, or a redirect to a scheme that is not allowed
  TooLarge, // the body exceeds the client's size limit
  Stopped,  // Stop or Abort was called from another thread
  Protocol, // anything else the server or the transfer got wrong
};

class ENetError : public Exception {
public:
  ENetError(TNetErrorKind kind, const std::string& message) : Exception(message), fKind(kind) {}

  // Kind says what went wrong; Stopped means the user's stop, not a fault.
  TNetErrorKind Kind() const { return fKind; }

private:
  TNetErrorKind fKind;
};

} // namespace qs
