#pragma once
// A skin: pictures, fonts, colours, control styles and nine-grid backgrounds described by one
// XML document ("Resources" with the five tables, "Controls" with each control kind's settings),
// created once when the skin is loaded and shared by every control that draws with it.
//
// A missing id draws nothing for that part; a picture that cannot be read is left out of the
// table. A description that is not a skin at all gives no skin: the controls then draw as plain
// widgets.

#include "CORVANE/ui/skin/SkinTypes.h"
#include "shared/xml/XmlDocument.h"

#include <QByteArray>
#include <QFont>
#include <QPainter>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::ui {

// Reads a file of the skin directory by its path relative to that directory; nothing when it is
// not there.
using SkinFileReader = std::function<std::optional<QByteArray>(const std::string& relativePath)>;

class Skin {
public:
    // Builds the skin from its description. Gives none, with one line on the debug output, when
    // the description has no root or neither "Resources" nor "Controls".
    static std::unique_ptr<Skin> Load(std::unique_ptr<XmlDocument> description,
                                      const SkinFileReader& read);

    const SkinPicture* Picture(int id) const;
    // The explorer bar's own pictures ("Controls\ExplorerBar\Images", keyed by "Index").
    const SkinPicture* BarPicture(int index) const;
    const QFont* Font(int index) const;
    std::optional<QColor> Color(int id) const;
    const SkinStyle* Style(int id) const;
    const SkinBackground* Background(int id) const;

    // The settings of a control kind: "Controls\<path>"; none when missing.
    const XmlNode* Control(std::string_view path) const;
    // The style a control kind names with its attribute `key` ("Styles" unless said otherwise).
    const SkinStyle* ControlStyle(std::string_view path, std::string_view key = "Styles") const;
    // The colour a control kind names with its attribute `key` (a colour id).
    std::optional<QColor> ControlColor(std::string_view path, std::string_view key) const;
    int ControlInt(std::string_view path, std::string_view key, int fallback) const;
    QColor FocusColor() const { return focusColor_; }

    // Drawing. Each draws nothing for an id the skin does not have.
    void DrawPicture(QPainter& painter, int id, const QRectF& target) const;
    void DrawNineGrid(QPainter& painter, int id, const QRect& target, const QMargins& margins,
                      Sizing sizing) const;
    void DrawBackground(QPainter& painter, const SkinBackground& background,
                        const QRect& target) const;
    void DrawBackground(QPainter& painter, int backgroundId, const QRect& target) const;
    // The state's picture of a style over `target` (nine-grid or glyph, by the style's type).
    void DrawStyle(QPainter& painter, const SkinStyle& style, size_t state,
                   const QRect& target) const;
    // The dotted focus frame of a style just inside `target`.
    void DrawFocus(QPainter& painter, const SkinStyle& style, const QRect& target) const;
    // Text colour and font of a style's state, or the fallbacks when it names none.
    QColor StateColor(const SkinStyle& style, size_t state, const QColor& fallback) const;
    QFont StateFont(const SkinStyle& style, size_t state, const QFont& fallback) const;

    // A background as described by an element with "ImgID", the four margins, "Sizing" and
    // "Color" or "ColorID" (a control's "Image" child, a wizard zone).
    SkinBackground ReadBackground(const XmlNode& element) const;

private:
    Skin() = default;
    static void LoadPictures(const XmlNode& table, std::string_view key, const SkinFileReader& read,
                             std::map<int, SkinPicture>& into);
    void LoadFonts(const XmlNode& table);
    void LoadColors(const XmlNode& table);
    void LoadStyles(const XmlNode& table);
    void LoadBackgrounds(const XmlNode& table);

    std::unique_ptr<XmlDocument> description_;
    std::map<int, SkinPicture> pictures_;
    std::map<int, SkinPicture> barPictures_;
    std::map<int, QFont> fonts_;
    std::map<int, QColor> colors_;
    std::map<int, SkinStyle> styles_;
    std::map<int, SkinBackground> backgrounds_;
    QColor focusColor_ = Qt::black;
};

// An ARGB colour text: "#AARRGGBB", or "#RRGGBB" for an opaque colour. Nothing for other text.
std::optional<QColor> ParseSkinColor(std::string_view text);

} // namespace corvane::ui
