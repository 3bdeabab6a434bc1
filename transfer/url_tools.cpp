// transfer/url_tools.cpp: address cracking through libcurl's URL API, and the reduction of
// decoded names to safe file names.
#include "transfer/url_tools.h"

#include "foundation/base/format.h"
#include "foundation/net/curl_url.h"
#include "foundation/text/text_util.h"
#include "foundation/text/url_coding.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace qs {
namespace {

// Any scheme is cracked (the caller decides what it accepts); paths are kept as written and
// blanks, which feeds often leave unescaped, are allowed.
constexpr unsigned kParseFlags =
    CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS | CURLU_ALLOW_SPACE | CURLU_NO_AUTHORITY;

TCurlUrl Crack(std::string_view url) {
  // A null handle means libcurl rejected the text; every caller tests it before reading any part.
  return ParseCurlUrl(url, kParseFlags);
}

// Utf8Prefix is at most `size` bytes of `text`, cut before a continuation byte.
std::string_view Utf8Prefix(std::string_view text, size_t size) {
  if (text.size() <= size)
    return text;
  // Only reached when size < text.size(), so text[size] exists. Bytes of the form 10xxxxxx
  // continue a character, so the cut steps back to a lead byte: for "aé" (61 C3 A9) and size 2,
  // text[2] is A9, size drops to 1 and "a" is returned.
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
    --size;
  return text.substr(0, size);
}

constexpr size_t kMaxFileName = 200;
constexpr size_t kMaxExtension = 16;

// ParameterValue finds `name=` (ASCII case ignored) in a header value outside quotes and
// returns what follows it, or npos.
size_t ParameterValue(std::string_view value, std::string_view name) {
  // A '"' flips the quoted state, and nothing inside quotes can start a match.
  bool quoted = false;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '"')
      quoted = !quoted;
    // A match must open the value or follow ';', a space or a tab, so "xfilename=" is not taken as
    // "filename=".
    if (quoted || (i > 0 && value[i - 1] != ';' && value[i - 1] != ' ' && value[i - 1] != '\t'))
      continue;
    if (StartsWithNoCase(value.substr(i), name)) {
      size_t at = i + name.size();
      while (at < value.size() && (value[at] == ' ' || value[at] == '\t'))
        ++at;
      // For `attachment; filename="a.txt"` this returns 21, the index of the opening quote.
      // Searching "filename" in "filename*=" stops here, because '*' follows, so the plain search
      // never picks up the starred parameter.
      if (at < value.size() && value[at] == '=')
        return at + 1;
    }
  }
  return std::string_view::npos;
}

} // namespace

bool SplitUrl(std::string_view url, TUrlParts& parts) {
  // Cleared first, so a failed crack leaves every part empty.
  parts = {};
  const TCurlUrl handle = Crack(url);
  if (!handle)
    return false;
  parts.Scheme = LowerAscii(CurlUrlPart(handle.get(), CURLUPART_SCHEME));
  parts.User = CurlUrlPart(handle.get(), CURLUPART_USER, CURLU_URLDECODE);
  parts.Password = CurlUrlPart(handle.get(), CURLUPART_PASSWORD, CURLU_URLDECODE);
  parts.Host = CurlUrlPart(handle.get(), CURLUPART_HOST);
  // Brackets are stripped so an IPv6 host compares equal however the address wrote it.
  if (parts.Host.size() >= 2 && parts.Host.front() == '[' && parts.Host.back() == ']')
    parts.Host = parts.Host.substr(1, parts.Host.size() - 2);
  parts.Port = CurlUrlPart(handle.get(), CURLUPART_PORT);
  parts.Path = CurlUrlPart(handle.get(), CURLUPART_PATH);
  // Query and fragment go back onto Path with their separators, so Path holds everything after the
  // authority.
  if (const std::string query = CurlUrlPart(handle.get(), CURLUPART_QUERY); !query.empty())
    parts.Path += "?" + query;
  if (const std::string fragment = CurlUrlPart(handle.get(), CURLUPART_FRAGMENT); !fragment.empty())
    parts.Path += "#" + fragment;
  return true;
}

namespace {

// TOrigin is what credentials are tied to: scheme, host and port (the scheme's default
// when the address names none).
struct TOrigin {
  std::string Scheme;
  std::string Host;
  std::string Port;
  bool operator==(const TOrigin&) const = default;
};

std::string DefaultPort(const std::string& scheme) {
  if (scheme == "http")
    return "80";
  if (scheme == "https")
    return "443";
  if (scheme == "ftp")
    return "21";
  return {};
}

std::optional<TOrigin> OriginOf(std::string_view url) {
  TUrlParts parts;
  if (!SplitUrl(url, parts) || parts.Host.empty())
    return std::nullopt;
  return TOrigin{parts.Scheme, LowerAscii(parts.Host),
                 parts.Port.empty() ? DefaultPort(parts.Scheme) : parts.Port};
}

} // namespace

bool SameOrigin(std::string_view first, std::string_view second) {
  const std::optional<TOrigin> origin = OriginOf(first);
  // The first origin must exist, so two addresses that both fail to crack (two nullopts) are not
  // the same origin.
  return origin && origin == OriginOf(second);
}

bool IsValidUrl(std::string_view url) {
  TUrlParts parts;
  return SplitUrl(url, parts) && !parts.Scheme.empty() &&
         (!parts.Host.empty() || !parts.Path.empty());
}

TUrlScheme UrlSchemeOf(std::string_view url) {
  TUrlParts parts;
  if (!SplitUrl(url, parts))
    return TUrlScheme::Unknown;
  if (parts.Scheme == "http" || parts.Scheme == "https")
    return TUrlScheme::Http;
  if (parts.Scheme == "ftp")
    return TUrlScheme::Ftp;
  if (parts.Scheme == "file")
    return TUrlScheme::File;
  return TUrlScheme::Unknown;
}

std::string SafeFileName(std::string_view name) {
  const size_t separator = name.find_last_of("/\\");
  if (separator != std::string_view::npos)
    name.remove_prefix(separator + 1);
  name = Trim(name);
  if (name.empty() || name == "." || name == "..")
    return {};
  std::string safe = SanitizeFileName(name);
  if (safe.size() <= kMaxFileName)
    return safe;
  // The extension counts its dot and is kept only up to 16 bytes. A 250-byte name ending ".mp3"
  // keeps a prefix of at most 196 bytes (cut at a character boundary) plus ".mp3", so at most 200
  // bytes.
  const size_t dot = safe.rfind('.');
  const std::string extension =
      dot != std::string::npos && safe.size() - dot <= kMaxExtension ? safe.substr(dot) : "";
  return std::string(Utf8Prefix(safe, kMaxFileName - extension.size())) + extension;
}

std::string FileNameFromUrl(std::string_view url) {
  TCurlUrl handle = Crack(url);
  if (!handle)
    handle = Crack("file:///" + std::string(url));
  if (!handle)
    return {};
  const std::string path = CurlUrlPart(handle.get(), CURLUPART_PATH);
  const size_t separator = path.find_last_of("/\\");
  // A path ending in a separator leaves `last` empty, and SafeFileName turns that into an empty
  // name.
  const std::string last = separator == std::string::npos ? path : path.substr(separator + 1);
  return SafeFileName(PercentDecode(last));
}

std::string FileNameFromContentDisposition(std::string_view value) {
  // filename*=charset'language'percent-encoded-value
  if (size_t at = ParameterValue(value, "filename*"); at != std::string_view::npos) {
    std::string_view rest = value.substr(at);
    // The starred value runs to the next ';'. It is used only with two apostrophes and the UTF-8
    // charset: "UTF-8''a%20b.txt" gives "a b.txt". Any other charset, or an empty result, falls
    // through to the plain filename parameter.
    rest = rest.substr(0, rest.find(';'));
    const size_t quote = rest.find('\'');
    const size_t second = quote == std::string_view::npos ? quote : rest.find('\'', quote + 1);
    if (second != std::string_view::npos && StartsWithNoCase(Trim(rest), "utf-8'"))
      if (std::string name = SafeFileName(PercentDecode(Trim(rest.substr(second + 1))));
          !name.empty())
        return name;
  }
  const size_t at = ParameterValue(value, "filename");
  if (at == std::string_view::npos)
    return {};
  std::string_view rest = value.substr(at);
  // A quoted value ends at the next '"'; an unquoted one ends at ';' and is trimmed.
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    return SafeFileName(PercentDecode(rest.substr(0, rest.find('"'))));
  }
  return SafeFileName(PercentDecode(Trim(rest.substr(0, rest.find(';')))));
}

} // namespace qs
