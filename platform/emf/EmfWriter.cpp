/*
 * Builds an enhanced metafile in memory, one record per call, and writes it out. Each call encodes
 * its record little-endian with the local Record builder and passes it to add. add appends the
 * record to body_, pads it to four bytes, patches its size and counts it. Object calls take
 * indexes from used_, a slot table where index 0 is reserved and freed slots are reused; handles_
 * keeps the highest index plus one for the header. bytes() builds the header from width_, height_,
 * dpi_ and description_ only when called, then appends the body and an end-of-file record.
 */
#include "platform/emf/EmfWriter.h"

#include "platform/emf/RecordTypes.h"
#include "platform/paths/ReplaceFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace corvane::emf {

namespace {

// The basic header fields plus both extensions, ending with the micrometre size; a description
// follows directly.
constexpr uint32_t kHeaderBytes = 108; // the header with both extensions
constexpr uint32_t kEmrTextBytes = 40;
constexpr uint32_t GM_COMPATIBLE = 1;
constexpr uint32_t DIB_RGB_COLORS = 0;
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BS_SOLID = 0;
// The largest record accepted. Even with three padding bytes added, a size stays a positive 32-bit
// value.
constexpr uint32_t kMaxRecordBytes = 0x7FFFFFF0;

uint32_t checkedCount(size_t n, const char* what)
{
    // Counts above a quarter of the record limit throw, since at four bytes an element they cannot
    // fit one record.
    if (n > kMaxRecordBytes / 4)
        throw std::invalid_argument(std::string(what) + ": too many elements for one record");
    return static_cast<uint32_t>(n);
}

int16_t to16(int32_t v)
{
    // 16-bit records store each coordinate as an int16, so out-of-range values throw instead of
    // wrapping.
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        throw std::invalid_argument("coordinate " + std::to_string(v) + " does not fit 16 bits");
    return static_cast<int16_t>(v);
}

RectL boundsOf(std::span<const PointL> points)
{
    // With no points, the result is the empty rectangle {0,0,-1,-1}, whose right lies left of its
    // left.
    if (points.empty())
        return {0, 0, -1, -1};
    RectL r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const PointL& p : points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

// The bytes of one record under construction; the size field is filled in by add().
class Record {
public:
    // Writes the type and a zero size placeholder; add overwrites the size at byte 4.
    explicit Record(uint32_t type)
    {
        u32(type);
        u32(0);
    }
    Record& u8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Record& u16(uint16_t v)
    {
        data.push_back(static_cast<uint8_t>(v));
        data.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Record& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Record& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Record& f32(float v) { return u32(std::bit_cast<uint32_t>(v)); }
    Record& point(const PointL& p) { return i32(p.x).i32(p.y); }
    Record& rect(const RectL& r) { return i32(r.left).i32(r.top).i32(r.right).i32(r.bottom); }
    Record& raw(std::span<const uint8_t> bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Pads relative to the record's first byte, since data starts with the type.
    Record& pad()
    {
        while (data.size() % 4 != 0)
            data.push_back(0);
        return *this;
    }
    // Overwrites four bytes already written, so at+4 must not exceed size().
    void put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    size_t size() const { return data.size(); }

    std::vector<uint8_t> data;
};

} // namespace

EmfWriter::EmfWriter(int32_t widthPx, int32_t heightPx, int32_t dpi)
    : width_(widthPx), height_(heightPx), dpi_(dpi)
{
    if (widthPx < 1 || heightPx < 1 || dpi < 1)
        throw std::invalid_argument("page size and resolution must be at least 1");
    // Slot 0 is marked used at once, so no object ever gets handle 0.
    used_.push_back(true); // index 0 is reserved
}

float EmfWriter::unitScale() const
{
    // The scale written into text records; at 96 dpi, 2540/96 is about 26.46.
    return 2540.0f / static_cast<float>(dpi_); // hundredths of a millimetre per device pixel
}

void EmfWriter::add(std::vector<uint8_t> record)
{
    if (record.size() > kMaxRecordBytes)
        throw std::invalid_argument("record too large");
    // A 30-byte record gets 2 zero bytes and its size 32 written at byte 4. Every Record already
    // holds those 8 bytes from its constructor.
    const size_t at = body_.size();
    body_.insert(body_.end(), record.begin(), record.end());
    while ((body_.size() - at) % 4 != 0)
        body_.push_back(0);
    const uint32_t size = static_cast<uint32_t>(body_.size() - at);
    for (int i = 0; i < 4; ++i)
        body_[at + 4 + i] = static_cast<uint8_t>(size >> (8 * i));
    ++records_;
}

void EmfWriter::record(uint32_t type, std::span<const uint8_t> params)
{
    add(Record(type).raw(params).data);
}

uint32_t EmfWriter::allocateHandle()
{
    // Reuses the lowest freed slot: used_ = {true, true, false, true} gives 2. With no free slot,
    // the table grows by one.
    const auto free = std::find(used_.begin() + 1, used_.end(), false);
    const uint32_t index = static_cast<uint32_t>(free - used_.begin());
    // Throws before marking a slot, so the table is unchanged on failure.
    if (index > 0xFFFE) // the header counts the table in 16 bits
        throw std::length_error("object table full");
    if (free == used_.end())
        used_.push_back(true);
    else
        *free = true;
    // handles_ is a high-water mark; freeing a slot does not lower it.
    handles_ = std::max(handles_, index + 1);
    return index;
}

// Objects ----------------------------------------------------------------------------------------

uint32_t EmfWriter::createPen(uint32_t style, int32_t width, uint32_t color)
{
    const uint32_t h = allocateHandle();
    // The width is stored as a point whose y is 0.
    add(Record(EMR_CREATEPEN).u32(h).u32(style).i32(width).i32(0).u32(color).data);
    return h;
}

uint32_t EmfWriter::extCreatePen(uint32_t style, uint32_t width, uint32_t color,
                                 std::span<const uint32_t> dashes)
{
    const uint32_t h = allocateHandle();
    Record r(EMR_EXTCREATEPEN);
    // The four zeros are the offsets and sizes of a brush bitmap. After the colour, a zero hatch
    // precedes the dash count and dashes.
    r.u32(h).u32(0).u32(0).u32(0).u32(0); // no brush bitmap
    r.u32(style).u32(width).u32(BS_SOLID).u32(color).u32(0);
    r.u32(checkedCount(dashes.size(), "pen dashes"));
    for (uint32_t d : dashes)
        r.u32(d);
    add(std::move(r.data));
    return h;
}

uint32_t EmfWriter::createBrush(uint32_t style, uint32_t color, uint32_t hatch)
{
    const uint32_t h = allocateHandle();
    add(Record(EMR_CREATEBRUSHINDIRECT).u32(h).u32(style).u32(color).u32(hatch).data);
    return h;
}

uint32_t EmfWriter::createFont(const LogFont& f)
{
    const uint32_t h = allocateHandle();
    Record r(EMR_EXTCREATEFONTINDIRECTW);
    r.u32(h).i32(f.height).i32(f.width).i32(f.escapement).i32(f.orientation).i32(f.weight);
    r.u8(f.italic).u8(f.underline).u8(f.strikeOut).u8(f.charSet);
    r.u8(f.outPrecision).u8(f.clipPrecision).u8(f.quality).u8(f.pitchAndFamily);
    for (size_t i = 0; i < 32; ++i) // 32 UTF-16 units, the last always 0
        r.u16(i < 31 && i < f.faceName.size() ? f.faceName[i] : 0);
    add(std::move(r.data));
    return h;
}

void EmfWriter::selectObject(uint32_t handle)
{
    // Stock objects (high bit set, index up to 0x13) need no slot. Any other handle must be a live
    // slot.
    const bool stock = (handle & 0x80000000u) != 0 && (handle & 0x7FFFFFFFu) <= 0x13;
    if (!stock && (handle >= used_.size() || handle == 0 || !used_[handle]))
        throw std::invalid_argument("no object " + std::to_string(handle) + " to select");
    add(Record(EMR_SELECTOBJECT).u32(handle).data);
}

void EmfWriter::deleteObject(uint32_t handle)
{
    // Only allocated slots can be deleted. A stock handle is never below used_.size(), so it
    // throws here.
    if (handle >= used_.size() || handle == 0 || !used_[handle])
        throw std::invalid_argument("no object " + std::to_string(handle) + " to delete");
    // Frees the slot, so the next allocateHandle can return this index again.
    used_[handle] = false;
    add(Record(EMR_DELETEOBJECT).u32(handle).data);
}

// State ------------------------------------------------------------------------------------------

void EmfWriter::setTextColor(uint32_t color) { add(Record(EMR_SETTEXTCOLOR).u32(color).data); }
void EmfWriter::setBkColor(uint32_t color) { add(Record(EMR_SETBKCOLOR).u32(color).data); }
void EmfWriter::setBkMode(uint32_t mode) { add(Record(EMR_SETBKMODE).u32(mode).data); }
void EmfWriter::setTextAlign(uint32_t align) { add(Record(EMR_SETTEXTALIGN).u32(align).data); }
void EmfWriter::setMapMode(uint32_t mode) { add(Record(EMR_SETMAPMODE).u32(mode).data); }
void EmfWriter::setWindowOrgEx(int32_t x, int32_t y) { add(Record(EMR_SETWINDOWORGEX).i32(x).i32(y).data); }
void EmfWriter::setWindowExtEx(int32_t cx, int32_t cy) { add(Record(EMR_SETWINDOWEXTEX).i32(cx).i32(cy).data); }
void EmfWriter::setViewportOrgEx(int32_t x, int32_t y) { add(Record(EMR_SETVIEWPORTORGEX).i32(x).i32(y).data); }
void EmfWriter::setViewportExtEx(int32_t cx, int32_t cy) { add(Record(EMR_SETVIEWPORTEXTEX).i32(cx).i32(cy).data); }
void EmfWriter::saveDC() { add(Record(EMR_SAVEDC).data); }
void EmfWriter::restoreDC(int32_t relative) { add(Record(EMR_RESTOREDC).i32(relative).data); }
void EmfWriter::intersectClipRect(const RectL& clip) { add(Record(EMR_INTERSECTCLIPRECT).rect(clip).data); }

void EmfWriter::setWorldTransform(const XForm& x)
{
    add(Record(EMR_SETWORLDTRANSFORM).f32(x.m11).f32(x.m12).f32(x.m21).f32(x.m22).f32(x.dx).f32(x.dy).data);
}

// Text -------------------------------------------------------------------------------------------

namespace {

// One string of a text-out record: its descriptor fields and its encoded characters.
struct TextPiece {
    PointL reference;
    std::vector<uint8_t> encoded; // as stored, before padding
    uint32_t chars = 0;
    uint32_t options = 0;
    RectL rectangle;
    // A view of the caller's advances, not a copy, so the piece must be written before that array
    // goes away.
    std::span<const int32_t> dx;
};

TextPiece piece(PointL at, std::u16string_view text, uint32_t options, const RectL& rect,
                std::span<const int32_t> dx)
{
    // chars counts UTF-16 units, so a surrogate pair counts two and needs two advances.
    TextPiece p{at, {}, checkedCount(text.size(), "text"), options, rect, dx};
    for (char16_t c : text) {
        p.encoded.push_back(static_cast<uint8_t>(c));
        p.encoded.push_back(static_cast<uint8_t>(c >> 8));
    }
    return p;
}

TextPiece piece(PointL at, std::string_view text, uint32_t options, const RectL& rect,
                std::span<const int32_t> dx)
{
    // In the narrow form, chars is the byte count.
    TextPiece p{at, {}, checkedCount(text.size(), "text"), options, rect, dx};
    p.encoded.assign(text.begin(), text.end());
    return p;
}

// EMR_EXTTEXTOUTA/W (one piece) and EMR_POLYTEXTOUTA/W (a count, then any number): the shared
// start, one EmrText descriptor per piece, then the strings and advance arrays they point to.
std::vector<uint8_t> textRecord(uint32_t type, const RectL& bounds, float scale,
                                std::span<const TextPiece> pieces)
{
    const bool poly = type == EMR_POLYTEXTOUTA || type == EMR_POLYTEXTOUTW;
    Record r(type);
    // Bounds, graphics mode, then x and y scale; the poly forms add the string count.
    r.rect(bounds).u32(GM_COMPATIBLE).f32(scale).f32(scale);
    if (poly)
        r.u32(checkedCount(pieces.size(), "texts"));

    // Offsets count from the record's first byte, type and size included. For one EXTTEXTOUTW
    // piece, the fixed part is 36 bytes and the descriptor ends at 76. So "Hi" (4 bytes) sits at
    // 76, its advances at 80, and the record ends at 88.
    uint64_t at = r.size() + uint64_t{kEmrTextBytes} * pieces.size();
    std::vector<std::pair<uint64_t, uint64_t>> offsets; // string, advances (0: none)
    for (const TextPiece& p : pieces) {
        // An empty dx writes advance offset 0, meaning none. Otherwise exactly one advance per
        // character is required.
        if (!p.dx.empty() && p.dx.size() != p.chars)
            throw std::invalid_argument("one advance per character is needed");
        const uint64_t string = at;
        // Strings are padded to four bytes, so the advances and the next string stay aligned.
        at += (p.encoded.size() + 3) / 4 * 4;
        const uint64_t dx = p.dx.empty() ? 0 : at;
        at += 4 * uint64_t{p.dx.size()};
        offsets.emplace_back(string, dx);
    }
    // Checked in 64 bits before any string byte is appended.
    if (at > kMaxRecordBytes)
        throw std::invalid_argument("text record too large");

    for (size_t i = 0; i < pieces.size(); ++i) {
        const TextPiece& p = pieces[i];
        // Reference, count, string offset, options, rectangle and advance offset make the 40 bytes
        // of kEmrTextBytes.
        r.point(p.reference).u32(p.chars).u32(static_cast<uint32_t>(offsets[i].first));
        r.u32(p.options).rect(p.rectangle).u32(static_cast<uint32_t>(offsets[i].second));
    }
    // Data is written in the order the offsets were computed, so each offset lands on its bytes.
    for (const TextPiece& p : pieces) {
        r.raw(p.encoded).pad();
        for (int32_t d : p.dx)
            r.i32(d);
    }
    return std::move(r.data);
}

// Item needs reference, text, options, rectangle and dx members. The type of text selects the wide
// or narrow piece overload.
template <typename Item>
std::vector<TextPiece> pieces(std::span<const Item> texts)
{
    std::vector<TextPiece> out;
    for (const Item& t : texts)
        out.push_back(piece(t.reference, t.text, t.options, t.rectangle, t.dx));
    return out;
}

} // namespace

void EmfWriter::text(int32_t x, int32_t y, std::u16string_view s, uint32_t options,
                     const RectL& rectangle, std::span<const int32_t> dx)
{
    const TextPiece p = piece({x, y}, s, options, rectangle, dx);
    // Bounds are page() and both scales are unitScale().
    add(textRecord(EMR_EXTTEXTOUTW, page(), unitScale(), {&p, 1}));
}

void EmfWriter::textA(int32_t x, int32_t y, std::string_view s, uint32_t options,
                      const RectL& rectangle, std::span<const int32_t> dx)
{
    const TextPiece p = piece({x, y}, s, options, rectangle, dx);
    add(textRecord(EMR_EXTTEXTOUTA, page(), unitScale(), {&p, 1}));
}

void EmfWriter::polyText(std::span<const PolyTextW> texts)
{
    add(textRecord(EMR_POLYTEXTOUTW, page(), unitScale(), pieces(texts)));
}

void EmfWriter::polyTextA(std::span<const PolyTextA> texts)
{
    add(textRecord(EMR_POLYTEXTOUTA, page(), unitScale(), pieces(texts)));
}

void EmfWriter::smallText(int32_t x, int32_t y, std::u16string_view s, uint32_t options,
                          const RectL& clip)
{
    Record r(EMR_SMALLTEXTOUT);
    r.i32(x).i32(y).u32(checkedCount(s.size(), "text")).u32(options);
    r.u32(GM_COMPATIBLE).f32(unitScale()).f32(unitScale());
    // With ETO_NO_RECT the clip rectangle is left out entirely, not zeroed.
    if (!(options & ETO_NO_RECT))
        r.rect(clip);
    for (char16_t c : s) {
        // ETO_SMALL_CHARS stores one byte per character and throws on any above 0xFF; otherwise
        // each takes two bytes. The whole record is padded at the end.
        if (options & ETO_SMALL_CHARS) {
            if (c > 0xFF)
                throw std::invalid_argument("a single-byte small text holds characters below U+0100");
            r.u8(static_cast<uint8_t>(c));
        } else {
            r.u16(c);
        }
    }
    add(std::move(r.pad().data));
}

// Lines and shapes -------------------------------------------------------------------------------

void EmfWriter::moveTo(int32_t x, int32_t y) { add(Record(EMR_MOVETOEX).i32(x).i32(y).data); }
void EmfWriter::lineTo(int32_t x, int32_t y) { add(Record(EMR_LINETO).i32(x).i32(y).data); }
void EmfWriter::rectangle(const RectL& box) { add(Record(EMR_RECTANGLE).rect(box).data); }
void EmfWriter::ellipse(const RectL& box) { add(Record(EMR_ELLIPSE).rect(box).data); }
void EmfWriter::polyline16(std::span<const PointL> points) { polyRecord16(EMR_POLYLINE16, points); }
void EmfWriter::polygon16(std::span<const PointL> points) { polyRecord16(EMR_POLYGON16, points); }

void EmfWriter::polyRecord16(uint32_t type, std::span<const PointL> points)
{
    Record r(type);
    // Bounds come from the full 32-bit points, while each stored coordinate must fit 16 bits.
    r.rect(boundsOf(points)).u32(checkedCount(points.size(), "points"));
    for (const PointL& p : points)
        r.u16(static_cast<uint16_t>(to16(p.x))).u16(static_cast<uint16_t>(to16(p.y)));
    add(std::move(r.data));
}

void EmfWriter::beginPath() { add(Record(EMR_BEGINPATH).data); }
void EmfWriter::endPath() { add(Record(EMR_ENDPATH).data); }
// Path fill and stroke records carry page() as their bounds.
void EmfWriter::fillPath() { add(Record(EMR_FILLPATH).rect(page()).data); }
void EmfWriter::strokePath() { add(Record(EMR_STROKEPATH).rect(page()).data); }

// Bitmaps ----------------------------------------------------------------------------------------

namespace {

RectL normalized(const RectL& r)
{
    // Only the bounds field is ordered. The destination fields keep dest as given, so a reversed
    // dest still writes negative extents.
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

// The bytes of a bitmap's rows as a DIB stores them: bottom row first, each padded to 4 bytes.
uint64_t checkedBitmap(const DibImage& image, uint32_t headroom)
{
    // Pixels are tightly packed, top row first. A row 3 pixels wide at 24 bits is 9 bytes, padded
    // to 12, so 2 rows need 24 bytes. headroom keeps the fixed part and info header within the
    // limit too.
    if (image.width < 1 || image.height < 1)
        throw std::invalid_argument("a bitmap needs at least one pixel");
    if (image.bitsPerPixel != 24 && image.bitsPerPixel != 32)
        throw std::invalid_argument("bitmaps of 24 or 32 bits per pixel only");
    const uint64_t rowBytes = uint64_t(image.width) * (image.bitsPerPixel / 8);
    if (image.pixels.size() != rowBytes * uint64_t(image.height))
        throw std::invalid_argument("bitmap pixels do not match its size");
    const uint64_t bitsBytes = (rowBytes + 3) / 4 * 4 * uint64_t(image.height);
    if (bitsBytes > kMaxRecordBytes - headroom)
        throw std::invalid_argument("bitmap too large for one record");
    return bitsBytes;
}

void appendRows(Record& r, const DibImage& image)
{
    const uint64_t rowBytes = uint64_t(image.width) * (image.bitsPerPixel / 8);
    // Rows are emitted last to first, because a positive height means the bottom row is stored
    // first.
    for (int32_t row = image.height - 1; row >= 0; --row) {
        const auto begin = image.pixels.begin() + static_cast<ptrdiff_t>(uint64_t(row) * rowBytes);
        r.data.insert(r.data.end(), begin, begin + static_cast<ptrdiff_t>(rowBytes));
        r.pad();
    }
}

// BITMAPINFOHEADER of `height` rows (positive: bottom-up).
void bitmapInfo(Record& r, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                uint32_t imageBytes, int32_t dpi)
{
    // At 96 dpi, 96*10000/254 = 3779.5, which rounds to 3780. The two final zeros are the used and
    // important colour counts.
    const uint32_t pelsPerMeter = static_cast<uint32_t>(std::lround(dpi * 10000.0 / 254.0));
    r.u32(40).i32(width).i32(height).u16(1).u16(bits);
    r.u32(compression).u32(imageBytes).u32(pelsPerMeter).u32(pelsPerMeter);
    r.u32(0).u32(0);
}

} // namespace

void EmfWriter::stretchDIBits(const RectL& dest, const DibImage& image)
{
    // 80 is the fixed part of EMR_STRETCHDIBITS, type and size included. The info header starts
    // there and the bits at 120.
    constexpr uint32_t fixed = 80, infoBytes = 40;
    const uint64_t bitsBytes = checkedBitmap(image, fixed + infoBytes);

    Record r(EMR_STRETCHDIBITS);
    r.rect(normalized(dest));
    r.i32(dest.left).i32(dest.top);             // destination origin
    r.i32(0).i32(0).i32(image.width).i32(image.height); // the whole source
    r.u32(fixed).u32(infoBytes).u32(fixed + infoBytes).u32(static_cast<uint32_t>(bitsBytes));
    r.u32(DIB_RGB_COLORS).u32(SRCCOPY);
    // A reversed dest gives negative destination extents here.
    r.i32(dest.right - dest.left).i32(dest.bottom - dest.top);
    // Bottom-up rows, uncompressed.
    bitmapInfo(r, image.width, image.height, image.bitsPerPixel, BI_RGB, static_cast<uint32_t>(bitsBytes), dpi_);
    r.data.reserve(r.data.size() + bitsBytes);
    appendRows(r, image);
    add(std::move(r.data));
}

void EmfWriter::stretchEncoded(const RectL& dest, int32_t width, int32_t height, Encoding encoding,
                               std::span<const uint8_t> jpeg)
{
    constexpr uint32_t fixed = 80, infoBytes = 40;
    if (width < 1 || height < 1 || jpeg.empty())
        throw std::invalid_argument("an encoded picture needs a size and data");
    // Leaves room for the fixed part and info header inside the record limit.
    if (jpeg.size() > kMaxRecordBytes - fixed - infoBytes)
        throw std::invalid_argument("picture data too large for one record");
    Record r(EMR_STRETCHDIBITS);
    r.rect(normalized(dest));
    r.i32(dest.left).i32(dest.top);
    r.i32(0).i32(0).i32(width).i32(height);
    r.u32(fixed).u32(infoBytes).u32(fixed + infoBytes).u32(static_cast<uint32_t>(jpeg.size()));
    r.u32(DIB_RGB_COLORS).u32(SRCCOPY);
    r.i32(dest.right - dest.left).i32(dest.bottom - dest.top);
    // Bit count 0, with the Encoding value written as the compression field and the data size as
    // the image size.
    bitmapInfo(r, width, height, 0, static_cast<uint32_t>(encoding), static_cast<uint32_t>(jpeg.size()), dpi_);
    r.raw(jpeg).pad();
    add(std::move(r.data));
}

void EmfWriter::alphaBlend(const RectL& dest, const DibImage& image)
{
    if (image.bitsPerPixel != 32)
        throw std::invalid_argument("alpha blending takes 32-bit bitmaps");
    // 108 is the fixed part of EMR_ALPHABLEND. The info header follows at 108 and the bits at 148.
    constexpr uint32_t fixed = 108, infoBytes = 40;
    const uint64_t bitsBytes = checkedBitmap(image, fixed + infoBytes);
    Record r(EMR_ALPHABLEND);
    r.rect(normalized(dest));
    r.i32(dest.left).i32(dest.top).i32(dest.right - dest.left).i32(dest.bottom - dest.top);
    r.u32(0x01FF0000); // AC_SRC_OVER, constant alpha 255, AC_SRC_ALPHA (premultiplied)
    r.i32(0).i32(0);   // source origin
    r.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0); // source transform
    // A zero background colour, then the colour-table usage.
    r.u32(0).u32(DIB_RGB_COLORS);
    r.u32(fixed).u32(infoBytes).u32(fixed + infoBytes).u32(static_cast<uint32_t>(bitsBytes));
    r.i32(image.width).i32(image.height);
    bitmapInfo(r, image.width, image.height, 32, BI_RGB, static_cast<uint32_t>(bitsBytes), dpi_);
    r.data.reserve(r.data.size() + bitsBytes);
    appendRows(r, image);
    add(std::move(r.data));
}

// The file ---------------------------------------------------------------------------------------

std::vector<uint8_t> EmfWriter::bytes() const
{
    // Description units are two bytes each, padded to four: 5 units take 10 bytes, stored as 12.
    const uint32_t descriptionBytes = static_cast<uint32_t>((description_.size() * 2 + 3) / 4 * 4);
    // The final 20 is the end-of-file record; checked before anything is built.
    const uint64_t total = uint64_t{kHeaderBytes} + descriptionBytes + body_.size() + 20;
    if (total > Metafile::kMaxFileBytes)
        throw std::length_error("metafile too large");

    // The page in hundredths of a millimetre, millimetres and micrometres.
    const auto metric = [this](int32_t px, double perInch) {
        // At 96 dpi, a width of 960 px gives 25400 hundredths of a millimetre, 254 mm and 254000
        // µm.
        return static_cast<int32_t>(std::lround(px * perInch / dpi_));
    };
    const int32_t frameW = metric(width_, 2540), frameH = metric(height_, 2540);
    Record h(EMR_HEADER);
    h.rect(page());
    // The frame is inclusive, so its right edge is frameW-1.
    h.rect({0, 0, frameW - 1, frameH - 1});
    h.u32(kEmfSignature).u32(0x10000);
    // Counts the body plus the header and end-of-file records.
    h.u32(static_cast<uint32_t>(total)).u32(records_ + 2);
    // handles_ already includes slot 0. allocateHandle caps it at 0xFFFF, so the 16-bit field
    // holds it.
    h.u16(static_cast<uint16_t>(handles_)).u16(0);
    h.u32(static_cast<uint32_t>(description_.size()));
    // The description sits directly after the 108 header bytes; the offset is 0 when there is
    // none.
    h.u32(description_.empty() ? 0 : kHeaderBytes);
    h.u32(0); // no palette
    h.i32(width_).i32(height_);
    h.i32(metric(width_, 25.4)).i32(metric(height_, 25.4));
    h.u32(0).u32(0).u32(0); // no pixel format, no OpenGL
    h.i32(metric(width_, 25400)).i32(metric(height_, 25400));
    for (char16_t c : description_)
        h.u16(c);
    h.pad();
    // The header never passes through add, so its size, description included, is written here.
    h.put32(4, static_cast<uint32_t>(h.size()));

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(total));
    out = std::move(h.data);
    out.insert(out.end(), body_.begin(), body_.end());
    Record eof(EMR_EOF);
    // No palette entries, palette offset 16, and the closing size 20; byte 4 then gets the same
    // size.
    eof.u32(0).u32(16).u32(20); // no palette entries; nSizeLast is the record's size
    eof.put32(4, 20);
    out.insert(out.end(), eof.data.begin(), eof.data.end());
    return out;
}

void EmfWriter::save(const std::string& path) const
{
    const std::vector<uint8_t> data = bytes();
    std::string error;
    // bytes() may throw first, in which case nothing is written. A write failure throws EmfError
    // with the path and the reported message.
    if (!platform::ReplaceFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), error))
        throw EmfError("cannot write " + path + ": " + error);
}

} // namespace corvane::emf
