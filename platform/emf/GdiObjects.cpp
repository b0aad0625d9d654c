/*
 * Parses the object-creating records into pens, brushes, fonts and palettes, keeps them in a
 * handle table indexed the way the records number them, and builds the stock objects once per
 * process. Each parser reads fixed offsets through RecordReader, which bounds every read. A
 * pattern brush decodes its bitmap with decodeDib and shares the resulting cairo surface. get
 * sends indices with the high bit set to stock and all others to the table's own slots.
 */
#include "platform/emf/GdiObjects.h"

#include <algorithm>

#include "platform/emf/Dib.h"
#include "platform/text/Utf16.h"

namespace corvane::emf {

std::shared_ptr<cairo_surface_t> shareSurface(cairo_surface_t* surface)
{
    // Adopts the caller's reference to the surface. The last copy of the shared pointer destroys
    // it, so brushes copied between slots share one surface.
    return std::shared_ptr<cairo_surface_t>(surface, [](cairo_surface_t* s) { cairo_surface_destroy(s); });
}

// Offsets below count from the start of the record (type and size included).

Pen readPen(const RecordReader& r)
{
    Pen pen;
    pen.style = r.u32(12);
    pen.width = r.i32(16);
    // A negative width counts the same as its magnitude.
    if (pen.width < 0)
        pen.width = -pen.width;
    pen.colour = r.u32(24);
    // Wider than one unit, an old-style pen scales with the mapping like a geometric one and
    // draws its dashed styles solid.
    pen.geometric = pen.width > 1;
    // Example: width 3 with PS_DASH becomes geometric and solid, while width 1 keeps its dashes.
    if (pen.geometric && pen.kind() >= PS_DASH && pen.kind() <= PS_DASHDOTDOT)
        pen.style = (pen.style & ~uint32_t(PS_STYLE_MASK)) | PS_SOLID;
    return pen;
}

Pen readExtPen(const RecordReader& r)
{
    Pen pen;
    pen.style = r.u32(28);
    pen.width = r.u32(32);
    pen.colour = r.u32(40);
    pen.geometric = (pen.style & PS_GEOMETRIC) != 0;
    // A cosmetic pen draws one device pixel wide, whatever width the record gives.
    if (!pen.geometric)
        pen.width = 0;
    if ((pen.style & PS_STYLE_MASK) == PS_USERSTYLE) {
        // At most 16 entries count; more would not change how a line looks.
        const uint32_t count = std::min<uint32_t>(r.u32(48), 16);
        // Entry i lies at 52 + 4i. A count larger than the record holds makes a read fall outside
        // the record, so the parse throws EmfError.
        for (uint32_t i = 0; i < count; ++i)
            pen.userStyle.push_back(double(r.u32(52 + 4 * size_t(i))));
    }
    uint32_t brushStyle = r.u32(36);
    // A pen whose brush is BS_NULL draws nothing, so its style becomes PS_NULL while its end-cap
    // and join bits stay.
    if (brushStyle == BS_NULL)
        pen.style = (pen.style & ~uint32_t(PS_STYLE_MASK)) | PS_NULL;
    return pen;
}

Brush readBrush(const RecordReader& r)
{
    Brush brush;
    brush.style = r.u32(12);
    brush.colour = r.u32(16);
    brush.hatch = r.u32(20);
    if (brush.style != BS_SOLID && brush.style != BS_NULL && brush.style != BS_HATCHED)
        brush.style = BS_SOLID; // pattern styles need their bitmap record
    return brush;
}

Brush readDibBrush(const RecordReader& r, bool mono)
{
    Brush brush;
    brush.style = BS_DIBPATTERNPT;
    const uint32_t offBmi = r.u32(16), cbBmi = r.u32(20), offBits = r.u32(24), cbBits = r.u32(28);
    DibOptions options;
    // A mono brush decodes bit 0 as black and bit 1 as white, which gives the black-on-white form
    // that Brush keeps for recolouring at draw time.
    if (mono) {
        options.monoOverride = true;
        options.monoZero = 0x000000;
        options.monoOne = 0xFFFFFF;
    }
    Dib dib = decodeDib(r.span(offBmi, cbBmi), r.span(offBits, cbBits), options);
    if (dib.surface) {
        // release hands the decoded surface's reference over to the shared pointer.
        brush.pattern = shareSurface(dib.surface.release());
        brush.monochrome = mono;
    } else {
        brush.style = BS_SOLID; // an unreadable pattern paints like a plain black brush
    }
    return brush;
}

Font readFont(const RecordReader& r)
{
    Font f;
    f.height = r.i32(12);
    f.width = r.i32(16);
    f.escapement = r.i32(20);
    f.orientation = r.i32(24);
    f.weight = r.i32(28);
    f.italic = r.u8(32) != 0;
    f.underline = r.u8(33) != 0;
    f.strikeOut = r.u8(34) != 0;
    f.charSet = r.u8(35);
    f.pitchAndFamily = r.u8(39);
    // The face name is a fixed field of 32 UTF-16 units. It ends at the first NUL, or at 32 units
    // when there is none.
    std::u16string name = r.utf16(40, 32);
    if (auto nul = name.find(u'\0'); nul != std::u16string::npos)
        name.resize(nul);
    f.face = platform::toUtf8(name);
    return f;
}

Palette readPalette(const RecordReader& r)
{
    Palette p;
    // The count is a 16-bit field at offset 14. Each entry is four bytes: red, green, blue and a
    // flags byte, and the flags byte is dropped.
    uint32_t count = r.u16(14);
    auto raw = r.array(16, count, 4);
    p.entries.reserve(count);
    for (size_t i = 0; i < raw.size(); i += 4)
        p.entries.push_back(raw[i] | (raw[i + 1] << 8) | (uint32_t(raw[i + 2]) << 16));
    return p;
}

namespace {
// Files that declare too few handles still get this many slots.
constexpr uint32_t kMinSlots = 256;
constexpr uint32_t kMaxSlots = 65536;
} // namespace

ObjectTable::ObjectTable(uint32_t handles)
{
    // Example: a header declaring 10 handles still gets 256 slots, and one declaring 100000 gets
    // 65536.
    slots_.resize(std::clamp<uint32_t>(handles, kMinSlots, kMaxSlots));
}

void ObjectTable::set(uint32_t index, GdiObject object)
{
    // Slot 0 is reserved, and indices from kMaxSlots up are ignored. Below that limit the table
    // grows to fit, for files that declare too few handles.
    if (index == 0 || index >= kMaxSlots)
        return;
    if (index >= slots_.size())
        slots_.resize(index + 1);
    slots_[index] = std::move(object);
}

void ObjectTable::remove(uint32_t index)
{
    // Out-of-range indices are ignored. A removed slot holds four null pointers.
    if (index < slots_.size())
        slots_[index] = GdiObject{};
}

const GdiObject* ObjectTable::get(uint32_t index) const
{
    // Handles with the high bit set are stock handles and never reach the slots.
    if (index & 0x80000000u)
        return stock(index);
    if (index == 0 || index >= slots_.size())
        return nullptr;
    return &slots_[index];
}

const GdiObject* ObjectTable::stock(uint32_t index)
{
    // The table is built on first use and kept for the life of the process. Function-local static
    // initialisation runs once, even when several threads call at the same time.
    static const std::vector<GdiObject> table = [] {
        std::vector<GdiObject> t(20);
        auto brush = [](uint32_t style, uint32_t colour) {
            auto b = std::make_shared<Brush>();
            b->style = style;
            b->colour = colour;
            return GdiObject{nullptr, b, nullptr, nullptr};
        };
        auto pen = [](uint32_t style, uint32_t colour) {
            auto p = std::make_shared<Pen>();
            p->style = style;
            p->colour = colour;
            return GdiObject{p, nullptr, nullptr, nullptr};
        };
        auto font = [](const char* face, int32_t height, uint8_t pitch) {
            auto f = std::make_shared<Font>();
            f->face = face;
            f->height = height;
            f->pitchAndFamily = pitch;
            return GdiObject{nullptr, nullptr, f, nullptr};
        };
        t[0] = brush(BS_SOLID, 0xFFFFFF);  // WHITE_BRUSH
        t[1] = brush(BS_SOLID, 0xC0C0C0);  // LTGRAY_BRUSH
        t[2] = brush(BS_SOLID, 0x808080);  // GRAY_BRUSH
        t[3] = brush(BS_SOLID, 0x404040);  // DKGRAY_BRUSH
        t[4] = brush(BS_SOLID, 0x000000);  // BLACK_BRUSH
        t[5] = brush(BS_NULL, 0);          // NULL_BRUSH
        t[6] = pen(PS_SOLID, 0xFFFFFF);    // WHITE_PEN
        t[7] = pen(PS_SOLID, 0x000000);    // BLACK_PEN
        t[8] = pen(PS_NULL, 0);            // NULL_PEN
        // Slot 9 stays an empty GdiObject, so stock index 9 yields an object whose pointers are
        // all null.
        t[10] = font("Courier New", 12, 0x31);    // OEM_FIXED_FONT
        t[11] = font("Courier New", 12, 0x31);    // ANSI_FIXED_FONT
        t[12] = font("MS Sans Serif", 12, 0x22);  // ANSI_VAR_FONT
        t[13] = font("System", 16, 0x22);         // SYSTEM_FONT
        t[14] = font("System", 16, 0x22);         // DEVICE_DEFAULT_FONT
        auto palette = std::make_shared<Palette>();
        t[15] = GdiObject{nullptr, nullptr, nullptr, palette}; // DEFAULT_PALETTE
        t[16] = font("Courier New", 16, 0x31);    // SYSTEM_FIXED_FONT
        t[17] = font("MS Sans Serif", -11, 0x22); // DEFAULT_GUI_FONT
        t[18] = brush(BS_SOLID, 0xFFFFFF);        // DC_BRUSH
        t[19] = pen(PS_SOLID, 0x000000);          // DC_PEN
        return t;
    }();
    // Example: 0x80000007 becomes 7, the black pen. Indices from 20 up give null.
    uint32_t i = index & 0x7FFFFFFFu;
    if (i >= table.size())
        return nullptr;
    return &table[i];
}

} // namespace corvane::emf
