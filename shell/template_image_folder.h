// shell/template_image_folder.h: the prepared template images in the temporary folder. The
// folder is filled from the program's Templates/Images: every ".bmp" file (any letter case)
// recoloured into the window's colours, every other file copied. It is prepared again only
// when the colours differ from those it was prepared for (first start, a new desktop theme).
#pragma once

#include <QColor>

#include <filesystem>

namespace qs {

// PrepareTemplateImages fills `target` from `source` for the window colours; returns false
// when the folder was already prepared for them (nothing done). Raises Exception when a file
// cannot be written.
bool PrepareTemplateImages(const std::filesystem::path& source, const std::filesystem::path& target,
                           QColor background, QColor text);

} // namespace qs
