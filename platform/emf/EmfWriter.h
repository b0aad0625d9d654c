#pragma once
// Writes enhanced-metafile files: one page of a fixed size in device pixels, drawn with GDI records
// in the order the calls are made. The header (bounds, frame, reference device, record and byte
// counts, object-table size) is filled in when the file is taken with bytes() or save(), so a
// writer can go on drawing after either.
//
//     EmfWriter w(2480, 3508, 300);           // an A4 page at 300 dpi
//     uint32_t font = w.createFont({.height = -50, .faceName = u"Arial"});
//     w.selectObject(font);
//     w.text(100, 100, u"Hello");
//     w.save("page-0001.emf");
//
// Coordinates are logical units of the page's mapping (device pixels until the mapping is changed).
// Colours are COLORREF values, 0x00BBGGRR.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emf/Metafile.h"
#include "platform/emf/RecordReader.h"

namespace corvane::emf {

// Stock objects, selected with selectObject() without being created.
enum StockObject : uint32_t {
    WHITE_BRUSH = 0x80000000,
    LTGRAY_BRUSH = 0x80000001,
    GRAY_BRUSH = 0x80000002,
    DKGRAY_BRUSH = 0x80000003,
    BLACK_BRUSH = 0x80000004,
    NULL_BRUSH = 0x80000005,
    WHITE_PEN = 0x80000006,
    BLACK_PEN = 0x80000007,
    NULL_PEN = 0x80000008,
    OEM_FIXED_FONT = 0x8000000A,
    ANSI_FIXED_FONT = 0x8000000B,
    ANSI_VAR_FONT = 0x8000000C,
    SYSTEM_FONT = 0x8000000D,
    DEVICE_DEFAULT_FONT = 0x8000000E,
    DEFAULT_PALETTE = 0x8000000F,
    SYSTEM_FIXED_FONT = 0x80000010,
    DEFAULT_GUI_FONT = 0x80000011,
    DC_BRUSH = 0x80000012,
    DC_PEN = 0x80000013,
};

// Flags of the text-out records' options field.
inline constexpr uint32_t ETO_OPAQUE = 0x0002;
inline constexpr uint32_t ETO_CLIPPED = 0x0004;
inline constexpr uint32_t ETO_GLYPH_INDEX = 0x0010;
inline constexpr uint32_t ETO_NO_RECT = 0x0100;
inline constexpr uint32_t ETO_SMALL_CHARS = 0x0200;

// The font description of EMR_EXTCREATEFONTINDIRECTW (a LogFont).
struct LogFont {
    int32_t height = 0; // negative: character height; positive: cell height
    int32_t width = 0;
    int32_t escapement = 0;  // tenths of a degree
    int32_t orientation = 0; // tenths of a degree
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 1; // DEFAULT_CHARSET
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    std::u16string faceName; // at most 31 characters are kept
};

// One string of a poly text-out record. `dx` (advances in logical units, one per character) may
// be empty, in which case the record carries no advances and the font's own apply.
struct PolyTextW {
    PointL reference;
    std::u16string text;
    uint32_t options = 0;
    RectL rectangle;
    std::vector<int32_t> dx;
};

struct PolyTextA {
    PointL reference;
    std::string text; // bytes as they are
    uint32_t options = 0;
    RectL rectangle;
    std::vector<int32_t> dx;
};

// A bitmap for stretchDIBits(): rows from the top, pixels as blue, green, red (and a fourth byte
// for 32 bits per pixel), no row padding.
struct DibImage {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 24; // 24 or 32
    std::vector<uint8_t> pixels;
};

struct XForm {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

class EmfWriter {
public:
    // A page of widthPx × heightPx device pixels at `dpi` pixels per inch, both at least 1.
    EmfWriter(int32_t widthPx, int32_t heightPx, int32_t dpi);

    // The header's description (conventionally "application\0picture\0\0"); empty leaves it out.
    void setDescription(std::u16string description) { description_ = std::move(description); }

    // GDI objects. The create calls return the object-table index (from 1; freed indexes are used
    // again, lowest first). selectObject() also takes StockObject values.
    uint32_t createPen(uint32_t style, int32_t width, uint32_t color);
    uint32_t extCreatePen(uint32_t style, uint32_t width, uint32_t color,
                          std::span<const uint32_t> dashes = {});
    uint32_t createBrush(uint32_t style, uint32_t color, uint32_t hatch = 0);
    uint32_t createFont(const LogFont& font);
    void selectObject(uint32_t handle);
    void deleteObject(uint32_t handle);

    // State.
    void setTextColor(uint32_t color);
    void setBkColor(uint32_t color);
    void setBkMode(uint32_t mode);   // 1 TRANSPARENT, 2 OPAQUE
    void setTextAlign(uint32_t align);
    void setMapMode(uint32_t mode);
    void setWindowOrgEx(int32_t x, int32_t y);
    void setWindowExtEx(int32_t cx, int32_t cy);
    void setViewportOrgEx(int32_t x, int32_t y);
    void setViewportExtEx(int32_t cx, int32_t cy);
    void setWorldTransform(const XForm& xform);
    void saveDC();
    void restoreDC(int32_t relative = -1);
    void intersectClipRect(const RectL& clip);

    // Text. `dx` as for PolyTextW. The single-byte forms write their bytes unchanged.
    void text(int32_t x, int32_t y, std::u16string_view text, uint32_t options = 0,
              const RectL& rectangle = {}, std::span<const int32_t> dx = {});
    void textA(int32_t x, int32_t y, std::string_view text, uint32_t options = 0,
               const RectL& rectangle = {}, std::span<const int32_t> dx = {});
    void polyText(std::span<const PolyTextW> texts);
    void polyTextA(std::span<const PolyTextA> texts);
    // EMR_SMALLTEXTOUT. With ETO_SMALL_CHARS in `options` the text is stored one byte per
    // character (every character must then be below U+0100); without ETO_NO_RECT the record
    // carries `clip`.
    void smallText(int32_t x, int32_t y, std::u16string_view text, uint32_t options = 0,
                   const RectL& clip = {});

    // Lines and shapes, drawn with the selected pen and brush.
    void moveTo(int32_t x, int32_t y);
    void lineTo(int32_t x, int32_t y);
    void polyline16(std::span<const PointL> points); // coordinates must fit 16 bits
    void polygon16(std::span<const PointL> points);
    void rectangle(const RectL& box);
    void ellipse(const RectL& box);

    // Paths.
    void beginPath();
    void endPath();
    void fillPath();
    void strokePath();

    // A bitmap stretched onto `dest` (logical units), copied with SRCCOPY.
    void stretchDIBits(const RectL& dest, const DibImage& image);
    // A JPEG or PNG file of width × height pixels stretched onto `dest`: EMR_STRETCHDIBITS whose
    // bits are the file (BI_JPEG, BI_PNG), so pages carry pictures compressed.
    enum class Encoding : uint32_t { Jpeg = 4, Png = 5 };
    void stretchEncoded(const RectL& dest, int32_t width, int32_t height, Encoding encoding,
                        std::span<const uint8_t> data);
    // A 32-bit bitmap with premultiplied alpha blended onto `dest` (EMR_ALPHABLEND).
    void alphaBlend(const RectL& dest, const DibImage& image);

    // Any record: `params` are the bytes after the type and size, padded with zeros to a multiple
    // of 4. For fixtures of records the writer has no call for.
    void record(uint32_t type, std::span<const uint8_t> params);

    // Records written so far, the header and EMR_EOF not included.
    uint32_t recordCount() const { return records_; }
    // The finished file: header, the records, EMR_EOF.
    std::vector<uint8_t> bytes() const;
    // Writes bytes() to `path` (platform/paths/ReplaceFile.h); throws EmfError when it cannot.
    void save(const std::string& path) const;

private:
    void add(std::vector<uint8_t> record);
    RectL page() const { return {0, 0, width_ - 1, height_ - 1}; }
    float unitScale() const;
    uint32_t allocateHandle();
    void polyRecord16(uint32_t type, std::span<const PointL> points);

    int32_t width_, height_, dpi_;
    std::u16string description_;
    std::vector<uint8_t> body_;
    uint32_t records_ = 0;
    std::vector<bool> used_; // object-table slots in use; index 0 is reserved
    uint32_t handles_ = 1;   // highest slot ever used + 1
};

} // namespace corvane::emf
