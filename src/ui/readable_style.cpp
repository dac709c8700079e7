/*
 * Draws the base style's check boxes and radio buttons, then adds a one-pixel outline in a colour
 * that OutlineOn derives from the option's window colour.
 */
#include "ui/readable_style.h"

#include <QPainter>
#include <QStyleOption>

#include "app/main_window/readable_colours.h"

namespace tessivar::ui {

ReadableStyle::ReadableStyle(const QString& baseStyleName) : QProxyStyle(baseStyleName) {}

QColor OutlineOn(const QColor& window) {
    // A grey of the window's own kind, moved until it stands out as a glyph must.
    const QColor grey = window.lightness() < 128 ? window.lighter(160) : window.darker(160);
    return app::ReadableOn(grey, window, app::kGlyphContrast);
}

void ReadableStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool box = element == PE_IndicatorCheckBox;
    // Every other primitive, and a missing option, keeps only the base drawing.
    if ((!box && element != PE_IndicatorRadioButton) || option == nullptr) {
        return;
    }
    painter->save();
    // The box's straight edges stay sharp without antialiasing, while the circle of a radio button
    // needs it.
    painter->setRenderHint(QPainter::Antialiasing, !box);
    painter->setPen(QPen(OutlineOn(option->palette.color(QPalette::Window)), 1));
    painter->setBrush(Qt::NoBrush);
    // Moving each edge in by half a pixel centres the 1-pixel pen on the rim's pixels, inside
    // option->rect.
    const QRectF edge = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (box) {
        painter->drawRect(edge);
    } else {
        painter->drawEllipse(edge);
    }
    painter->restore();
}

}  // namespace tessivar::ui
