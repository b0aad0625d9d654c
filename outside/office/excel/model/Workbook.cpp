/*
 * Reads an Excel workbook package into the Workbook model and answers lookups and display text on
 * the result. readWorkbook fills a Reader, which holds the package, the workbook being built, the
 * shared strings and the theme colours. It reads the theme, then the styles, then the shared
 * strings, then the sheet list and defined names from the main part, and last each worksheet with
 * its comments, drawings and VML controls. Values out of range are mostly clamped, dropped or set
 * back to a default rather than rejected; the code here throws only when a sheet has too many
 * cells or the workbook lists no sheets.
 */
#include "outside/office/excel/model/Workbook.h"

#include <algorithm>
#include <cmath>

#include "outside/office/excel/model/NumberFormat.h"
#include "outside/office/package/DocumentProperties.h"
#include "platform/text/Utf16.h"

namespace corvane::office::excel {

namespace {

using platform::toUtf16;
using xml::Element;

// English Metric Units per point (914400 per inch divided by 72), used to turn drawing offsets and
// sizes into points.
constexpr double kEmuPerPoint = 12700;
// More cells than any real sheet has: past it a sheet is refused rather than eating memory.
constexpr size_t kMaxCells = 20'000'000;

// A 56-entry colour table in 0xRRGGBB form, run through fromRgb before use; both legacy `indexed`
// colours and paletteColor read it.
constexpr uint32_t kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// Swaps the outer bytes so red ends in the low byte, the layout `tinted` and the rest of this file
// use: 0x123456 becomes 0x563412.
Color fromRgb(uint32_t rgb)
{
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Any non-hex character still shifts the value by one digit but adds nothing, so "1G" reads as
// 0x10; more than eight digits push the leading ones out of the 32 bits.
uint32_t hexValue(std::string_view s)
{
    uint32_t v = 0;
    for (char c : s) {
        v <<= 4;
        if (c >= '0' && c <= '9') v |= uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f') v |= uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') v |= uint32_t(c - 'A' + 10);
    }
    return v;
}

// Lightens (tint > 0) or darkens a colour as Office's tint does, in HSL lightness.
Color tinted(Color c, double tint)
{
    // Converts to HSL, moves only the lightness and converts back. For black with tint 0.5, l goes
    // from 0 to 0 * 0.5 + 0.5 = 0.5 and s stays 0, giving a grey of lround(127.5) = 128 per
    // channel; white with tint -0.25 gives l = 0.75, or 191 per channel.
    if (tint == 0)
        return c;
    double r = (c & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0, b = ((c >> 16) & 0xFF) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double h = 0, s = 0, l = (mx + mn) / 2;
    if (mx != mn) {
        const double d = mx - mn;
        // Saturation uses the usual HSL split at lightness one half; d is never zero here because
        // mx != mn.
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        // The hue comes out in sixths of a turn and is scaled to 0..1 below; the +6 keeps it
        // non-negative when red is the largest channel and green is below blue.
        if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g) h = (b - r) / d + 2;
        else h = (r - g) / d + 4;
        h /= 6;
    }
    // A negative tint scales lightness towards 0, a positive one moves it towards 1 by the same
    // fraction of what is left.
    l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
    auto hue = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    // With no saturation the colour is a grey, and all three channels take the new lightness
    // directly.
    if (s == 0) {
        r = g = b = l;
    } else {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
        r = hue(p, q, h + 1.0 / 3);
        g = hue(p, q, h);
        b = hue(p, q, h - 1.0 / 3);
    }
    // Rounds each channel to the nearest byte and clamps it to 0..255 to absorb rounding drift.
    auto byte = [](double v) { return uint32_t(std::clamp(std::lround(v * 255), 0L, 255L)); };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

// Holds the state the read steps share: the theme must be filled before `color` is used, and the
// styles and shared strings before any sheet, because readSheet checks cell styles against
// book.styles and looks up shared strings by index.
struct Reader {
    const Package& package;
    Workbook book;
    std::vector<std::u16string> strings;
    std::vector<Color> theme; // lt1, dk1, lt2, dk2, accent1-6, hlink, folHlink (Excel's order)

    // Resolves a colour element in order of precedence: `rgb`, then `theme`, then `indexed`. A
    // missing element, `auto`, an index out of range or an element with none of the three gives
    // `fallback`, and any tint is applied last.
    std::optional<Color> color(const Element* e, std::optional<Color> fallback = std::nullopt) const
    {
        if (!e)
            return fallback;
        if (e->attr("auto") == "1" || e->attr("auto") == "true")
            return fallback;
        Color c = 0;
        if (const std::string* rgb = e->attribute("rgb")) {
            // Eight hex digits carry an alpha byte first, which is dropped; six are taken as they
            // are. The mask keeps 24 bits either way.
            c = fromRgb(hexValue(rgb->size() == 8 ? std::string_view(*rgb).substr(2) : std::string_view(*rgb)) & 0xFFFFFF);
        } else if (auto t = e->attrInt("theme")) {
            if (*t < 0 || size_t(*t) >= theme.size())
                return fallback;
            c = theme[size_t(*t)];
        } else if (auto i = e->attrInt("indexed")) {
            // Indexes 0-7 and 8-63 both map onto the same table, so index 0 and index 8 give the
            // same colour; 64 and 81 give black, 65 and 80 white.
            if (*i >= 0 && *i < 8)
                c = fromRgb(kPalette[*i]);
            else if (*i >= 8 && *i < 64)
                c = fromRgb(kPalette[*i - 8]);
            else if (*i == 64 || *i == 81)
                c = 0; // system foreground, comment text
            else if (*i == 65 || *i == 80)
                c = 0xFFFFFF; // system background, comment fill
            else
                return fallback;
        } else {
            return fallback;
        }
        // A tint outside the element, or a missing one, reads as 0, which leaves the colour
        // unchanged.
        return tinted(c, e->attrReal("tint").value_or(0));
    }

    // Always installs the twelve default colours first, so a missing theme part, a missing colour
    // scheme or a missing entry still leaves every theme index filled.
    void readTheme(const std::string& part)
    {
        // Office's defaults when a workbook has no theme.
        theme = {0xFFFFFF, 0x000000, fromRgb(0xE7E6E6), fromRgb(0x44546A), fromRgb(0x4472C4), fromRgb(0xED7D31),
                 fromRgb(0xA5A5A5), fromRgb(0xFFC000), fromRgb(0x5B9BD5), fromRgb(0x70AD47), fromRgb(0x0563C1),
                 fromRgb(0x954F72)};
        if (part.empty() || !package.hasPart(part))
            return;
        const Element root = package.partXml(part);
        const Element* scheme = root.find("a:clrScheme");
        if (!scheme)
            return;
        // Reads one scheme entry as an explicit sRGB value or a system colour's last value; a
        // system colour without lastClr reads as black.
        auto get = [&](const char* name) -> std::optional<Color> {
            const Element* e = scheme->child(name);
            if (!e) return std::nullopt;
            if (const Element* s = e->child("a:srgbClr")) return fromRgb(hexValue(s->attr("val")));
            if (const Element* s = e->child("a:sysClr")) return fromRgb(hexValue(s->attr("lastClr", "000000")));
            return std::nullopt;
        };
        const char* order[] = {"a:lt1", "a:dk1", "a:lt2", "a:dk2", "a:accent1", "a:accent2", "a:accent3",
                               "a:accent4", "a:accent5", "a:accent6", "a:hlink", "a:folHlink"};
        // Entries are looked up by name and stored in Excel's index order, so the order of the
        // elements inside the scheme does not matter.
        for (size_t i = 0; i < 12; ++i)
            if (auto c = get(order[i]))
                theme[i] = *c;
    }

    // Builds book.fonts and book.styles from the styles part. Number formats, fills and borders
    // are read into local tables first, and each cell format then copies what its ids point to.
    // With no styles part, both lists still end up holding one default entry.
    void readStyles(const std::string& part)
    {
        std::map<int, std::u16string> formats;
        std::vector<std::optional<Color>> fills;
        std::vector<std::array<Border, 4>> borders;
        // A numFmt without an id lands under -1, which no cell format refers to unless it also
        // lacks one.
        if (!part.empty() && package.hasPart(part)) {
            const Element root = package.partXml(part);
            if (const Element* list = root.child("x:numFmts"))
                for (const Element& f : list->children)
                    if (f.name == "x:numFmt")
                        formats[int(f.attrInt("numFmtId").value_or(-1))] = toUtf16(f.attr("formatCode"));
            if (const Element* list = root.child("x:fonts"))
                for (const Element& f : list->children) {
                    if (f.name != "x:font") continue;
                    Font font;
                    if (auto* n = f.childAttr("x:name", "val")) font.name = toUtf16(*n);
                    if (const Element* sz = f.child("x:sz")) font.size = sz->attrReal("val").value_or(11);
                    font.bold = xml::onOff(f.child("x:b"), false, "val");
                    font.italic = xml::onOff(f.child("x:i"), false, "val");
                    font.strike = xml::onOff(f.child("x:strike"), false, "val");
                    if (const Element* u = f.child("x:u")) {
                        const std::string_view v = u->attr("val", "single");
                        font.underline = v == "none" ? 0 : (v == "double" || v == "doubleAccounting") ? 2 : 1;
                    }
                    font.color = color(f.child("x:color"), Color(0)).value_or(0);
                    if (const Element* fam = f.child("x:family")) font.family = uint8_t(fam->attrInt("val").value_or(0));
                    // A size that is missing, zero, negative, 1000 or more, or NaN falls back to
                    // 11 points.
                    if (!(font.size > 0 && font.size < 1000)) font.size = 11;
                    book.fonts.push_back(font);
                }
            if (const Element* list = root.child("x:fills"))
                for (const Element& f : list->children) {
                    if (f.name != "x:fill") continue;
                    std::optional<Color> c;
                    if (const Element* p = f.child("x:patternFill")) {
                        const std::string_view type = p->attr("patternType", "none");
                        if (type != "none")
                            c = color(p->child("x:fgColor"), type == "solid" ? std::nullopt : std::optional<Color>(0xC0C0C0));
                        if (type == "gray125" || type == "gray0625")
                            c.reset(); // Excel's own second fill: nothing to see
                    } else if (const Element* g = f.child("x:gradientFill")) {
                        // Only the first gradient stop's colour is kept, so a gradient shows as a
                        // flat fill.
                        if (const Element* stop = g->child("x:stop"))
                            c = color(stop->child("x:color"));
                    }
                    fills.push_back(c);
                }
            if (const Element* list = root.child("x:borders"))
                for (const Element& b : list->children) {
                    if (b.name != "x:border") continue;
                    std::array<Border, 4> sides;
                    const char* names[] = {"x:left", "x:right", "x:top", "x:bottom"};
                    for (int i = 0; i < 4; ++i) {
                        const Element* e = b.child(names[i]);
                        // `start` and `end` stand in for `left` and `right` when those are
                        // missing.
                        if (!e && i == 0) e = b.child("x:start");
                        if (!e && i == 1) e = b.child("x:end");
                        if (!e) continue;
                        const std::string_view s = e->attr("style");
                        // Styles are folded into 0 to 7: none or an unknown style stays 0, and the
                        // medium-weight dashed variants count as medium (2).
                        int style = 0;
                        if (s == "thin") style = 1;
                        else if (s == "medium" || s == "mediumDashed" || s == "mediumDashDot" || s == "mediumDashDotDot" || s == "slantDashDot") style = 2;
                        else if (s == "thick") style = 3;
                        else if (s == "dashed" || s == "dashDot" || s == "dashDotDot") style = 4;
                        else if (s == "dotted") style = 5;
                        else if (s == "double") style = 6;
                        else if (s == "hair") style = 7;
                        // A side with a style but no colour element is drawn in black.
                        sides[size_t(i)] = {style, color(e->child("x:color"), Color(0)).value_or(0)};
                    }
                    borders.push_back(sides);
                }
            if (const Element* list = root.child("x:cellXfs"))
                for (const Element& x : list->children) {
                    if (x.name != "x:xf") continue;
                    CellStyle s;
                    s.font = int(x.attrInt("fontId").value_or(0));
                    const int fmt = int(x.attrInt("numFmtId").value_or(0));
                    // A custom code under the same id takes precedence over the built-in one; an
                    // id that is neither leaves the style's default format.
                    if (auto it = formats.find(fmt); it != formats.end()) s.numberFormat = it->second;
                    else if (auto code = builtInFormatCode(fmt); !code.empty()) s.numberFormat = code;
                    const auto fill = x.attrInt("fillId").value_or(0);
                    // A fill or border id outside the tables leaves those parts of the style at
                    // their defaults rather than failing.
                    if (fill >= 0 && size_t(fill) < fills.size()) s.fill = fills[size_t(fill)];
                    const auto border = x.attrInt("borderId").value_or(0);
                    if (border >= 0 && size_t(border) < borders.size()) {
                        s.left = borders[size_t(border)][0];
                        s.right = borders[size_t(border)][1];
                        s.top = borders[size_t(border)][2];
                        s.bottom = borders[size_t(border)][3];
                    }
                    if (const Element* a = x.child("x:alignment")) {
                        const std::string_view h = a->attr("horizontal");
                        if (h == "left") s.horizontal = HAlign::Left;
                        else if (h == "center") s.horizontal = HAlign::Center;
                        else if (h == "right") s.horizontal = HAlign::Right;
                        else if (h == "fill") s.horizontal = HAlign::Fill;
                        else if (h == "justify") s.horizontal = HAlign::Justify;
                        else if (h == "centerContinuous") s.horizontal = HAlign::CenterContinuous;
                        else if (h == "distributed") s.horizontal = HAlign::Distributed;
                        const std::string_view v = a->attr("vertical");
                        if (v == "top") s.vertical = VAlign::Top;
                        else if (v == "center") s.vertical = VAlign::Center;
                        else if (v == "justify") s.vertical = VAlign::Justify;
                        else if (v == "distributed") s.vertical = VAlign::Distributed;
                        // Wrapping is on only when the attribute is present and reads as on.
                        s.wrap = xml::onOff(a, false, "wrapText") && a->has("wrapText");
                        s.indent = int(std::clamp<long long>(a->attrInt("indent").value_or(0), 0, 250));
                    }
                    book.styles.push_back(s);
                }
        }
        // At least one font and one style always exist after this, which fontOf, styleOf and
        // defaultFont depend on.
        if (book.fonts.empty())
            book.fonts.push_back(Font{});
        if (book.styles.empty())
            book.styles.push_back(CellStyle{});
        // Any style pointing past the font list is sent to font 0.
        for (CellStyle& s : book.styles)
            if (s.font < 0 || size_t(s.font) >= book.fonts.size())
                s.font = 0;
    }

    // Each si element takes the next index, matching the index a t="s" cell stores. Plain text and
    // the text of every rich run are joined; other children are skipped.
    void readStrings(const std::string& part)
    {
        if (part.empty() || !package.hasPart(part))
            return;
        const Element root = package.partXml(part);
        for (const Element& si : root.children) {
            if (si.name != "x:si") continue;
            std::string text;
            // A string may hold both a plain t and runs; the runs' text is appended after it.
            if (const Element* t = si.child("x:t")) text = t->text;
            for (const Element& r : si.children)
                if (r.name == "x:r")
                    if (const Element* t = r.child("x:t")) text += t->text;
            strings.push_back(toUtf16(text));
        }
    }

    // Reads a from/to marker of a drawing. Row and column are zero-based in the XML and become
    // one-based here; offsets are divided by `unit` and never go below 0.
    Anchor gridAnchor(const Element* e, double unit) const
    {
        Anchor a;
        if (!e) return a;
        auto number = [&](const char* name) -> long long {
            const Element* c = e->child(name);
            if (!c) return 0;
            try {
                return std::stoll(c->text);
            } catch (...) {
                return 0;
            }
        };
        // An unreadable or missing number counts as 0, so a bad marker lands in cell A1 rather
        // than failing the drawing.
        a.cell.column = int(std::clamp<long long>(number("xdr:col") + 1, 1, kMaxColumns));
        a.cell.row = int(std::clamp<long long>(number("xdr:row") + 1, 1, kMaxRows));
        // With unit kEmuPerPoint, a colOff of 127000 becomes 10 points.
        a.dx = std::max(0.0, double(number("xdr:colOff")) / unit);
        a.dy = std::max(0.0, double(number("xdr:rowOff")) / unit);
        return a;
    }

    // Keeps only pictures whose image is stored inside the package; other shapes, external links
    // and anchors other than two-cell and one-cell are skipped.
    void readDrawing(Sheet& sheet, const std::string& part)
    {
        if (!package.hasPart(part)) return;
        const Element root = package.partXml(part);
        for (const Element& anchor : root.children) {
            const Element* pic = anchor.child("xdr:pic");
            if (!pic) continue;
            const Element* blip = pic->find("a:blip");
            const std::string* embed = blip ? blip->attribute("r:embed") : nullptr;
            const Relationship* rel = embed ? package.relationship(part, *embed) : nullptr;
            // A picture without a blip, without an r:embed id, or whose relationship is missing or
            // external is skipped.
            if (!rel || rel->external) continue;
            PictureObject p;
            p.part = rel->target;
            if (const Element* nv = pic->find("xdr:cNvPr")) p.name = toUtf16(nv->attr("name"));
            // A two-cell anchor gives both corners; a one-cell anchor gives one corner and a size.
            if (anchor.name == "xdr:twoCellAnchor") {
                p.from = gridAnchor(anchor.child("xdr:from"), kEmuPerPoint);
                p.to = gridAnchor(anchor.child("xdr:to"), kEmuPerPoint);
            } else if (anchor.name == "xdr:oneCellAnchor") {
                p.from = gridAnchor(anchor.child("xdr:from"), kEmuPerPoint);
                p.to = p.from;
                // An extent of cx 914400 adds 72 points to `to.dx`, so `to` may have an offset
                // larger than its cell.
                if (const Element* ext = anchor.child("xdr:ext")) {
                    // The size is kept in the offsets of `to` relative to `from`'s cell.
                    p.to.dx += ext->attrReal("cx").value_or(0) / kEmuPerPoint;
                    p.to.dy += ext->attrReal("cy").value_or(0) / kEmuPerPoint;
                }
            } else {
                continue;
            }
            sheet.pictures.push_back(p);
        }
    }

    // The text of a client-data child with surrounding whitespace trimmed; empty when the child is
    // missing.
    static std::string clientValue(const Element& data, const char* name)
    {
        const Element* e = data.child(name);
        if (!e) return {};
        std::string t = e->text;
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.erase(0, 1);
        return t;
    }

    // Gathers the text of an element and its descendants depth first, turning each br element into
    // a newline placed before whatever that element holds.
    static std::string textOf(const Element& e)
    {
        std::string out = e.text;
        for (const Element& c : e.children) {
            // Both the prefixed name and the bare local name count, since the br tags patched
            // below come in without a prefix.
            if (c.name == "br" || c.localName() == "br") out += "\n";
            out += textOf(c);
        }
        return out;
    }

    // Reads a legacy VML drawing part: notes add their cell and visibility to `noteVisibility`,
    // and form controls are appended to the sheet. `controlNames` must already hold the sheet's
    // shapeId-to-name map.
    void readVml(Sheet& sheet, const std::string& part, std::map<int, std::u16string>& controlNames,
                 std::vector<std::pair<CellRef, bool>>& noteVisibility)
    {
        if (!package.hasPart(part)) return;
        std::vector<uint8_t> bytes = package.partBytes(part);
        std::string text(bytes.begin(), bytes.end());
        // Old writers leave <br> open inside text boxes.
        for (size_t at = text.find("<br>"); at != std::string::npos; at = text.find("<br>", at))
            text.replace(at, 4, "<br/>");
        // The part is parsed from patched text rather than through package.partXml, so the br fix
        // above applies first.
        Element root;
        try {
            root = xml::parse(text, part);
        } catch (const xml::XmlError&) {
            return; // drawings of controls that do not read are left out, not the workbook
        }
        std::vector<const Element*> shapes;
        root.forEach("v:shape", [&](const Element& s) { shapes.push_back(&s); });
        for (const Element* s : shapes) {
            const Element* data = s->child("xv:ClientData");
            if (!data) continue;
            const std::string_view type = data->attr("ObjectType");
            if (type == "Note") {
                // Row and column are zero-based; the "0" prefix makes an empty value parse as 0,
                // so a note with no position lands on A1.
                CellRef at{int(std::stoi("0" + clientValue(*data, "xv:Row"))) + 1,
                           int(std::stoi("0" + clientValue(*data, "xv:Column"))) + 1};
                // A note counts as shown when a Visible element exists at all, whatever it holds.
                noteVisibility.emplace_back(at, data->child("xv:Visible") != nullptr);
                continue;
            }
            FormControl c;
            if (type == "Button") c.kind = FormControl::Kind::Button;
            else if (type == "Checkbox") c.kind = FormControl::Kind::CheckBox;
            else if (type == "GBox") c.kind = FormControl::Kind::GroupBox;
            else if (type == "Radio") c.kind = FormControl::Kind::OptionButton;
            else if (type == "Edit") c.kind = FormControl::Kind::EditBox;
            else if (type == "Drop") c.kind = FormControl::Kind::DropDown;
            else if (type == "List") c.kind = FormControl::Kind::ListBox;
            else if (type == "Label") c.kind = FormControl::Kind::Label;
            else continue;
            // "left column, dx, top row, dy, right column, dx, bottom row, dy", offsets in pixels.
            std::vector<double> anchor;
            const std::string a = clientValue(*data, "xv:Anchor");
            size_t at = 0;
            // Splits the anchor at commas. A piece that does not parse becomes 0, so "1,,2" still
            // yields three numbers.
            while (at < a.size()) {
                const size_t end = std::min(a.find(',', at), a.size());
                try {
                    anchor.push_back(std::stod(a.substr(at, end - at)));
                } catch (...) {
                    anchor.push_back(0);
                }
                at = end + 1;
            }
            // Anything but exactly eight numbers skips the control.
            if (anchor.size() != 8) continue;
            // Clamps a zero-based row or column into the sheet and makes it one-based: -3 becomes
            // 1 and 5 becomes 6.
            auto clampCell = [](double v, int max) { return int(std::clamp(v, 0.0, double(max - 1))) + 1; };
            // Pixel offsets turn into points at 0.75 per pixel; an anchor of "1, 15, 2, 10, ..."
            // gives from row 3, column 2, dx 11.25, dy 7.5.
            c.from = {{clampCell(anchor[2], kMaxRows), clampCell(anchor[0], kMaxColumns)}, anchor[1] * 0.75, anchor[3] * 0.75};
            c.to = {{clampCell(anchor[6], kMaxRows), clampCell(anchor[4], kMaxColumns)}, anchor[5] * 0.75, anchor[7] * 0.75};
            const std::string_view style = s->attr("style");
            c.visible = style.find("visibility:hidden") == std::string_view::npos;
            // A control is printed unless PrintObject says exactly "False".
            c.printed = !(clientValue(*data, "xv:PrintObject") == "False");
            if (const Element* box = s->child("v:textbox")) {
                std::string caption = textOf(*box);
                while (!caption.empty() && std::isspace(static_cast<unsigned char>(caption.back()))) caption.pop_back();
                while (!caption.empty() && std::isspace(static_cast<unsigned char>(caption.front()))) caption.erase(0, 1);
                // Line breaks become spaces and runs of spaces shrink to one, so a two-line
                // caption reads as one line.
                for (char& ch : caption) if (ch == '\n' || ch == '\r') ch = ' ';
                std::string squeezed;
                for (char ch : caption)
                    if (!(ch == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed.push_back(ch);
                c.caption = toUtf16(squeezed);
            }
            const std::string checked = clientValue(*data, "xv:Checked");
            const std::string selected = clientValue(*data, "xv:Sel");
            // Check boxes and option buttons take their checked state, clamped to 0 to 2 with 0
            // when it is missing; other controls take a non-negative selection index when given.
            if (c.kind == FormControl::Kind::CheckBox || c.kind == FormControl::Kind::OptionButton)
                c.value = checked.empty() ? 0 : std::clamp(std::atoi(checked.c_str()), 0, 2);
            else if (!selected.empty())
                c.value = std::max(0, std::atoi(selected.c_str()));
            c.listFillRange = toUtf16(clientValue(*data, "xv:FmlaRange"));
            c.linkedCell = toUtf16(clientValue(*data, "xv:FmlaLink"));
            if (auto lines = clientValue(*data, "xv:DropLines"); !lines.empty()) c.dropLines = std::max(1, std::atoi(lines.c_str()));
            // The shape's number names the control ("_x0000_s1025").
            const std::string_view id = s->attr("id");
            // Finds where the trailing digits of the shape id start; an id with no trailing digits
            // gets no name.
            const size_t digits = id.find_last_not_of("0123456789");
            if (digits != std::string_view::npos && digits + 1 < id.size())
                if (auto it = controlNames.find(std::atoi(std::string(id.substr(digits + 1)).c_str())); it != controlNames.end())
                    c.name = it->second;
            sheet.controls.push_back(std::move(c));
        }
    }

    // Reads the threaded text of each comment. Comments whose ref does not parse as a cell are
    // skipped; authors are looked up by position in the authors list.
    void readComments(Sheet& sheet, const std::string& part)
    {
        if (!package.hasPart(part)) return;
        const Element root = package.partXml(part);
        std::vector<std::u16string> authors;
        if (const Element* list = root.child("x:authors"))
            for (const Element& a : list->children)
                if (a.name == "x:author") authors.push_back(toUtf16(a.text));
        if (const Element* list = root.child("x:commentList"))
            for (const Element& c : list->children) {
                if (c.name != "x:comment") continue;
                const auto cell = parseCell(c.attr("ref"));
                if (!cell) continue;
                Comment comment;
                comment.cell = *cell;
                // A missing or out-of-range author id leaves the author empty.
                const auto author = c.attrInt("authorId").value_or(-1);
                if (author >= 0 && size_t(author) < authors.size()) comment.author = authors[size_t(author)];
                std::string text;
                if (const Element* t = c.child("x:text")) {
                    if (const Element* plain = t->child("x:t")) text = plain->text;
                    for (const Element& r : t->children)
                        if (r.name == "x:r")
                            if (const Element* rt = r.child("x:t")) text += rt->text;
                }
                comment.text = toUtf16(text);
                sheet.comments.push_back(std::move(comment));
            }
    }

    // Splits a header or footer code into left, centre and right parts, appending to what `parts`
    // already holds. "&LPage &P&RTotal" gives a left part "Page &P" and a right part "Total".
    static void splitHeaderFooter(std::u16string_view text, std::u16string (&parts)[3])
    {
        // "&L", "&C" and "&R" start the three parts; text before any of them is the centre's.
        int current = 1;
        // Other & codes are copied whole with the character after them, so "&&" or "&C" inside a
        // code such as "&&C" is never taken for a section switch.
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'&' && i + 1 < text.size()) {
                const char16_t k = text[i + 1];
                if (k == u'L' || k == u'C' || k == u'R') {
                    current = k == u'L' ? 0 : k == u'C' ? 1 : 2;
                    ++i;
                    continue;
                }
                // The `++i` consumes the character after the &, keeping both in the current part.
                parts[current].push_back(text[i]);
                parts[current].push_back(text[++i]);
                continue;
            }
            parts[current].push_back(text[i]);
        }
    }

    // Reads one worksheet's XML into `sheet`, then its comments, pictures and VML controls.
    // book.styles and the shared strings must already be read. The x:controls element fills
    // controlNames during the loop, before readVml needs it.
    void readSheet(Sheet& sheet)
    {
        const Element root = package.partXml(sheet.part);
        // Counts cells across the whole sheet, not per row, so the limit caps the total.
        size_t cells = 0;
        std::map<int, std::u16string> controlNames;
        for (const Element& e : root.children) {
            if (e.name == "x:sheetPr") {
                if (const Element* p = e.child("x:pageSetUpPr")) sheet.page.fitToPage = xml::onOff(p, false, "fitToPage") && p->has("fitToPage");
            } else if (e.name == "x:sheetViews") {
                if (const Element* v = e.child("x:sheetView"))
                    sheet.showGridlines = !v->has("showGridLines") || xml::onOff(v, true, "showGridLines");
            } else if (e.name == "x:sheetFormatPr") {
                if (auto w = e.attrReal("defaultColWidth"); w && *w > 0 && *w < 256) sheet.defaultColumnWidth = *w;
                if (auto b = e.attrInt("baseColWidth"); b && *b >= 0 && *b < 256) sheet.baseColumnWidth = int(*b);
                if (auto h = e.attrReal("defaultRowHeight"); h && *h > 0 && *h < 410) sheet.defaultRowHeight = *h;
            } else if (e.name == "x:cols") {
                for (const Element& c : e.children) {
                    if (c.name != "x:col") continue;
                    ColumnRange r;
                    r.first = int(std::clamp<long long>(c.attrInt("min").value_or(1), 1, kMaxColumns));
                    r.last = int(std::clamp<long long>(c.attrInt("max").value_or(r.first), r.first, kMaxColumns));
                    if (auto w = c.attrReal("width"); w && *w >= 0 && *w <= 255) r.width = *w;
                    r.hidden = xml::onOff(&c, false, "hidden") && c.has("hidden");
                    if (auto s = c.attrInt("style")) r.style = int(*s);
                    sheet.columns.push_back(r);
                }
            } else if (e.name == "x:sheetData") {
                int nextRow = 1;
                for (const Element& r : e.children) {
                    if (r.name != "x:row") continue;
                    // A row without r takes the number after the previous row; numbers are clamped
                    // into the sheet.
                    const int rowNumber = int(std::clamp<long long>(r.attrInt("r").value_or(nextRow), 1, kMaxRows));
                    nextRow = rowNumber + 1;
                    Row& row = sheet.rows[rowNumber];
                    if (auto h = r.attrReal("ht"); h && *h >= 0 && *h <= 409.5) row.height = *h;
                    row.hidden = xml::onOff(&r, false, "hidden") && r.has("hidden");
                    // A row style counts only when s is present and customFormat is both present
                    // and on.
                    if (r.has("s") && xml::onOff(&r, false, "customFormat") && r.has("customFormat"))
                        row.style = int(r.attrInt("s").value_or(0));
                    int nextColumn = 1;
                    for (const Element& c : r.children) {
                        if (c.name != "x:c") continue;
                        // Counting happens before the cell is stored, so the 20,000,001st cell
                        // throws.
                        if (++cells > kMaxCells)
                            throw PackageError(PackageError::Kind::TooLarge, "The worksheet has more cells than can be read");
                        CellRef at{rowNumber, nextColumn};
                        if (const std::string* ref = c.attribute("r"))
                            if (auto parsed = parseCell(*ref)) at = *parsed;
                        nextColumn = at.column + 1;
                        Cell cell;
                        cell.style = int(c.attrInt("s").value_or(0));
                        // An unknown style index falls back to style 0, so styleOf never sees an
                        // index past the list.
                        if (cell.style < 0 || size_t(cell.style) >= book.styles.size()) cell.style = 0;
                        const std::string_view t = c.attr("t", "n");
                        const Element* v = c.child("x:v");
                        if (t == "inlineStr") {
                            std::string text;
                            if (const Element* is = c.child("x:is")) {
                                if (const Element* tt = is->child("x:t")) text = tt->text;
                                for (const Element& run : is->children)
                                    if (run.name == "x:r")
                                        if (const Element* tt = run.child("x:t")) text += tt->text;
                            }
                            cell.type = Cell::Type::Text;
                            cell.text = toUtf16(text);
                        } else if (v) {
                            if (t == "s") {
                                // A shared-string index that is negative or past the list gives a
                                // text cell with empty text.
                                const long long i = std::atoll(v->text.c_str());
                                cell.type = Cell::Type::Text;
                                if (i >= 0 && size_t(i) < strings.size()) cell.text = strings[size_t(i)];
                            } else if (t == "str") {
                                cell.type = Cell::Type::Text;
                                cell.text = toUtf16(v->text);
                            } else if (t == "b") {
                                cell.type = Cell::Type::Boolean;
                                cell.number = v->text == "1" || v->text == "true" ? 1 : 0;
                            } else if (t == "e") {
                                cell.type = Cell::Type::Error;
                                cell.text = toUtf16(v->text);
                            } else if (t == "d") {
                                // An ISO date: the serial number Excel keeps.
                                if (auto when = parseW3cDateTime(v->text)) {
                                    cell.type = Cell::Type::Number;
                                    // Dividing by 86400 turns seconds into days, and 25569 is the
                                    // serial of 1970-01-01 in the 1900 system: 946684800 seconds
                                    // gives 10957 + 25569 = 36526, which is 2000-01-01.
                                    cell.number = double(when->time_since_epoch().count()) / 86400.0 + 25569.0;
                                }
                            } else {
                                char* end = nullptr;
                                const double n = std::strtod(v->text.c_str(), &end);
                                // The value must start with a number and be finite; otherwise the
                                // cell keeps its default type.
                                if (end != v->text.c_str() && std::isfinite(n)) {
                                    cell.type = Cell::Type::Number;
                                    cell.number = n;
                                }
                            }
                        }
                        // A cell naming another row than its own goes where it says.
                        (at.row == rowNumber ? row : sheet.rows[at.row]).cells[at.column] = cell;
                    }
                }
            } else if (e.name == "x:mergeCells") {
                // Ranges that do not parse and single-cell ranges are not kept as merges.
                for (const Element& m : e.children)
                    if (m.name == "x:mergeCell")
                        if (auto r = parseRange(m.attr("ref")); r && !(r->first == r->last))
                            sheet.merges.push_back(*r);
            } else if (e.name == "x:hyperlinks") {
                for (const Element& h : e.children) {
                    if (h.name != "x:hyperlink") continue;
                    const auto ref = parseRange(h.attr("ref"));
                    if (!ref) continue;
                    Hyperlink link;
                    link.ref = *ref;
                    if (const std::string* id = h.attribute("r:id"))
                        if (const Relationship* rel = package.relationship(sheet.part, *id))
                            link.address = toUtf16(rel->target);
                    link.subAddress = toUtf16(h.attr("location"));
                    link.display = toUtf16(h.attr("display"));
                    link.tooltip = toUtf16(h.attr("tooltip"));
                    sheet.hyperlinks.push_back(std::move(link));
                }
            } else if (e.name == "x:printOptions") {
                sheet.page.centerHorizontally = xml::onOff(&e, false, "horizontalCentered") && e.has("horizontalCentered");
                sheet.page.centerVertically = xml::onOff(&e, false, "verticalCentered") && e.has("verticalCentered");
                sheet.page.printGridlines = xml::onOff(&e, false, "gridLines") && e.has("gridLines");
                sheet.page.printHeadings = xml::onOff(&e, false, "headings") && e.has("headings");
            } else if (e.name == "x:pageMargins") {
                auto inches = [&](const char* name, double& out) {
                    // Margins are given in inches and kept in points (×72); values that are
                    // negative, 50 or more, or missing leave the current margin.
                    if (auto v = e.attrReal(name); v && *v >= 0 && *v < 50) out = *v * 72;
                };
                inches("left", sheet.page.leftMargin);
                inches("right", sheet.page.rightMargin);
                inches("top", sheet.page.topMargin);
                inches("bottom", sheet.page.bottomMargin);
                inches("header", sheet.page.headerMargin);
                inches("footer", sheet.page.footerMargin);
            } else if (e.name == "x:pageSetup") {
                sheet.page.landscape = e.attr("orientation") == "landscape";
                sheet.page.paperSize = int(e.attrInt("paperSize").value_or(1));
                // Scale is clamped to 10 to 400 percent; fitToWidth and fitToHeight default to 1
                // and may be 0.
                sheet.page.scale = int(std::clamp<long long>(e.attrInt("scale").value_or(100), 10, 400));
                sheet.page.fitToWidth = int(std::clamp<long long>(e.attrInt("fitToWidth").value_or(1), 0, 32767));
                sheet.page.fitToHeight = int(std::clamp<long long>(e.attrInt("fitToHeight").value_or(1), 0, 32767));
                sheet.page.overThenDown = e.attr("pageOrder") == "overThenDown";
            } else if (e.name == "x:headerFooter") {
                // Only the odd-page header and footer are read; this flag just records that first
                // or even pages would differ.
                sheet.page.headerFooterDiffer = (xml::onOff(&e, false, "differentFirst") && e.has("differentFirst")) ||
                                                (xml::onOff(&e, false, "differentOddEven") && e.has("differentOddEven"));
                if (const Element* h = e.child("x:oddHeader")) splitHeaderFooter(toUtf16(h->text), sheet.page.header);
                if (const Element* f = e.child("x:oddFooter")) splitHeaderFooter(toUtf16(f->text), sheet.page.footer);
            } else if (e.name == "x:rowBreaks" || e.name == "x:colBreaks") {
                // Both break kinds share this code; `list` chooses the sheet's row or column break
                // list.
                std::vector<int>& list = e.name == "x:rowBreaks" ? sheet.rowBreaks : sheet.columnBreaks;
                for (const Element& b : e.children)
                    if (b.name == "x:brk") {
                        const long long id = b.attrInt("id").value_or(0);
                        // An id of 5 is stored as 6, the first row or column of the next page; id
                        // 0 and ids at or past the limit are dropped.
                        if (id >= 1 && id < (e.name == "x:rowBreaks" ? kMaxRows : kMaxColumns))
                            list.push_back(int(id) + 1); // the break lies after row (column) id
                    }
                // Sorted and without duplicates, even across several break elements of the same
                // kind.
                std::sort(list.begin(), list.end());
                list.erase(std::unique(list.begin(), list.end()), list.end());
            } else if (e.name == "x:controls") {
                // Maps each control's shape number to its name for readVml, which matches it
                // against the trailing digits of the VML shape id.
                e.forEach("x:control", [&](const Element& c) {
                    if (auto id = c.attrInt("shapeId")) controlNames[int(*id)] = toUtf16(c.attr("name"));
                });
            }
        }
        // Notes' visibility, collected from the VML parts and applied to the comments once all
        // parts are read.
        std::vector<std::pair<CellRef, bool>> notes;
        for (const Relationship& r : package.relationships(sheet.part)) {
            if (r.external) continue;
            if (r.type == "comments") readComments(sheet, r.target);
            else if (r.type == "drawing") readDrawing(sheet, r.target);
        }
        // VML parts are read after every child of the sheet XML, so controlNames is complete by
        // then.
        for (const Relationship& r : package.relationships(sheet.part))
            if (!r.external && r.type == "vmlDrawing") readVml(sheet, r.target, controlNames, notes);
        // Matches notes to comments by cell; when several notes share a cell, the last one wins,
        // and comments without a note keep their default.
        for (Comment& c : sheet.comments)
            for (const auto& [at, visible] : notes)
                if (at == c.cell) c.visible = visible;
    }
};

} // namespace

// Looks up a stored cell; nullptr when the row or the column has no entry, including cells covered
// by a merge.
const Cell* Sheet::cell(CellRef c) const
{
    auto r = rows.find(c.row);
    if (r == rows.end()) return nullptr;
    auto it = r->second.cells.find(c.column);
    return it == r->second.cells.end() ? nullptr : &it->second;
}

// Linear scan over the merges, returning the first range that holds the cell, or nullptr.
const RangeRef* Sheet::mergeAt(CellRef c) const
{
    for (const RangeRef& m : merges)
        if (m.contains(c)) return &m;
    return nullptr;
}

// Any out-of-range index, negative ones included since they wrap to huge sizes, gives font 0.
const Font& Workbook::fontOf(const CellStyle& s) const
{
    return fonts[size_t(s.font) < fonts.size() ? size_t(s.font) : 0];
}

const CellStyle& Workbook::styleOf(const Cell& c) const
{
    return styles[size_t(c.style) < styles.size() ? size_t(c.style) : 0];
}

// Relies on styles holding at least one entry, which readStyles guarantees.
const Font& Workbook::defaultFont() const
{
    return fontOf(styles.front());
}

// Looks up a defined name, ignoring case. A name local to `sheet` takes precedence over a global
// one; names local to other sheets are never returned.
const DefinedName* Workbook::findName(std::u16string_view name, std::optional<int> sheet) const
{
    // Folds only ASCII a-z to upper case, so "Total" matches "TOTAL", but accented letters must
    // match exactly.
    auto same = [](std::u16string_view a, std::u16string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char16_t x = a[i], y = b[i];
            if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
            if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
            if (x != y) return false;
        }
        return true;
    };
    // Remembers the first global match and keeps scanning, since a sheet-local match found later
    // still takes precedence.
    const DefinedName* global = nullptr;
    for (const DefinedName& n : names) {
        if (!same(n.name, name)) continue;
        if (n.localSheet && sheet && *n.localSheet == *sheet) return &n;
        if (!n.localSheet && !global) global = &n;
    }
    return global;
}

// One-based: index 1 is the first table entry, and anything outside 1 to 56 gives black (0).
Color paletteColor(int index)
{
    return index >= 1 && index <= 56 ? fromRgb(kPalette[index - 1]) : 0;
}

// Reads the whole package in a fixed order and returns the finished workbook. Sheets whose part is
// missing or external, and chart sheets, stay in the list but their cells are not read.
Workbook readWorkbook(const Package& package)
{
    // Builds the Reader with empty workbook, strings and theme; `book` refers to the Reader's
    // workbook, which is filled in place.
    Reader reader{package, {}, {}, {}};
    Workbook& book = reader.book;
    book.properties = package.properties();
    const std::string main = package.mainPart();
    std::string stylesPart, stringsPart, themePart;
    for (const Relationship& r : package.relationships(main)) {
        if (r.external) continue;
        if (r.type == "styles") stylesPart = r.target;
        else if (r.type == "sharedStrings") stringsPart = r.target;
        else if (r.type == "theme") themePart = r.target;
    }
    // The theme comes first because `color` in readStyles reads it; styles and strings come next
    // because readSheet needs both.
    reader.readTheme(themePart);
    reader.readStyles(stylesPart);
    reader.readStrings(stringsPart);

    const Element root = package.partXml(main);
    if (const Element* pr = root.child("x:workbookPr"))
        book.date1904 = xml::onOff(pr, false, "date1904") && pr->has("date1904");
    if (const Element* share = root.child("x:fileSharing"))
        book.writeReserved = share->has("reservationPassword") || share->has("hashValue");
    if (const Element* views = root.child("x:bookViews"))
        if (const Element* v = views->child("x:workbookView"))
            book.activeSheet = int(std::max<long long>(0, v->attrInt("activeTab").value_or(0)));
    if (const Element* sheets = root.child("x:sheets")) {
        for (const Element& s : sheets->children) {
            if (s.name != "x:sheet") continue;
            const std::string* id = s.attribute("r:id");
            const Relationship* rel = id ? package.relationship(main, *id) : nullptr;
            Sheet sheet;
            sheet.name = toUtf16(s.attr("name"));
            sheet.hidden = s.attr("state") == "hidden" || s.attr("state") == "veryHidden";
            // Only an internal relationship to an existing part gives the sheet a part; otherwise
            // `part` stays empty and the sheet is not read below.
            if (rel && !rel->external && package.hasPart(rel->target)) {
                sheet.part = rel->target;
                sheet.isChart = rel->type == "chartsheet";
            }
            book.sheets.push_back(std::move(sheet));
        }
    }
    // Reached also when x:sheets is missing, so a workbook with no sheet list is refused.
    if (book.sheets.empty())
        throw PackageError(PackageError::Kind::Damaged, "The workbook has no sheets");
    // An activeTab past the last sheet falls back to the first sheet; negatives were already
    // raised to 0.
    if (size_t(book.activeSheet) >= book.sheets.size())
        book.activeSheet = 0;
    if (const Element* names = root.child("x:definedNames"))
        for (const Element& n : names->children) {
            if (n.name != "x:definedName") continue;
            DefinedName d;
            d.name = toUtf16(n.attr("name"));
            d.refersTo = toUtf16(n.text);
            // The leading "=" is dropped, so "=Sheet1!$A$1" is kept as "Sheet1!$A$1".
            if (!d.refersTo.empty() && d.refersTo.front() == u'=') d.refersTo.erase(0, 1);
            // A localSheetId that does not name a listed sheet leaves the name global.
            if (auto local = n.attrInt("localSheetId"); local && *local >= 0 && size_t(*local) < book.sheets.size())
                d.localSheet = int(*local);
            d.hidden = xml::onOff(&n, false, "hidden") && n.has("hidden");
            book.names.push_back(std::move(d));
        }
    // Every sheet is read only after the defined names and the whole sheet list are known.
    for (Sheet& sheet : book.sheets)
        if (!sheet.part.empty() && !sheet.isChart)
            reader.readSheet(sheet);
    // `book` is a reference into the Reader, so the move is what keeps it from being copied on
    // return.
    return std::move(book);
}

// The text a cell shows: numbers and text go through the style's number format (numbers with the
// workbook's date system), while booleans and errors ignore the format.
std::u16string displayText(const Workbook& book, const Cell& cell)
{
    const CellStyle& style = book.styleOf(cell);
    switch (cell.type) {
    case Cell::Type::Empty: return {};
    case Cell::Type::Number: return formatNumber(cell.number, style.numberFormat, book.date1904);
    case Cell::Type::Text: return formatText(cell.text, style.numberFormat);
    // Any non-zero value shows as TRUE.
    case Cell::Type::Boolean: return cell.number != 0 ? u"TRUE" : u"FALSE";
    case Cell::Type::Error: return cell.text;
    }
    return {};
}

} // namespace corvane::office::excel
