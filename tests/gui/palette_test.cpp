// Light and dark palettes: the job editor's coloured texts keep their hue and stand out
// from their backgrounds, and the toolbar's glyphs show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QToolButton>
#include <memory>

#include "app/readable_colours.h"
#include "job_editor_fixture.h"
#include "ui/frm_set.h"
#include "window_fixture.h"

namespace tessivar::ui {
namespace {

using app::ContrastRatio;

// A dark palette as desktops and Fusion's dark scheme give it: light text on dark grey.
QPalette DarkPalette() {
    QPalette dark(QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::Text, QColor(240, 240, 240));
    dark.setColor(QPalette::ButtonText, QColor(240, 240, 240));
    return dark;
}

struct PaletteCase {
    const char* Name;
    QPalette Palette;
};

std::vector<PaletteCase> Palettes() {
    return {{"light", QApplication::style()->standardPalette()}, {"dark", DarkPalette()}};
}

// The application's palette for the life of the object.
class ScopedPalette {
public:
    explicit ScopedPalette(const QPalette& palette) : saved_(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~ScopedPalette() { QApplication::setPalette(saved_); }
    ScopedPalette(const ScopedPalette&) = delete;
    ScopedPalette& operator=(const ScopedPalette&) = delete;

private:
    QPalette saved_;
};

TEST(ContrastTest, RatiosOfKnownColours) {
    const struct {
        QColor A, B;
        double Ratio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {QColor(53, 53, 53), QColor(53, 53, 53), 1.0},
        {QColor(0, 0, 255), Qt::white, 8.59},
        {QColor(255, 0, 0), Qt::white, 4.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ContrastRatio(c.A, c.B), c.Ratio, 0.01) << c.A.name().toStdString();
        EXPECT_NEAR(ContrastRatio(c.B, c.A), c.Ratio, 0.01);
    }
}

class EditorPaletteTest : public testing::JobEditorFixture {};

TEST_F(EditorPaletteTest, ColouredTextsKeepTheirHueAndStandOutInEveryPalette) {
    WriteJobFile({Job("文件")});
    // The coloured texts with the hue of their accent (blue 240, red 0), then plain labels.
    const struct {
        const char* Control;
        int Hue;
    } texts[] = {
        {"lstJobs", 240}, {"txtDesc", 0}, {"txtSrc", 240}, {"txtDest", 0},
        {"cboFF", 240},   {"Label21", 0}, {"lblSrc", -1},  {"Lb1", -1},
    };
    for (const PaletteCase& palette : Palettes()) {
        SCOPED_TRACE(palette.Name);
        ScopedPalette scoped(palette.Palette);
        FrmSet dialog(AppFolder(), filterSets_, services_);
        dialog.Load(0);
        const QColor panel = dialog.findChild<QWidget*>(QStringLiteral("picContent"))
                                 ->palette()
                                 .color(QPalette::Window);
        for (const auto& text : texts) {
            SCOPED_TRACE(text.Control);
            const QWidget* control = dialog.findChild<QWidget*>(QString::fromUtf8(text.Control));
            ASSERT_NE(control, nullptr);
            const QPalette& own = control->palette();
            // A label is drawn on the panel; a field or list on its own base.
            const bool label = qobject_cast<const QLabel*>(control) != nullptr;
            const QColor ink =
                own.color(QPalette::Active, label ? QPalette::WindowText : QPalette::Text);
            const QColor ground = label ? panel : own.color(QPalette::Base);
            EXPECT_GE(ContrastRatio(ink, ground), app::kTextContrast)
                << ink.name().toStdString() << " on " << ground.name().toStdString();
            if (text.Hue >= 0) {
                EXPECT_NEAR(ink.toHsl().hslHue(), text.Hue, 2) << ink.name().toStdString();
            }
        }
        // The name (red) and the destination (dark red) share a hue; the destination stays
        // the darker on a light field and becomes the lighter on a dark one, never the same.
        const auto ink = [&dialog](const char* name) {
            return dialog.findChild<QWidget*>(QString::fromUtf8(name))
                ->palette()
                .color(QPalette::Active, QPalette::Text)
                .lightness();
        };
        const bool dark = palette.Palette.color(QPalette::Base).lightness() < 128;
        EXPECT_GT(dark ? ink("txtDest") : ink("txtDesc"), dark ? ink("txtDesc") : ink("txtDest"));
    }
}

class ToolbarPaletteTest : public WindowFixture {};

// Built under one palette and then switched to the other, as when the desktop's theme
// changes while the program runs.
TEST_F(ToolbarPaletteTest, TheToolbarGlyphsShowInEveryPalette) {
    const std::vector<PaletteCase> palettes = Palettes();
    for (std::size_t first = 0; first < palettes.size(); ++first) {
        ScopedPalette built(palettes[first].Palette);
        Start();
        for (const std::size_t shown : {first, 1 - first}) {
            SCOPED_TRACE(std::string(palettes[first].Name) + " then " + palettes[shown].Name);
            ScopedPalette current(palettes[shown].Palette);
            QCoreApplication::processEvents();
            const QColor background = window_->palette().color(QPalette::Window);
            ASSERT_EQ(background, palettes[shown].Palette.color(QPalette::Window));
            for (int number = 1; number <= kToolButtonCount; ++number) {
                SCOPED_TRACE(number);
                const auto* button = Find<QToolButton>(QStringLiteral("btnTool%1").arg(number));
                const QImage glyph = button->icon().pixmap(button->iconSize()).toImage();
                EXPECT_GE(app::LegibleShare(glyph, background), app::kLegibleGlyphShare);
            }
        }
    }
}

}  // namespace
}  // namespace tessivar::ui
