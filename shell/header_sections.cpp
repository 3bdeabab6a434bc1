// shell/header_sections.cpp: header sections onto a QHeaderView and back.
#include "shell/header_sections.h"

#include <QAbstractItemModel>
#include <QHeaderView>

#include <algorithm>

namespace qs {

// Lays saved header sections over a QHeaderView and reads them back. Widths pass through
// FittedWidth, which keeps them between 16 pixels and the view's largest section size, and never
// below 16 even when that size is smaller. ApplyHeaderSections walks the list in display order, so
// each move leaves the places already filled alone. CaptureHeaderSections reads that same order
// back and fills in hidden widths from the known list.
int FittedWidth(const QHeaderView& view, int width) {
  return std::clamp(width, 16, std::max(16, view.maximumSectionSize()));
}

void ApplyHeaderSections(QHeaderView& view, const std::vector<THeaderSection>& sections) {
  for (size_t visual = 0; visual < sections.size(); ++visual) {
    const THeaderSection& section = sections[visual];
    if (section.Index < 0 || section.Index >= view.count()) {
      continue;
    }
    // The target place is clamped to the last one, so a list longer than the view still moves
    // sections: with 3 sections, the entry at place 4 goes to place 2.
    view.moveSection(view.visualIndex(section.Index),
                     std::min(static_cast<int>(visual), view.count() - 1));
    view.resizeSection(section.Index, FittedWidth(view, section.Width));
    view.setSectionHidden(section.Index, !section.Visible);
  }
}

std::vector<THeaderSection> CaptureHeaderSections(const QHeaderView& view,
                                                  const std::vector<THeaderSection>& known) {
  std::vector<THeaderSection> sections;
  for (int visual = 0; visual < view.count(); ++visual) {
    const int index = view.logicalIndex(visual);
    const bool visible = !view.isSectionHidden(index);
    int width = view.sectionSize(index);
    // A hidden section reports size 0, so its width has to come from elsewhere.
    if (!visible) {
      const auto kept = std::find_if(known.begin(), known.end(),
                                     [&](const THeaderSection& s) { return s.Index == index; });
      width = FittedWidth(view, kept != known.end() ? kept->Width : view.defaultSectionSize());
    }
    // The last field is the sort mode, always 0 here.
    sections.push_back({index, width, visible, 0});
  }
  return sections;
}

QStringList HeaderCaptions(const QHeaderView& view) {
  QStringList captions;
  for (int index = 0; index < view.count(); ++index) {
    QString caption;
    if (const QAbstractItemModel* model = view.model()) {
      caption = model->headerData(index, Qt::Horizontal).toString();
      if (caption.isEmpty()) { // a picture column names itself in its tool tip
        caption = model->headerData(index, Qt::Horizontal, Qt::ToolTipRole).toString();
      }
    }
    // A section with neither text nor tool tip is named by its number from 1, so section 0 becomes
    // "1".
    captions << (caption.isEmpty() ? QString::number(index + 1) : caption);
  }
  return captions;
}

} // namespace qs
