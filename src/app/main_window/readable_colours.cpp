#include "app/main_window/readable_colours.h"

#include <algorithm>
#include <cmath>

namespace tessivar::app {

namespace {

double Channel(double value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Channel(rgb.red()) + 0.7152 * Channel(rgb.green()) +
           0.0722 * Channel(rgb.blue());
}

bool IsDark(const QColor& colour) {
    // Where white stands out more than black.
    return ContrastRatio(colour, Qt::white) > ContrastRatio(colour, Qt::black);
}

constexpr int kOpaque = 128;

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& accent, const QColor& background, double minimum) {
    if (ContrastRatio(accent, background) >= minimum) {
        return accent;
    }
    const bool lighter = IsDark(background);
    const QColor hsl = accent.toHsl();
    // An accent chosen for the other kind of background (a dark red for a light field) has
    // its lightness mirrored first, so that two shades of one hue keep their order: the
    // darker of them becomes the lighter on a dark field, and neither merges into the other.
    const int start = IsDark(accent) == lighter ? 255 - hsl.lightness() : hsl.lightness();
    // Lightness in small steps keeps the colour as near to the accent as the contrast allows.
    for (int step = 0; step <= 255; ++step) {
        const int lightness = std::clamp(start + (lighter ? step : -step), 0, 255);
        const QColor candidate =
            QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
        if (ContrastRatio(candidate, background) >= minimum) {
            return candidate;
        }
    }
    return lighter ? QColor(Qt::white) : QColor(Qt::black);
}

QColor DisabledInk(const QColor& ink, const QColor& background) {
    const QColor from = ink.toRgb();
    const QColor to = background.toRgb();
    const auto mix = [&](int part) {
        const auto channel = [part](int a, int b) { return a + (b - a) * part / 100; };
        return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                      channel(from.blue(), to.blue()));
    };
    for (int part = 40; part < 100; part += 2) {
        const QColor candidate = mix(part);
        // A little beyond the bare minimum, so that antialiased edges stay apart too.
        if (ContrastRatio(candidate, from) >= kGlyphContrast * 1.1) {
            return candidate;
        }
    }
    // An ink too near its background for any mix: the background's own colour, slightly off.
    return mix(80);
}

double LegibleShare(const QImage& image, const QColor& background) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    long opaque = 0;
    long legible = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = argb.pixelColor(x, y);
            if (pixel.alpha() < kOpaque) {
                continue;
            }
            ++opaque;
            if (ContrastRatio(pixel, background) >= kGlyphContrast) {
                ++legible;
            }
        }
    }
    return opaque == 0 ? 1.0 : static_cast<double>(legible) / static_cast<double>(opaque);
}

}  // namespace tessivar::app
