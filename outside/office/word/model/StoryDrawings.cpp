// Pictures, charts and text boxes of a story: DrawingML (w:drawing) and VML (w:pict, w:object).

#include <algorithm>
#include <cmath>
#include <optional>

#include "outside/office/word/model/Measure.h"
#include "outside/office/word/model/StoryReader.h"
#include "platform/text/Utf16.h"

namespace corvane::office::word {
namespace {

using platform::toUtf16;

// Reads an integer attribute as EMU and converts it through emuToPoints, clamped to ±20000. A
// missing element or attribute gives 0.
double emu(const xml::Element* e, std::string_view name) {
    if (!e) return 0;
    auto v = e->attrInt(name);
    return v ? std::clamp(emuToPoints(*v), -20000.0, 20000.0) : 0;
}

RelativeTo relativeFrom(std::string_view v, bool horizontal) {
    // Every margin variant collapses to Margin. Unknown values, including "column", default to
    // Column horizontally and Paragraph vertically.
    if (v == "page") return RelativeTo::Page;
    if (v == "margin" || v == "leftMargin" || v == "rightMargin" || v == "insideMargin" ||
        v == "outsideMargin" || v == "topMargin" || v == "bottomMargin")
        return RelativeTo::Margin;
    if (v == "character") return RelativeTo::Character;
    if (v == "line") return RelativeTo::Line;
    if (v == "paragraph") return RelativeTo::Paragraph;
    return horizontal ? RelativeTo::Column : RelativeTo::Paragraph;
}

// a:solidFill/a:srgbClr (or a:noFill) of shape properties.
void readFillAndLine(const xml::Element* spPr, Shape& s) {
    // Fields stay at their Shape defaults when their elements are absent.
    if (!spPr) return;
    if (spPr->child("a:noFill")) s.fillVisible = false;
    // solidFill is checked after noFill, so it wins when both are present.
    if (const xml::Element* f = spPr->child("a:solidFill")) {
        s.fillVisible = true;
        if (const std::string* c = f->childAttr("a:srgbClr", "val")) s.fillColor = parseColor(*c);
    }
    if (const xml::Element* ln = spPr->child("a:ln")) {
        s.lineVisible = !ln->child("a:noFill");
        // Line width is clamped to between 0 and 100 points.
        if (auto w = ln->attrInt("w")) s.lineWidth = std::clamp(emuToPoints(*w), 0.0, 100.0);
        if (const xml::Element* f = ln->child("a:solidFill"))
            if (const std::string* c = f->childAttr("a:srgbClr", "val")) s.lineColor = parseColor(*c);
    }
}

// "width:100pt;height:50pt;position:absolute;margin-left:10pt" -> property lookups.
std::string_view cssValue(std::string_view style, std::string_view name) {
    // Only the key is trimmed, and matching is case-sensitive. For "width:100pt; height: 50pt",
    // the name "height" matches " height" and returns " 50pt" untrimmed. Items without a colon are
    // skipped, and an absent name gives an empty view.
    size_t at = 0;
    while (at < style.size()) {
        size_t end = style.find(';', at);
        if (end == std::string_view::npos) end = style.size();
        std::string_view item = style.substr(at, end - at);
        at = end + 1;
        size_t colon = item.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view key = item.substr(0, colon);
        while (!key.empty() && key.front() == ' ')
            key.remove_prefix(1);
        while (!key.empty() && key.back() == ' ')
            key.remove_suffix(1);
        if (key == name) return item.substr(colon + 1);
    }
    return {};
}

// A VML colour: "#rrggbb", "#rgb" or a name, possibly followed by a palette index.
std::optional<uint32_t> vmlColor(std::string_view text) {
    // Cuts at the first space, which drops a trailing palette index.
    if (size_t space = text.find(' '); space != std::string_view::npos) text = text.substr(0, space);
    if (text.size() == 7 && text[0] == '#') {
        const uint32_t c = parseColor(text.substr(1));
        if (c != kAutoColor) return c;
    }
    // Expands each digit, so "#f80" becomes "ff8800". A result of kAutoColor falls through to the
    // names.
    if (text.size() == 4 && text[0] == '#') {
        const std::string full{text[1], text[1], text[2], text[2], text[3], text[3]};
        const uint32_t c = parseColor(full);
        if (c != kAutoColor) return c;
    }
    struct Named {
        std::string_view name;
        uint32_t rgb;
    };
    static constexpr Named kNames[] = {
        {"black", 0x000000}, {"white", 0xFFFFFF}, {"silver", 0xC0C0C0}, {"gray", 0x808080},
        {"grey", 0x808080},  {"red", 0xFF0000},   {"maroon", 0x800000}, {"yellow", 0xFFFF00},
        {"olive", 0x808000}, {"lime", 0x00FF00},  {"green", 0x008000},  {"aqua", 0x00FFFF},
        {"teal", 0x008080},  {"blue", 0x0000FF},  {"navy", 0x000080},   {"fuchsia", 0xFF00FF},
        {"purple", 0x800080}};
    for (const Named& n : kNames)
        if (n.name == text) return ((n.rgb >> 16) & 0xFF) | (n.rgb & 0xFF00) | ((n.rgb & 0xFF) << 16);
    return std::nullopt;
}

} // namespace

void StoryReader::readDrawing(const xml::Element& drawing, uint32_t format) {
    // Only wp:inline and wp:anchor children are read. Negative extents become 0.
    for (const xml::Element& holder : drawing.children) {
        const bool inlineShape = holder.name == "wp:inline";
        if (!inlineShape && holder.name != "wp:anchor") continue;
        const xml::Element* extent = holder.child("wp:extent");
        const double width = std::max(0.0, emu(extent, "cx"));
        const double height = std::max(0.0, emu(extent, "cy"));
        const xml::Element* data = holder.find("a:graphicData");
        int32_t image = -1;
        int32_t textStory = -1;
        Shape shape;
        if (data) {
            // The image index comes from the blip's r:embed through context_.image.
            if (const xml::Element* blip = data->find("a:blip"))
                if (const std::string* id = blip->attribute("r:embed")) image = context_.image(*id);
            // Insets are set only when their attribute exists, so the Shape defaults stay
            // otherwise.
            if (const xml::Element* wsp = data->find("wps:wsp")) {
                readFillAndLine(wsp->child("wps:spPr"), shape);
                if (const xml::Element* txbx = wsp->child("wps:txbx"))
                    if (const xml::Element* content = txbx->child("w:txbxContent"))
                        textStory = static_cast<int32_t>(readTextBox(*content));
                if (const xml::Element* body = wsp->child("wps:bodyPr")) {
                    if (body->has("lIns")) shape.insetLeft = emu(body, "lIns");
                    if (body->has("rIns")) shape.insetRight = emu(body, "rIns");
                    if (body->has("tIns")) shape.insetTop = emu(body, "tIns");
                    if (body->has("bIns")) shape.insetBottom = emu(body, "bIns");
                }
            }
        }
        // An inline drawing becomes an object in the text; with no image it is a Frame. The shape
        // read above is not kept.
        if (inlineShape) {
            InlineObject o;
            o.kind = image >= 0 ? ObjectKind::Picture : ObjectKind::Frame;
            o.image = image;
            o.width = width;
            o.height = height;
            // This is taken before appendObject, so the link range [at, pos()) covers exactly what
            // appendObject added.
            const uint32_t at = pos();
            appendObject(o, format);
            // A picture that is a link (a:hlinkClick on its properties).
            if (const xml::Element* docPr = holder.child("wp:docPr"))
                if (const xml::Element* click = docPr->child("a:hlinkClick")) {
                    Hyperlink h;
                    h.range = {at, pos()};
                    h.type = 2;
                    if (const std::string* id = click->attribute("r:id"))
                        if (const Relationship* rel = context_.relationship(*id)) {
                            std::u16string target = toUtf16(rel->target);
                            // A target starting with '#' is a bookmark in the document and is
                            // stored without the '#'; anything else is an external address.
                            if (!target.empty() && target[0] == u'#')
                                h.subAddress = target.substr(1);
                            else
                                h.address = target;
                        }
                    // A link with no resolvable target is dropped.
                    if (!h.address.empty() || !h.subAddress.empty())
                        story().hyperlinks.push_back(std::move(h));
                }
            continue;
        }
        // A text box wins over a picture, and a picture over a frame.
        shape.kind = textStory >= 0 ? Shape::Kind::TextBox
                     : image >= 0   ? Shape::Kind::Picture
                                    : Shape::Kind::Frame;
        shape.width = width;
        shape.height = height;
        shape.image = image;
        shape.story = textStory;
        if (const xml::Element* docPr = holder.child("wp:docPr"))
            shape.name = toUtf16(docPr->attr("name"));
        if (const xml::Element* h = holder.child("wp:positionH")) {
            shape.horizontalFrom = relativeFrom(h->attr("relativeFrom"), true);
            // Non-numeric text parses as 0. The ±254,000,000 EMU clamp equals ±20000 points at
            // 12700 EMU per point, the same bound as emu.
            if (const xml::Element* off = h->child("wp:posOffset"))
                shape.left = emuToPoints(std::clamp<long long>(std::atoll(off->text.c_str()),
                                                               -254'000'000, 254'000'000));
            // "outside" counts as right, and "inside" or any other value as left.
            if (const xml::Element* al = h->child("wp:align"))
                shape.hAlign = al->text == "center" ? Shape::HAlign::Center
                               : al->text == "right" || al->text == "outside"
                                   ? Shape::HAlign::Right
                                   : Shape::HAlign::Left;
        }
        if (const xml::Element* v = holder.child("wp:positionV")) {
            shape.verticalFrom = relativeFrom(v->attr("relativeFrom"), false);
            if (const xml::Element* off = v->child("wp:posOffset"))
                shape.top = emuToPoints(std::clamp<long long>(std::atoll(off->text.c_str()),
                                                              -254'000'000, 254'000'000));
            // Any value other than center or bottom means top.
            if (const xml::Element* al = v->child("wp:align"))
                shape.vAlign = al->text == "center"   ? Shape::VAlign::Center
                               : al->text == "bottom" ? Shape::VAlign::Bottom
                                                      : Shape::VAlign::Top;
        }
        // Square, tight and through all become Square. With no wrap element, including wrapNone,
        // behindDoc="1" chooses Behind and anything else InFront.
        if (holder.child("wp:wrapSquare") || holder.child("wp:wrapTight") ||
            holder.child("wp:wrapThrough"))
            shape.wrap = Wrap::Square;
        else if (holder.child("wp:wrapTopAndBottom"))
            shape.wrap = Wrap::TopAndBottom;
        else
            shape.wrap = holder.attr("behindDoc") == "1" ? Wrap::Behind : Wrap::InFront;
        // Past 100000 document shapes, further shapes are skipped.
        if (doc_.shapes.size() >= 100000) continue;
        doc_.shapes.push_back(std::move(shape));
        // Inside a field code the shape is stored in the document but gets no anchor, since field
        // codes have no positions in the story.
        if (!inFieldCode())
            story().shapes.push_back({pos(), static_cast<uint32_t>(doc_.shapes.size() - 1)});
    }
}

void StoryReader::readPicture(const xml::Element& pict, uint32_t format) {
    for (const xml::Element& v : pict.children) {
        // Non-VML children and shape type definitions are skipped.
        if (!v.name.starts_with("v:") || v.name == "v:shapetype") continue;
        // Word Art (text along a path, as watermarks are made) is not drawn.
        if (v.find("v:textpath")) continue;
        const std::string_view style = v.attr("style");
        // Sizes come from the style attribute, and a missing size is 0.
        const double width = cssLength(cssValue(style, "width")).value_or(0);
        const double height = cssLength(cssValue(style, "height")).value_or(0);
        int32_t image = -1;
        if (const xml::Element* data = v.find("v:imagedata"))
            if (const std::string* id = data->attribute("r:id")) image = context_.image(*id);
        int32_t textStory = -1;
        if (const xml::Element* box = v.find("v:textbox"))
            if (const xml::Element* content = box->child("w:txbxContent"))
                textStory = static_cast<int32_t>(readTextBox(*content));
        // Only a style position containing "absolute" floats; everything else becomes an inline
        // object.
        const bool floating = cssValue(style, "position").find("absolute") != std::string_view::npos;
        if (!floating) {
            // An inline shape with no image, no text box and no positive size is dropped.
            if (image < 0 && textStory < 0 && (width <= 0 || height <= 0)) continue;
            InlineObject o;
            o.kind = image >= 0 ? ObjectKind::Picture : ObjectKind::Frame;
            o.image = image;
            o.width = std::max(0.0, width);
            o.height = std::max(0.0, height);
            appendObject(o, format);
            continue;
        }
        Shape shape;
        shape.kind = textStory >= 0 ? Shape::Kind::TextBox
                     : image >= 0   ? Shape::Kind::Picture
                                    : Shape::Kind::Frame;
        shape.width = std::max(0.0, width);
        shape.height = std::max(0.0, height);
        shape.image = image;
        shape.story = textStory;
        // The offset is the sum of margin-left and left, with a missing one counting as 0.
        shape.left = cssLength(cssValue(style, "margin-left")).value_or(0) +
                     cssLength(cssValue(style, "left")).value_or(0);
        shape.top = cssLength(cssValue(style, "margin-top")).value_or(0) +
                    cssLength(cssValue(style, "top")).value_or(0);
        std::string_view hrel = cssValue(style, "mso-position-horizontal-relative");
        std::string_view vrel = cssValue(style, "mso-position-vertical-relative");
        // VML maps fewer values than relativeFrom; the rest default to Column and Paragraph.
        shape.horizontalFrom = hrel == "page"     ? RelativeTo::Page
                               : hrel == "margin" ? RelativeTo::Margin
                                                  : RelativeTo::Column;
        shape.verticalFrom = vrel == "page"     ? RelativeTo::Page
                             : vrel == "margin" ? RelativeTo::Margin
                             : vrel == "line"   ? RelativeTo::Line
                                                : RelativeTo::Paragraph;
        // Filling is on unless filled is "f" or "false", but a v:shape without fillcolor starts
        // unfilled. So a v:rect with no fillcolor is filled, while a v:shape is filled only when
        // it has a fillcolor.
        shape.fillVisible = v.attr("filled", "t") != "f" && v.attr("filled", "t") != "false" &&
                            v.name != "v:shape";
        if (v.has("fillcolor")) {
            if (auto c = vmlColor(v.attr("fillcolor"))) shape.fillColor = *c;
            shape.fillVisible = v.attr("filled", "t") != "f" && v.attr("filled", "t") != "false";
        }
        if (v.has("strokecolor"))
            if (auto c = vmlColor(v.attr("strokecolor"))) shape.lineColor = *c;
        // Pictures never get an outline.
        shape.lineVisible = v.attr("stroked", "t") != "f" && v.attr("stroked", "t") != "false" &&
                            image < 0;
        // Shapes below the text have a negative z-index; w10:wrap says how text goes round.
        shape.wrap = cssValue(style, "z-index").starts_with("-") ? Wrap::Behind : Wrap::InFront;
        // Only these wrap types override the z-index choice; other types keep Behind or InFront.
        if (const xml::Element* wrap = v.child("w10:wrap")) {
            std::string_view type = wrap->attr("type");
            if (type == "square" || type == "tight" || type == "through") shape.wrap = Wrap::Square;
            if (type == "topAndBottom") shape.wrap = Wrap::TopAndBottom;
        }
        // Same cap as for DrawingML shapes.
        if (doc_.shapes.size() >= 100000) continue;
        doc_.shapes.push_back(std::move(shape));
        if (!inFieldCode())
            story().shapes.push_back({pos(), static_cast<uint32_t>(doc_.shapes.size() - 1)});
    }
}

uint32_t StoryReader::readTextBox(const xml::Element& txbxContent) {
    // The story is added before reading, so text boxes nested inside it get later indices. The
    // nested reader shares context_ and shared_ and writes into this index; finish() completes it
    // before the index is returned for Shape::story.
    doc_.stories.emplace_back(StoryType::TextFrame);
    const uint32_t index = static_cast<uint32_t>(doc_.stories.size() - 1);
    StoryReader inner(context_, shared_, index);
    inner.readBlocks(txbxContent);
    inner.finish();
    return index;
}

} // namespace corvane::office::word
