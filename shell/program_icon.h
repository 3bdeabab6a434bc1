// shell/program_icon.h: the program's icon, drawn at run time so that the window, the tray
// and its animation need no image files; the installed icon (data/icons) is the same design.
#pragma once

#include <QIcon>

namespace qs {

inline constexpr int kProgramIconFrames = 4;

// ProgramIcon is the icon; `lit` is the animation frame that shows activity.
QIcon ProgramIcon(bool lit);

} // namespace qs
