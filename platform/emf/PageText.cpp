#include "platform/emf/PageText.h"

#include "platform/emf/RecordReader.h"
#include "platform/emf/RecordTypes.h"

namespace corvane::emf {

namespace {

// Offsets inside the records, from the start of the record.
constexpr size_t kExtTextOutText = 36;      // EmrText of EMR_EXTTEXTOUTA/W
constexpr size_t kPolyTextOutCount = 36;    // cStrings of EMR_POLYTEXTOUTA/W
constexpr size_t kPolyTextOutTexts = 40;    // first EmrText of EMR_POLYTEXTOUTA/W
constexpr size_t kEmrTextBytes = 40;        // reference, chars, offString, options, rectangle, offDx
constexpr size_t kSmallTextOutFixed = 36;   // x, y, cChars, fuOptions, graphics mode, scales
constexpr uint32_t kNoRect = 0x100;         // ETO_NO_RECT: no clipping rectangle follows
constexpr uint32_t kSmallChars = 0x200;     // ETO_SMALL_CHARS: the string is single-byte

// Single-byte text: each byte is taken as a signed value and widened to 16 bits, so bytes from
// 0x80 up become U+FF80..U+FFFF. No code page is applied; ASCII comes through unchanged.
void appendSigned(std::u16string& out, std::span<const uint8_t> bytes)
{
    for (uint8_t b : bytes)
        out.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(b))));
}

void appendWide(std::u16string& out, std::span<const uint8_t> bytes)
{
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
}

// The string an EmrText at `at` describes; its count and offset are relative to the record.
void appendEmrText(std::u16string& out, const RecordReader& record, size_t at, bool wide)
{
    const uint32_t chars = record.u32(at + 8);
    const uint32_t offset = record.u32(at + 12);
    const std::span<const uint8_t> text = record.array(offset, chars, wide ? 2 : 1);
    if (wide)
        appendWide(out, text);
    else
        appendSigned(out, text);
}

void appendSmallTextOut(std::u16string& out, const RecordReader& record)
{
    const uint32_t chars = record.u32(16);
    const uint32_t options = record.u32(20);
    const size_t at = kSmallTextOutFixed + ((options & kNoRect) ? 0 : 16);
    if (options & kSmallChars) {
        for (uint8_t b : record.array(at, chars, 1))
            if (b >= 26 && b < 0x80)
                out.push_back(static_cast<char16_t>(b));
    } else {
        const std::span<const uint8_t> text = record.array(at, chars, 2);
        for (size_t i = 0; i + 1 < text.size(); i += 2) {
            const char16_t c = static_cast<char16_t>(text[i] | (text[i + 1] << 8));
            if (c >= 26)
                out.push_back(c);
        }
    }
}

// Appends the text of one record. A text that does not lie inside its record throws EmfError
// before anything of it is appended.
void appendRecordText(std::u16string& out, const EmfRecord& r)
{
    const RecordReader record(r);
    switch (r.type) {
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
        appendEmrText(out, record, kExtTextOutText, r.type == EMR_EXTTEXTOUTW);
        break;
    case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW: {
        const uint32_t count = record.u32(kPolyTextOutCount);
        record.array(kPolyTextOutTexts, count, kEmrTextBytes); // the descriptors lie inside
        for (uint32_t i = 0; i < count; ++i) {
            try {
                appendEmrText(out, record, kPolyTextOutTexts + i * kEmrTextBytes,
                              r.type == EMR_POLYTEXTOUTW);
            } catch (const EmfError&) {
                // Only this one string is out of bounds; the others still count.
            }
        }
        break;
    }
    case EMR_SMALLTEXTOUT:
        appendSmallTextOut(out, record);
        break;
    default:
        break;
    }
}

} // namespace

std::u16string pageText(const Metafile& metafile)
{
    std::u16string text;
    for (const EmfRecord& record : metafile.records()) {
        try {
            appendRecordText(text, record);
        } catch (const EmfError&) {
            // A malformed text record adds nothing; the records after it still count.
        }
    }
    return text;
}

std::u16string pageText(const std::string& path)
{
    try {
        return pageText(Metafile::fromFile(path));
    } catch (const EmfError&) {
        return {};
    }
}

} // namespace corvane::emf
