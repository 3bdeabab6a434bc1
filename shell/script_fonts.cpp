// shell/script_fonts.cpp: fonts that cover the script of a channel's character set.
#include "shell/script_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

namespace qs {
namespace {

// Maps the program's script to Qt's writing system. Any, and any value not listed here, ends at
// QFontDatabase::Any, which For takes to mean "use the base font as it is".
QFontDatabase::WritingSystem WritingSystemOf(TScript script) {
  switch (script) {
  case TScript::Latin:
    return QFontDatabase::Latin;
  case TScript::Greek:
    return QFontDatabase::Greek;
  case TScript::Cyrillic:
    return QFontDatabase::Cyrillic;
  case TScript::Hebrew:
    return QFontDatabase::Hebrew;
  case TScript::Arabic:
    return QFontDatabase::Arabic;
  case TScript::Thai:
    return QFontDatabase::Thai;
  case TScript::Vietnamese:
    return QFontDatabase::Vietnamese;
  case TScript::SimplifiedChinese:
    return QFontDatabase::SimplifiedChinese;
  case TScript::TraditionalChinese:
    return QFontDatabase::TraditionalChinese;
  case TScript::Japanese:
    return QFontDatabase::Japanese;
  case TScript::Korean:
    return QFontDatabase::Korean;
  case TScript::Symbol:
    return QFontDatabase::Symbol;
  case TScript::Any:
    break;
  }
  return QFontDatabase::Any;
}

} // namespace

void TScriptFonts::SetBase(const QFont& font) {
  fBase = font;
  // Emptying every cached choice makes the next For pick a family again against the new base.
  fFonts.fill(std::nullopt);
}

const QFont& TScriptFonts::For(TScript script) const {
  const QFontDatabase::WritingSystem system = WritingSystemOf(script);
  if (system == QFontDatabase::Any) {
    return fBase;
  }
  // The cache slot is indexed by the script's enum value; Any returns above and never gets here.
  std::optional<QFont>& chosen = fFonts[static_cast<size_t>(script)];
  if (!chosen) {
    // The choice starts as a copy of the base, so size and style carry over and only the family
    // list changes.
    chosen = fBase;
    // QFontInfo gives the family the base font actually resolved to, so a requested family that is
    // not installed is judged by its substitute.
    const QString family = QFontInfo(fBase).family();
    if (!QFontDatabase::writingSystems(family).contains(system)) {
      // The desktop's fonts for the script; without one, the pane's font and Qt's fallback.
      const QStringList families = QFontDatabase::families(system);
      if (!families.isEmpty()) {
        // The desktop's first family for the script comes first, and the pane's family follows as
        // the next fallback. Example: base "A" lacks Greek and the Greek families are {"G1",
        // "G2"}, so the result is {"G1", "A"}.
        chosen->setFamilies({families.front(), family});
      }
    }
  }
  return *chosen;
}

QFont PaneFont(const std::string& family, int pointSize) {
  QFont font = QApplication::font();
  if (!family.empty()) {
    font.setFamily(QString::fromStdString(family));
  }
  // A size of 0 or below keeps the application font's size.
  if (pointSize > 0) {
    font.setPointSize(pointSize);
  }
  return font;
}

} // namespace qs
