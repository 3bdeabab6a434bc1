// storage/database_format.h: the layout of the tree files (*.qsw) and node files
// (Feeds/{GUID}.qsn), their header and its version. Node file names follow IsNodeFileName
// of model/node_item.h.
//
// Tree file (what SaveDatabase writes for a root folder):
//
//   value                      meaning
//   -------------------------  ---------------------------------------------------------
//   Ident "Quillstream 1.9"    the header; the version is the text after its last blank
//   List                       the root, as its WriteNode writes it:
//     Ident "FILENAME"           (tree file) the node file's name, "{GUID}.qsn"
//     Utf8String                 ... or, in an exported channel file, every property inline
//     Ident "ITEMS", List        a folder's children: for each, Ident with its class ident
//       Ident "<class>", List..  followed by the child's own List ... Null
//     Null
//   Null
//
// Node file: List, the node's properties (WriteProperties with news), Null.
//
// Versions: 1.9 is written. 1.8 and older are upgraded after loading; 1.7 and older also
// convert their trees; 1.6 and older hold 8-bit texts; 1.4 and older hold texts in the
// channel's own encoding. A major version other than 1 is read as it is and never upgraded.
#pragma once

#include "model/node_item.h" // IsNodeFileName, the rule for node file names

#include <string>
#include <string_view>

namespace qs {

inline constexpr const char* kDatabaseHeader = "Quillstream 1.9";

// The files of the data folder.
inline constexpr const char* kChannelsFile = "news.qsw";
inline constexpr const char* kOutgoingFile = "outgoing.qsw";
inline constexpr const char* kWeblogsFile = "weblogs.qsw";
inline constexpr const char* kFavouritesFile = "favourites.qsw";
inline constexpr const char* kViewsFile = "views.qsw";
inline constexpr const char* kDirectoryFile = "ocs.qsw";
inline constexpr const char* kNewsServersFile = "nntp.qsw";
inline constexpr const char* kPostTemplatesFile = "posttemplates.qsw";
inline constexpr const char* kSearchedFile = "searched.qsw";
inline constexpr const char* kFeedsFolder = "Feeds";

struct TDatabaseVersion {
  int Major = 1;
  int Minor = 0;

  // AtMost is true for this version or an older one of major version 1.
  bool AtMost(int major, int minor) const { return Major == 1 && (major > 1 || Minor <= minor); }
  friend bool operator==(const TDatabaseVersion&, const TDatabaseVersion&) = default;
};

// ParseDatabaseVersion reads the version of a header: the text after its last blank; the
// number before the first "." is the major version (1 when it is not a number), the number
// after it the minor one (0 when it is not a number); a version without "." is 1.0.
TDatabaseVersion ParseDatabaseVersion(std::string_view header);

// IsKnownDatabaseHeader is true for a header this program may read and upgrade: "Quillstream "
// followed by a version whose major part (the whole version when it has no ".") is a number.
// Anything else (random bytes, another program's file, "Quillstream x.5") is a damaged file,
// which is neither read nor converted.
bool IsKnownDatabaseHeader(std::string_view header);

} // namespace qs
