#pragma once
// Styles, document defaults and the theme's fonts, and the rules that fold them with direct
// formatting into the resolved formats of Formats.h: defaults, then the paragraph style and the
// styles it is based on (base first), then list-level indents, then the paragraph's own
// properties; for runs the paragraph style's run properties, the character style chain, then the
// run's own.

#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "outside/office/word/model/Formats.h"
#include "outside/office/xml/XmlTree.h"

namespace corvane::office::word {

struct ThemeFonts {
    std::u16string major = u"Calibri Light";
    std::u16string minor = u"Calibri";
};

struct Style {
    std::u16string id;
    std::u16string name; // as the user sees it ("Heading 1", "TOC 2")
    enum class Kind : uint8_t { Paragraph, Character, Table, Numbering } kind = Kind::Paragraph;
    std::u16string basedOn;
    std::optional<xml::Element> pPr;
    std::optional<xml::Element> rPr;
    std::optional<xml::Element> tblPr;
};

class StyleSheet {
public:
    StyleSheet();
    // Reads styles.xml (may be null: Word's built-in defaults) and the theme's fonts.
    void load(const xml::Element* styles, ThemeFonts theme);

    const Style* find(std::u16string_view id) const;
    // The style's user-visible name; the id itself for an unknown style.
    std::u16string displayName(std::u16string_view id) const;
    // The id of the style whose user-visible name is `name` (ignoring letter case), if any.
    std::optional<std::u16string> idForName(std::u16string_view name) const;
    const std::u16string& defaultParagraphStyle() const { return defaultParagraph_; }
    const std::u16string& defaultTableStyle() const { return defaultTable_; }

    // The formats of a paragraph in paragraph style `styleId`, before its own properties.
    const ParaFormat& paragraphBase(std::u16string_view styleId) const;
    const CharFormat& paragraphRunBase(std::u16string_view styleId) const;

    // Applies markup properties (w:pPr, w:rPr) onto a format.
    void applyParagraph(ParaFormat& f, const xml::Element& pPr) const;
    void applyRun(CharFormat& f, const xml::Element& rPr) const;
    // Applies a character style (and the styles it is based on) onto a format.
    void applyCharacterStyle(CharFormat& f, std::u16string_view styleId) const;

    const ThemeFonts& theme() const { return theme_; }

    // Word's user-visible form of a built-in style name ("heading 1" -> "Heading 1").
    static std::u16string builtInDisplayName(std::u16string_view name);

private:
    void resolve(std::u16string_view id) const;

    std::map<std::u16string, Style, std::less<>> styles_;
    ParaFormat defaultPara_;
    CharFormat defaultRun_;
    std::u16string defaultParagraph_ = u"Normal";
    std::u16string defaultTable_;
    ThemeFonts theme_;
    struct Resolved {
        ParaFormat para;
        CharFormat run;
    };
    mutable std::unordered_map<std::u16string, Resolved> resolved_;
};

// Lengths of the markup.
inline double twipsToPoints(long long twips) { return static_cast<double>(twips) / 20.0; }
inline double emuToPoints(long long emu) { return static_cast<double>(emu) / 12700.0; }
// "FF0000" -> COLORREF; kAutoColor for "auto" or anything unreadable.
uint32_t parseColor(std::string_view hex);
// Named highlight colours ("yellow", "darkBlue", ...) -> COLORREF.
uint32_t highlightColor(std::string_view name);

} // namespace corvane::office::word
