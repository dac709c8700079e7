// The desktop's style with outlines that show: check boxes and radio buttons get an edge that
// stands out from the window by at least 3:1, which Fusion's own (its window colour made a
// little darker) does not under a dark theme, nor quite under a light one.
#pragma once

#include <QProxyStyle>

namespace tessivar::ui {

class ReadableStyle : public QProxyStyle {
public:
    // The style of that name (the one the desktop chose) as the base.
    explicit ReadableStyle(const QString& baseStyleName);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// The colour of an outline on a window of that colour.
QColor OutlineOn(const QColor& window);

}  // namespace tessivar::ui
