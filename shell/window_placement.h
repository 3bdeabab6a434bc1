// shell/window_placement.h: where a window stands, kept in the settings store under its name
// ("<name>\Dimensions") from one opening to the next.
#pragma once

#include <QSize>

class QWidget;

namespace qs {

// RestorePlacement puts the window where it stood when it was last closed; the first time it
// gets size, centred over its owner (or near the top left corner without one).
void RestorePlacement(QWidget& window, const char* name, QSize size);
// SavePlacement keeps where the window stands (its normal place when maximised). A store that
// cannot be written is no reason to bother the user.
void SavePlacement(const QWidget& window, const char* name);

} // namespace qs
