// shell/header_sections.h: laying a header's sections (display order, widths, visibility)
// over a QHeaderView and reading them back, for the news list, the channel tree and the
// "Columns" window.
#pragma once

#include "model/columns_settings.h"

#include <QStringList>

#include <vector>

class QHeaderView;

namespace qs {

// FittedWidth is width limited to what the view can show: at least 16 pixels, at most the
// view's largest section size.
int FittedWidth(const QHeaderView& view, int width);

// ApplyHeaderSections moves each section (given in display order) to its place and gives it
// its fitted width and visibility; sections the view does not have are skipped. Sort modes
// are the caller's.
void ApplyHeaderSections(QHeaderView& view, const std::vector<THeaderSection>& sections);

// CaptureHeaderSections reads every section in display order with sort mode 0. The view
// tells no width for a hidden section: it keeps its width from known (the sections last
// applied), else the view's default section size, fitted as when it is applied.
std::vector<THeaderSection> CaptureHeaderSections(const QHeaderView& view,
                                                  const std::vector<THeaderSection>& known);

// HeaderCaptions are the model's captions of the view's sections, by section index: the
// header text, else its tool tip (picture columns), else the section's number from 1.
QStringList HeaderCaptions(const QHeaderView& view);

} // namespace qs
