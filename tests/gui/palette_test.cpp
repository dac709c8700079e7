// Light and dark palettes: the job editor's coloured texts keep their hue and stand out
// from their backgrounds, and the toolbar's glyphs show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>
#include <map>
#include <memory>

#include "app/main_window/readable_colours.h"
#include "support/job_editor_fixture.h"
#include "ui/frm_set.h"
#include "ui/readable_style.h"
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
        FrmSet dialog(session_, filterSets_, services_);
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

// The glyph's ink in one of its forms: its most frequent colour among the pixels that show
// on the toolbar (edges that antialiasing blends are each of their own shade, and a white
// face on a light toolbar does not show).
QColor MainInk(const QIcon& icon, const QSize& size, QIcon::Mode mode, const QColor& toolbar) {
    const QImage image = icon.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255 && ContrastRatio(pixel, toolbar) >= 1.25) {
                ++counts[pixel.rgb()];
            }
        }
    }
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? QColor() : QColor(most->first);
}

TEST_F(ToolbarPaletteTest, ADisabledButtonNeverLooksEnabled) {
    for (const PaletteCase& palette : Palettes()) {
        SCOPED_TRACE(palette.Name);
        ScopedPalette scoped(palette.Palette);
        Start();
        const QSize toolbarSize = Find<QToolBar>(QStringLiteral("Toolbar"))->iconSize();
        const QColor toolbar = palette.Palette.color(QPalette::Window);
        for (int number = 1; number <= kToolButtonCount; ++number) {
            SCOPED_TRACE(number);
            const auto* button = Find<QToolButton>(QStringLiteral("btnTool%1").arg(number));
            const QColor enabled = MainInk(button->icon(), toolbarSize, QIcon::Normal, toolbar);
            const QColor disabled = MainInk(button->icon(), toolbarSize, QIcon::Disabled, toolbar);
            ASSERT_TRUE(enabled.isValid() && disabled.isValid());
            EXPECT_GE(ContrastRatio(enabled, disabled), app::kGlyphContrast)
                << enabled.name().toStdString() << " and " << disabled.name().toStdString();
            // Disabled, yet still there.
            EXPECT_GE(ContrastRatio(disabled, toolbar), 1.25) << disabled.name().toStdString();
        }
    }
}

// A desktop theme whose icons are all one magenta square.
class ThemeWithItsOwnIcons : public QProxyStyle {
public:
    ThemeWithItsOwnIcons() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QIcon standardIcon(StandardPixmap, const QStyleOption*, const QWidget*) const override {
        QPixmap square(32, 32);
        square.fill(kMagenta);
        return QIcon(square);
    }
    static constexpr QRgb kMagenta = 0xffff00ff;
};

bool HasMagenta(const QIcon& icon) {
    const QImage image =
        icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == ThemeWithItsOwnIcons::kMagenta) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(ToolbarPaletteTest, TheProgramsPicturesStayItsOwnUnderAnyTheme) {
    // QApplication takes the style and deletes it when the next one is set.
    QStyle* const saved = QApplication::style();
    const QString savedName = saved->name();
    QApplication::setStyle(new ThemeWithItsOwnIcons);
    Start();
    std::vector<std::pair<QString, QIcon>> pictures;
    for (int number = 1; number <= kToolButtonCount; ++number) {
        const QString name = QStringLiteral("btnTool%1").arg(number);
        pictures.emplace_back(name, Find<QToolButton>(name)->icon());
    }
    window_.reset();
    for (const auto& [name, icon] : pictures) {
        EXPECT_FALSE(icon.isNull()) << name.toStdString();
        EXPECT_FALSE(HasMagenta(icon)) << name.toStdString();
    }
    QApplication::setStyle(savedName);
}

// Draws the indicator of a check box or radio button as the style does, on the window's
// colour, and answers the best contrast of its edge pixels against that colour.
double EdgeContrast(QStyle& style, QStyle::PrimitiveElement element, const QPalette& palette) {
    QStyleOptionButton option;
    option.palette = palette;
    option.state = QStyle::State_Enabled | QStyle::State_Off;
    option.rect = QRect(2, 2, 16, 16);
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(palette.color(QPalette::Window));
    {
        QPainter painter(&image);
        style.drawPrimitive(element, &option, &painter);
    }
    double best = 1.0;
    for (int i = 2; i < 18; ++i) {
        for (const QPoint at : {QPoint(i, 2), QPoint(i, 17), QPoint(2, i), QPoint(17, i),
                                QPoint(i, 3), QPoint(3, i), QPoint(i, 16), QPoint(16, i)}) {
            best = std::max(best,
                            ContrastRatio(image.pixelColor(at), palette.color(QPalette::Window)));
        }
    }
    return best;
}

TEST(ReadableStyleTest, CheckBoxesAndRadioButtonsKeepAnOutlineThatShows) {
    ReadableStyle style(QStringLiteral("Fusion"));
    for (const PaletteCase& palette : Palettes()) {
        SCOPED_TRACE(palette.Name);
        for (const auto element : {QStyle::PE_IndicatorCheckBox, QStyle::PE_IndicatorRadioButton}) {
            EXPECT_GE(EdgeContrast(style, element, palette.Palette), app::kGlyphContrast)
                << element;
        }
    }
}

}  // namespace
}  // namespace tessivar::ui
