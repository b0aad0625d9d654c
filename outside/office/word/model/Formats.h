#pragma once
// Character and paragraph formatting as the layout and the automation surface see it, fully
// resolved (styles, defaults and direct formatting folded together). Lengths are points.
// Formats are interned in a FormatTable, so a story stores one small index per run.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane::office::word {

inline constexpr uint32_t kAutoColor = 0xFF000000; // "automatic": black text, no fill

// Word's underline kinds (WdUnderline) for the ones the markup names.
enum Underline : uint8_t {
    kUnderlineNone = 0,
    kUnderlineSingle = 1,
    kUnderlineWords = 2,
    kUnderlineDouble = 3,
    kUnderlineDotted = 4,
    kUnderlineThick = 6,
    kUnderlineDash = 7,
    kUnderlineWavy = 11,
};

enum class VerticalAlign : uint8_t { Baseline, Superscript, Subscript };

struct CharFormat {
    std::u16string font = u"Times New Roman";
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool doubleStrike = false;
    bool hidden = false;
    bool caps = false;
    bool smallCaps = false;
    uint8_t underline = kUnderlineNone;
    VerticalAlign vertAlign = VerticalAlign::Baseline;
    uint32_t color = kAutoColor;     // COLORREF 0x00BBGGRR or kAutoColor
    uint32_t highlight = kAutoColor; // background behind the text, kAutoColor: none
    std::u16string charStyle;        // style id of a character style, if any

    bool operator==(const CharFormat&) const = default;
};

enum class Alignment : uint8_t { Left, Center, Right, Justify };
enum class TabAlign : uint8_t { Left, Center, Right, Decimal, Bar, Clear };
enum class TabLeader : uint8_t { None, Dot, Hyphen, Underscore, Heavy, MiddleDot };
enum class LineRule : uint8_t { Auto, Exact, AtLeast };

struct TabStop {
    double position = 0; // from the left edge of the text column
    TabAlign align = TabAlign::Left;
    TabLeader leader = TabLeader::None;
    bool operator==(const TabStop&) const = default;
};

struct BorderLine {
    double width = 0; // points; 0: none
    uint32_t color = kAutoColor;
    double space = 0; // distance from the text
    bool operator==(const BorderLine&) const = default;
};

struct ParaFormat {
    std::u16string style = u"Normal"; // style id
    Alignment align = Alignment::Left;
    double indentLeft = 0;
    double indentRight = 0;
    double firstLine = 0; // negative: hanging
    double spaceBefore = 0;
    double spaceAfter = 0;
    LineRule lineRule = LineRule::Auto;
    double line = 1; // Auto: a multiple of single spacing; otherwise points
    bool contextualSpacing = false;
    bool keepNext = false;
    bool keepLines = false;
    bool pageBreakBefore = false;
    bool widowControl = true;
    std::vector<TabStop> tabs; // sorted by position; Clear entries removed
    int numId = 0;             // list instance, 0: none
    int level = 0;
    int outlineLevel = 9; // 0..8 for headings, 9: body text
    BorderLine top, bottom, left, right;
    uint32_t shading = kAutoColor;

    bool operator==(const ParaFormat&) const = default;
};

size_t hashValue(const CharFormat& f);
size_t hashValue(const ParaFormat& f);

// Interned values: equal formats share one index, so runs compare by index.
template <class T> class FormatTable {
public:
    FormatTable() { intern(T{}); }
    uint32_t intern(const T& value) {
        size_t h = hashValue(value);
        auto range = index_.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (values_[it->second] == value) return it->second;
        uint32_t id = static_cast<uint32_t>(values_.size());
        values_.push_back(value);
        index_.emplace(h, id);
        return id;
    }
    const T& operator[](uint32_t id) const { return values_[id]; }
    size_t size() const { return values_.size(); }

private:
    std::vector<T> values_;
    std::unordered_multimap<size_t, uint32_t> index_;
};

} // namespace corvane::office::word
