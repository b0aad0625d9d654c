/*
 * Loads numbering definitions into abstract lists of nine levels and into numbered instances. Each
 * instance points at an abstract list and may override start values or whole levels.
 * Numbering::level resolves an instance and level, preferring the instance's level override.
 * ListCounter keeps running counts per list and turns each next call into label text: it advances
 * the level's count, marks deeper levels unstarted and expands the level's %1..%9 pattern with
 * formatted counts.
 */
#include "outside/office/word/model/Numbering.h"

#include <algorithm>

#include "platform/text/Utf16.h"

namespace corvane::office::word {
namespace {

// A missing element or attribute gives fallback; a read value is clamped to ±1,000,000 so it fits
// an int.
int intAttr(const xml::Element* e, std::string_view name, int fallback) {
    if (!e) return fallback;
    auto v = e->attrInt(name);
    return v ? static_cast<int>(std::clamp<long long>(*v, -1'000'000, 1'000'000)) : fallback;
}

// A bullet level without w:lvlText gets a plain bullet character. An absent w:suff leaves the
// ListLevel default suffix, and an unknown value gives Tab.
ListLevel readLevel(const xml::Element& lvl) {
    ListLevel l;
    l.start = intAttr(lvl.child("w:start"), "w:val", 1);
    if (const std::string* f = lvl.childAttr("w:numFmt", "w:val")) l.numFmt = *f;
    if (const std::string* t = lvl.childAttr("w:lvlText", "w:val"))
        l.text = platform::toUtf16(*t);
    else if (l.numFmt == "bullet")
        l.text = u"\u2022";
    if (const std::string* s = lvl.childAttr("w:suff", "w:val"))
        l.suffix = *s == "space"     ? ListLevel::Suffix::Space
                   : *s == "nothing" ? ListLevel::Suffix::Nothing
                                     : ListLevel::Suffix::Tab;
    if (const xml::Element* p = lvl.child("w:pPr")) l.pPr = *p;
    if (const xml::Element* r = lvl.child("w:rPr")) l.rPr = *r;
    return l;
}

// Values outside 1..3999 fall back to decimal digits. For example, 14 takes x and then iv, giving
// xiv.
std::u16string roman(int n, bool upper) {
    if (n <= 0 || n >= 4000) return platform::toUtf16(std::to_string(n));
    static const std::pair<int, const char*> kParts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},   {4, "iv"},  {1, "i"}};
    std::string out;
    for (auto [v, s] : kParts)
        while (n >= v) {
            out += s;
            n -= v;
        }
    if (upper) std::transform(out.begin(), out.end(), out.begin(), ::toupper);
    return platform::toUtf16(out);
}

// For example, n 28 picks letter index 27 % 26 = 1, so b, repeated 27 / 26 + 1 = 2 times to give
// bb; the repetition is capped at 50.
std::u16string letters(int n, bool upper) {
    if (n <= 0) return platform::toUtf16(std::to_string(n));
    // Word repeats the letter: a..z, aa..zz, aaa...
    const char16_t c = static_cast<char16_t>((upper ? u'A' : u'a') + (n - 1) % 26);
    return std::u16string(static_cast<size_t>(std::min((n - 1) / 26 + 1, 50)), c);
}

} // namespace

void Numbering::load(const xml::Element* numbering) {
    if (!numbering) return;
    for (const xml::Element& e : numbering->children) {
        if (e.name == "w:abstractNum") {
            Abstract a;
            for (const xml::Element& lvl : e.children) {
                if (lvl.name != "w:lvl") continue;
                int i = intAttr(&lvl, "w:ilvl", 0);
                // Levels outside 0..8 are dropped, and a repeated ilvl or abstractNumId replaces
                // the earlier entry.
                if (i >= 0 && i < 9) a.levels[static_cast<size_t>(i)] = readLevel(lvl);
            }
            abstracts_[intAttr(&e, "w:abstractNumId", 0)] = std::move(a);
        } else if (e.name == "w:num") {
            Instance inst;
            inst.abstractId = intAttr(e.child("w:abstractNumId"), "w:val", 0);
            for (const xml::Element& o : e.children) {
                if (o.name != "w:lvlOverride") continue;
                int i = intAttr(&o, "w:ilvl", 0);
                if (const xml::Element* s = o.child("w:startOverride"))
                    inst.startOverride[i] = intAttr(s, "w:val", 1);
                if (const xml::Element* l = o.child("w:lvl")) inst.levelOverride[i] = readLevel(*l);
            }
            instances_[intAttr(&e, "w:numId", 0)] = std::move(inst);
        }
    }
}

// Returns null for a level outside 0..8, for an unknown numId, or when the instance's abstract
// list is missing. An abstract list without that w:lvl yields its default-constructed level.
const ListLevel* Numbering::level(int numId, int ilvl) const {
    if (ilvl < 0 || ilvl > 8) return nullptr;
    auto inst = instances_.find(numId);
    if (inst == instances_.end()) return nullptr;
    auto over = inst->second.levelOverride.find(ilvl);
    if (over != inst->second.levelOverride.end()) return &over->second;
    auto a = abstracts_.find(inst->second.abstractId);
    if (a == abstracts_.end()) return nullptr;
    return &a->second.levels[static_cast<size_t>(ilvl)];
}

// Unknown formats, decimal among them, print plain digits. decimalZero pads only 0..9, so 7 gives
// 07.
std::u16string ListCounter::formatNumber(int n, std::string_view numFmt) {
    if (numFmt == "lowerRoman") return roman(n, false);
    if (numFmt == "upperRoman") return roman(n, true);
    if (numFmt == "lowerLetter") return letters(n, false);
    if (numFmt == "upperLetter") return letters(n, true);
    if (numFmt == "none" || numFmt == "bullet") return {};
    if (numFmt == "decimalZero" && n < 10 && n >= 0)
        return platform::toUtf16("0" + std::to_string(n));
    return platform::toUtf16(std::to_string(n));
}

std::u16string ListCounter::next(int numId, int ilvl) {
    const ListLevel* lvl = numbering_.level(numId, ilvl);
    if (!lvl) return {};
    auto inst = numbering_.instances_.find(numId);
    // Instances without overrides continue their abstract list; those with them count alone.
    const int key = inst->second.startOverride.empty() ? inst->second.abstractId
                                                        : -1 - numId;
    // States keyed by abstract id are shared by every instance of that list that has no start
    // overrides. The key -1 - numId (for example -6 for numId 5) keeps an overriding instance's
    // counts apart from abstract ids of 0 and above.
    State& st = states_[key];
    auto startOf = [&](int level) {
        auto o = inst->second.startOverride.find(level);
        if (o != inst->second.startOverride.end()) return o->second;
        const ListLevel* l = numbering_.level(numId, level);
        return l ? l->start : 1;
    };
    const size_t i = static_cast<size_t>(ilvl);
    // The first use of a level starts at its override or w:start value, and each later use adds
    // one. Deeper levels are marked unstarted so they restart on their next use; for example,
    // items at levels 0, 1, 1, 0, 1 count 1, 1, 2, 2, 1.
    st.counts[i] = st.started[i] ? st.counts[i] + 1 : startOf(ilvl);
    st.started[i] = true;
    for (size_t deeper = i + 1; deeper < 9; ++deeper)
        st.started[deeper] = false;
    // A none level still advances its count but shows no label.
    if (lvl->numFmt == "none") return {};
    if (lvl->numFmt == "bullet") {
        std::u16string b = lvl->text;
        // Symbol-font bullets live in the private-use area; show their usual shapes.
        for (char16_t& c : b) {
            if (c == 0xF0B7 || c == 0xF0A8) c = 0x2022;
            else if (c == 0xF0A7 || c == 0xF06E) c = 0x25AA;
            else if (c == 0xF0D8) c = 0x27A2;
            else if (c == 0xF0FC) c = 0x2713;
            else if (c >= 0xF000 && c <= 0xF0FF) c = 0x2022;
        }
        return b;
    }
    std::u16string out;
    const std::u16string& pattern = lvl->text;
    for (size_t p = 0; p < pattern.size(); ++p) {
        if (pattern[p] == u'%' && p + 1 < pattern.size() && pattern[p + 1] >= u'1' &&
            pattern[p + 1] <= u'9') {
            // %n names level n-1. An unstarted level contributes its start value, and a level with
            // no definition is formatted as decimal. For example, %1.%2 after two level-0 items
            // and one level-1 item gives 2.1.
            int level = pattern[p + 1] - u'1';
            const ListLevel* l = numbering_.level(numId, level);
            int value = st.started[static_cast<size_t>(level)] ? st.counts[static_cast<size_t>(level)]
                                                               : startOf(level);
            out += formatNumber(value, l ? l->numFmt : "decimal");
            ++p;
        } else {
            out.push_back(pattern[p]);
        }
    }
    return out;
}

} // namespace corvane::office::word
