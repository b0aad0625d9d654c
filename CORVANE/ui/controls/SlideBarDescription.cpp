/*
 * Builds a SlideBarDescription from two XML trees, the interface element and the skin element.
 * Each matching pair of nodes is wrapped in Layered, so every attribute is looked up first in the
 * interface node, then in the skin node, and last comes a default. ReadSlideBarDescription first
 * reads the bar-wide settings, the window, the group body and both header kinds, then the font
 * table. It then walks the interface's Content groups and their items. Each group and item starts
 * from the bar-wide values and overrides them one attribute at a time, so defaults pass from bar
 * to header or body, then to group, then to item.
 */
#include "CORVANE/ui/controls/SlideBarDescription.h"

#include "CORVANE/ui/RealNumbers.h"
#include "CORVANE/ui/UiResources.h"
#include "CORVANE/ui/dialog/Fonts.h"

#include <string>

namespace corvane::ui {

namespace {

// An element of the interface description with the skin's element of the same place behind it.
class Layered {
public:
    // Either pointer may be null; every accessor then acts as if that side had no attributes or
    // children.
    Layered(const XmlNode* texts, const XmlNode* skin) : texts_(texts), skin_(skin) {}

    // Descends both trees by the same child name, so a child missing on one side nulls only that
    // side while the other still answers.
    Layered Child(std::string_view name) const {
        return Layered(texts_ ? texts_->FindChild(name) : nullptr,
                       skin_ ? skin_->FindChild(name) : nullptr);
    }
    bool Has(std::string_view name) const {
        return (texts_ && texts_->HasAttribute(name)) || (skin_ && skin_->HasAttribute(name));
    }
    // The interface value wins whenever the interface node has the attribute, even if the skin
    // also has it; fallback is returned only when neither has it, and is also passed on to
    // GetAttributeInt.
    int Int(std::string_view name, int fallback) const {
        if (texts_ && texts_->HasAttribute(name)) return texts_->GetAttributeInt(name, fallback);
        if (skin_ && skin_->HasAttribute(name)) return skin_->GetAttributeInt(name, fallback);
        return fallback;
    }
    // Unlike Int, the skin's GetAttribute is called whenever a skin node exists, without a
    // HasAttribute check; with no skin node the result is an empty string.
    std::string Text(std::string_view name) const {
        if (texts_ && texts_->HasAttribute(name)) return texts_->GetAttribute(name);
        if (skin_) return skin_->GetAttribute(name);
        return {};
    }
    const XmlNode* Texts() const { return texts_; }
    const XmlNode* Skin() const { return skin_; }

private:
    const XmlNode* texts_;
    const XmlNode* skin_;
};

// The eight margins under names with a prefix ("" for the element's own, "ExpandedHeader" for
// a group's override), each defaulting to `base`.
SlideBarMargins ReadMargins(const Layered& e, const std::string& prefix, SlideBarMargins base) {
    // Each name gets the prefix in front: with prefix "ExpandedHeader", "LeftSizingMargin" is
    // looked up as "ExpandedHeaderLeftSizingMargin", and a name found nowhere keeps the value
    // already in base.
    auto m = [&](const char* name, int fallback) { return e.Int(prefix + name, fallback); };
    base.leftSizing = m("LeftSizingMargin", base.leftSizing);
    base.rightSizing = m("RightSizingMargin", base.rightSizing);
    base.topSizing = m("TopSizingMargin", base.topSizing);
    base.bottomSizing = m("BottomSizingMargin", base.bottomSizing);
    base.leftContent = m("LeftContentMargin", base.leftContent);
    base.rightContent = m("RightContentMargin", base.rightContent);
    base.topContent = m("TopContentMargin", base.topContent);
    base.bottomContent = m("BottomContentMargin", base.bottomContent);
    return base;
}

// Margins start from zero, sizing from 1 and pictures from -1, while the fonts default to the
// bar-wide indices passed in.
SlideBarHeader ReadHeader(const Layered& e, int normalFont, int activeFont) {
    SlideBarHeader h;
    h.margins = ReadMargins(e, "", {});
    h.background = e.Int("Background", -1);
    h.sizing = e.Int("Sizing", 1);
    h.button = e.Int("Button", -1);
    h.icon = e.Int("Icon", -1);
    h.normalFont = e.Int("NormalFont", normalFont);
    h.activeFont = e.Int("ActiveFont", activeFont);
    h.horizontalMargin = e.Int("HorizontalMargin", 0);
    h.captionHeight = e.Int("CaptionHeight", 0);
    return h;
}

// A group's header: the bar-wide header with the group's "Expanded..." or "Collapsed..."
// overrides.
SlideBarHeader OverrideHeader(const Layered& g, const std::string& state, SlideBarHeader h) {
    // With state "Expanded" the margins are read as "ExpandedHeaderLeftSizingMargin" and so on, on
    // top of the bar-wide header's margins; button and icon are left unchanged here.
    h.margins = ReadMargins(g, state + "Header", h.margins);
    h.background = g.Int(state + "HeaderBackground", h.background);
    h.sizing = g.Int(state + "HeaderSizing", h.sizing);
    h.horizontalMargin = g.Int(state + "HorizontalMargin", h.horizontalMargin);
    h.normalFont = g.Int(state + "NormalFont", h.normalFont);
    h.activeFont = g.Int(state + "ActiveFont", h.activeFont);
    h.captionHeight = g.Int(state + "CaptionHeight", h.captionHeight);
    return h;
}

// Fonts are keyed by their Index attribute, and a font without one goes to key 0; a later entry
// with the same key replaces an earlier one, which is how an interface font replaces a skin font.
std::map<int, SlideBarFont> ReadFonts(const Layered& bar) {
    std::map<int, SlideBarFont> fonts;
    // The skin's fonts first, the interface's over them: a localisation may need other faces.
    for (const XmlNode* table : {bar.Child("Fonts").Skin(), bar.Child("Fonts").Texts()}) {
        if (!table) continue;
        for (const auto& f : table->Children()) {
            SlideBarFont font;
            font.font = QFont(QString::fromStdString(f->GetAttribute("Name")));
            // A size of zero or below becomes 8 points.
            double size = RealAttribute(*f, "Size", 8);
            font.font.setPointSizeF(size > 0 ? size : 8);
            font.font.setBold(f->GetAttributeInt("Bold", 0) != 0);
            font.font.setItalic(f->GetAttributeInt("Italic", 0) != 0);
            font.font.setUnderline(f->GetAttributeInt("Underline", 0) != 0);
            font.font.setStrikeOut(f->GetAttributeInt("Strikeout", 0) != 0);
            // Red sits in the low byte: 0x0000FF gives red 255, green 0, blue 0, and the default 0
            // gives black.
            uint32_t bgr = f->GetAttributeColor("Color", 0);
            font.color = QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
            fonts[f->GetAttributeInt("Index", 0)] = font;
        }
    }
    return fonts;
}

} // namespace

SlideBarDescription ReadSlideBarDescription(const XmlNode* texts, const XmlNode* skin) {
    // Called before any QFont is built below.
    InstallFontSubstitutes();
    const Layered bar(texts, skin);
    SlideBarDescription d;
    // Only the value 1 turns animation on; 2 or any other number counts as off, and the other
    // flags read below follow the same rule.
    d.useAnimation = bar.Int("UseAnimation", 0) == 1;
    d.changeInterval = bar.Int("ChangeInterval", 0);
    d.changePercent = bar.Int("ChangePercent", 100);
    d.itemIcon = bar.Int("ItemIcon", -1);
    // These bar-wide font indices are the defaults for the body and both headers, and through them
    // for every group and item.
    d.normalFont = bar.Int("NormalFont", 0);
    d.activeFont = bar.Int("ActiveFont", 0);

    const Layered window = bar.Child("Window");
    d.window.margins = ReadMargins(window, "", {});
    d.window.sizing = window.Int("Sizing", 1);
    d.window.verticalMargin = window.Int("VerticalMargin", 0);
    d.window.descreetPos = window.Int("DescreetPos", 0);
    d.window.width = window.Int("Width", 0);
    d.window.background = window.Int("Background", -1);

    // GroupBody gives every group's body its starting values; each group then applies its own
    // "Window..." overrides below.
    const Layered body = bar.Child("GroupBody");
    d.body.margins = ReadMargins(body, "", {});
    d.body.background = body.Int("Background", -1);
    d.body.sizing = body.Int("Sizing", 1);
    d.body.normalFont = body.Int("NormalFont", d.normalFont);
    d.body.activeFont = body.Int("ActiveFont", d.activeFont);

    // The two headers are read independently; both inherit the bar-wide fonts, but neither takes
    // anything from the other.
    d.expandedHeader = ReadHeader(bar.Child("ExpandedGroupHeader"), d.normalFont, d.activeFont);
    d.collapsedHeader = ReadHeader(bar.Child("CollapsedGroupHeader"), d.normalFont, d.activeFont);
    d.fonts = ReadFonts(bar);

    // The groups and their items come from the interface element only.
    const XmlNode* content = texts ? texts->FindChild("Content") : nullptr;
    // An interface without Content yields a description that has settings and fonts but an empty
    // groups list.
    if (!content) return d;
    for (const auto& g : content->Children()) {
        // A group's pictures may come from the skin's group of the same ID.
        const XmlNode* skinGroup = nullptr;
        // The scan does not stop at the first match, so with duplicate IDs the last matching skin
        // group is used; the defaults differ (-1 and -2), so a group without an ID never matches a
        // skin group without one.
        if (const XmlNode* skinContent = skin ? skin->FindChild("Content") : nullptr)
            for (const auto& s : skinContent->Children())
                if (s->GetAttributeInt("ID", -1) == g->GetAttributeInt("ID", -2))
                    skinGroup = s.get();
        const Layered group(g.get(), skinGroup);
        SlideBarGroup out;
        // The caption, like Command and Param below, is read from the interface node alone, never
        // from the skin.
        out.caption = ShownText(g->GetAttribute("Caption"));
        out.id = group.Int("ID", 0);
        out.expanded = group.Int("Expanded", 0) == 1;
        out.visible = group.Int("Visible", 1) == 1;
        // A group's icons fall back to the matching bar-wide header icon, expanded to expanded and
        // collapsed to collapsed.
        out.expandedIcon = group.Int("ExpandedIcon", d.expandedHeader.icon);
        out.collapsedIcon = group.Int("CollapsedIcon", d.collapsedHeader.icon);
        out.checkedIcon = group.Int("CheckedIcon", -1);
        out.uncheckedIcon = group.Int("UnCheckedIcon", -1);
        // The expand button shows on a collapsed header, so it defaults to the collapsed header's
        // button, and the collapse button to the expanded header's.
        out.expandButton = group.Int("ExpandButton", d.collapsedHeader.button);
        out.collapseButton = group.Int("CollapseButton", d.expandedHeader.button);
        out.expandedHeader = OverrideHeader(group, "Expanded", d.expandedHeader);
        out.collapsedHeader = OverrideHeader(group, "Collapsed", d.collapsedHeader);
        // The body copies GroupBody whole, fonts included, then overrides margins, background and
        // sizing from attributes prefixed "Window", such as "WindowLeftSizingMargin".
        out.body = d.body;
        out.body.margins = ReadMargins(group, "Window", d.body.margins);
        out.body.background = group.Int("WindowBackground", d.body.background);
        out.body.sizing = group.Int("WindowSizing", d.body.sizing);
        for (const auto& i : g->Children()) {
            // An item's pictures may come from the skin's item of the same ID.
            const XmlNode* skinItem = nullptr;
            // Items are matched only inside the matched skin group, and as with groups the last
            // matching ID wins; with no skin group, every item reads from the interface alone.
            if (skinGroup)
                for (const auto& s : skinGroup->Children())
                    if (s->GetAttributeInt("ID", -1) == i->GetAttributeInt("ID", -2))
                        skinItem = s.get();
            const Layered item(i.get(), skinItem);
            SlideBarItem it;
            it.caption = ShownText(i->GetAttribute("Caption"));
            it.id = item.Int("ID", 0);
            it.command = QString::fromStdString(i->GetAttribute("Command"));
            it.param = QString::fromStdString(i->GetAttribute("Param"));
            // An item with no Icon on either side takes the bar-wide ItemIcon.
            it.icon = item.Int("Icon", d.itemIcon);
            it.visible = item.Int("Visible", 1) == 1;
            it.active = item.Int("Active", 1) == 1;
            it.multiLine = item.Int("MultiLine", 0) == 1;
            // The margin defaults to the group's expanded header value after that group's
            // overrides; the fonts default to the group body's, which are GroupBody's or else the
            // bar's.
            it.horizontalMargin = item.Int("HorizontalMargin", out.expandedHeader.horizontalMargin);
            it.verticalMargin = item.Int("VerticalMargin", 0);
            it.normalFont = item.Int("NormalFont", out.body.normalFont);
            it.activeFont = item.Int("ActiveFont", out.body.activeFont);
            out.items.push_back(std::move(it));
        }
        d.groups.push_back(std::move(out));
    }
    return d;
}

} // namespace corvane::ui
