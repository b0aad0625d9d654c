/*
 * Converts a presentation package into the Presentation model: slide size, default text style and
 * comment authors, then each slide's shapes, text, background, footers and comments. A Reader
 * built for one call caches parsed parts, themes, masters and layouts by part name. It hands out
 * raw pointers into those caches, so placeholders, contexts and drawings must stay in place until
 * reading ends. Colours are resolved through the master's colour map and theme, then adjusted in
 * HSL by lumMod, lumOff, tint and shade. Placeholder shapes inherit position and text styles from
 * the matching layout placeholder, then from the master's, and text styles are layered from the
 * presentation default up to the run.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "outside/office/package/PartNames.h"
#include "outside/office/powerpoint/model/Presentation.h"
#include "platform/text/Utf16.h"

namespace corvane::office::powerpoint {

namespace {

using platform::toUtf16;
using xml::Element;

// Swaps the outer bytes of a 0xRRGGBB value into the layout Color uses here, with red in the low
// byte (toHsl reads red from bits 0-7): fromRgb(0x112233) gives 0x332211.
Color fromRgb(uint32_t rgb)
{
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Parses hexadecimal digits of either case, so "1A" gives 26. Every character shifts the total by
// four bits, so a character that is not a hex digit counts as a zero digit. With more than eight
// characters only the last eight remain in the 32 bits, and an empty string gives 0.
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

// Reads a length attribute and divides it by kEmuPerPoint to give points. The fallback is returned
// when the attribute is absent or unparsable, infinite, NaN, or of magnitude 1e12 or more, which
// keeps later geometry finite.
double emu(const Element& e, const char* name, double fallback = 0)
{
    const auto v = e.attrReal(name);
    return v && std::isfinite(*v) && std::fabs(*v) < 1e12 ? *v / kEmuPerPoint : fallback;
}

// Hue, saturation and lightness, each in 0..1 as toHsl produces them; hue is a fraction of a full
// turn rather than degrees.
struct Hsl {
    double h, s, l;
};

// Converts a Color to HSL. Lightness is the mean of the largest and smallest channel, and with
// equal channels saturation and hue stay 0. Pure red (r=1, g=0, b=0) gives l=0.5, s=1/(1+0)=1 and
// h=0.
Hsl toHsl(Color c)
{
    const double r = (c & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0, b = ((c >> 16) & 0xFF) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl out{0, 0, (mx + mn) / 2};
    if (mx != mn) {
        const double d = mx - mn;
        out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        // Hue sector comes from whichever channel is largest. The +6 keeps hue non-negative when
        // red is largest and green is below blue, and the division by 6 maps the six sectors into
        // 0..1.
        if (mx == r) out.h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g) out.h = (b - r) / d + 2;
        else out.h = (r - g) / d + 4;
        out.h /= 6;
    }
    return out;
}

// Inverse of toHsl. Lightness is clamped first because colour modifiers can push it outside 0..1,
// while hue and saturation are used as given. Round trip for red: h=0, s=1, l=0.5 gives q=1 and
// p=0, then r=hue(0,1,1/3)=1, g=hue(0,1,0)=0, and b=hue(0,1,-1/3 wrapped to 2/3)=0.
Color fromHsl(Hsl x)
{
    // Piecewise-linear channel value for position t on the hue circle, after wrapping t back into
    // 0..1 once; p and q are the channel's low and high values.
    auto hue = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    double r, g, b;
    x.l = std::clamp(x.l, 0.0, 1.0);
    if (x.s == 0) {
        r = g = b = x.l;
    } else {
        const double q = x.l < 0.5 ? x.l * (1 + x.s) : x.l + x.s - x.l * x.s, p = 2 * x.l - q;
        r = hue(p, q, x.h + 1.0 / 3);
        g = hue(p, q, x.h);
        b = hue(p, q, x.h - 1.0 / 3);
    }
    // Rounds each channel to the nearest of 0..255 and clamps it, so a slightly out-of-range value
    // still yields a valid byte.
    auto byte = [](double v) { return uint32_t(std::clamp(std::lround(v * 255), 0L, 255L)); };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

// Colours and the major and minor Latin faces of one theme part; the face defaults stay when the
// theme names none.
struct Theme {
    std::map<std::string, Color> colors; // dk1, lt1, dk2, lt2, accent1..6, hlink, folHlink
    std::u16string major = u"Calibri Light", minor = u"Calibri";
};

// What shapes of one slide, layout or master resolve against.
struct Context {
    // Not owned. Points at an entry of Reader::themes, which stays put because std::map does not
    // move its nodes.
    const Theme* theme = nullptr;
    std::map<std::string, std::string> colorMap; // bg1 -> lt1, tx1 -> dk1, ...
};

// Resolves the first recognised colour child of holder (srgbClr, sysClr, schemeClr, prstClr or
// scrgbClr), then applies its lumMod, lumOff, tint and shade children in document order. Other
// children are skipped. Returns nothing for a null holder, for a holder without such a child, and
// for phClr when no placeholderColor is passed.
std::optional<Color> colorOf(const Element* holder, const Context& ctx, std::optional<Color> placeholderColor = {})
{
    if (!holder) return std::nullopt;
    for (const Element& c : holder->children) {
        std::optional<Color> base;
        if (c.name == "a:srgbClr") {
            base = fromRgb(hexValue(c.attr("val")));
        } else if (c.name == "a:sysClr") {
            // lastClr holds the resolved system colour. Without it, "window" falls back to white
            // and any other system colour falls back to black.
            base = fromRgb(hexValue(c.attr("lastClr", c.attr("val") == "window" ? "FFFFFF" : "000000")));
        } else if (c.name == "a:schemeClr") {
            std::string key(c.attr("val"));
            if (key == "phClr") {
                base = placeholderColor;
            } else {
                // Scheme keys such as bg1 or tx1 are first translated by the master's colour map,
                // for example bg1 to lt1, and only then looked up in the theme.
                if (auto it = ctx.colorMap.find(key); it != ctx.colorMap.end()) key = it->second;
                if (ctx.theme)
                    if (auto it = ctx.theme->colors.find(key); it != ctx.theme->colors.end()) base = it->second;
                // Without a theme entry, lt1 and bg1 resolve to white and anything else resolves
                // to black.
                if (!base) base = key == "lt1" || key == "bg1" ? 0xFFFFFF : 0;
            }
        } else if (c.name == "a:prstClr") {
            // Only these names are known; any other preset name resolves to black.
            static const std::map<std::string_view, uint32_t> named = {
                {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000}, {"green", 0x008000}, {"blue", 0x0000FF},
                {"yellow", 0xFFFF00}, {"gray", 0x808080}, {"orange", 0xFFA500}};
            auto it = named.find(c.attr("val"));
            base = fromRgb(it == named.end() ? 0 : it->second);
        } else if (c.name == "a:scrgbClr") {
            // Channels are in hundred-thousandths, clamped to 0..1 and truncated after scaling:
            // r="50000" gives 0.5*255 = 127.5, stored as 127.
            auto part = [&](const char* n) { return uint32_t(std::clamp(c.attrReal(n).value_or(0) / 100000.0, 0.0, 1.0) * 255); };
            base = part("r") | part("g") << 8 | part("b") << 16;
        } else {
            continue;
        }
        // A phClr without a placeholder colour ends the search here instead of trying later
        // siblings.
        if (!base) return std::nullopt;
        Color out = *base;
        for (const Element& m : c.children) {
            // Modifier values are in hundred-thousandths, and a missing val reads as 0. Each
            // modifier converts to HSL and back, so rounding happens after every step.
            const double v = m.attrReal("val").value_or(0) / 100000.0;
            Hsl h = toHsl(out);
            // lumMod 75000 turns lightness 0.8 into 0.6, and tint 40000 turns 0.5 into 0.5*0.4+0.6
            // = 0.8. lumOff adds its fraction. Hue and saturation are left untouched, and
            // unrecognised modifiers are ignored.
            if (m.name == "a:lumMod") h.l *= v;
            else if (m.name == "a:lumOff") h.l += v;
            else if (m.name == "a:tint") h.l = h.l * v + (1 - v);
            else if (m.name == "a:shade") h.l *= v;
            else continue;
            out = fromHsl(h);
        }
        return out;
    }
    return std::nullopt;
}

// The paragraph-level style elements (a:lvl1pPr ...) that apply to a text, most specific first.
using StyleChain = std::vector<const Element*>;

// Maps a zero-based outline level to its style element name, so level 0 looks up a:lvl1pPr.
// Returns null when the list is null or lacks that level.
const Element* levelOf(const Element* list, int level)
{
    if (!list) return nullptr;
    const std::string name = "a:lvl" + std::to_string(level + 1) + "pPr";
    return list->child(name);
}

// A placeholder of a layout or master, kept for inheritance.
struct Placeholder {
    // Raw type attribute; it is empty when the placeholder has none, which match treats as body.
    std::string type;
    // Value of idx, or -1 when the attribute is absent.
    int index = -1;
    // Points into an Element owned by Reader::parts, so it stays valid for the Reader's lifetime.
    const Element* shape = nullptr; // p:sp
    // Context of the layout or master the placeholder came from.
    const Context* context = nullptr;
};

// Holds all parse state for one readPresentation call. The parts, themes, masters and layouts maps
// are caches keyed by part name, so a layout shared by many slides is parsed and drawn once.
struct Reader {
    explicit Reader(const Package& p) : package(p) {}
    // Not owned; it must outlive the Reader.
    const Package& package;
    // The result being built; readPresentation moves it out at the end.
    Presentation out;
    std::map<std::string, Element> parts; // kept so inherited elements stay alive
    // Themes keyed by part name. The empty name holds the built-in theme, used when a master has
    // no theme relationship.
    std::map<std::string, Theme> themes;
    // Only the empty key is used here, as the context of a layout without a master; its theme
    // stays null.
    std::map<std::string, Context> contexts;
    // Copy of the presentation's p:defaultTextStyle, used as the most general text style list. It
    // is empty when the presentation has none.
    Element defaultStyle;

    // Parses a part on first request and caches it. The returned reference stays valid across
    // later insertions because std::map nodes are stable, which lets Placeholder and Context keep
    // raw pointers into these elements.
    const Element& part(const std::string& name)
    {
        auto it = parts.find(name);
        if (it == parts.end())
            it = parts.emplace(name, package.partXml(name)).first;
        return it->second;
    }

    // Returns the cached theme for a part name, building it on first use. Built-in colours are set
    // first, so a scheme that omits an entry still resolves. Each child of a:clrScheme, such as
    // a:accent1, then overrides the entry named by its local name. A missing or empty part name
    // yields only the built-in values.
    const Theme& theme(const std::string& name)
    {
        auto it = themes.find(name);
        if (it != themes.end()) return it->second;
        Theme t;
        t.colors = {{"dk1", 0x000000}, {"lt1", 0xFFFFFF}, {"dk2", fromRgb(0x44546A)}, {"lt2", fromRgb(0xE7E6E6)},
                    {"accent1", fromRgb(0x4472C4)}, {"accent2", fromRgb(0xED7D31)}, {"accent3", fromRgb(0xA5A5A5)},
                    {"accent4", fromRgb(0xFFC000)}, {"accent5", fromRgb(0x5B9BD5)}, {"accent6", fromRgb(0x70AD47)},
                    {"hlink", fromRgb(0x0563C1)}, {"folHlink", fromRgb(0x954F72)}};
        if (!name.empty() && package.hasPart(name)) {
            const Element& root = part(name);
            if (const Element* scheme = root.find("a:clrScheme"))
                for (const Element& c : scheme->children) {
                    // Scheme entries are resolved without a colour map or theme, so only literal
                    // colours give a value here.
                    Context none;
                    if (auto color = colorOf(&c, none)) t.colors[std::string(c.localName())] = *color;
                }
            if (const Element* fonts = root.find("a:fontScheme")) {
                if (const Element* major = fonts->child("a:majorFont"))
                    if (auto* f = major->childAttr("a:latin", "typeface"); f && !f->empty()) t.major = toUtf16(*f);
                if (const Element* minor = fonts->child("a:minorFont"))
                    if (auto* f = minor->childAttr("a:latin", "typeface"); f && !f->empty()) t.minor = toUtf16(*f);
            }
        }
        // The entry is cached even when the part was absent, so later lookups return the same
        // object.
        return themes.emplace(name, std::move(t)).first->second;
    }

    // Applies the character properties of `e` (a:rPr, a:defRPr, a:endParaRPr) over `style`.
    void applyRun(const Element* e, RunStyle& style, const Context& ctx) const
    {
        if (!e) return;
        // sz is in hundredths of a point, and only 1 to 4000 points are accepted: sz="1800" sets
        // 18, while sz="50" is ignored.
        if (auto sz = e->attrReal("sz"); sz && *sz >= 100 && *sz <= 400000) style.size = *sz / 100;
        if (e->has("b")) style.bold = xml::onOff(e, false, "b");
        if (e->has("i")) style.italic = xml::onOff(e, false, "i");
        // Any underline kind other than none counts as underlined; strike works the same way for
        // anything except noStrike.
        if (e->has("u")) style.underline = e->attr("u") != "none";
        if (e->has("strike")) style.strike = e->attr("strike") != "noStrike";
        // baseline is in hundred-thousandths: 30000 gives a raise of 0.3 and -25000 a drop of
        // 0.25.
        if (auto baseline = e->attrReal("baseline")) style.baselineShift = *baseline / 100000.0;
        if (const Element* fill = e->child("a:solidFill"))
            if (auto c = colorOf(fill, ctx)) style.color = *c;
        if (const Element* latin = e->child("a:latin")) {
            const std::string_view face = latin->attr("typeface");
            // +mj-lt and +mn-lt refer to the theme's major and minor faces; without a theme, the
            // same defaults as Theme are used.
            if (face == "+mj-lt") style.face = ctx.theme ? ctx.theme->major : u"Calibri Light";
            else if (face == "+mn-lt") style.face = ctx.theme ? ctx.theme->minor : u"Calibri";
            else if (!face.empty()) style.face = toUtf16(face);
        }
    }

    // Applies one paragraph-property element over p. Only attributes and children present in e
    // change p, which lets readText call it for each inherited level and then for the paragraph's
    // own a:pPr, most general first. Unrecognised algn values leave the alignment unchanged.
    void applyParagraph(const Element* e, Paragraph& p, const Context& ctx) const
    {
        if (!e) return;
        const std::string_view algn = e->attr("algn");
        if (algn == "ctr") p.align = Paragraph::Align::Center;
        else if (algn == "r") p.align = Paragraph::Align::Right;
        else if (algn == "just" || algn == "dist") p.align = Paragraph::Align::Justify;
        else if (algn == "l") p.align = Paragraph::Align::Left;
        if (e->has("marL")) p.marginLeft = emu(*e, "marL");
        if (e->has("indent")) p.indent = emu(*e, "indent");
        // Reads one spacing child. A point value (hundredths of a point) goes to points, and for
        // line spacing also to lineSpacingPoints. A percentage sets the line multiple for line
        // spacing and clears any earlier point value. For space before and after, a percentage
        // becomes points relative to a 12 pt line: spcBef with spcPct 50000 gives 6 pt, and lnSpc
        // with spcPct 150000 gives a multiple of 1.5.
        auto spacing = [&](const char* name, double& points, std::optional<double>* lines) {
            const Element* s = e->child(name);
            if (!s) return;
            if (const Element* pts = s->child("a:spcPts")) {
                points = pts->attrReal("val").value_or(0) / 100;
                if (lines) *lines = points;
            } else if (const Element* pct = s->child("a:spcPct")) {
                const double v = pct->attrReal("val").value_or(100000) / 100000.0;
                if (lines) {
                    p.lineSpacing = v;
                    lines->reset();
                } else {
                    points = v * 12; // a share of a line of the default size
                }
            }
        };
        // Line spacing keeps its value in p.lineSpacing or p.lineSpacingPoints, so the points
        // output of the helper is discarded here.
        double ignored = 0;
        spacing("a:lnSpc", ignored, &p.lineSpacingPoints);
        spacing("a:spcBef", p.spaceBefore, nullptr);
        spacing("a:spcAft", p.spaceAfter, nullptr);
        // buNone removes any inherited bullet, a buChar without char falls back to U+2022, and
        // auto-numbering is marked only with '#'.
        if (e->child("a:buNone")) {
            p.bullet.clear();
        } else if (const Element* ch = e->child("a:buChar")) {
            p.bullet = toUtf16(ch->attr("char", "\u2022"));
        } else if (e->child("a:buAutoNum")) {
            p.bullet = u"#";
        }
        // bulletColored records that an explicit bullet colour was given, so readText does not
        // replace it with the text colour; buClrTx switches back to following the text.
        if (const Element* clr = e->child("a:buClr")) {
            if (auto c = colorOf(clr, ctx)) {
                p.bulletStyle.color = *c;
                p.bulletColored = true;
            }
        } else if (e->child("a:buClrTx")) {
            p.bulletColored = false;
        }
        // Bullet size is a multiple of the text size, clamped to 0.25..4; buSzTx resets it to the
        // text size.
        if (const Element* size = e->child("a:buSzPct"))
            p.bulletScale = std::clamp(size->attrReal("val").value_or(100000) / 100000.0, 0.25, 4.0);
        else if (e->child("a:buSzTx"))
            p.bulletScale = 1;
        if (const Element* font = e->child("a:buFont")) {
            const std::string_view face = font->attr("typeface");
            // Theme font references such as +mj-lt are not resolved for bullets and leave the face
            // unchanged.
            if (!face.empty() && face[0] != '+') p.bulletStyle.face = toUtf16(face);
        }
        // Bullets of the symbol faces, which are not installed here, as the characters they show.
        if (p.bullet.size() == 1 && (p.bulletStyle.face == u"Wingdings" || p.bulletStyle.face == u"Symbol")) {
            static const std::map<char16_t, char16_t> wingdings = {
                {u'l', u'\u25CF'}, {u'n', u'\u25A0'}, {u'q', u'\u2751'}, {u'v', u'\u2756'}, {u'u', u'\u25C6'},
                {u'\u00A7', u'\u25AA'}, {u'\u00D8', u'\u27A2'}, {u'\u00FC', u'\u2714'}, {u'\u00A8', u'\u25FB'},
                {u'o', u'\u25A1'}, {u'p', u'\u25A1'}, {u'\u00E0', u'\u2192'}, {u'\u00E8', u'\u2794'}};
            static const std::map<char16_t, char16_t> symbol = {{u'\u00B7', u'\u2022'}, {u'\u00A8', u'\u2666'}, {u'\u00AE', u'\u2192'}};
            // A single bullet character in these faces is looked up in the table for its face, and
            // one not listed becomes U+2022. The face is then switched so the mapped character can
            // be drawn.
            const auto& table = p.bulletStyle.face == u"Wingdings" ? wingdings : symbol;
            if (auto it = table.find(p.bullet[0]); it != table.end()) p.bullet = std::u16string(1, it->second);
            else p.bullet = u"\u2022";
            p.bulletStyle.face = u"DejaVu Sans";
        }
    }

    // Interprets a hyperlink element of sourcePart. Show-jump actions come first, then slide
    // jumps, then external relationships, then any remaining action or relationship as Other. A
    // null link, or one with neither action nor relationship, yields a default Action.
    Action actionOf(const Element* link, const std::string& sourcePart) const
    {
        Action a;
        if (!link) return a;
        const std::string_view action = link->attr("action");
        const std::string* id = link->attribute("r:id");
        const Relationship* rel = id && !id->empty() ? package.relationship(sourcePart, *id) : nullptr;
        if (action.starts_with("ppaction://hlinkshowjump")) {
            const std::string_view jump = action.substr(action.find("jump=") == std::string_view::npos ? action.size() : action.find("jump=") + 5);
            a.kind = jump == "nextslide"       ? Action::Kind::NextSlide
                     : jump == "previousslide" ? Action::Kind::PreviousSlide
                     : jump == "firstslide"    ? Action::Kind::FirstSlide
                     : jump == "lastslide"     ? Action::Kind::LastSlide
                                               : Action::Kind::Other;
            return a;
        }
        if (action.starts_with("ppaction://hlinksldjump") || (rel && rel->type == "slide")) {
            a.kind = Action::Kind::Slide;
            // slideIndex is the 1-based position in slideParts, which readPresentation fills
            // before any slide is read. If no part matches, it keeps Action's default.
            if (rel && !rel->external)
                for (size_t i = 0; i < slideParts.size(); ++i)
                    if (samePartName(slideParts[i], rel->target)) a.slideIndex = int(i + 1);
            return a;
        }
        if (rel && rel->external) {
            a.kind = Action::Kind::Address;
            std::u16string target = toUtf16(rel->target);
            // A fragment after '#' is split off: target "x#y" gives address "x" and subAddress
            // "y".
            if (const size_t hash = target.find(u'#'); hash != std::u16string::npos) {
                a.subAddress = target.substr(hash + 1);
                target.resize(hash);
            }
            a.address = target;
            return a;
        }
        // An unrecognised action, or an internal relationship that is not a slide, is still
        // reported as Other, with the relationship target as address when there is one.
        if (!action.empty() || rel) {
            a.kind = Action::Kind::Other;
            if (rel) a.address = toUtf16(rel->target);
        }
        return a;
    }

    // Finds the placeholder of `list` that a shape's placeholder (type, index) inherits from.
    static const Placeholder* match(const std::vector<Placeholder>& list, const std::string& type, int index)
    {
        // Types are compared after normalising: ctrTitle counts as title, while subTitle, obj and
        // an empty type count as body, so a slide's subTitle finds a layout's body placeholder.
        auto sameType = [](const std::string& a, const std::string& b) {
            auto norm = [](const std::string& t) {
                if (t == "ctrTitle") return std::string("title");
                if (t == "subTitle" || t == "obj" || t.empty()) return std::string("body");
                return t;
            };
            return norm(a) == norm(b);
        };
        // With an index, the first placeholder with the same idx wins if either type is empty or
        // the types normalise alike; a shape (body, 1) matches a layout entry (obj, 1). Otherwise
        // the first placeholder of a compatible type is taken, whatever its index, and null is
        // returned when neither pass finds one.
        if (index >= 0)
            for (const Placeholder& p : list)
                if (p.index == index && (type.empty() || sameType(p.type, type) || p.type.empty())) return &p;
        for (const Placeholder& p : list)
            if (sameType(p.type, type)) return &p;
        return nullptr;
    }

    // Collects the placeholders among the direct p:sp children of p:spTree, in document order, so
    // shapes inside groups are not included. ctx is stored with each entry and must outlive the
    // list.
    static std::vector<Placeholder> placeholdersOf(const Element& root, const Context* ctx)
    {
        std::vector<Placeholder> list;
        const Element* tree = root.find("p:spTree");
        if (!tree) return list;
        for (const Element& sp : tree->children) {
            const Element* ph = sp.find("p:ph");
            if (sp.name != "p:sp" || !ph) continue;
            list.push_back({std::string(ph->attr("type")), int(ph->attrInt("idx").value_or(-1)), &sp, ctx});
        }
        return list;
    }

    // The master's text style for a placeholder type.
    static const Element* masterStyle(const Element& master, const std::string& type)
    {
        // Picks the master text style for a placeholder type. Title types use titleStyle,
        // body-like types use bodyStyle, and every other type, including "other", uses otherStyle.
        // Returns null when the master has no p:txStyles.
        const Element* styles = master.child("p:txStyles");
        if (!styles) return nullptr;
        if (type == "title" || type == "ctrTitle") return styles->child("p:titleStyle");
        if (type == "body" || type == "subTitle" || type == "obj" || type.empty()) return styles->child("p:bodyStyle");
        return styles->child("p:otherStyle");
    }

    // What readShape inherits from: the master element for text styles, and the placeholder lists
    // of the layout and the master. An all-null value, as used for group members, turns
    // inheritance off.
    struct Inheritance {
        const Element* master = nullptr;
        const std::vector<Placeholder>* layoutPlaceholders = nullptr;
        const std::vector<Placeholder>* masterPlaceholders = nullptr;
    };

    // Builds a TextBody from a:txBody. lists holds inherited list styles most specific first, and
    // bodies holds inherited a:bodyPr elements most general first. base is the starting run style,
    // and styleColor is a shape-style colour that overrides inherited text colours but not
    // paragraph or run settings.
    TextBody readText(const Element& txBody, const std::vector<const Element*>& lists, const std::vector<const Element*>& bodies,
                      const Context& ctx, const std::string& sourcePart, RunStyle base,
                      std::optional<Color> styleColor = std::nullopt) const
    {
        TextBody body;
        // Body properties: the most general first, each later one overriding.
        std::vector<const Element*> bodyPrs = bodies;
        bodyPrs.push_back(txBody.child("a:bodyPr"));
        // Later body properties override earlier ones attribute by attribute; null entries from
        // placeholders without a:bodyPr are skipped.
        for (const Element* b : bodyPrs) {
            if (!b) continue;
            if (b->has("lIns")) body.insetLeft = emu(*b, "lIns");
            if (b->has("tIns")) body.insetTop = emu(*b, "tIns");
            if (b->has("rIns")) body.insetRight = emu(*b, "rIns");
            if (b->has("bIns")) body.insetBottom = emu(*b, "bIns");
            const std::string_view anchor = b->attr("anchor");
            if (anchor == "ctr") body.anchor = TextBody::Anchor::Middle;
            else if (anchor == "b") body.anchor = TextBody::Anchor::Bottom;
            else if (anchor == "t") body.anchor = TextBody::Anchor::Top;
            if (b->has("wrap")) body.wrap = b->attr("wrap") != "none";
            if (const Element* fit = b->child("a:normAutofit")) {
                // Autofit values are in hundred-thousandths, so fontScale 62500 gives 0.625; a
                // missing fontScale means no scaling.
                body.fontScale = fit->attrReal("fontScale").value_or(100000) / 100000.0;
                body.spacingReduction = fit->attrReal("lnSpcReduction").value_or(0) / 100000.0;
            }
        }
        std::vector<const Element*> chain = lists;
        // The shape's own list style is the most specific one, so it goes in front.
        if (const Element* own = txBody.child("a:lstStyle")) chain.insert(chain.begin(), own);
        for (const Element& pe : txBody.children) {
            if (pe.name != "a:p") continue;
            Paragraph p;
            const Element* pPr = pe.child("a:pPr");
            // lvl is clamped to 0..8, so levelOf only ever asks for a:lvl1pPr through a:lvl9pPr.
            p.level = pPr ? int(std::clamp<long long>(pPr->attrInt("lvl").value_or(0), 0, 8)) : 0;
            // Styles from the most general to the most specific.
            RunStyle style = base;
            // Walking the chain backwards applies the presentation default first and the shape's
            // own list style last, each level overriding the one before.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                const Element* level = levelOf(*it, p.level);
                applyParagraph(level, p, ctx);
                if (level) applyRun(level->child("a:defRPr"), style, ctx);
            }
            // The shape style's text colour comes after the inherited text styles.
            if (styleColor) style.color = *styleColor;
            // The paragraph's own properties go last, so they override every inherited level.
            applyParagraph(pPr, p, ctx);
            // The bullet takes face and size from the paragraph's run style. Its colour follows
            // the text unless an explicit a:buClr was seen.
            p.bulletStyle.face = style.face;
            p.bulletStyle.size = style.size;
            if (!p.bulletColored) p.bulletStyle.color = style.color;
            // The end-of-paragraph style starts from the paragraph style and takes a:endParaRPr
            // over it.
            p.endStyle = style;
            applyRun(pe.child("a:endParaRPr"), p.endStyle, ctx);
            // Only text runs, fields and line breaks become runs; other children such as a:pPr are
            // skipped by the continue below.
            for (const Element& r : pe.children) {
                TextRun run;
                run.style = style;
                if (r.name == "a:r" || r.name == "a:fld") {
                    const Element* rPr = r.child("a:rPr");
                    applyRun(rPr, run.style, ctx);
                    if (rPr) run.action = actionOf(rPr->child("a:hlinkClick"), sourcePart);
                    if (const Element* t = r.child("a:t")) run.text = toUtf16(t->text);
                    if (r.name == "a:fld") {
                        const std::string_view type = r.attr("type");
                        // slidenum becomes SlideNumber, any type starting with datetime becomes
                        // DateTime, and anything else becomes Other. The stored a:t text is kept
                        // in every case.
                        run.field = type == "slidenum" ? TextRun::Field::SlideNumber
                                    : type.starts_with("datetime") ? TextRun::Field::DateTime
                                                                   : TextRun::Field::Other;
                    }
                    if (run.action.kind == Action::Kind::Address || run.action.kind == Action::Kind::Slide) {
                        // Linked text takes the theme's link colour, and is underlined unless it
                        // says otherwise.
                        if (ctx.theme)
                            if (auto it = ctx.theme->colors.find("hlink"); it != ctx.theme->colors.end()) run.style.color = it->second;
                        // An explicit u attribute, even u="none", keeps the run's own setting.
                        if (!(rPr && rPr->has("u"))) run.style.underline = true;
                    }
                } else if (r.name == "a:br") {
                    applyRun(r.child("a:rPr"), run.style, ctx);
                    // A line break becomes a run whose text is a vertical tab. TextBody::text
                    // keeps it, and Slide::title turns it into a space.
                    run.text = u"\v";
                } else {
                    continue;
                }
                p.runs.push_back(std::move(run));
            }
            body.paragraphs.push_back(std::move(p));
        }
        return body;
    }

    // Part names of the slides in presentation order; actionOf maps slide links to 1-based
    // positions in this list.
    std::vector<std::string> slideParts;

    // Reads one shape element of sourcePart into a Shape, recursing for group members. Position,
    // fill, line and text come from the shape itself. A placeholder shape falls back to the
    // matching layout placeholder, then the master's, for its transform and text styles. Graphic
    // frames become tables or charts at the end.
    Shape readShape(const Element& e, const Context& ctx, const std::string& sourcePart, const Inheritance& inh)
    {
        Shape s;
        const Element* nv = nullptr;
        // If several non-visual property children exist, the last one is used.
        for (const Element& c : e.children)
            if (c.name == "p:nvSpPr" || c.name == "p:nvPicPr" || c.name == "p:nvGrpSpPr" || c.name == "p:nvGraphicFramePr" ||
                c.name == "p:nvCxnSpPr")
                nv = &c;
        if (nv) {
            if (const Element* c = nv->child("p:cNvPr")) {
                s.id = int(c->attrInt("id").value_or(0));
                s.name = toUtf16(c->attr("name"));
                // hidden, txBox and the flip flags count only when the attribute is present and
                // on.
                s.hidden = xml::onOff(c, false, "hidden") && c->has("hidden");
                s.action = actionOf(c->child("a:hlinkClick"), sourcePart);
            }
            if (const Element* c = nv->child("p:cNvSpPr")) s.isTextBox = xml::onOff(c, false, "txBox") && c->has("txBox");
            if (const Element* ph = nv->find("p:ph")) {
                s.placeholder = std::string(ph->attr("type"));
                // A placeholder without a type is stored as obj, which match and masterStyle then
                // treat as body.
                if (s.placeholder.empty()) s.placeholder = "obj";
                s.placeholderIndex = int(ph->attrInt("idx").value_or(-1));
            }
        }
        if (e.name == "p:pic") s.kind = Shape::Kind::Picture;
        else if (e.name == "p:grpSp") s.kind = Shape::Kind::Group;
        else if (e.name == "p:cxnSp") s.kind = Shape::Kind::Connector;
        else if (e.name == "p:graphicFrame") s.kind = Shape::Kind::Other;

        // Inherited placeholders: the layout's, then the master's.
        const Placeholder* fromLayout = nullptr;
        // The master placeholder is found by type only (index -1). It uses the layout
        // placeholder's type when that has one, because layout and master indices need not agree.
        const Placeholder* fromMaster = nullptr;
        if (!s.placeholder.empty()) {
            if (inh.layoutPlaceholders) fromLayout = match(*inh.layoutPlaceholders, s.placeholder, s.placeholderIndex);
            if (inh.masterPlaceholders)
                fromMaster = match(*inh.masterPlaceholders, fromLayout && !fromLayout->type.empty() ? fromLayout->type : s.placeholder, -1);
        }
        // Finds the a:xfrm of a shape: under p:spPr for shapes and pictures, under p:grpSpPr for
        // groups, or p:xfrm directly for graphic frames. Returns null when none is present.
        auto transformOf = [](const Element* holder) -> const Element* {
            if (!holder) return nullptr;
            for (const char* name : {"p:spPr", "p:grpSpPr", "p:xfrm"})
                if (const Element* sp = holder->child(name)) {
                    if (std::string_view(name) == "p:xfrm") return sp;
                    if (const Element* x = sp->child("a:xfrm")) return x;
                }
            return nullptr;
        };
        const Element* xfrm = transformOf(&e);
        // A placeholder without its own transform takes the layout's, or else the master's.
        if (!xfrm && fromLayout) xfrm = transformOf(fromLayout->shape);
        if (!xfrm && fromMaster) xfrm = transformOf(fromMaster->shape);
        if (xfrm) {
            if (const Element* off = xfrm->child("a:off")) {
                s.x = emu(*off, "x");
                s.y = emu(*off, "y");
            }
            if (const Element* ext = xfrm->child("a:ext")) {
                // Negative extents are clamped to zero.
                s.width = std::max(0.0, emu(*ext, "cx"));
                s.height = std::max(0.0, emu(*ext, "cy"));
            }
            // rot is in 60000ths of a degree, so rot="5400000" gives 90.
            s.rotation = xfrm->attrReal("rot").value_or(0) / 60000.0;
            s.flipH = xml::onOff(xfrm, false, "flipH") && xfrm->has("flipH");
            s.flipV = xml::onOff(xfrm, false, "flipV") && xfrm->has("flipV");
        }

        // Fill and line: the shape's own, else its style's references to the theme.
        const Element* spPr = e.child("p:spPr");
        const Element* style = e.child("p:style");
        bool fillSet = false, lineSet = false;
        if (spPr) {
            // noFill counts as set. It leaves s.fill empty and stops the style's fillRef below
            // from filling the shape.
            if (spPr->child("a:noFill")) fillSet = true;
            else if (const Element* f = spPr->child("a:solidFill")) { s.fill = colorOf(f, ctx); fillSet = true; }
            else if (const Element* g = spPr->child("a:gradFill")) {
                // A gradient is reduced to the colour of its first gradient stop.
                if (const Element* stop = g->find("a:gs")) s.fill = colorOf(stop, ctx);
                fillSet = true;
            }
            if (const Element* geom = spPr->child("a:prstGeom")) s.geometry = std::string(geom->attr("prst", "rect"));
            else if (spPr->child("a:custGeom")) s.geometry = "custom";
            if (const Element* ln = spPr->child("a:ln")) {
                if (ln->child("a:noFill")) { s.line.visible = false; lineSet = true; }
                else if (const Element* f = ln->child("a:solidFill")) {
                    s.line.visible = true;
                    if (auto c = colorOf(f, ctx)) s.line.color = *c;
                    lineSet = true;
                }
                if (ln->has("w")) s.line.width = emu(*ln, "w");
                if (const Element* dash = ln->child("a:prstDash")) {
                    const std::string_view d = dash->attr("val");
                    // Dash names collapse to four codes. solid is 0, and names containing both Dot
                    // and Dash (lgDashDot) are 3. Other names containing "ot" (sysDot) are 2, and
                    // the rest (dash, lgDash) are 1.
                    s.line.dash = d == "solid" ? 0 : d.find("Dot") != std::string_view::npos && d.find("Dash") != std::string_view::npos ? 3
                                  : d.find("ot") != std::string_view::npos ? 2 : 1;
                }
            }
        }
        if (style) {
            // A style reference with idx 0 means no fill or line, so only a positive idx applies;
            // the reference's own colour child gives the colour.
            if (!fillSet)
                if (const Element* ref = style->child("a:fillRef"); ref && ref->attrInt("idx").value_or(0) > 0)
                    s.fill = colorOf(ref, ctx);
            if (!lineSet)
                if (const Element* ref = style->child("a:lnRef"); ref && ref->attrInt("idx").value_or(0) > 0) {
                    s.line.visible = true;
                    if (auto c = colorOf(ref, ctx)) s.line.color = *c;
                }
        }
        // A connector with no line settings and no style is still drawn with the default line.
        if (s.kind == Shape::Kind::Connector && !lineSet && !style) s.line.visible = true;

        if (s.kind == Shape::Kind::Picture) {
            // The picture is recorded only as an internal part name reached through r:embed;
            // external images leave picturePart empty.
            if (const Element* blip = e.find("a:blip"))
                if (const std::string* id = blip->attribute("r:embed"))
                    if (const Relationship* rel = package.relationship(sourcePart, *id); rel && !rel->external)
                        s.picturePart = rel->target;
        }

        if (const Element* txBody = e.child("p:txBody")) {
            // Style lists are ordered most specific first: layout placeholder, master placeholder,
            // the master's text style for the placeholder type (otherStyle for a plain shape),
            // then the presentation default when it has a first level. Null entries are removed,
            // so readText never sees them.
            std::vector<const Element*> lists, bodies;
            if (fromLayout) if (const Element* l = fromLayout->shape->find("a:lstStyle")) lists.push_back(l);
            if (fromMaster) if (const Element* l = fromMaster->shape->find("a:lstStyle")) lists.push_back(l);
            if (!s.placeholder.empty() && inh.master) lists.push_back(masterStyle(*inh.master, s.placeholder));
            else if (inh.master) if (const Element* other = masterStyle(*inh.master, "other")) lists.push_back(other);
            lists.push_back(defaultStyle.child("a:lvl1pPr") ? &defaultStyle : nullptr);
            std::erase(lists, nullptr);
            // Body properties go the other way, master before layout, because readText applies
            // them most general first.
            if (fromMaster) bodies.push_back(fromMaster->shape->find("a:bodyPr"));
            if (fromLayout) bodies.push_back(fromLayout->shape->find("a:bodyPr"));
            RunStyle base;
            // Text starts in the theme's minor face. A shape style's fontRef gives the style text
            // colour, and with idx="major" it also switches to the major face.
            base.face = ctx.theme ? ctx.theme->minor : u"Calibri";
            std::optional<Color> styleColor;
            if (style)
                if (const Element* font = style->child("a:fontRef")) {
                    styleColor = colorOf(font, ctx);
                    if (font->attr("idx") == "major" && ctx.theme) base.face = ctx.theme->major;
                }
            s.text = readText(*txBody, lists, bodies, ctx, sourcePart, base, styleColor);
        }

        // Group members are read without inheritance, then mapped from the group's child space
        // into its parent's space.
        if (s.kind == Shape::Kind::Group) {
            // Children are in the group's own coordinates: chOff/chExt map onto off/ext.
            const Element* gx = transformOf(&e);
            // Without chOff and chExt, the child space is taken to equal the group's own box,
            // giving a scale of 1.
            double chX = 0, chY = 0, chW = s.width, chH = s.height;
            if (gx) {
                if (const Element* o = gx->child("a:chOff")) { chX = emu(*o, "x"); chY = emu(*o, "y"); }
                if (const Element* c = gx->child("a:chExt")) { chW = emu(*c, "cx"); chH = emu(*c, "cy"); }
            }
            // Example: a group at (100, 50) sized 200 x 100, with chOff (0, 0) and chExt 400 x
            // 200, scales by 0.5. A child at (40, 20) sized 80 x 40 therefore lands at (120, 60)
            // sized 40 x 20. A zero child extent leaves the scale at 1.
            const double sx = chW > 0 ? s.width / chW : 1, sy = chH > 0 ? s.height / chH : 1;
            for (const Element& c : e.children) {
                if (c.name != "p:sp" && c.name != "p:pic" && c.name != "p:grpSp" && c.name != "p:cxnSp" && c.name != "p:graphicFrame")
                    continue;
                Shape child = readShape(c, ctx, sourcePart, Inheritance{});
                std::function<void(Shape&)> place = [&](Shape& k) {
                    k.x = s.x + (k.x - chX) * sx;
                    k.y = s.y + (k.y - chY) * sy;
                    k.width *= sx;
                    k.height *= sy;
                };
                place(child);
                // Grandchildren were placed in the child group's space already; move them alike.
                std::function<void(Shape&)> moveKids = [&](Shape& k) {
                    for (Shape& g : k.children) {
                        place(g);
                        moveKids(g);
                    }
                };
                moveKids(child);
                s.children.push_back(std::move(child));
            }
        }

        // A graphic frame holding a:tbl becomes a table, one whose graphicData uri contains
        // "chart" is marked as a chart without data, and any other frame stays Other.
        if (e.name == "p:graphicFrame") {
            const Element* data = e.find("a:graphicData");
            const std::string_view uri = data ? data->attr("uri") : "";
            if (const Element* tbl = data ? data->child("a:tbl") : nullptr) {
                s.kind = Shape::Kind::Table;
                readTable(*tbl, s, ctx, sourcePart, inh);
            } else if (uri.find("chart") != std::string_view::npos) {
                s.kind = Shape::Kind::Chart;
            }
        }
        return s;
    }

    // Fills the table fields of s from a:tbl. Column widths come from a:tblGrid and row heights
    // from each a:tr. Cells are kept row by row, including merged ones, which only carry the
    // merged flag. A table with a style id gets fills derived from the theme's accent1, which
    // explicit cell fills then override.
    void readTable(const Element& tbl, Shape& s, const Context& ctx, const std::string& sourcePart, const Inheritance& inh)
    {
        if (const Element* grid = tbl.child("a:tblGrid"))
            for (const Element& c : grid->children)
                if (c.name == "a:gridCol") s.columnWidths.push_back(std::max(0.0, emu(c, "w")));
        const Element* props = tbl.child("a:tblPr");
        const bool styled = props && props->child("a:tableStyleId");
        const bool firstRow = props && xml::onOff(props, false, "firstRow") && props->has("firstRow");
        const bool banded = props && xml::onOff(props, false, "bandRow") && props->has("bandRow");
        // Fallback accent1 when the theme has none; as with every Color here, red is in the low
        // byte.
        Color accent = 0x4472C4;
        if (ctx.theme)
            if (auto it = ctx.theme->colors.find("accent1"); it != ctx.theme->colors.end()) accent = it->second;
        int r = 0;
        for (const Element& tr : tbl.children) {
            if (tr.name != "a:tr") continue;
            s.rowHeights.push_back(std::max(0.0, emu(tr, "h")));
            std::vector<TableCell> row;
            for (const Element& tc : tr.children) {
                if (tc.name != "a:tc") continue;
                TableCell cell;
                // Spans are clamped to 1..1000, so a bad value cannot produce a zero or huge span.
                cell.gridSpan = int(std::clamp<long long>(tc.attrInt("gridSpan").value_or(1), 1, 1000));
                cell.rowSpan = int(std::clamp<long long>(tc.attrInt("rowSpan").value_or(1), 1, 1000));
                cell.merged = (xml::onOff(&tc, false, "hMerge") && tc.has("hMerge")) || (xml::onOff(&tc, false, "vMerge") && tc.has("vMerge"));
                RunStyle base;
                base.face = ctx.theme ? ctx.theme->minor : u"Calibri";
                // With a style and firstRow, row 0 is filled with the accent and uses white bold
                // text.
                if (styled && firstRow && r == 0) {
                    cell.fill = accent;
                    base.color = 0xFFFFFF;
                    base.bold = true;
                } else if (styled) {
                    // Other rows of a styled table get the accent lightened toward white:
                    // lightness l becomes l+(1-l)*0.8, or l+(1-l)*0.6 on banded rows. For l=0.5
                    // that gives 0.9, or 0.8 when banded. Banded rows are the odd rows when there
                    // is a header and the even rows when there is not, so banding starts right
                    // after the header.
                    Hsl h = toHsl(accent);
                    h.l = h.l + (1 - h.l) * ((banded && (r % 2 == (firstRow ? 1 : 0))) ? 0.6 : 0.8);
                    cell.fill = fromHsl(h);
                }
                if (const Element* tcPr = tc.child("a:tcPr")) {
                    // An explicit cell fill or noFill overrides the table style.
                    if (tcPr->child("a:noFill")) cell.fill.reset();
                    else if (const Element* f = tcPr->child("a:solidFill")) cell.fill = colorOf(f, ctx);
                }
                if (const Element* body = tc.child("a:txBody")) {
                    // Cell text inherits only the presentation default style, not the master's
                    // text styles.
                    cell.text = readText(*body, {defaultStyle.child("a:lvl1pPr") ? &defaultStyle : nullptr}, {}, ctx, sourcePart, base);
                    // Default cell margins in points, replaced below by any marL, marR, marT or
                    // marB on a:tcPr.
                    cell.text.insetLeft = cell.text.insetRight = 7.2;
                    cell.text.insetTop = cell.text.insetBottom = 3.6;
                    if (const Element* tcPr = tc.child("a:tcPr")) {
                        if (tcPr->has("marL")) cell.text.insetLeft = emu(*tcPr, "marL");
                        if (tcPr->has("marR")) cell.text.insetRight = emu(*tcPr, "marR");
                        if (tcPr->has("marT")) cell.text.insetTop = emu(*tcPr, "marT");
                        if (tcPr->has("marB")) cell.text.insetBottom = emu(*tcPr, "marB");
                        if (tcPr->attr("anchor") == "ctr") cell.text.anchor = TextBody::Anchor::Middle;
                        else if (tcPr->attr("anchor") == "b") cell.text.anchor = TextBody::Anchor::Bottom;
                    }
                }
                row.push_back(std::move(cell));
            }
            s.table.push_back(std::move(row));
            // r counts only a:tr elements, so header and band decisions ignore the other children
            // of a:tbl.
            ++r;
        }
        (void)inh;
    }

    // Reads the top-level shapes of a part's p:spTree in document order and skips other children.
    // Returns an empty list when there is no shape tree.
    std::vector<Shape> readTree(const Element& root, const Context& ctx, const std::string& sourcePart, const Inheritance& inh)
    {
        std::vector<Shape> shapes;
        const Element* tree = root.find("p:spTree");
        if (!tree) return shapes;
        for (const Element& c : tree->children)
            if (c.name == "p:sp" || c.name == "p:pic" || c.name == "p:grpSp" || c.name == "p:cxnSp" || c.name == "p:graphicFrame")
                shapes.push_back(readShape(c, ctx, sourcePart, inh));
        return shapes;
    }

    // Reads an explicit p:bg. A solid fill, the first gradient stop or an internal picture part
    // fills in b, and a p:bgRef resolves its colour child. Without p:bg the result is empty, which
    // readSlide treats as inherit.
    Background backgroundOf(const Element& root, const Context& ctx, const std::string& sourcePart) const
    {
        Background b;
        const Element* bg = root.find("p:bg");
        if (!bg) return b;
        if (const Element* pr = bg->child("p:bgPr")) {
            if (const Element* f = pr->child("a:solidFill")) b.color = colorOf(f, ctx);
            else if (const Element* g = pr->child("a:gradFill")) {
                if (const Element* stop = g->find("a:gs")) b.color = colorOf(stop, ctx);
            } else if (const Element* blip = pr->find("a:blip")) {
                if (const std::string* id = blip->attribute("r:embed"))
                    if (const Relationship* rel = package.relationship(sourcePart, *id); rel && !rel->external)
                        b.picturePart = rel->target;
            }
        } else if (const Element* ref = bg->child("p:bgRef")) {
            b.color = colorOf(ref, ctx);
        }
        return b;
    }

    // Builds the colour context of a master. The theme comes through the master's theme
    // relationship, or is the built-in theme if there is none. The colour map starts from the
    // usual bg and tx pairs and is overridden by each attribute of p:clrMap.
    Context contextFor(const Element& master, const std::string& masterPart)
    {
        Context ctx;
        std::string themePart;
        if (auto t = package.relatedPart(masterPart, "theme")) themePart = *t;
        ctx.theme = &theme(themePart);
        ctx.colorMap = {{"bg1", "lt1"}, {"tx1", "dk1"}, {"bg2", "lt2"}, {"tx2", "dk2"}};
        if (const Element* map = master.child("p:clrMap"))
            for (const auto& a : map->attributes) ctx.colorMap[a.name] = a.value;
        return ctx;
    }

    // Cached per master part. placeholders hold &ctx, so an entry must stay inside
    // Reader::masters.
    struct MasterInfo {
        const Element* root = nullptr;
        Context ctx;
        std::vector<Placeholder> placeholders;
        // Owned by out.drawings. The pointer stays valid as the vector grows because each drawing
        // lives in its own unique_ptr.
        MasterDrawing* drawing = nullptr;
    };
    struct LayoutInfo {
        const Element* root = nullptr;
        std::vector<Placeholder> placeholders;
        MasterDrawing* drawing = nullptr;
        // False when the layout's showMasterSp attribute is present and off.
        bool showMaster = true;
        std::string masterPart;
    };
    std::map<std::string, MasterInfo> masters;
    std::map<std::string, LayoutInfo> layouts;

    // Footer, date and slide-number placeholders, which readSlide copies from the layout
    // separately.
    static bool isFooterPlaceholder(const std::string& type) { return type == "ftr" || type == "dt" || type == "sldNum"; }

    // Parses a master once. The entry is inserted before its fields are filled, and ctx is set
    // before placeholdersOf runs, so the placeholders point at the stored context. Only
    // non-placeholder shapes go into the master drawing; placeholder shapes serve only as
    // inheritance sources.
    MasterInfo& master(const std::string& partName)
    {
        auto it = masters.find(partName);
        if (it != masters.end()) return it->second;
        MasterInfo& m = masters[partName];
        m.root = &part(partName);
        m.ctx = contextFor(*m.root, partName);
        m.placeholders = placeholdersOf(*m.root, &m.ctx);
        out.drawings.push_back(std::make_unique<MasterDrawing>());
        m.drawing = out.drawings.back().get();
        m.drawing->background = backgroundOf(*m.root, m.ctx, partName);
        for (Shape& s : readTree(*m.root, m.ctx, partName, Inheritance{m.root, nullptr, nullptr}))
            if (s.placeholder.empty()) m.drawing->shapes.push_back(std::move(s));
        return m;
    }

    // Parses a layout once, along with its master. A layout without a master uses the empty-keyed
    // context, whose theme is null, so scheme colours fall back to black or white. Non-placeholder
    // shapes of the layout inherit the master's text styles and placeholders.
    LayoutInfo& layout(const std::string& partName)
    {
        auto it = layouts.find(partName);
        if (it != layouts.end()) return it->second;
        LayoutInfo& l = layouts[partName];
        l.root = &part(partName);
        if (auto m = package.relatedPart(partName, "slideMaster")) l.masterPart = *m;
        MasterInfo* m = l.masterPart.empty() ? nullptr : &master(l.masterPart);
        const Context& ctx = m ? m->ctx : contexts[""];
        l.placeholders = placeholdersOf(*l.root, &ctx);
        l.showMaster = !(l.root->has("showMasterSp") && !xml::onOff(l.root, true, "showMasterSp"));
        out.drawings.push_back(std::make_unique<MasterDrawing>());
        l.drawing = out.drawings.back().get();
        l.drawing->background = backgroundOf(*l.root, ctx, partName);
        for (Shape& s : readTree(*l.root, ctx, partName, Inheritance{m ? m->root : nullptr, nullptr, m ? &m->placeholders : nullptr})) {
            if (s.placeholder.empty()) l.drawing->shapes.push_back(std::move(s));
        }
        return l;
    }

    // Reads a slide's shapes, visibility, background, inherited drawings, footer information and
    // comments. The layout and master are resolved first; without them, shapes use a default
    // context with no theme. It relies on slideParts and authors being filled before it runs.
    void readSlide(Slide& slide)
    {
        const Element& root = part(slide.part);
        std::string layoutPart;
        if (auto l = package.relatedPart(slide.part, "slideLayout")) layoutPart = *l;
        LayoutInfo* lay = layoutPart.empty() || !package.hasPart(layoutPart) ? nullptr : &layout(layoutPart);
        MasterInfo* mas = lay && !lay->masterPart.empty() ? &master(lay->masterPart) : nullptr;
        static Context plain;
        const Context& ctx = mas ? mas->ctx : plain;
        Inheritance inh{mas ? mas->root : nullptr, lay ? &lay->placeholders : nullptr, mas ? &mas->placeholders : nullptr};
        slide.shapes = readTree(root, ctx, slide.part, inh);
        // show defaults to on, and only an explicit off value hides the slide.
        slide.hidden = root.has("show") && !xml::onOff(&root, true, "show");
        slide.background = backgroundOf(root, ctx, slide.part);
        const bool showMaster = !(root.has("showMasterSp") && !xml::onOff(&root, true, "showMasterSp"));
        // Inherited drawings are listed back to front, master first and then layout. The slide's
        // showMasterSp=off hides both, while the layout's own flag hides only the master's
        // drawing.
        if (showMaster && lay) {
            if (mas && lay->showMaster) slide.inherited.push_back(mas->drawing);
            slide.inherited.push_back(lay->drawing);
        }
        // Background falls back from the slide to the layout, if the layout has a colour or
        // picture, and then to the master's background, which may itself be empty.
        if (!slide.background.color && slide.background.picturePart.empty()) {
            if (lay && (lay->drawing->background.color || !lay->drawing->background.picturePart.empty()))
                slide.background = lay->drawing->background;
            else if (mas)
                slide.background = mas->drawing->background;
        }
        // Footer flags and texts come from the slide's own footer placeholders; a placeholder with
        // no text still sets the visible flag.
        for (const Shape& s : slide.shapes) {
            auto text = [&] { return s.text ? s.text->text() : std::u16string(); };
            if (s.placeholder == "ftr") { slide.footerVisible = true; slide.footerText = text(); }
            if (s.placeholder == "dt") { slide.dateVisible = true; slide.dateText = text(); }
            if (s.placeholder == "sldNum") slide.numberVisible = true;
        }
        // The layout's footer, date and slide-number placeholders are read as full shapes. They
        // inherit from the master and are resolved in the slide's colour context.
        if (lay)
            for (const Placeholder& p : lay->placeholders)
                if (isFooterPlaceholder(p.type))
                    slide.layoutFooters.push_back(readShape(*p.shape, ctx, layoutPart, Inheritance{mas ? mas->root : nullptr, nullptr, mas ? &mas->placeholders : nullptr}));

        // Comments and their authors.
        for (const Relationship& r : package.relationships(slide.part)) {
            // Only internal comments relationships whose target exists are read; each p:cm child
            // becomes one Comment, in document order.
            if (r.external || r.type != "comments" || !package.hasPart(r.target)) continue;
            const Element& list = part(r.target);
            for (const Element& cm : list.children) {
                if (cm.name != "p:cm") continue;
                Comment c;
                // An unknown or missing author id leaves author and initials empty.
                const long long author = cm.attrInt("authorId").value_or(-1);
                if (auto it = authors.find(author); it != authors.end()) {
                    c.author = it->second.first;
                    c.initials = it->second.second;
                }
                c.index = int(cm.attrInt("idx").value_or(0));
                c.date = parseW3cDateTime(cm.attr("dt"));
                if (const Element* pos = cm.child("p:pos")) {
                    // Master units: 576 to the inch.
                    c.x = pos->attrReal("x").value_or(0) / 8;
                    c.y = pos->attrReal("y").value_or(0) / 8;
                }
                if (const Element* t = cm.child("p:text")) c.text = toUtf16(t->text);
                slide.comments.push_back(std::move(c));
            }
        }
    }

    // Comment authors keyed by id, as name and initials. readPresentation fills this before any
    // slide is read, and a later duplicate id replaces an earlier one.
    std::map<long long, std::pair<std::u16string, std::u16string>> authors;
};

} // namespace

// True when no run has text or a field. Paragraphs with only empty runs count as empty, and so
// does a body with no paragraphs.
bool TextBody::empty() const
{
    for (const Paragraph& p : paragraphs)
        for (const TextRun& r : p.runs)
            if (!r.text.empty() || r.field != TextRun::Field::None) return false;
    return true;
}

// Joins run texts with '\r' between paragraphs and none after the last, keeping line breaks as
// '\v'; paragraphs "a" and "b" give "a\rb".
std::u16string TextBody::text() const
{
    std::u16string out;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) out += u"\r";
        for (const TextRun& r : paragraphs[i].runs) out += r.text;
    }
    return out;
}

// Returns the text of the first title or ctrTitle placeholder that has a text body, on one line
// with paragraph and line breaks turned into spaces. Returns an empty string when there is none.
std::u16string Slide::title() const
{
    for (const Shape& s : shapes)
        if ((s.placeholder == "title" || s.placeholder == "ctrTitle") && s.text) {
            std::u16string t = s.text->text();
            for (char16_t& c : t)
                if (c == u'\r' || c == u'\v') c = u' ';
            return t;
        }
    return {};
}

// Reads the presentation part, then every slide. Comment authors and the whole slide list are
// collected before any slide is read, so comments find their authors and slide links resolve to
// indices.
Presentation readPresentation(const Package& package)
{
    Reader reader(package);
    Presentation& out = reader.out;
    out.properties = package.properties();
    const std::string main = package.mainPart();
    const Element& root = reader.part(main);
    if (const Element* size = root.child("p:sldSz")) {
        const double w = emu(*size, "cx"), h = emu(*size, "cy");
        // A slide size outside 72..4000 points on either side keeps the Presentation defaults.
        if (w >= 72 && h >= 72 && w <= 4000 && h <= 4000) {
            out.slideWidth = w;
            out.slideHeight = h;
        }
    }
    // A missing firstSlideNum means 1, and values are clamped to 0..9999.
    out.firstSlideNumber = int(std::clamp<long long>(root.attrInt("firstSlideNum").value_or(1), 0, 9999));
    // Copied into the reader; readShape and readTable use it only when it has an a:lvl1pPr child.
    if (const Element* d = root.child("p:defaultTextStyle")) reader.defaultStyle = *d;
    if (auto authors = package.relatedPart(main, "commentAuthors"); authors && package.hasPart(*authors))
        for (const Element& a : reader.part(*authors).children)
            if (a.name == "p:cmAuthor")
                reader.authors[a.attrInt("id").value_or(-1)] = {toUtf16(a.attr("name")), toUtf16(a.attr("initials"))};
    std::vector<uint32_t> ids;
    if (const Element* list = root.child("p:sldIdLst"))
        for (const Element& s : list->children) {
            if (s.name != "p:sldId") continue;
            const std::string* id = s.attribute("r:id");
            const Relationship* rel = id ? package.relationship(main, *id) : nullptr;
            // Entries with no r:id, an external or unknown relationship, or a missing target are
            // dropped, so slide positions count only readable slides.
            if (!rel || rel->external || !package.hasPart(rel->target)) continue;
            reader.slideParts.push_back(rel->target);
            // A missing id reads as 256, and ids are clamped into the 32-bit range; ids stays
            // parallel to slideParts.
            ids.push_back(uint32_t(std::clamp<long long>(s.attrInt("id").value_or(256), 0, 0xFFFFFFFFll)));
        }
    // All slides are added before any is read, so the references readSlide works on are not moved
    // by later push_back calls.
    for (size_t i = 0; i < reader.slideParts.size(); ++i) {
        Slide slide;
        slide.part = reader.slideParts[i];
        slide.id = ids[i];
        out.slides.push_back(std::move(slide));
    }
    for (Slide& slide : out.slides)
        reader.readSlide(slide);
    // out is a reference into reader, so std::move is needed to move rather than copy. The
    // MasterDrawing objects stay where they are, which keeps the slides' inherited pointers valid.
    return std::move(out);
}

} // namespace corvane::office::powerpoint
