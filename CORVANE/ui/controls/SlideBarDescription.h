#pragma once
// What the explorer bar shows, read from its description: the interface element
// ("MainSettings/Application/ExplorerBar") for texts, commands and layout, with the skin's
// "Controls\ExplorerBar" element filling in every attribute and child the interface element
// leaves out (its pictures, backgrounds, icons). A missing attribute takes its default.
// Sizes are pixels of a 96 dpi screen; pictures are indices of the bar's picture table.

#include "shared/xml/XmlNode.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <map>
#include <vector>

namespace corvane::ui {

// The eight margins of a nine-grid background: where the picture is cut, and where the content
// starts.
struct SlideBarMargins {
    int leftSizing = 0, rightSizing = 0, topSizing = 0, bottomSizing = 0;
    int leftContent = 0, rightContent = 0, topContent = 0, bottomContent = 0;
};

struct SlideBarWindow {
    SlideBarMargins margins;
    int sizing = 1;
    int verticalMargin = 0; // between groups
    int descreetPos = 0;    // 0: scroll by small steps; otherwise by a group header's height
    int width = 0;
    int background = -1;
};

struct SlideBarHeader {
    SlideBarMargins margins;
    int background = -1;
    int sizing = 1;
    int button = -1; // expand (collapsed header) or collapse (expanded header) button
    int icon = -1;
    int normalFont = 0, activeFont = 0;
    int horizontalMargin = 0;
    int captionHeight = 0;
};

struct SlideBarBody {
    SlideBarMargins margins;
    int background = -1;
    int sizing = 1;
    int normalFont = 0, activeFont = 0;
};

struct SlideBarItem {
    QString caption;
    int id = 0;
    QString command;
    QString param;
    int icon = -1;
    bool visible = true;
    bool active = true;
    bool multiLine = false;
    int horizontalMargin = 0;
    int verticalMargin = 0;
    int normalFont = 0, activeFont = 0;
    bool checked = false;
};

struct SlideBarGroup {
    QString caption;
    int id = 0;
    bool expanded = false;
    bool visible = true;
    int expandedIcon = -1, collapsedIcon = -1;
    int checkedIcon = -1, uncheckedIcon = -1;
    int expandButton = -1, collapseButton = -1;
    SlideBarHeader expandedHeader, collapsedHeader;
    SlideBarBody body; // the group's window: GroupBody with the group's "Window..." overrides
    std::vector<SlideBarItem> items;
};

struct SlideBarFont {
    QFont font;
    QColor color = Qt::black;
};

struct SlideBarDescription {
    bool useAnimation = false;
    int changeInterval = 0;
    int changePercent = 100;
    int itemIcon = -1;
    int normalFont = 0, activeFont = 0;
    SlideBarWindow window;
    SlideBarBody body;
    SlideBarHeader expandedHeader, collapsedHeader;
    std::map<int, SlideBarFont> fonts;
    std::vector<SlideBarGroup> groups;
};

// Reads the description: `texts` is the interface element, `skin` the skin's element; either
// may be none.
SlideBarDescription ReadSlideBarDescription(const XmlNode* texts, const XmlNode* skin);

} // namespace corvane::ui
