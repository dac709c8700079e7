/*
 * Builds the program's icon by painting one vector drawing, laid out in 64 units, into pixmaps of
 * seven sizes from 16 to 256 pixels. Every size is drawn afresh rather than scaled from another
 * bitmap, so the small sizes stay sharp.
 */
#include "ui/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tessivar::ui {

namespace {

// The drawing of share/icons/quillmere.svg, in its 64 x 64 units.
void Paint(QPainter& painter) {
    const QColor tile(0x2f, 0x6d, 0xb5);
    const QColor ink(0x1d, 0x4a, 0x80);

    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    // The tile leaves a 4-unit margin on each side, with its corners rounded by 10 units.
    painter.drawRoundedRect(QRectF(4, 4, 56, 56), 10, 10);

    painter.setPen(QPen(ink, 2));
    painter.setBrush(QColor(0xee, 0xf2, 0xf7));
    painter.drawRoundedRect(QRectF(12, 33, 40, 19), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x9a, 0xa8, 0xb8));
    painter.drawRoundedRect(QRectF(17, 41, 18, 3), 1.5, 1.5);
    painter.setBrush(QColor(0x3a, 0xb5, 0x4a));
    painter.drawEllipse(QPointF(44, 42.5), 3, 3);

    painter.setPen(QPen(ink, 2));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(32, 20), 12, 12);
    QPainterPath hands;
    hands.moveTo(32, 12);
    hands.lineTo(32, 20);
    hands.lineTo(38, 24);
    painter.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(hands);
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        // The pixmap is cleared to transparent first, so the area outside the rounded tile stays
        // see-through.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scale maps the 64 drawing units onto the pixmap: a unit is a quarter pixel at size
        // 16 and four pixels at size 256.
        painter.scale(size / 64.0, size / 64.0);
        Paint(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace tessivar::ui
