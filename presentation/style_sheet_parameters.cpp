// presentation/style_sheet_parameters.cpp: the palette of the desktop colours and the
// parameter values of the view style sheets.
#include "presentation/style_sheet_parameters.h"

#include "foundation/text/url_coding.h"

namespace qs {

TPalette SystemPalette(const TSystemColors& colors) {
  using E = TPaletteEntry;
  TPalette palette;
  palette[E::Background] = colors.Window;
  palette[E::Text] = colors.WindowText;
  palette[E::SelectionBar] = colors.Highlight;
  palette[E::HiddenSelection] = colors.GrayText;
  palette[E::SelectedText] = colors.HighlightText;
  palette[E::HiddenSelectedText] = colors.WindowText;
  palette[E::Lines] = RgbColor(0, 0, 0);
  palette[E::Quote1] = RgbColor(128, 0, 128);
  palette[E::Quote2] = RgbColor(0, 128, 128);
  palette[E::Quote3] = RgbColor(128, 128, 0);
  palette[E::Footer] = RgbColor(0, 0, 255);
  // The title background is the window colour and the active caption mixed at 0.5.
  palette[E::TitleBackground] = MixColors(colors.Window, colors.ActiveCaption, 0.5);
  return palette;
}

std::string FolderParameter(const std::filesystem::path& folder) {
  std::string text = EscapeFileUrl(folder.string());
  // The "/" is added only when it is missing, so a folder whose escape is empty becomes "/".
  if (text.empty() || text.back() != '/') {
    text += '/';
  }
  return text;
}

TXslParameters StyleSheetParameters(const TRenderFolders& folders, const TPalette& palette,
                                    const TNowPlaying& playing) {
  using E = TPaletteEntry;
  // color turns one palette entry into its HTML form.
  const auto color = [&palette](E entry) {
    return ColorToHtml(palette[entry]);
  };
  std::string player = playing.Title;
  // With an author, the player value is "Author - Title" (Author "A", Title "T" gives "A - T");
  // without one it is the title alone.
  if (!playing.Author.empty()) {
    player = playing.Author + " - " + playing.Title;
  }
  // The link colours come from the selection entries: ColorsLink from SelectionBar,
  // ColorsLinkLight from SelectedText and ColorsLinkDark from HiddenSelection. ColorsSign comes
  // from Footer, and the two title-background shades are looked up by name through PaletteColor.
  return {
      {"AppStartupPath", FolderParameter(folders.Startup)},
      {"AppUserDataPath", FolderParameter(folders.UserData)},
      {"AppTempPath", FolderParameter(folders.Temporary)},
      {"AppTemplatesPath", FolderParameter(folders.Templates)},
      {"AppStylesPath", FolderParameter(folders.Styles)},
      {"AppImagesPath", FolderParameter(folders.Images)},
      {"ColorsText", color(E::Text)},
      {"ColorsBackground", color(E::Background)},
      {"ColorsLink", color(E::SelectionBar)},
      {"ColorsLinkLight", color(E::SelectedText)},
      {"ColorsLinkDark", color(E::HiddenSelection)},
      {"ColorsTitlebackground", color(E::TitleBackground)},
      {"ColorsTitlebackgroundLight", PaletteColor(palette, "TITLEBACKGROUND_LIGHT")},
      {"ColorsTitlebackgroundDark", PaletteColor(palette, "TITLEBACKGROUND_DARK")},
      {"ColorsQuote1", color(E::Quote1)},
      {"ColorsQuote2", color(E::Quote2)},
      {"ColorsQuote3", color(E::Quote3)},
      {"ColorsSign", color(E::Footer)},
      {"NowPlayingAuthor", playing.Author},
      {"NowPlayingAlbum", playing.Album},
      {"NowPlayingTitle", playing.Title},
      {"NowPlayingName", playing.Name},
      {"NowPlayingWMP", player},
      {"NowPlayingWinAmp", playing.Text},
  };
}

} // namespace qs
