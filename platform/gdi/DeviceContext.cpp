#include "platform/gdi/DeviceContext.h"

#include <cmath>
#include <utility>

namespace corvane::gdi {

int32_t heightForPoints(double points, int logPixels)
{
    return -int32_t(std::lround(points * logPixels / 72.0));
}

// A new context holds the system font: a sans-serif face of 16 units at the screen's resolution.
DeviceContext::DeviceContext(int logPixels)
    : logPixels_(logPixels > 0 ? logPixels : kScreenLogPixels),
      font_(LogFont{.height = 16, .weight = FW_BOLD, .faceName = u"System"})
{
}

Font DeviceContext::selectFont(const Font& font)
{
    return std::exchange(font_, font);
}

} // namespace corvane::gdi
