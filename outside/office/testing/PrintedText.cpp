#include "outside/office/testing/PrintedText.h"

#include "platform/emf/RecordReader.h"
#include "platform/emf/RecordTypes.h"

namespace corvane::office::testing {

std::vector<PrintedChar> printedChars(const emf::Metafile& page) {
    const emf::EmfHeader& h = page.header();
    // Device pixels to points through the reference device's size (in micrometres when the
    // header has them, which whole millimetres would blur).
    const bool micro = h.micrometers.cx > 0 && h.micrometers.cy > 0;
    const double sizeX = micro ? h.micrometers.cx / 1000.0 : h.millimeters.cx;
    const double sizeY = micro ? h.micrometers.cy / 1000.0 : h.millimeters.cy;
    const double toPtX = sizeX / 25.4 * 72.0 / h.device.cx;
    const double toPtY = sizeY / 25.4 * 72.0 / h.device.cy;
    std::vector<PrintedChar> out;
    for (const emf::EmfRecord& r : page.records()) {
        if (r.type != emf::EMR_EXTTEXTOUTW) continue;
        emf::RecordReader rd(r);
        const int32_t x = rd.i32(36), y = rd.i32(40);
        const uint32_t count = rd.u32(44), offString = rd.u32(48), offDx = rd.u32(72);
        const auto text = rd.array(offString, count, 2);
        double pen = x;
        for (uint32_t i = 0; i < count; ++i) {
            PrintedChar c;
            c.c = static_cast<char16_t>(text[2 * i] | (text[2 * i + 1] << 8));
            c.x = pen * toPtX;
            c.baseline = y * toPtY;
            const double dx = offDx ? rd.i32(offDx + 4 * i) : 0;
            c.advance = dx * toPtX;
            pen += dx;
            out.push_back(c);
        }
    }
    return out;
}

// Pages place characters on whole device pixels; positions measured in points may lie up to half
// a pixel (0.06 point at 600 dots per inch) beside them.
constexpr double kSlack = 0.1;

std::u16string textInside(const std::vector<PrintedChar>& chars, double left, double top,
                          double right, double bottom) {
    std::u16string out;
    for (const PrintedChar& c : chars)
        if (c.x >= left - kSlack && c.x < right && c.baseline > top && c.baseline <= bottom + kSlack)
            out.push_back(c.c);
    return out;
}

} // namespace corvane::office::testing
