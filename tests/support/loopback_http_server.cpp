// tests/support/loopback_http_server.cpp: the loopback HTTP(S) test server on cpp-httplib,
// its self-signed certificate (OpenSSL) and its Basic and Digest checks.
#include "tests/support/loopback_http_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace qs::test {
namespace {

// Realm and nonce are fixed, so the challenge that ServeProtected sends and the check in
// DigestAuthorized always use the same values, and a client can reuse one challenge for every
// request.
constexpr const char* kRealm = "quillstream-test";
constexpr const char* kNonce = "5f1d2c3b4a69788796a5b4c3d2e1f0aa";

// Turns an OpenSSL free function into a unique_ptr deleter, so a key or certificate is released on
// every way out of MakeCertificate, including when a Require throws halfway.
template <typename T, void (*Free)(T*)> struct TOpenSslDeleter {
  void operator()(T* object) const { Free(object); }
};
using TKey = std::unique_ptr<EVP_PKEY, TOpenSslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using TCertificate = std::unique_ptr<X509, TOpenSslDeleter<X509, X509_free>>;

// Every certificate step reports failure by throwing, with the failing step named after the "test
// certificate: " prefix.
void Require(bool condition, const char* what) {
  if (!condition)
    throw std::runtime_error(std::string("test certificate: ") + what);
}

// Issuer and subject are both set to the certificate itself, so the "hash" subject key identifier
// is computed from the certificate's own public key; the key must therefore be set before that
// extension is added.
void AddExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  Require(extension != nullptr, "extension");
  // X509_add_ext stores its own copy, which is why the local extension is freed right after.
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// MakeCertificate creates a P-256 key and a self-signed certificate for 127.0.0.1 and
// localhost, valid from an hour ago for a day.
std::pair<TKey, TCertificate> MakeCertificate() {
  TKey key(EVP_EC_gen("P-256"));
  Require(key != nullptr, "key");
  TCertificate certificate(X509_new());
  Require(certificate != nullptr, "certificate");
  X509* cert = certificate.get();
  // Version 2 is zero-based and means X.509 v3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Starting an hour back lets a client whose clock runs slightly behind still accept the
  // certificate.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer equal to subject, together with the signature by the certificate's own key below, makes
  // it self-signed.
  X509_set_issuer_name(cert, name);
  // CA:TRUE lets a client use the PEM file itself as the trust anchor for this certificate.
  AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert, NID_subject_key_identifier, "hash");
  AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  Require(X509_sign(cert, key.get(), EVP_sha256()) > 0, "signature");
  return {std::move(key), std::move(certificate)};
}

void WritePem(X509* certificate, const std::filesystem::path& file) {
  // The file is closed before the result is checked, so a failed write does not leave the handle
  // open.
  FILE* out = std::fopen(file.c_str(), "w");
  Require(out != nullptr, "cannot write the PEM file");
  const bool written = PEM_write_X509(out, certificate) == 1;
  std::fclose(out);
  Require(written, "cannot write the PEM file");
}

// An MD5 digest is 16 bytes, so the result is 32 lowercase hex characters, the form Digest
// authentication compares.
std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

std::string Base64(const std::string& text) {
  // EVP_EncodeBlock writes 4 characters per started 3-byte group plus a closing NUL, hence the +1;
  // for "me:pw" (5 bytes) that is 4*((5+2)/3)+1 = 9, and the resize below trims it to the 8 real
  // characters.
  std::string encoded(4 * ((text.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  encoded.resize(static_cast<size_t>(length));
  return encoded;
}

// DigestFields splits the parameters of a "Digest k=v, k="v"" header value.
std::map<std::string, std::string> DigestFields(std::string_view value) {
  std::map<std::string, std::string> fields;
  size_t pos = 0;
  // Example: `username="me", qop=auth, nc=00000001` gives {username: me, qop: auth, nc: 00000001};
  // leading spaces and commas are skipped before each key, and text without a further "=" ends the
  // loop.
  while (pos < value.size()) {
    while (pos < value.size() && (value[pos] == ' ' || value[pos] == ','))
      ++pos;
    const size_t equals = value.find('=', pos);
    if (equals == std::string_view::npos)
      break;
    const std::string key(value.substr(pos, equals - pos));
    pos = equals + 1;
    std::string text;
    // A quoted value runs to the next quote and may contain commas; an unquoted one stops before
    // the next comma, which the skip loop then steps over.
    if (pos < value.size() && value[pos] == '"') {
      const size_t close = value.find('"', pos + 1);
      text = value.substr(pos + 1, close - pos - 1);
      pos = close == std::string_view::npos ? value.size() : close + 1;
    } else {
      const size_t comma = value.find(',', pos);
      text = value.substr(pos, comma - pos);
      pos = comma == std::string_view::npos ? value.size() : comma;
    }
    // A repeated key keeps its last value.
    fields[key] = text;
  }
  return fields;
}

bool DigestAuthorized(const httplib::Request& request, const std::string& user,
                      const std::string& password) {
  const std::string header = request.get_header_value("Authorization");
  if (!header.starts_with("Digest "))
    return false;
  // Offset 7 is the length of "Digest ".
  auto fields = DigestFields(std::string_view(header).substr(7));
  // operator[] turns a missing field into an empty text, so a header without, say, a username
  // fails here unless the expected value is empty too; the uri must match the full request target,
  // query included.
  if (fields["username"] != user || fields["realm"] != kRealm || fields["nonce"] != kNonce ||
      fields["qop"] != "auth" || fields["uri"] != request.target)
    return false;
  // The expected answer is MD5(HA1:nonce:nc:cnonce:auth:HA2), with nc and cnonce taken from the
  // client's own header.
  const std::string ha1 = Md5Hex(user + ":" + kRealm + ":" + password);
  const std::string ha2 = Md5Hex(request.method + ":" + fields["uri"]);
  const std::string expected =
      Md5Hex(ha1 + ":" + kNonce + ":" + fields["nc"] + ":" + fields["cnonce"] + ":auth:" + ha2);
  return fields["response"] == expected;
}

} // namespace

// Headers is cpp-httplib's multimap, so find returns the first of repeated lines, and an absent
// header cannot be told from an empty one here; HasHeader can.
std::string TRecordedRequest::Header(const std::string& name) const {
  const auto found = Headers.find(name);
  return found == Headers.end() ? std::string() : found->second;
}

TLoopbackHttpServer::TLoopbackHttpServer(TMode mode) : fMode(mode) {
  if (mode == TMode::Https) {
    auto [key, certificate] = MakeCertificate();
    fCertificateDir = std::make_unique<TempDir>();
    // The certificate lives in a folder owned by the server, so the file exists until the
    // destructor; in HTTP mode CertificateFile stays an empty path.
    fCertificateFile = fCertificateDir->Path() / "loopback-cert.pem";
    WritePem(certificate.get(), fCertificateFile);
    fServer = std::make_unique<httplib::SSLServer>(certificate.get(), key.get());
  } else {
    fServer = std::make_unique<httplib::Server>();
  }
  if (!fServer->is_valid())
    throw std::runtime_error("the loopback server could not be set up");
  // An idle kept-alive connection is held at most about a second.
  fServer->set_keep_alive_timeout(1);
  const auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
    Dispatch(request, response);
  };
  // Every method on every path goes to Dispatch, which looks up the exact path itself.
  fServer->Get(".*", dispatch);
  fServer->Post(".*", dispatch);
  fServer->Put(".*", dispatch);
  fServer->Delete(".*", dispatch);
  fServer->Patch(".*", dispatch);
  fServer->Options(".*", dispatch);
  // Binding before the thread starts lets Port and Url give the chosen ephemeral port as soon as
  // the constructor returns.
  fPort = fServer->bind_to_any_port("127.0.0.1");
  if (fPort <= 0)
    throw std::runtime_error("the loopback server could not listen");
  fThread = std::thread([this] { fServer->listen_after_bind(); });
  // Until the accept loop runs, stop() would not end it and the destructor would hang.
  while (!fServer->is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// stop ends the accept loop that the constructor waited for, and the join then waits for
// listen_after_bind to return.
TLoopbackHttpServer::~TLoopbackHttpServer() {
  fServer->stop();
  fThread.join();
}

std::string TLoopbackHttpServer::Url(std::string_view path) const {
  return (fMode == TMode::Https ? "https://127.0.0.1:" : "http://127.0.0.1:") +
         std::to_string(fPort) + std::string(path);
}

void TLoopbackHttpServer::Handle(const std::string& path, THandler handler) {
  std::lock_guard lock(fMutex);
  fRoutes[path] = std::move(handler);
}

void TLoopbackHttpServer::Serve(const std::string& path, int status, std::string body,
                                std::string contentType, httplib::Headers headers) {
  // The lambda captures status, body, type and headers by value, so they outlive this call.
  Handle(path, [=](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    for (const auto& [name, value] : headers)
      response.set_header(name, value);
    response.set_content(body, contentType.c_str());
  });
}

void TLoopbackHttpServer::Redirect(const std::string& path, int status, std::string location) {
  // The body "moved" is only filler; clients follow the Location line.
  Serve(path, status, "moved", "text/plain", {{"Location", location}});
}

void TLoopbackHttpServer::ServeProtected(const std::string& path, TAuthScheme scheme,
                                         std::string user, std::string password, std::string body) {
  Handle(path, [=](const httplib::Request& request, httplib::Response& response) {
    // Basic compares the whole Authorization line with the exact expected text, so any other
    // spacing or case fails.
    const bool authorized =
        scheme == TAuthScheme::Basic
            ? request.get_header_value("Authorization") == "Basic " + Base64(user + ":" + password)
            : DigestAuthorized(request, user, password);
    if (authorized) {
      response.set_content(body, "text/plain");
      return;
    }
    response.status = 401;
    // The Digest challenge carries the same realm, qop and nonce that DigestAuthorized requires.
    response.set_header("WWW-Authenticate", scheme == TAuthScheme::Basic
                                                ? std::string("Basic realm=\"") + kRealm + "\""
                                                : std::string("Digest realm=\"") + kRealm +
                                                      "\", qop=\"auth\", nonce=\"" + kNonce +
                                                      "\", algorithm=MD5");
    response.set_content("login required", "text/plain");
  });
}

std::vector<TRecordedRequest> TLoopbackHttpServer::Requests() const {
  std::lock_guard lock(fMutex);
  return fRequests;
}

std::vector<TRecordedRequest> TLoopbackHttpServer::RequestsFor(const std::string& path) const {
  std::vector<TRecordedRequest> matching;
  // Requests returns a copy taken under the lock, so the filtering runs unlocked and may move out
  // of that copy.
  for (TRecordedRequest& request : Requests())
    if (request.Path == path)
      matching.push_back(std::move(request));
  return matching;
}

void TLoopbackHttpServer::Dispatch(const httplib::Request& request, httplib::Response& response) {
  THandler handler;
  {
    std::lock_guard lock(fMutex);
    // The request is recorded before the route lookup, so requests answered with 404 are recorded
    // too; request.path excludes the query, so "/page?x" is served by the "/page" handler.
    fRequests.push_back(
        {request.method, request.path, request.headers, request.body, request.remote_port});
    const auto route = fRoutes.find(request.path);
    if (route != fRoutes.end())
      handler = route->second;
  }
  // The handler is copied under the lock and called after it is released, so a slow handler does
  // not hold up other requests, and one that calls Handle or Requests does not deadlock on the
  // non-recursive mutex.
  if (!handler) {
    response.status = 404;
    response.set_content("no such page", "text/plain");
    return;
  }
  handler(request, response);
}

} // namespace qs::test
