// presentation/style_sheet_parameters.h: what the view style sheets receive from the program:
// its folders, the twelve-colour palette derived from the desktop's colours, and the title
// of the music now playing, as the values of the sheets' top-level xsl:param elements.
#pragma once

#include "foundation/text/palette.h"
#include "foundation/xml/xml_stylesheet.h"

#include <filesystem>
#include <string>

namespace qs {

// TSystemColors are the desktop colours the palette is made from (0x00BBGGRR).
struct TSystemColors {
  TColor Window = RgbColor(255, 255, 255);
  TColor WindowText = RgbColor(0, 0, 0);
  TColor Highlight = RgbColor(0, 120, 215);
  TColor GrayText = RgbColor(109, 109, 109);
  TColor HighlightText = RgbColor(255, 255, 255);
  TColor ActiveCaption = RgbColor(153, 180, 209);
};

// SystemPalette is the palette of the desktop colours: background, text, selection bar,
// hidden selection and selected text from the window colours; fixed lines, quotes and
// footer; the title background half way between the window and the active caption.
TPalette SystemPalette(const TSystemColors& colors);

// TRenderFolders are the folders given to the sheets (absolute paths).
struct TRenderFolders {
  std::filesystem::path Startup;   // the program's folder
  std::filesystem::path UserData;  // the data folder
  std::filesystem::path Temporary; // the per-user temporary folder
  std::filesystem::path Templates; // "Templates"
  std::filesystem::path Styles;    // "Templates/Styles"
  std::filesystem::path Images;    // the prepared (recoloured) images
};

// TNowPlaying is the music now playing, as the media player reports it.
struct TNowPlaying {
  std::string Author;
  std::string Album;
  std::string Title;
  std::string Name;
  // Text is the whole text of the player's now-playing file (empty when not used).
  std::string Text;
};

// FolderParameter writes a folder as the sheets receive it: escaped as a file address
// without its scheme, ending with "/".
std::string FolderParameter(const std::filesystem::path& folder);

// StyleSheetParameters are the parameters in their order: the folders (AppStartupPath ...
// AppImagesPath), the colours (ColorsText ... ColorsSign) and the now-playing values
// (NowPlayingAuthor ... NowPlayingWinAmp).
TXslParameters StyleSheetParameters(const TRenderFolders& folders, const TPalette& palette,
                                    const TNowPlaying& playing = {});

} // namespace qs
