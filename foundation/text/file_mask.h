// foundation/text/file_mask.h: matching file names against a list of masks ("*.mp3;*.ogg").
#pragma once

#include <string_view>

namespace qs {

// MatchesMaskList tells whether a file name matches any mask of a ";"-separated list. Each
// mask, trimmed, uses "*" (any run), "?" (one character) and bracketed sets ("[a-c]",
// "[!x]"), compared with Unicode case folding. A malformed mask ("[a") matches nothing;
// empty pieces are ignored. Matching costs at most name length times mask length.
bool MatchesMaskList(std::string_view fileName, std::string_view maskList);

} // namespace qs
