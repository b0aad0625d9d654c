/*
 * Turns the styles markup into a map of Style records that keep their pPr, rPr and tblPr elements
 * unparsed, and folds those into formats only when asked. load reads the document defaults and
 * then every w:style. paragraphBase and paragraphRunBase go through resolve, which walks a style's
 * basedOn chain, applies it root first on top of the defaults, and caches the result per id.
 * applyParagraph and applyRun translate property elements one child at a time in markup order, so
 * a later child overrides an earlier one. Both leave pStyle and rStyle to their callers.
 */
#include "outside/office/word/model/StyleSheet.h"

#include <algorithm>
#include <cctype>

#include "outside/office/word/model/Measure.h"
#include "platform/text/Utf16.h"

namespace corvane::office::word {
namespace {

using platform::toUtf16;

// The spacing line value does not use this helper: it passes 1 to lengthAttr and divides by 20 or
// 240 itself, because its unit depends on the line rule.
std::optional<double> twips(const xml::Element& e, std::string_view attr) {
    return lengthAttr(e, attr, 20);
}

// Border widths are in eighths of a point; a "none"/"nil" line has none.
BorderLine readBorder(const xml::Element& e) {
    BorderLine b;
    std::string_view val = e.attr("w:val");
    if (val == "none" || val == "nil" || val.empty()) return b;
    // w:sz counts eighths: sz 12 gives 1.5, a missing sz counts as 4 (0.5), and any result under
    // 0.25, including zero or a negative size, is raised to 0.25.
    b.width = std::max(0.25, static_cast<double>(e.attrInt("w:sz").value_or(4)) / 8.0);
    // A double line is stored as three times the single width, so sz 12 double becomes 4.5.
    // w:space is kept as the raw attribute number with no conversion.
    if (val == "double") b.width *= 3;
    b.color = parseColor(e.attr("w:color"));
    b.space = static_cast<double>(e.attrInt("w:space").value_or(0));
    return b;
}

// Clear is returned rather than dropped so that applyParagraph can use it to remove an inherited
// stop. Unknown values, empty included, fall back to Left.
TabAlign tabAlign(std::string_view v) {
    if (v == "center") return TabAlign::Center;
    if (v == "right" || v == "end") return TabAlign::Right;
    if (v == "decimal") return TabAlign::Decimal;
    if (v == "bar") return TabAlign::Bar;
    if (v == "clear") return TabAlign::Clear;
    return TabAlign::Left;
}

// A missing leader, "none" and any unknown value all give None.
TabLeader tabLeader(std::string_view v) {
    if (v == "dot") return TabLeader::Dot;
    if (v == "hyphen") return TabLeader::Hyphen;
    if (v == "underscore") return TabLeader::Underscore;
    if (v == "heavy") return TabLeader::Heavy;
    if (v == "middleDot") return TabLeader::MiddleDot;
    return TabLeader::None;
}

// An empty value counts as single, which is how a bare w:u element reads. The dashed and wavy
// families are matched by prefix. A value matching no rule, such as dotDash, is single as well.
uint8_t underlineKind(std::string_view v) {
    if (v.empty() || v == "single") return kUnderlineSingle;
    if (v == "none") return kUnderlineNone;
    if (v == "words") return kUnderlineWords;
    if (v == "double") return kUnderlineDouble;
    if (v == "thick") return kUnderlineThick;
    if (v.starts_with("dotted") || v == "dottedHeavy") return kUnderlineDotted;
    if (v.starts_with("dash")) return kUnderlineDash;
    if (v.starts_with("wav")) return kUnderlineWavy;
    return kUnderlineSingle;
}

} // namespace

// Anything but exactly six hex digits yields kAutoColor, so "auto", "#FF0000" and "" all do. For
// "FF8000" the digits build 0xFF8000, and swapping the outer bytes gives 0x0080FF.
uint32_t parseColor(std::string_view hex) {
    if (hex.size() != 6) return kAutoColor;
    uint32_t rgb = 0;
    for (char c : hex) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return kAutoColor;
        rgb = rgb * 16 + static_cast<uint32_t>(d);
    }
    // RRGGBB -> 0x00BBGGRR
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// The match is case-sensitive. "none" or any unlisted name gives kAutoColor.
uint32_t highlightColor(std::string_view name) {
    struct Named {
        std::string_view name;
        uint32_t rgb;
    };
    static constexpr Named kNames[] = {
        {"black", 0x000000},     {"blue", 0x0000FF},      {"cyan", 0x00FFFF},
        {"green", 0x00FF00},     {"magenta", 0xFF00FF},   {"red", 0xFF0000},
        {"yellow", 0xFFFF00},    {"white", 0xFFFFFF},     {"darkBlue", 0x000080},
        {"darkCyan", 0x008080},  {"darkGreen", 0x008000}, {"darkMagenta", 0x800080},
        {"darkRed", 0x800000},   {"darkYellow", 0x808000}, {"darkGray", 0x808080},
        {"lightGray", 0xC0C0C0},
    };
    // Table entries are written as 0xRRGGBB and swapped the same way parseColor swaps them, so
    // darkBlue 0x000080 is returned as 0x800000.
    for (const Named& n : kNames)
        if (n.name == name)
            return ((n.rgb >> 16) & 0xFF) | (n.rgb & 0xFF00) | ((n.rgb & 0xFF) << 16);
    return kAutoColor;
}

// Only ASCII letters change case, both for the comparisons and for the output.
std::u16string StyleSheet::builtInDisplayName(std::u16string_view name) {
    std::u16string lower(name);
    for (char16_t& c : lower)
        if (c < 128) c = static_cast<char16_t>(std::tolower(c));
    if (lower == u"annotation text") return u"Comment Text";
    if (lower == u"annotation reference") return u"Comment Reference";
    // "toc 1" -> "TOC 1"; other built-ins capitalise each word.
    std::u16string out(name);
    bool wordStart = true;
    for (size_t i = 0; i < out.size(); ++i) {
        if (wordStart && out[i] < 128) out[i] = static_cast<char16_t>(std::toupper(out[i]));
        // A word starts only after a space, so "table of figures" becomes "Table Of Figures" and
        // "heading 1" becomes "Heading 1".
        wordStart = out[i] == u' ';
    }
    // The lowered name starts with "toc" here, so the first three characters exist. "toc 2" first
    // becomes "Toc 2" and then "TOC 2".
    if (lower.starts_with(u"toc ") || lower == u"toc") {
        out[0] = u'T';
        out[1] = u'O';
        out[2] = u'C';
    }
    return out;
}

// A Normal style exists even when no styles part is loaded, so find(u"Normal") succeeds and
// resolve has a root. A styles part that defines Normal replaces it.
StyleSheet::StyleSheet() {
    Style normal;
    normal.id = u"Normal";
    normal.name = u"Normal";
    styles_.emplace(normal.id, normal);
}

void StyleSheet::load(const xml::Element* styles, ThemeFonts theme) {
    theme_ = std::move(theme);
    // The cache is cleared before the null check, so formats resolved against an earlier theme or
    // earlier defaults are rebuilt even when no styles part follows. References returned by
    // paragraphBase or paragraphRunBase before this call no longer point at live entries.
    resolved_.clear();
    if (!styles) return;
    if (const xml::Element* defaults = styles->child("w:docDefaults")) {
        // The document defaults are applied onto the existing default formats, not onto fresh
        // ones, and every resolved style starts from them.
        if (const xml::Element* r = defaults->child("w:rPrDefault"))
            if (const xml::Element* rPr = r->child("w:rPr")) applyRun(defaultRun_, *rPr);
        if (const xml::Element* p = defaults->child("w:pPrDefault"))
            if (const xml::Element* pPr = p->child("w:pPr")) applyParagraph(defaultPara_, *pPr);
    }
    for (const xml::Element& e : styles->children) {
        if (e.name != "w:style") continue;
        Style s;
        s.id = toUtf16(e.attr("w:styleId"));
        // A style without an id cannot be referenced and is skipped. A missing or unknown w:type
        // counts as a paragraph style.
        if (s.id.empty()) continue;
        std::string_view type = e.attr("w:type", "paragraph");
        s.kind = type == "character" ? Style::Kind::Character
                 : type == "table"   ? Style::Kind::Table
                 : type == "numbering" ? Style::Kind::Numbering
                                       : Style::Kind::Paragraph;
        // Every w:name goes through builtInDisplayName, so a custom "my style" is also shown as
        // "My Style". Without a name the id is used.
        if (const std::string* n = e.childAttr("w:name", "w:val"))
            s.name = builtInDisplayName(toUtf16(*n));
        else
            s.name = s.id;
        if (const std::string* b = e.childAttr("w:basedOn", "w:val")) s.basedOn = toUtf16(*b);
        if (const xml::Element* p = e.child("w:pPr")) s.pPr = *p;
        if (const xml::Element* r = e.child("w:rPr")) s.rPr = *r;
        if (const xml::Element* t = e.child("w:tblPr")) s.tblPr = *t;
        // The attribute is read only when it is present; otherwise false is the fallback. When
        // several styles of one kind are marked default, the last one read wins.
        if (xml::onOff(e.attribute("w:default") ? &e : nullptr, false, "w:default")) {
            if (s.kind == Style::Kind::Paragraph) defaultParagraph_ = s.id;
            if (s.kind == Style::Kind::Table) defaultTable_ = s.id;
        }
        // A repeated id replaces the earlier entry, including the constructor's Normal.
        styles_[s.id] = std::move(s);
    }
}

const Style* StyleSheet::find(std::u16string_view id) const {
    // styles_ uses std::less<>, so the u16string_view is compared directly without building a key
    // string.
    auto it = styles_.find(id);
    return it == styles_.end() ? nullptr : &it->second;
}

std::u16string StyleSheet::displayName(std::u16string_view id) const {
    const Style* s = find(id);
    return s ? s->name : std::u16string(id);
}

// Both names and ids are compared after ASCII lowercasing. The scan follows the map's id order and
// returns the first hit, so "heading 1" finds the style whose name is "Heading 1" or whose id is
// "heading 1".
std::optional<std::u16string> StyleSheet::idForName(std::u16string_view name) const {
    auto lower = [](std::u16string_view v) {
        std::u16string out(v);
        for (char16_t& c : out)
            if (c < 128) c = static_cast<char16_t>(std::tolower(c));
        return out;
    };
    const std::u16string wanted = lower(name);
    for (const auto& [id, s] : styles_)
        if (lower(s.name) == wanted || lower(id) == wanted) return id;
    return std::nullopt;
}

void StyleSheet::resolve(std::u16string_view id) const {
    std::u16string key(id);
    // Unknown ids are cached too. They resolve to the plain defaults.
    if (resolved_.count(key)) return;
    // The chain from this style to its root, guarding against loops.
    std::vector<const Style*> chain;
    // The walk stops at a style with no basedOn, at a missing base, at a style already in the
    // chain (a basedOn loop), or after 32 styles.
    for (const Style* s = find(id); s && chain.size() < 32; s = find(s->basedOn)) {
        if (std::find(chain.begin(), chain.end(), s) != chain.end()) break;
        chain.push_back(s);
        if (s->basedOn.empty()) break;
    }
    Resolved r{defaultPara_, defaultRun_};
    // The chain is applied from its root to the style itself, so derived properties win. For
    // Heading1 based on Normal, Normal's pPr and rPr are applied first and Heading1's after.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->pPr) applyParagraph(r.para, *(*it)->pPr);
        if ((*it)->rPr) applyRun(r.run, *(*it)->rPr);
    }
    // An unknown id records the default paragraph style as the paragraph's style.
    r.para.style = find(id) ? key : defaultParagraph_;
    resolved_.emplace(std::move(key), std::move(r));
}

const ParaFormat& StyleSheet::paragraphBase(std::u16string_view styleId) const {
    resolve(styleId);
    // resolve has just made sure the entry exists, so dereferencing the find result is valid. The
    // returned reference stays valid until load clears the cache.
    return resolved_.find(std::u16string(styleId))->second.para;
}

const CharFormat& StyleSheet::paragraphRunBase(std::u16string_view styleId) const {
    resolve(styleId);
    return resolved_.find(std::u16string(styleId))->second.run;
}

// This walks the same bounded, loop-checked chain as resolve, but nothing is cached. Only rPr is
// applied, on top of whatever f already holds.
void StyleSheet::applyCharacterStyle(CharFormat& f, std::u16string_view styleId) const {
    std::vector<const Style*> chain;
    for (const Style* s = find(styleId); s && chain.size() < 32; s = find(s->basedOn)) {
        if (std::find(chain.begin(), chain.end(), s) != chain.end()) break;
        chain.push_back(s);
        if (s->basedOn.empty()) break;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->rPr) applyRun(f, *(*it)->rPr);
    // The id is recorded even when no such style exists.
    f.charStyle = std::u16string(styleId);
}

void StyleSheet::applyParagraph(ParaFormat& f, const xml::Element& pPr) const {
    for (const xml::Element& e : pPr.children) {
        const std::string_view n = e.name;
        if (n == "w:pStyle") {
            // Handled by the caller, which starts from the style's resolved format.
        } else if (n == "w:jc") {
            std::string_view v = e.attr("w:val");
            f.align = v == "center"                 ? Alignment::Center
                      : v == "right" || v == "end" ? Alignment::Right
                      : v == "both" || v == "distribute" || v == "thaiDistribute"
                          ? Alignment::Justify
                          : Alignment::Left;
        } else if (n == "w:ind") {
            // Each pair is read in order, so start overrides left and end overrides right. hanging
            // is read after firstLine and is stored as a negative first-line indent.
            if (auto v = twips(e, "w:left")) f.indentLeft = *v;
            if (auto v = twips(e, "w:start")) f.indentLeft = *v;
            if (auto v = twips(e, "w:right")) f.indentRight = *v;
            if (auto v = twips(e, "w:end")) f.indentRight = *v;
            if (auto v = twips(e, "w:firstLine")) f.firstLine = *v;
            if (auto v = twips(e, "w:hanging")) f.firstLine = -*v;
        } else if (n == "w:spacing") {
            if (auto v = twips(e, "w:before")) f.spaceBefore = *v;
            if (auto v = twips(e, "w:after")) f.spaceAfter = *v;
            // Autospacing is checked after the explicit values, so when it is set the spacing
            // becomes 14 whatever w:before or w:after say.
            if (xml::onOff(e.attribute("w:beforeAutospacing") ? &e : nullptr, false,
                           "w:beforeAutospacing"))
                f.spaceBefore = 14;
            if (xml::onOff(e.attribute("w:afterAutospacing") ? &e : nullptr, false,
                           "w:afterAutospacing"))
                f.spaceAfter = 14;
            if (auto lineTwips = lengthAttr(e, "w:line", 1)) {
                const double line = *lineTwips;
                std::string_view rule = e.attr("w:lineRule", "auto");
                if (rule == "exact") {
                    f.lineRule = LineRule::Exact;
                    f.line = std::abs(line / 20.0);
                } else if (rule == "atLeast") {
                    f.lineRule = LineRule::AtLeast;
                    f.line = line / 20.0;
                } else {
                    f.lineRule = LineRule::Auto;
                    f.line = std::clamp(line / 240.0, 0.06, 132.0);
                }
            }
        } else if (n == "w:tabs") {
            for (const xml::Element& t : e.children) {
                if (t.name != "w:tab") continue;
                TabStop stop;
                stop.position = twips(t, "w:pos").value_or(0);
                stop.align = tabAlign(t.attr("w:val"));
                stop.leader = tabLeader(t.attr("w:leader"));
                // Any stop within 0.05 of the new position is removed first. A later stop
                // therefore replaces an inherited one at the same place, and a clear stop removes
                // it without adding anything.
                std::erase_if(f.tabs, [&](const TabStop& s) {
                    return std::abs(s.position - stop.position) < 0.05;
                });
                if (stop.align != TabAlign::Clear) f.tabs.push_back(stop);
            }
            // The list is sorted once per w:tabs element, after all of its stops have been merged.
            std::sort(f.tabs.begin(), f.tabs.end(),
                      [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
        } else if (n == "w:keepNext") {
            f.keepNext = xml::onOff(&e);
        } else if (n == "w:keepLines") {
            f.keepLines = xml::onOff(&e);
        } else if (n == "w:pageBreakBefore") {
            f.pageBreakBefore = xml::onOff(&e);
        } else if (n == "w:widowControl") {
            f.widowControl = xml::onOff(&e);
        } else if (n == "w:contextualSpacing") {
            f.contextualSpacing = xml::onOff(&e);
        } else if (n == "w:outlineLvl") {
            // A missing value gives 9, and values are clamped to 0 through 9.
            f.outlineLevel = static_cast<int>(std::clamp<long long>(
                e.attrInt("w:val").value_or(9), 0, 9));
        } else if (n == "w:numPr") {
            // A non-numeric value becomes 0 through atoll. numId is clamped to 0 through 2^30 and
            // ilvl to 0 through 8.
            if (auto id = e.childAttr("w:numId", "w:val"))
                f.numId = static_cast<int>(std::clamp<long long>(std::atoll(id->c_str()), 0, 1 << 30));
            if (auto lvl = e.childAttr("w:ilvl", "w:val"))
                f.level = static_cast<int>(std::clamp<long long>(std::atoll(lvl->c_str()), 0, 8));
        } else if (n == "w:pBdr") {
            // start and end are read as left and right. Other children, such as between, are
            // ignored.
            for (const xml::Element& b : e.children) {
                if (b.name == "w:top") f.top = readBorder(b);
                if (b.name == "w:bottom") f.bottom = readBorder(b);
                if (b.name == "w:left" || b.name == "w:start") f.left = readBorder(b);
                if (b.name == "w:right" || b.name == "w:end") f.right = readBorder(b);
            }
        } else if (n == "w:shd") {
            f.shading = parseColor(e.attr("w:fill"));
        }
    }
}

void StyleSheet::applyRun(CharFormat& f, const xml::Element& rPr) const {
    for (const xml::Element& e : rPr.children) {
        const std::string_view n = e.name;
        if (n == "w:rFonts") {
            // A theme attribute wins over an explicit font name. A theme name beginning with
            // "major" picks the major font, and any other theme name picks the minor one.
            std::string_view theme = e.attr("w:asciiTheme");
            if (theme.empty()) theme = e.attr("w:hAnsiTheme");
            if (!theme.empty())
                f.font = theme.starts_with("major") ? theme_.major : theme_.minor;
            else if (auto a = e.attribute("w:ascii"))
                f.font = toUtf16(*a);
            else if (auto h = e.attribute("w:hAnsi"))
                f.font = toUtf16(*h);
        } else if (n == "w:sz") {
            // Sizes count half-points, so 24 gives 12, clamped to 1 through 1638. A zero or
            // negative size keeps the current size.
            if (auto v = e.attrInt("w:val"))
                if (*v > 0) f.size = std::clamp(static_cast<double>(*v) / 2.0, 1.0, 1638.0);
        } else if (n == "w:b") {
            f.bold = xml::onOff(&e);
        } else if (n == "w:i") {
            f.italic = xml::onOff(&e);
        } else if (n == "w:strike") {
            f.strike = xml::onOff(&e);
        } else if (n == "w:dstrike") {
            f.doubleStrike = xml::onOff(&e);
        } else if (n == "w:vanish") {
            f.hidden = xml::onOff(&e);
        } else if (n == "w:caps") {
            f.caps = xml::onOff(&e);
        } else if (n == "w:smallCaps") {
            f.smallCaps = xml::onOff(&e);
        } else if (n == "w:u") {
            f.underline = underlineKind(e.attr("w:val"));
        } else if (n == "w:vertAlign") {
            std::string_view v = e.attr("w:val");
            f.vertAlign = v == "superscript" ? VerticalAlign::Superscript
                          : v == "subscript" ? VerticalAlign::Subscript
                                             : VerticalAlign::Baseline;
        } else if (n == "w:color") {
            f.color = parseColor(e.attr("w:val"));
        } else if (n == "w:highlight") {
            // An unknown name, "none" included, sets kAutoColor.
            f.highlight = highlightColor(e.attr("w:val"));
        } else if (n == "w:shd") {
            // Only a readable shading fill overrides the highlight. An "auto" fill leaves it
            // unchanged, and whichever of w:highlight and w:shd comes later in the markup wins.
            uint32_t fill = parseColor(e.attr("w:fill"));
            if (fill != kAutoColor) f.highlight = fill;
        } else if (n == "w:rStyle") {
            // Character styles are applied by the caller before the direct properties.
        }
    }
}

} // namespace corvane::office::word
