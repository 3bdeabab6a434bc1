// foundation/text/url_coding.h: percent-coding and conversions between local paths and
// file URLs ("/home/u/a b.txt" <-> "file:///home/u/a%20b.txt").
#pragma once

#include <string>
#include <string_view>

namespace qs {

// PercentEncode writes bytes 0 to 32, '"', "%", "&", "'", "(", ")", "<" and ">" as "%XX"
// (upper-case digits) and keeps everything else, non-ASCII characters included.
std::string PercentEncode(std::string_view text);

// PercentDecode turns "%XX" into the byte XX when the decoded bytes form UTF-8; a decoded
// byte that is not part of a valid UTF-8 sequence is taken as the Latin-1 character of
// that code. A "%" without two hexadecimal digits is kept.
std::string PercentDecode(std::string_view text);

// PathToFileUrl makes a "file:///" address of an absolute local path: every byte except
// letters, digits and - . _ ~ ! $ & ' ( ) * + , ; = : @ / is written as "%XX". A path that
// already starts with "file:///" (any case) loses that prefix first.
std::string PathToFileUrl(std::string_view path);

// FileUrlToPath makes a local path of a file address ("file:///p", "file://localhost/p",
// "file:/p"; without the scheme the text is taken as an escaped path): "%XX" becomes the
// byte XX; "%00" and a "%" without two hexadecimal digits are kept as written.
std::string FileUrlToPath(std::string_view url);

// EscapeFileUrl makes the part of a file address after "file:///" from a path or file
// address: a leading "file:///" (any case) or "/" is removed, bytes 1 to 32, 127, "#", "?"
// and "\" are written as "%XX", an existing "%XX" is copied, a lone "%" becomes "%25".
std::string EscapeFileUrl(std::string_view path);

} // namespace qs
