/*
 * Builds a Skin from its description document and draws controls with it. Load reads pictures,
 * fonts and colours first, then the focus colour, and styles and backgrounds last. This order
 * matters because styles copy the focus colour and mask pictures already loaded, and backgrounds
 * look up ColorID among the colours. Everything is held in maps keyed by id. Lookups of unknown
 * ids give null or nothing, and the drawing calls then draw nothing. The description document is
 * kept so Control lookups work after loading.
 */
#include "CORVANE/ui/skin/Skin.h"

#include "CORVANE/ui/RealNumbers.h"
#include "CORVANE/ui/dialog/Fonts.h"
#include "CORVANE/ui/skin/NineGrid.h"
#include "platform/debug/DebugOutput.h"

#include <QBitmap>
#include <QImage>

namespace corvane::ui {

namespace {

int IdOf(const XmlNode& entry) {
    // A missing ID reads as -1, and every loader skips negative ids.
    return entry.GetAttributeInt("ID", -1);
}

QMarginsF ReadMargins(const XmlNode* node) {
    if (!node) return {};
    return QMarginsF(RealAttribute(*node, "Left", 0), RealAttribute(*node, "Top", 0),
                     RealAttribute(*node, "Right", 0), RealAttribute(*node, "Bottom", 0));
}

// The path of the picture for 192 dpi screens: "name@2x.ext".
std::string LargePath(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + "@2x";
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

QPixmap DecodePicture(const std::optional<QByteArray>& bytes, qreal ratio) {
    if (!bytes) return {};
    QImage image;
    if (!image.loadFromData(*bytes)) return {};
    QPixmap pixmap = QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // Ratio 2 gives the large picture the same logical size as the normal one.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// Frame `index` of `count` equal frames of `pixmap`, stacked vertically or side by side.
QPixmap CutFrame(const QPixmap& pixmap, int index, int count, bool vertical) {
    if (pixmap.isNull()) return {};
    // Frame sizes use integer division. Example: a height of 100 in 3 frames gives frames 33 high
    // at 0, 33 and 66, and the last pixel row is not used.
    QRect frame =
        vertical
            ? QRect(0, index * pixmap.height() / count, pixmap.width(), pixmap.height() / count)
            : QRect(index * pixmap.width() / count, 0, pixmap.width() / count, pixmap.height());
    QPixmap part = pixmap.copy(frame);
    part.setDevicePixelRatio(pixmap.devicePixelRatio());
    return part;
}

QPixmap WithMask(const QPixmap& pixmap, const QColor& mask) {
    if (pixmap.isNull()) return {};
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = mask.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}

} // namespace

Sizing SizingFromCode(int code) {
    // Code 0 is FrameOnly and 2 is Tile. Every other code, including 1, is Stretch.
    switch (code) {
    case 0:
        return Sizing::FrameOnly;
    case 2:
        return Sizing::Tile;
    default:
        return Sizing::Stretch;
    }
}

std::optional<QColor> ParseSkinColor(std::string_view text) {
    // Accepts "#RRGGBB" or "#AARRGGBB". Example: "#FF0000" becomes 0xFFFF0000, an opaque red. Any
    // non-hex character gives nothing.
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    uint32_t value = 0;
    for (char c : text.substr(1)) {
        int digit = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
        if (digit < 0) return std::nullopt;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    if (text.size() == 7) value |= 0xFF000000u;
    return QColor::fromRgba(value);
}

std::unique_ptr<Skin> Skin::Load(std::unique_ptr<XmlDocument> description,
                                 const SkinFileReader& read) {
    XmlNode* root = description ? description->GetRoot() : nullptr;
    XmlNode* resources = root ? root->FindChild("Resources") : nullptr;
    XmlNode* controls = root ? root->FindChild("Controls") : nullptr;
    // A description is damaged only if it lacks both elements; either one alone is enough to load.
    if (!resources && !controls) {
        platform::outputDebugString(
            std::string_view("Skin description is damaged; drawing plain controls"));
        return nullptr;
    }
    InstallFontSubstitutes();
    std::unique_ptr<Skin> skin(new Skin);
    if (resources) {
        if (auto* t = resources->FindChild("Bitmaps"))
            LoadPictures(*t, "ID", read, skin->pictures_);
        if (auto* t = resources->FindChild("Fonts")) skin->LoadFonts(*t);
        if (auto* t = resources->FindChild("Colors")) skin->LoadColors(*t);
    }
    if (controls) {
        if (auto* t = controls->FindPath("ExplorerBar\\Images"))
            LoadPictures(*t, "Index", read, skin->barPictures_);
        // The focus colour is set before LoadStyles, which copies it into each style's focus pen.
        if (auto color = skin->Color(controls->GetAttributeInt("FocusColorID", -1)))
            skin->focusColor_ = *color;
    }
    if (resources) {
        if (auto* t = resources->FindChild("Styles")) skin->LoadStyles(*t);
        if (auto* t = resources->FindChild("Backgrounds")) skin->LoadBackgrounds(*t);
    }
    skin->description_ = std::move(description);
    return skin;
}

void Skin::LoadPictures(const XmlNode& table, std::string_view key, const SkinFileReader& read,
                        std::map<int, SkinPicture>& into) {
    for (const auto& entry : table.Children()) {
        // Bitmaps are keyed by "ID", explorer-bar images by "Index".
        int id = entry->GetAttributeInt(key, -1);
        std::string path = entry->GetAttribute("Path");
        if (id < 0 || path.empty()) continue;
        SkinPicture whole{DecodePicture(read(path), 1.0),
                          DecodePicture(read(LargePath(path)), 2.0)};
        if (whole.normal.isNull()) continue; // a picture that cannot be read is left out
        // The large picture must be exactly twice the normal one, so a 16 by 16 picture needs a 32
        // by 32 one.
        if (!whole.large.isNull() && whole.large.size() != whole.normal.size() * 2)
            whole.large = QPixmap(); // a large picture that does not match is not used
        int frames = entry->GetAttributeInt("Frames", 0);
        bool vertical = entry->GetAttributeInt("Vertical", 0) == 1;
        if (frames <= 0) {
            into[id] = whole;
            continue;
        }
        // Frame k is the picture with id ID + k.
        for (int k = 0; k < frames; ++k)
            into[id + k] = SkinPicture{CutFrame(whole.normal, k, frames, vertical),
                                       CutFrame(whole.large, k, frames, vertical)};
    }
}

void Skin::LoadFonts(const XmlNode& table) {
    for (const auto& entry : table.Children()) {
        // Index takes precedence, then ID; an entry with neither is skipped.
        int index = entry->GetAttributeInt("Index", IdOf(*entry));
        if (index < 0) continue;
        QFont font(QString::fromStdString(entry->GetAttribute("Name")));
        double size = RealAttribute(*entry, "Size", 8);
        // A size of zero or less falls back to 8 points.
        font.setPointSizeF(size > 0 ? size : 8);
        font.setBold(entry->GetAttributeInt("Bold", 0) != 0);
        font.setItalic(entry->GetAttributeInt("Italic", 0) != 0);
        font.setUnderline(entry->GetAttributeInt("Underline", 0) != 0);
        font.setStrikeOut(entry->GetAttributeInt("Strikeout", 0) != 0);
        fonts_[index] = font;
    }
}

void Skin::LoadColors(const XmlNode& table) {
    for (const auto& entry : table.Children()) {
        int id = IdOf(*entry);
        if (id < 0) continue;
        // A missing (or unreadable) value is opaque black.
        colors_[id] = ParseSkinColor(entry->GetAttribute("Value")).value_or(QColor(0, 0, 0));
    }
}

void Skin::LoadStyles(const XmlNode& table) {
    for (const auto& entry : table.Children()) {
        int id = IdOf(*entry);
        if (id < 0) continue;
        SkinStyle style;
        style.type = entry->GetAttributeInt("Type", 0);
        style.contentMargins = ReadMargins(entry->FindChild("ContentMargins"));
        style.sizingMargins = ReadMargins(entry->FindChild("SizingMargins"));
        style.mask = ParseSkinColor(entry->GetAttribute("Mask"));
        style.checkedId = entry->GetAttributeInt("CheckedID", -1);
        // The order of these children is the state index that State and DrawStyle use.
        if (const XmlNode* states = entry->FindChild("Styles")) {
            for (const auto& s : states->Children())
                style.states.push_back(StyleState{s->GetAttributeInt("ImgIdx", -1),
                                                  s->GetAttributeInt("FontID", -1),
                                                  s->GetAttributeInt("ColorID", -1)});
        }
        style.focusPen = QPen(focusColor_, 1, Qt::DotLine);
        style.focusPen.setCosmetic(true);
        // Masked copies of each state's picture and of the checked picture are made once here, and
        // DrawStyle prefers them. Ids without a picture are skipped.
        if (style.mask) {
            std::vector<int> ids;
            for (const auto& s : style.states)
                ids.push_back(s.imgIdx);
            ids.push_back(style.CheckedPicture());
            for (int picture : ids)
                if (const SkinPicture* p = Picture(picture))
                    style.masked[picture] = SkinPicture{WithMask(p->normal, *style.mask),
                                                        WithMask(p->large, *style.mask)};
        }
        styles_[id] = std::move(style);
    }
}

void Skin::LoadBackgrounds(const XmlNode& table) {
    for (const auto& entry : table.Children()) {
        int id = IdOf(*entry);
        if (id >= 0) backgrounds_[id] = ReadBackground(*entry);
    }
}

SkinBackground Skin::ReadBackground(const XmlNode& element) const {
    SkinBackground background;
    background.imgId = element.GetAttributeInt("ImgID", -1);
    background.margins = QMargins(
        element.GetAttributeInt("LeftMargin", 0), element.GetAttributeInt("TopMargin", 0),
        element.GetAttributeInt("RightMargin", 0), element.GetAttributeInt("BottomMargin", 0));
    // A missing Sizing reads as 1, which is Stretch.
    background.sizing = SizingFromCode(element.GetAttributeInt("Sizing", 1));
    // Color takes precedence over ColorID. An unreadable Color gives no colour, unlike LoadColors,
    // which falls back to black.
    if (element.HasAttribute("Color"))
        background.color = ParseSkinColor(element.GetAttribute("Color"));
    else if (element.HasAttribute("ColorID"))
        background.color = Color(element.GetAttributeInt("ColorID", -1));
    return background;
}

const SkinPicture* Skin::Picture(int id) const {
    auto it = pictures_.find(id);
    return it == pictures_.end() ? nullptr : &it->second;
}

const SkinPicture* Skin::BarPicture(int index) const {
    auto it = barPictures_.find(index);
    return it == barPictures_.end() ? nullptr : &it->second;
}

const QFont* Skin::Font(int index) const {
    auto it = fonts_.find(index);
    return it == fonts_.end() ? nullptr : &it->second;
}

std::optional<QColor> Skin::Color(int id) const {
    auto it = colors_.find(id);
    if (it == colors_.end()) return std::nullopt;
    return it->second;
}

const SkinStyle* Skin::Style(int id) const {
    auto it = styles_.find(id);
    return it == styles_.end() ? nullptr : &it->second;
}

const SkinBackground* Skin::Background(int id) const {
    auto it = backgrounds_.find(id);
    return it == backgrounds_.end() ? nullptr : &it->second;
}

const XmlNode* Skin::Control(std::string_view path) const {
    // For a skin made by Load the description always has a root, because Load returns none
    // otherwise.
    XmlNode* controls = description_->GetRoot()->FindChild("Controls");
    if (!controls) return nullptr;
    // An empty path returns the Controls element itself.
    return path.empty() ? controls : controls->FindPath(path);
}

const SkinStyle* Skin::ControlStyle(std::string_view path, std::string_view key) const {
    const XmlNode* control = Control(path);
    // A missing attribute reads as -1, and no style is stored under a negative id, so the result
    // is null.
    return control ? Style(control->GetAttributeInt(key, -1)) : nullptr;
}

std::optional<QColor> Skin::ControlColor(std::string_view path, std::string_view key) const {
    const XmlNode* control = Control(path);
    return control ? Color(control->GetAttributeInt(key, -1)) : std::nullopt;
}

int Skin::ControlInt(std::string_view path, std::string_view key, int fallback) const {
    const XmlNode* control = Control(path);
    return control ? control->GetAttributeInt(key, fallback) : fallback;
}

void Skin::DrawPicture(QPainter& painter, int id, const QRectF& target) const {
    const SkinPicture* picture = Picture(id);
    if (!picture) return;
    // The device's pixel ratio picks the normal or the large pixmap.
    const QPixmap& pixmap = picture->For(painter.device()->devicePixelRatioF());
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

void Skin::DrawNineGrid(QPainter& painter, int id, const QRect& target, const QMargins& margins,
                        Sizing sizing) const {
    if (const SkinPicture* picture = Picture(id))
        ui::DrawNineGrid(painter, target, *picture, margins, sizing);
}

void Skin::DrawBackground(QPainter& painter, const SkinBackground& background,
                          const QRect& target) const {
    // A picture takes precedence over the colour; with neither, nothing is drawn.
    if (const SkinPicture* picture = Picture(background.imgId))
        ui::DrawNineGrid(painter, target, *picture, background.margins, background.sizing);
    else if (background.color)
        painter.fillRect(target, *background.color);
}

void Skin::DrawBackground(QPainter& painter, int backgroundId, const QRect& target) const {
    if (const SkinBackground* background = Background(backgroundId))
        DrawBackground(painter, *background, target);
}

void Skin::DrawStyle(QPainter& painter, const SkinStyle& style, size_t state,
                     const QRect& target) const {
    const StyleState* entry = style.State(state);
    if (!entry) return;
    int id = entry->imgIdx;
    auto masked = style.masked.find(id);
    // A masked copy made by LoadStyles is used in place of the plain picture.
    const SkinPicture* picture = masked != style.masked.end() ? &masked->second : Picture(id);
    if (!picture) return;
    // A glyph keeps its own size and sits at the target's left, centred vertically. Example: a
    // 12-high glyph in a 20-high target starts 4 below the top.
    if (style.type == static_cast<int>(StyleType::Glyph)) {
        QSize size = picture->Size();
        QRect glyph(target.left(), target.top() + (target.height() - size.height()) / 2,
                    size.width(), size.height());
        const QPixmap& pixmap = picture->For(painter.device()->devicePixelRatioF());
        painter.drawPixmap(glyph, pixmap);
        return;
    }
    // Every style type other than Glyph is stretched using the sizing margins, which toMargins
    // rounds to whole pixels.
    ui::DrawNineGrid(painter, target, *picture, style.sizingMargins.toMargins(), Sizing::Stretch);
}

void Skin::DrawFocus(QPainter& painter, const SkinStyle& style, const QRect& target) const {
    painter.save();
    painter.setPen(style.focusPen);
    painter.setBrush(Qt::NoBrush);
    // Shrinking by one keeps the 1-pixel pen on the target's last row and column instead of just
    // outside them.
    painter.drawRect(target.adjusted(0, 0, -1, -1));
    painter.restore();
}

QColor Skin::StateColor(const SkinStyle& style, size_t state, const QColor& fallback) const {
    const StyleState* entry = style.State(state);
    if (!entry) return fallback;
    // A state with no entry, or an unknown colour id, gives the fallback.
    return Color(entry->colorId).value_or(fallback);
}

QFont Skin::StateFont(const SkinStyle& style, size_t state, const QFont& fallback) const {
    const StyleState* entry = style.State(state);
    // A state with no entry, or an unknown font id, gives the fallback.
    const QFont* font = entry ? Font(entry->fontId) : nullptr;
    return font ? *font : fallback;
}

} // namespace corvane::ui
