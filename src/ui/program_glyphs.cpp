/*
 * Draws each Glyph as vector shapes on a 32-unit grid and bundles the drawings into a QIcon.
 * GlyphIcon turns a background and a text colour into an enabled set of inks through ReadableOn,
 * then derives a disabled set by passing every enabled ink through DisabledInk against the same
 * background. Draw scales the painter so that Paint's coordinates stay on the 32 x 32 grid at any
 * pixel size, and Paint sets pen and brush through Pen before each shape. PanelGlyphIcon and
 * ListGlyphIcon only choose which palette roles serve as background and ink.
 */
#include "ui/program_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <initializer_list>

#include "app/main_window/readable_colours.h"

namespace tessivar::ui {

namespace {

// The colours of one drawing: the line ink and the accents, each readable on the toolbar,
// and the fixed colours of faces and marks. A disabled drawing has each of them moved
// towards the background, so that every part of it stands apart from its enabled self.
struct Inks {
    // Outlines and plain strokes: the text colour made readable on the background, and the outline
    // that Pen::Fill gives every filled shape.
    QColor Line;
    QColor Go;       // runs
    QColor Info;     // files, lists, the clock
    QColor Folder;   // folders and boxes
    QColor Halt;     // stop and exit
    QColor Paper;    // the face of a page or a clock
    QColor Mark;     // the hands of the clock, the sign on the warning
    QColor Caution;  // the warning's triangle
};

// Only the text colour and the four accents go through ReadableOn; Paper, Mark and Caution are
// fixed and their contrast with the background is not checked here.
Inks EnabledInks(const QColor& background, const QColor& text) {
    // As strong as text, though a glyph needs only 3:1: the disabled form must be able to stand
    // 3:1 apart from it and still show on the background.
    const auto readable = [&](QColor accent) {
        return app::ReadableOn(accent, background, app::kTextContrast);
    };
    // The aggregate takes its values in field order (Line, Go, Info, Folder, Halt, Paper, Mark,
    // Caution), so swapping two lines here silently swaps two inks.
    return Inks{readable(text),
                readable(QColor(0x2e, 0x7d, 0x32)),
                readable(QColor(0x15, 0x65, 0xc0)),
                readable(QColor(0xb2, 0x7a, 0x00)),
                readable(QColor(0xc6, 0x28, 0x28)),
                QColor(Qt::white),
                QColor(0x20, 0x20, 0x20),
                QColor(0xf9, 0xa8, 0x25)};
}

// Every field goes through DisabledInk, including the three fixed colours, so no part of a
// disabled drawing keeps its enabled colour.
Inks DisabledInks(const Inks& enabled, const QColor& background) {
    const auto faded = [&](const QColor& ink) { return app::DisabledInk(ink, background); };
    return Inks{faded(enabled.Line),   faded(enabled.Go),     faded(enabled.Info),
                faded(enabled.Folder), faded(enabled.Halt),   faded(enabled.Paper),
                faded(enabled.Mark),   faded(enabled.Caution)};
}

// Drawing happens on a 32 x 32 grid.
class Pen {
public:
    // Holds references only: the painter and the inks must outlive the Pen, as they do in Paint,
    // where both are Paint's own parameters.
    Pen(QPainter& painter, const Inks& inks) : p_(painter), inks_(inks) {}

    // Outline only, with no brush, so closed shapes drawn next stay hollow; the round cap turns
    // drawPoint into a dot as wide as the pen.
    void Stroke(const QColor& colour, double width = 2.0) {
        p_.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p_.setBrush(Qt::NoBrush);
    }
    // Filled with the colour, outlined in the line ink.
    void Fill(const QColor& colour) {
        // The outline is always 2 units wide in the line ink, whatever colour fills the shape.
        p_.setPen(QPen(inks_.Line, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p_.setBrush(colour);
    }
    QPainter& Painter() { return p_; }

private:
    QPainter& p_;
    const Inks& inks_;
};

// Points right: for Triangle(8, 5, 27, 27) the corners are (8, 5), (27, 16) and (8, 27).
QPolygonF Triangle(double left, double top, double right, double bottom) {
    return QPolygonF(
        {QPointF(left, top), QPointF(right, (top + bottom) / 2), QPointF(left, bottom)});
}

// An open box seen from the front: the tray of the restore, export and import.
void Tray(Pen& pen, const Inks& inks) {
    // An open path (left side, bottom, right side) with no top edge, so an arrow can pass into or
    // out of the box.
    pen.Stroke(inks.Folder, 2.5);
    QPainterPath tray;
    tray.moveTo(5, 18);
    tray.lineTo(5, 27);
    tray.lineTo(27, 27);
    tray.lineTo(27, 18);
    pen.Painter().drawPath(tray);
}

void Arrow(Pen& pen, const QColor& colour, QPointF from, QPointF to) {
    pen.Stroke(colour, 2.5);
    QPainter& p = pen.Painter();
    p.drawLine(from, to);
    // Unit vector along the shaft; side is that vector turned a quarter turn. For Export, from
    // (16, 23) to (16, 4), direction is (0, -1) and side is (1, 0), so the two head strokes run
    // from the tip to (21, 10) and (11, 10).
    const QPointF direction = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF side(-direction.y(), direction.x());
    p.drawLine(to, to - direction * 6 + side * 5);
    p.drawLine(to, to - direction * 6 - side * 5);
}

// Closing the subpath joins the last corner to the first, so the outline drawn by Fill has no gap.
QPainterPath Closed(std::initializer_list<QPointF> corners) {
    QPainterPath path;
    path.addPolygon(QPolygonF(corners));
    path.closeSubpath();
    return path;
}

// A tab from x 3 to 12 that slopes down to the body's top at y 11, then the body down to y 26.
QPainterPath FolderShape() {
    return Closed({{3, 8}, {12, 8}, {15, 11}, {27, 11}, {27, 26}, {3, 26}});
}

// A page whose upper right corner is cut off, from (20, 3) to (26, 9).
QPainterPath PageShape() {
    return Closed({{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}});
}

// Every enumerator has its own case and each one returns; a value outside the enum matches no case
// and leaves the pixmap transparent.
void Paint(Glyph glyph, QPainter& p, const Inks& inks) {
    Pen pen(p, inks);
    switch (glyph) {
        case Glyph::RunAll:
            pen.Fill(inks.Go);
            // The two triangles overlap by two units, and the second is drawn over the tip of the
            // first.
            p.drawPolygon(Triangle(3, 7, 17, 25));
            p.drawPolygon(Triangle(15, 7, 29, 25));
            return;
        case Glyph::RunOne:
            pen.Fill(inks.Go);
            p.drawPolygon(Triangle(8, 5, 27, 27));
            return;
        case Glyph::Restore: {
            Tray(pen, inks);
            // An arrow that turns back and comes down into the tray.
            pen.Stroke(inks.Go, 2.5);
            QPainterPath turn;
            turn.moveTo(24, 15);
            // The curve rises from (24, 15), arches over the top and comes down at x 10, and the
            // shaft ends a unit above the arrowhead's tip at (10, 22).
            turn.cubicTo(24, 3, 10, 3, 10, 12);
            turn.lineTo(10, 21);
            p.drawPath(turn);
            p.drawLine(QPointF(10, 22), QPointF(6, 17));
            p.drawLine(QPointF(10, 22), QPointF(14, 17));
            return;
        }
        case Glyph::EditJobs: {
            pen.Fill(inks.Folder);
            p.drawPath(FolderShape());
            // A plus sign centred on (23, 7), over the folder's upper right.
            pen.Stroke(inks.Go, 3);
            p.drawLine(QPointF(23, 2), QPointF(23, 12));
            p.drawLine(QPointF(18, 7), QPointF(28, 7));
            return;
        }
        case Glyph::EditFileTypes: {
            // A funnel: the filter of file types.
            pen.Fill(inks.Info);
            p.drawPolygon(QPolygonF({QPointF(4, 5), QPointF(28, 5), QPointF(18, 17),
                                     QPointF(18, 27), QPointF(14, 24), QPointF(14, 17)}));
            return;
        }
        case Glyph::LogPane: {
            pen.Fill(inks.Paper);
            p.drawPath(PageShape());
            pen.Stroke(inks.Info, 2);
            for (const double y : {12.0, 17.0, 22.0}) {
                p.drawLine(QPointF(11, y), QPointF(22, y));
            }
            return;
        }
        case Glyph::Scheduler: {
            pen.Fill(inks.Paper);
            p.drawEllipse(QPointF(16, 16), 12, 12);
            pen.Stroke(inks.Info, 2.5);
            // The same circle is drawn a second time: the first pass fills it with a 2-unit
            // outline in the line ink, and this wider Info stroke covers that outline.
            p.drawEllipse(QPointF(16, 16), 12, 12);
            pen.Stroke(inks.Mark, 2.5);
            p.drawLine(QPointF(16, 16), QPointF(16, 8));
            p.drawLine(QPointF(16, 16), QPointF(22, 19));
            return;
        }
        case Glyph::Options:
            // Three sliders.
            for (const QPointF knob : {QPointF(11, 8), QPointF(21, 16), QPointF(14, 24)}) {
                // The stroke is set again on each pass because the previous knob's Fill left a
                // brush set; the line is drawn before its knob so that the knob covers it.
                const double y = knob.y();
                pen.Stroke(inks.Line, 2.5);
                p.drawLine(QPointF(4, y), QPointF(28, y));
                pen.Fill(inks.Info);
                p.drawEllipse(knob, 3.5, 3.5);
            }
            return;
        case Glyph::Export:
            Tray(pen, inks);
            Arrow(pen, inks.Go, QPointF(16, 23), QPointF(16, 4));
            return;
        case Glyph::Import:
            Tray(pen, inks);
            Arrow(pen, inks.Info, QPointF(16, 3), QPointF(16, 22));
            return;
        case Glyph::About:
            pen.Fill(inks.Info);
            p.drawEllipse(QPointF(16, 16), 13, 13);
            pen.Stroke(inks.Paper, 3.5);
            p.drawPoint(QPointF(16, 9.5));
            p.drawLine(QPointF(16, 15), QPointF(16, 23));
            return;
        case Glyph::Exit: {
            // The sign of a power switch.
            pen.Stroke(inks.Halt, 3);
            // Angles are in sixteenths of a degree: starting at 120° and sweeping 240° clockwise
            // leaves a gap from 60° to 120° at the top, where the line from y 3 to y 15 stands.
            p.drawArc(QRectF(5, 6, 22, 22), 120 * 16, -240 * 16);
            p.drawLine(QPointF(16, 3), QPointF(16, 15));
            return;
        }
        case Glyph::Stop:
            pen.Fill(inks.Halt);
            p.drawRoundedRect(QRectF(6, 6, 20, 20), 2, 2);
            return;
        case Glyph::Folder:
            pen.Fill(inks.Folder);
            p.drawPath(FolderShape());
            return;
        case Glyph::List:
            // As with the sliders, each row sets its own pens, because the bullet's Fill would
            // otherwise leave a brush on the line.
            for (const double y : {8.0, 16.0, 24.0}) {
                pen.Fill(inks.Info);
                p.drawEllipse(QPointF(6, y), 2.5, 2.5);
                pen.Stroke(inks.Line, 2.5);
                p.drawLine(QPointF(12, y), QPointF(28, y));
            }
            return;
        case Glyph::Document:
            pen.Fill(inks.Paper);
            p.drawPath(PageShape());
            return;
        case Glyph::Warning:
            pen.Fill(inks.Caution);
            p.drawPolygon(QPolygonF({QPointF(16, 3), QPointF(30, 28), QPointF(2, 28)}));
            pen.Stroke(inks.Mark, 3);
            p.drawLine(QPointF(16, 11), QPointF(16, 19));
            p.drawPoint(QPointF(16, 24));
            return;
        case Glyph::Disk:
            pen.Fill(inks.Folder);
            p.drawRoundedRect(QRectF(3, 10, 26, 13), 2, 2);
            // The small dot is filled too, so it gets the same line-ink outline as the body.
            pen.Fill(inks.Go);
            p.drawEllipse(QPointF(23, 16.5), 2, 2);
            return;
        case Glyph::Sync:
            // Two arrows, one each way: both sides made the same.
            Arrow(pen, inks.Go, QPointF(4, 11), QPointF(27, 11));
            Arrow(pen, inks.Info, QPointF(28, 21), QPointF(5, 21));
            return;
    }
}

QPixmap Draw(Glyph glyph, const Inks& inks, int size) {
    QPixmap pixmap(size, size);
    // Filled first so that whatever the shapes leave uncovered stays see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // For a size of 48 the factor is 1.5, so the grid point (16, 16) lands on pixel (24, 24).
    painter.scale(size / 32.0, size / 32.0);
    Paint(glyph, painter, inks);
    // Ends painting on the pixmap before it is returned.
    painter.end();
    return pixmap;
}

}  // namespace

QIcon GlyphIcon(Glyph glyph, const QColor& background, const QColor& ink) {
    const Inks enabled = EnabledInks(background, ink);
    const Inks disabled = DisabledInks(enabled, background);
    QIcon icon;
    // The icon holds one pixmap per size and mode, and QIcon picks among them by the requested
    // size and state.
    for (const int size : {16, 24, 32, 48, 64}) {
        icon.addPixmap(Draw(glyph, enabled, size), QIcon::Normal);
        icon.addPixmap(Draw(glyph, disabled, size), QIcon::Disabled);
    }
    return icon;
}

QIcon PanelGlyphIcon(Glyph glyph, const QPalette& palette) {
    // The Active group is used for both roles, whatever state the widget is in.
    return GlyphIcon(glyph, palette.color(QPalette::Active, QPalette::Window),
                     palette.color(QPalette::Active, QPalette::ButtonText));
}

QIcon ListGlyphIcon(Glyph glyph, const QPalette& palette) {
    return GlyphIcon(glyph, palette.color(QPalette::Active, QPalette::Base),
                     palette.color(QPalette::Active, QPalette::Text));
}

}  // namespace tessivar::ui
