// transfer/url_tools.h: cracking addresses and turning them (and server-supplied names)
// into safe file names.
//
// Every name that comes from the network, from the last part of an address or from a
// Content-Disposition header, is decoded first and then reduced to one safe component, so
// that joining it to a folder can never leave that folder.
#pragma once

#include <string>
#include <string_view>

namespace qs {

// TUrlParts are the pieces of an address. User and Password are percent-decoded; Path keeps
// its escapes and carries the query and fragment ("/a%20b.xml?x=1#top"); Port is empty
// when the address names none. An IPv6 host is given without its brackets.
struct TUrlParts {
  std::string Scheme; // lower case
  std::string User;
  std::string Password;
  std::string Host;
  std::string Port;
  std::string Path;
};

// SplitUrl cracks an absolute address; false when it is none (then `parts` is empty).
bool SplitUrl(std::string_view url, TUrlParts& parts);

// IsValidUrl: the address cracks, its scheme is not empty and its host or path is not.
bool IsValidUrl(std::string_view url);

// SameOrigin: both addresses crack and name the same scheme, host (in any letter case) and
// port (the scheme's default when none is written). Credentials given for one address go
// only to addresses of the same origin; an address that does not crack has none.
bool SameOrigin(std::string_view first, std::string_view second);

// The kinds of address a transfer job handles.
enum class TUrlScheme { Unknown, File, Http, Ftp };

// UrlSchemeOf classifies an address by its cracked scheme: http and https are Http.
TUrlScheme UrlSchemeOf(std::string_view url);

// SafeFileName reduces a decoded name to one component that stays inside its folder: only
// the text after the last "/" or "\" is kept, separators, control characters and
// < > : " | become "_", and "", "." and ".." give an empty name. A name longer than 200
// bytes is shortened, keeping a short extension.
std::string SafeFileName(std::string_view name);

// FileNameFromUrl is the safe name of the last part of an address's path ("%XX" decoded):
// "http://h/files/a%20b.mp3?x=1" gives "a b.mp3". An address that does not crack is taken
// as a local path. Empty when the path ends in a separator.
std::string FileNameFromUrl(std::string_view url);

// FileNameFromContentDisposition is the safe file name a Content-Disposition value
// suggests: filename*=UTF-8''... first, then filename="...", then an unquoted filename=...;
// empty when it names none.
std::string FileNameFromContentDisposition(std::string_view value);

} // namespace qs
