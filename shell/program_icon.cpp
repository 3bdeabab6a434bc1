// shell/program_icon.cpp: a rounded square with the three arcs of a feed, in the program's
// blue; the lit frame turns the arcs amber.
#include "shell/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qs {
namespace {

QPixmap Draw(int size, bool lit) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal unit = size / 64.0;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1f, 0x5f, 0xa8));
  painter.drawRoundedRect(QRectF(2 * unit, 2 * unit, 60 * unit, 60 * unit), 12 * unit, 12 * unit);
  const QColor arcs = lit ? QColor(0xff, 0xb3, 0x2e) : QColor(Qt::white);
  painter.setBrush(arcs);
  painter.drawEllipse(QPointF(18 * unit, 46 * unit), 5 * unit, 5 * unit);
  QPen pen(arcs, 7 * unit, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  for (const qreal radius : {18.0, 32.0}) {
    painter.drawArc(
        QRectF((18 - radius) * unit, (46 - radius) * unit, 2 * radius * unit, 2 * radius * unit), 0,
        90 * 16);
  }
  return pixmap;
}

} // namespace

QIcon ProgramIcon(bool lit) {
  static QIcon icons[2];
  QIcon& icon = icons[lit ? 1 : 0];
  if (icon.isNull()) {
    for (const int size : {16, 22, 32, 48, 64, 128}) {
      icon.addPixmap(Draw(size, lit));
    }
  }
  return icon;
}

} // namespace qs
