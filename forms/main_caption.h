// forms/main_caption.h: the main window's caption for the node it shows.
#pragma once

#include <string>
#include <string_view>

namespace qs {

// MainCaption is "Quillstream", then " - [Offline]" in offline mode, then " - " and the
// node's name (when a node is shown), with control characters replaced by blanks.
std::string MainCaption(const std::string* nodeName, bool offline);

} // namespace qs
