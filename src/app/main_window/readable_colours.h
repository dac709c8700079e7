// Colours that stay readable under any palette, light or dark: the accent colours of the
// editor's texts and of the toolbar's glyphs are moved in lightness (never in hue) until they
// stand out from their background, and a disabled glyph stays apart from an enabled one.
#pragma once

#include <QColor>
#include <QImage>

namespace tessivar::app {

// The contrast ratio of two colours as the Web Content Accessibility Guidelines define it:
// 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// Text wants 4.5:1, a glyph 3:1.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kGlyphContrast = 3.0;

// The accent itself when it stands out enough from the background; else the same hue made
// lighter (on a dark background) or darker (on a light one) until it does. Accents of one
// hue keep their order of lightness, mirrored where the background is of the other kind.
QColor ReadableOn(const QColor& accent, const QColor& background, double minimum = kTextContrast);

// The ink of a disabled glyph: the enabled ink moved towards the background until the two
// differ by at least kGlyphContrast, so that a disabled button never looks like an enabled
// one, yet as little further as that allows, so that it stays visible.
QColor DisabledInk(const QColor& ink, const QColor& background);

// The share (0 to 1) of the image's opaque pixels that stand out from the background by at
// least kGlyphContrast.
double LegibleShare(const QImage& image, const QColor& background);

// A glyph shows when at least this share of its pixels stands out: a coloured icon's dark
// outline alone is enough (a tenth to a fifth of its pixels); a black glyph on a dark
// toolbar has none.
inline constexpr double kLegibleGlyphShare = 0.1;

}  // namespace tessivar::app
