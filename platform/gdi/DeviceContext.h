#pragma once
// A device context for measuring text (a memory DC compatible with the screen, or one standing
// for a printer): its resolution and the font selected into it. Text is measured in its device
// units; the screen's resolution is 96 dots per inch.

#include <cstdint>
#include <string_view>

#include "platform/gdi/Font.h"

namespace corvane::gdi {

inline constexpr int kScreenLogPixels = 96; // GetDeviceCaps(screen, LOGPIXELSX/LOGPIXELSY)

// The negative LogFont height of a font of `points` on a device of `logPixels` dots per inch
// (-MulDiv(points, logPixels, 72), rounded half away from zero).
int32_t heightForPoints(double points, int logPixels = kScreenLogPixels);

class DeviceContext {
public:
    explicit DeviceContext(int logPixels = kScreenLogPixels);
    // CreateCompatibleDC(screen).
    static DeviceContext screenCompatible() { return DeviceContext(kScreenLogPixels); }

    int logPixelsX() const { return logPixels_; }
    int logPixelsY() const { return logPixels_; }

    // SelectObject: returns the font selected before.
    Font selectFont(const Font& font);
    const Font& font() const { return font_; }

    TextMetrics textMetrics() const { return font_.metrics(); }
    Size textExtent(std::u16string_view text) const { return font_.textExtent(text); }

private:
    int logPixels_;
    Font font_;
};

} // namespace corvane::gdi
