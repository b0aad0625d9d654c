/*
 * Implements PowerPoint's automation objects as static dispatch tables. Each class lists
 * OFFICE_GET, OFFICE_PUT and OFFICE_CALL entries keyed by dispatch id, and each body reads the
 * object as self and its arguments as a, and writes the result to r. Objects hold handles rather
 * than references: the Deck of a presentation, a SlideHandle holding a slide's position, and a
 * ShapeHandle holding a shape's id. model() and presentation() look these up again on each call,
 * so a closed presentation, a vanished slide or a deleted shape raises an Office error. Every edit
 * of slides, shapes or text clears the presentation's saved flag.
 */
#include "outside/office/powerpoint/automation/PowerPointObjects.h"

#include <algorithm>

#include "outside/office/common/BuiltInProperties.h"
#include "outside/office/common/Members.h"
#include "outside/office/print/Printer.h"
#include "platform/text/Utf16.h"

namespace corvane::office::powerpoint {

using platform::toUtf16;
using platform::toUtf8;

namespace {

// Raises E_INVALIDARG with Office's wording, e.g. "Slides.Item : Integer out of range. 5 is not in
// the valid range of 1 to 3."
[[noreturn]] void outOfRange(const char* what, long long i, size_t count)
{
    raiseOfficeError(com::E_INVALIDARG, std::string(what) + " : Integer out of range. " + std::to_string(i) +
                                            " is not in the valid range of 1 to " + std::to_string(count) + ".");
}

// Finds the run holding a character offset in the frame's text, where each paragraph end takes one
// position. For paragraphs "ab" and "c": offsets 0 and 1 fall in "ab", offset 2 is the paragraph
// end and gives nullptr, and offset 3 falls in "c". Any offset past the end also gives nullptr.
const TextRun* runAt(const TextBody& body, size_t index)
{
    size_t at = 0;
    for (size_t p = 0; p < body.paragraphs.size(); ++p) {
        for (const TextRun& r : body.paragraphs[p].runs) {
            if (index < at + r.text.size()) return &r;
            at += r.text.size();
        }
        at += 1; // the paragraph's end
        if (index < at) return nullptr;
    }
    return nullptr;
}

int32_t typeOf(const Shape& s)
{
    // A placeholder is reported as such whatever its kind. Connectors and shapes with "line"
    // geometry both count as lines.
    if (!s.placeholder.empty()) return msoPlaceholder;
    switch (s.kind) {
    case Shape::Kind::Picture: return msoPicture;
    case Shape::Kind::Group: return msoGroup;
    case Shape::Kind::Table: return msoTable;
    case Shape::Kind::Chart: return msoChart;
    case Shape::Kind::Connector: return msoLine;
    default: break;
    }
    if (s.geometry == "line") return msoLine;
    return s.isTextBox ? msoTextBox : msoAutoShape;
}

// Builds the sub-address Office reports for a slide jump as "id,index,title". For example, a jump
// to slide 2, whose id is 257 and title "Intro", gives "257,2,Intro". A slide index outside the
// deck gives an empty string, as do kinds with no sub-address.
std::u16string subAddressOf(const Presentation& deck, const Action& a)
{
    switch (a.kind) {
    case Action::Kind::Slide:
        if (a.slideIndex >= 1 && size_t(a.slideIndex) <= deck.slides.size()) {
            const Slide& target = deck.slides[size_t(a.slideIndex - 1)];
            return toUtf16(std::to_string(target.id) + "," + std::to_string(a.slideIndex) + ",") + target.title();
        }
        return {};
    case Action::Kind::NextSlide: return u"-1,-1,NEXT";
    case Action::Kind::PreviousSlide: return u"-1,-1,PREV";
    case Action::Kind::FirstSlide: return u"-1,-1,FIRST";
    case Action::Kind::LastSlide: return u"-1,-1,LAST";
    case Action::Kind::Address: return a.subAddress;
    default: return {};
    }
}

// Maps the navigation kinds to 1 through 4. Every other kind, including jumps to a given slide and
// addresses, reports as a hyperlink.
int32_t actionCode(const Action& a)
{
    switch (a.kind) {
    case Action::Kind::None: return 0;
    case Action::Kind::NextSlide: return 1;
    case Action::Kind::PreviousSlide: return 2;
    case Action::Kind::FirstSlide: return 3;
    case Action::Kind::LastSlide: return 4;
    default: return 7; // ppActionHyperlink
    }
}

// Lays out the shape's text in its own box, with the slide's number passed in. A shape without
// text gives an empty layout, so any bound read from it comes from an empty layout.
TextLayout layoutOf(const ShapeHandle& h)
{
    const Shape& s = h.model();
    if (!s.text) return {};
    return layoutText(*s.text, {s.x, s.y, s.x + s.width, s.y + s.height},
                      slideNumberOf(h.slide.presentation().deck, h.slide.slide));
}

std::u16string textOf(const Shape& s)
{
    return s.text ? s.text->text() : std::u16string();
}

} // namespace

OpenPresentation& SlideHandle::presentation() const
{
    if (deck->closed) raiseOfficeError(com::E_FAIL, "The presentation has been closed");
    return *deck;
}

// Slides are found by position. A position beyond the current list raises instead of indexing past
// the end.
Slide& SlideHandle::model() const
{
    auto& slides = presentation().deck.slides;
    if (slide >= slides.size()) raiseOfficeError(com::E_FAIL, "The slide no longer exists");
    return slides[slide];
}

// Searches the slide's current shapes for the id, so the handle stays valid when other shapes are
// added or removed. Only deleting this shape makes it fail.
Shape& ShapeHandle::model() const
{
    for (Shape& s : slide.model().shapes)
        if (s.id == id) return s;
    raiseOfficeError(com::E_FAIL, "The shape has been deleted");
}

OpenPresentation& PresentationObject::presentation() const
{
    if (deck_->closed) raiseOfficeError(com::E_FAIL, "The presentation has been closed");
    return *deck_;
}

std::span<const com::DispatchMember<PowerPointApplication>> PowerPointApplication::Members()
{
    using Self = PowerPointApplication;
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Name", r = com::Variant(u"Microsoft PowerPoint")),
        OFFICE_GET(2, "Version", r = com::Variant(u"16.0")),
        OFFICE_GET(3, "ScreenUpdating", r = com::Variant::Bool(self.state_->screenUpdating)),
        OFFICE_PUT(3, "ScreenUpdating", self.state_->screenUpdating = a.Bool(0)),
        OFFICE_GET(4, "Presentations", r = objectOf<PresentationsObject>(self.state_)),
        OFFICE_GET(5, "ActivePresentation", {
            if (!self.state_->active)
                raiseOfficeError(com::E_FAIL, "Application.ActivePresentation : Invalid request. There is no active presentation.");
            r = objectOf<PresentationObject>(self.state_, self.state_->active);
        }),
        OFFICE_GET(6, "Visible", r = com::Variant(int32_t(self.state_->visible ? msoTrue : msoFalse))),
        OFFICE_PUT(6, "Visible", self.state_->visible = a.I4(0) != 0),
        OFFICE_CALL(7, "Quit", com::DISPATCH_METHOD, 0, 0, {}, {
            while (!self.state_->presentations.empty()) self.state_->close(self.state_->presentations.back());
        }),
    };
    return members;
}

std::span<const com::DispatchMember<PresentationsObject>> PresentationsObject::Members()
{
    using Self = PresentationsObject;
    static const std::vector<std::u16string_view> openParams = {u"FileName", u"ReadOnly", u"Untitled", u"WithWindow"};
    static const std::vector<std::u16string_view> indexParam = {u"Index"};
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1, 1, indexParam, {
            const auto& list = self.state_->presentations;
            const int32_t i = a.I4(0);
            if (i < 1 || size_t(i) > list.size()) outOfRange("Presentations.Item", i, list.size());
            r = objectOf<PresentationObject>(self.state_, list[size_t(i - 1)]);
        }),
        OFFICE_GET(1, "Count", r = com::Variant(int32_t(self.state_->presentations.size()))),
        OFFICE_CALL(2, "Open", com::DISPATCH_METHOD, 4, 1, openParams, {
            r = objectOf<PresentationObject>(self.state_, self.state_->open(toUtf8(a.Str(0))));
        }),
    };
    return members;
}

std::span<const com::DispatchMember<PresentationObject>> PresentationObject::Members()
{
    using Self = PresentationObject;
    static const std::vector<std::u16string_view> printParams = {u"From", u"To", u"PrintToFile", u"Copies", u"Collate"};
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Name", r = com::Variant(toUtf16(self.presentation().file.filename().string()))),
        OFFICE_GET(2, "Path", r = com::Variant(toUtf16(self.presentation().file.parent_path().string()))),
        OFFICE_GET(3, "FullName", r = com::Variant(toUtf16(self.presentation().file.string()))),
        OFFICE_GET(4, "Saved", r = com::Variant(int32_t(self.presentation().saved ? msoTrue : msoFalse))),
        OFFICE_PUT(4, "Saved", self.presentation().saved = a.I4(0) != 0),
        OFFICE_GET(5, "Slides", r = objectOf<SlidesObject>(self.deck_)),
        OFFICE_GET(6, "PageSetup", r = objectOf<PageSetupObject>(self.deck_)),
        OFFICE_GET(7, "PrintOptions", r = objectOf<PrintOptionsObject>(self.deck_)),
        OFFICE_GET(8, "DisplayComments", r = com::Variant(int32_t(self.presentation().displayComments ? msoTrue : msoFalse))),
        OFFICE_PUT(8, "DisplayComments", self.presentation().displayComments = a.I4(0) != 0),
        OFFICE_GET(9, "BuiltInDocumentProperties", {
            Deck deck = self.deck_;
            r = com::Variant(makeDocumentProperties([deck] {
                auto list = builtInProperties(deck->deck.properties, u"Microsoft PowerPoint");
                setProperty(list, u"Number of Slides", com::Variant(int32_t(deck->deck.slides.size())));
                return list;
            }));
        }),
        OFFICE_CALL(10, "PrintOut", com::DISPATCH_METHOD, 5, 0, printParams, {
            printSlides(self.presentation(), a.IsMissing(0) ? 0 : a.I4(0), a.IsMissing(1) ? 0 : a.I4(1));
        }),
        OFFICE_CALL(11, "Close", com::DISPATCH_METHOD, 0, 0, {}, {
            self.presentation();
            self.state_->close(self.deck_);
        }),
    };
    return members;
}

std::span<const com::DispatchMember<SlidesObject>> SlidesObject::Members()
{
    using Self = SlidesObject;
    static const std::vector<std::u16string_view> indexParam = {u"Index"};
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1, 1, indexParam, {
            if (self.deck_->closed) raiseOfficeError(com::E_FAIL, "The presentation has been closed");
            const auto& slides = self.deck_->deck.slides;
            const int32_t i = a.I4(0);
            if (i < 1 || size_t(i) > slides.size()) outOfRange("Slides.Item", i, slides.size());
            r = objectOf<SlideObject>(SlideHandle{self.deck_, size_t(i - 1)});
        }),
        OFFICE_GET(1, "Count", r = com::Variant(int32_t(self.deck_->deck.slides.size()))),
    };
    return members;
}

std::span<const com::DispatchMember<SlideObject>> SlideObject::Members()
{
    using Self = SlideObject;
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Shapes", r = objectOf<ShapesObject>(self.h_)),
        OFFICE_GET(2, "Comments", r = objectOf<CommentsObject>(self.h_)),
        OFFICE_GET(3, "HeadersFooters", r = objectOf<HeadersFootersObject>(self.h_)),
        OFFICE_GET(4, "SlideIndex", r = com::Variant(int32_t(self.h_.slide + 1))),
        OFFICE_GET(5, "SlideNumber", r = com::Variant(int32_t(slideNumberOf(self.h_.presentation().deck, self.h_.slide)))),
        OFFICE_GET(6, "SlideID", r = com::Variant(int32_t(self.h_.model().id))),
        OFFICE_GET(7, "Name", r = com::Variant(toUtf16("Slide" + std::to_string(self.h_.model().id)))),
    };
    return members;
}

std::span<const com::DispatchMember<ShapesObject>> ShapesObject::Members()
{
    using Self = ShapesObject;
    static const std::vector<std::u16string_view> addParams = {u"Orientation", u"Left", u"Top", u"Width", u"Height"};
    static const std::vector<std::u16string_view> indexParam = {u"Index"};
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1, 1, indexParam, {
            const auto& shapes = self.h_.model().shapes;
            if (a[0].vt() == com::VT_BSTR) {
                for (const Shape& s : shapes)
                    if (s.name == a[0].bstr()) {
                        r = objectOf<ShapeObject>(ShapeHandle{self.h_, s.id});
                        return com::S_OK;
                    }
                raiseOfficeError(com::E_INVALIDARG, "Shapes.Item : Item " + toUtf8(a[0].bstr()) + " not found.");
            }
            const int32_t i = a.I4(0);
            if (i < 1 || size_t(i) > shapes.size()) outOfRange("Shapes.Item", i, shapes.size());
            r = objectOf<ShapeObject>(ShapeHandle{self.h_, shapes[size_t(i - 1)].id});
        }),
        OFFICE_GET(1, "Count", r = com::Variant(int32_t(self.h_.model().shapes.size()))),
        OFFICE_CALL(2, "AddTextbox", com::DISPATCH_METHOD, 5, 5, addParams, {
            OpenPresentation& p = self.h_.presentation();
            Shape s;
            s.id = ++p.nextShapeId;
            s.name = u"TextBox " + toUtf16(std::to_string(s.id));
            s.isTextBox = true;
            s.x = a.R8(1);
            s.y = a.R8(2);
            s.width = std::max(0.0, a.R8(3));
            s.height = std::max(0.0, a.R8(4));
            TextBody body;
            body.paragraphs.emplace_back();
            s.text = body;
            s.line.visible = false;
            self.h_.model().shapes.push_back(std::move(s));
            p.saved = false;
            r = objectOf<ShapeObject>(ShapeHandle{self.h_, p.nextShapeId});
        }),
    };
    return members;
}

std::span<const com::DispatchMember<ShapeObject>> ShapeObject::Members()
{
    using Self = ShapeObject;
// Expands to a getter and a setter for one numeric field. The setter takes a double and clears
// saved.
#define SHAPE_NUMBER(id, name, field)                                                              \
    OFFICE_GET(id, name, r = com::Variant(self.h_.model().field)),                                 \
        OFFICE_PUT(id, name, {                                                                     \
            self.h_.model().field = a.R8(0);                                                       \
            self.h_.slide.presentation().saved = false;                                            \
        })
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Name", r = com::Variant(self.h_.model().name)),
        OFFICE_GET(2, "Id", r = com::Variant(int32_t(self.h_.model().id))),
        OFFICE_GET(3, "Type", r = com::Variant(typeOf(self.h_.model()))),
        // A frame holding text: empty frames have nothing a click on the text could follow.
        OFFICE_GET(4, "HasTextFrame", {
            const Shape& s = self.h_.model();
            r = com::Variant(int32_t(s.text && (!s.text->empty() || s.isTextBox) ? msoTrue : msoFalse));
        }),
        OFFICE_GET(5, "TextFrame", {
            if (!self.h_.model().text) raiseOfficeError(com::E_FAIL, "Shape.TextFrame : This type of object does not have a text frame.");
            r = objectOf<TextFrameObject>(self.h_);
        }),
        SHAPE_NUMBER(6, "Left", x),
        SHAPE_NUMBER(7, "Top", y),
        SHAPE_NUMBER(8, "Width", width),
        SHAPE_NUMBER(9, "Height", height),
        OFFICE_GET(10, "ActionSettings", r = objectOf<ActionSettingsObject>(self.h_, -1)),
        OFFICE_GET(11, "Fill", r = objectOf<FormatObject>(self.h_, true)),
        OFFICE_GET(12, "Line", r = objectOf<FormatObject>(self.h_, false)),
        OFFICE_CALL(13, "Delete", com::DISPATCH_METHOD, 0, 0, {}, {
            self.h_.model();
            std::erase_if(self.h_.slide.model().shapes, [&](const Shape& s) { return s.id == self.h_.id; });
            self.h_.slide.presentation().saved = false;
        }),
        OFFICE_GET(14, "Visible", r = com::Variant(int32_t(self.h_.model().hidden ? msoFalse : msoTrue))),
        OFFICE_PUT(14, "Visible", self.h_.model().hidden = a.I4(0) == 0),
        OFFICE_GET(15, "HasTable", r = com::Variant(int32_t(self.h_.model().kind == Shape::Kind::Table ? msoTrue : msoFalse))),
    };
#undef SHAPE_NUMBER
    return members;
}

std::span<const com::DispatchMember<TextFrameObject>> TextFrameObject::Members()
{
    using Self = TextFrameObject;
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "TextRange", r = objectOf<TextRangeObject>(self.h_, 0, textOf(self.h_.model()).size())),
        OFFICE_GET(2, "AutoSize", r = com::Variant(int32_t(0))),
        OFFICE_PUT(2, "AutoSize", {}),
        OFFICE_GET(3, "HasText", r = com::Variant(int32_t(textOf(self.h_.model()).empty() ? msoFalse : msoTrue))),
        OFFICE_GET(4, "WordWrap", r = com::Variant(int32_t(self.h_.model().text->wrap ? msoTrue : msoFalse))),
    };
    return members;
}

std::span<const com::DispatchMember<TextRangeObject>> TextRangeObject::Members()
{
    using Self = TextRangeObject;
    static const std::vector<std::u16string_view> charParams = {u"Start", u"Length"};
// Each bound lays out the whole shape again, then asks for the box of this range's characters.
#define BOUND(id, name, expression)                                                                \
    OFFICE_GET(id, name, {                                                                         \
        const TextLayout layout = layoutOf(self.h_);                                               \
        const print::RectPt b = layout.bounds(self.start_, self.length_);                          \
        r = com::Variant(double(expression));                                                      \
    })
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(com::DISPID_VALUE, "Text", {
            const std::u16string text = textOf(self.h_.model());
            r = com::Variant(self.start_ < text.size() ? text.substr(self.start_, self.length_) : std::u16string());
        }),
        OFFICE_PUT(com::DISPID_VALUE, "Text", {
            Shape& s = self.h_.model();
            if (!s.text) s.text = TextBody{};
            TextBody& body = *s.text;
            RunStyle style;
            if (!body.paragraphs.empty()) {
                // The new text takes the style of the first run of the first paragraph. Failing
                // that, it takes that paragraph's end style, and failing that, a default style.
                style = body.paragraphs.front().endStyle;
                if (!body.paragraphs.front().runs.empty()) style = body.paragraphs.front().runs.front().style;
            }
            // The range's text is replaced; the rest of the frame stays as it was.
            std::u16string all = body.text();
            const size_t start = std::min(self.start_, all.size());
            all.replace(start, std::min(self.length_, all.size() - start), a.Str(0));
            body.paragraphs.clear();
            size_t at = 0;
            while (true) {
                // The frame is rebuilt by splitting at each '\r'. Each paragraph gets at most one
                // run, all in the one style, so earlier per-run styles and actions are not kept.
                // For example, "ab\rcd" with offset 1, length 1 set to "X\rY" becomes "aX", "Y"
                // and "cd". Two '\r' in a row, or a trailing one, give an empty paragraph with no
                // run.
                const size_t end = std::min(all.find(u'\r', at), all.size());
                Paragraph p;
                p.endStyle = style;
                if (end > at) p.runs.push_back({all.substr(at, end - at), style, {}, TextRun::Field::None});
                body.paragraphs.push_back(std::move(p));
                if (end >= all.size()) break;
                at = end + 1;
            }
            self.h_.slide.presentation().saved = false;
        }),
        OFFICE_CALL(1, "Characters", com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, 2, 0, charParams, {
            if (a.IsMissing(0) && a.IsMissing(1)) {
                // With no arguments, the call returns a copy of this same range.
                r = objectOf<TextRangeObject>(self.h_, self.start_, self.length_);
                return com::S_OK;
            }
            const long long start = a.IsMissing(0) ? 1 : a.I4(0);
            const long long length = a.IsMissing(1) ? 1 : a.I4(1);
            if (start < 1 || length < 0) raiseOfficeError(com::E_INVALIDARG, "TextRange.Characters : Invalid request.");
            const size_t first = std::min(self.length_, size_t(start - 1));
            r = objectOf<TextRangeObject>(self.h_, self.start_ + first, std::min(size_t(length), self.length_ - first));
        }),
        OFFICE_GET(2, "Count", r = com::Variant(int32_t(self.length_))),
        OFFICE_GET(3, "Length", r = com::Variant(int32_t(self.length_))),
        OFFICE_GET(4, "Start", r = com::Variant(int32_t(self.start_ + 1))),
        BOUND(5, "BoundLeft", b.left),
        BOUND(6, "BoundTop", b.top),
        BOUND(7, "BoundWidth", b.width()),
        BOUND(8, "BoundHeight", b.height()),
        OFFICE_GET(9, "ActionSettings", r = objectOf<ActionSettingsObject>(self.h_, (long long)self.start_)),
    };
#undef BOUND
    return members;
}

std::span<const com::DispatchMember<ActionSettingsObject>> ActionSettingsObject::Members()
{
    using Self = ActionSettingsObject;
    static const std::vector<std::u16string_view> indexParam = {u"Index"};
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1, 1, indexParam, {
            const int32_t i = a.I4(0);
            if (i != 1 && i != 2) outOfRange("ActionSettings.Item", i, 2);
            r = objectOf<ActionSettingObject>(self.h_, self.character_, i == ppMouseClick);
        }),
        OFFICE_GET(1, "Count", r = com::Variant(int32_t(2))),
    };
    return members;
}

std::span<const com::DispatchMember<ActionSettingObject>> ActionSettingObject::Members()
{
    using Self = ActionSettingObject;
    // Works out the action shown: empty for the non-click setting, the shape's own action for a
    // character of -1, and otherwise the action of the run under that character. On a paragraph
    // end, past the text or in a shape without text, the result is empty.
    static auto actionOf = [](const Self& self) {
        if (!self.click_) return Action{};
        const Shape& s = self.h_.model();
        if (self.character_ < 0) return s.action;
        const TextRun* run = s.text ? runAt(*s.text, size_t(self.character_)) : nullptr;
        return run ? run->action : Action{};
    };
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Action", r = com::Variant(actionCode(actionOf(self)))),
        OFFICE_GET(2, "Hyperlink", r = objectOf<HyperlinkObject>(self.h_.slide, actionOf(self))),
    };
    return members;
}

std::span<const com::DispatchMember<HyperlinkObject>> HyperlinkObject::Members()
{
    using Self = HyperlinkObject;
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Address", {
            const bool address = self.action_.kind == Action::Kind::Address || self.action_.kind == Action::Kind::Other;
            r = com::Variant(address ? self.action_.address : std::u16string());
        }),
        OFFICE_GET(2, "SubAddress", r = com::Variant(subAddressOf(self.slide_.presentation().deck, self.action_))),
    };
    return members;
}

std::span<const com::DispatchMember<FormatObject>> FormatObject::Members()
{
    using Self = FormatObject;
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Visible", {
            const Shape& s = self.h_.model();
            r = com::Variant(int32_t((self.fill_ ? s.fill.has_value() : s.line.visible) ? msoTrue : msoFalse));
        }),
        OFFICE_PUT(1, "Visible", {
            Shape& s = self.h_.model();
            const bool on = a.I4(0) != 0;
            if (self.fill_) s.fill = on ? std::optional<Color>(s.fill.value_or(0xFFFFFF)) : std::nullopt;
            else s.line.visible = on;
            self.h_.slide.presentation().saved = false;
        }),
    };
    return members;
}

std::span<const com::DispatchMember<CommentsObject>> CommentsObject::Members()
{
    using Self = CommentsObject;
    static const std::vector<std::u16string_view> indexParam = {u"Index"};
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1, 1, indexParam, {
            const auto& list = self.h_.model().comments;
            const int32_t i = a.I4(0);
            if (i < 1 || size_t(i) > list.size()) outOfRange("Comments.Item", i, list.size());
            r = objectOf<CommentObject>(self.h_, size_t(i - 1));
        }),
        OFFICE_GET(1, "Count", r = com::Variant(int32_t(self.h_.model().comments.size()))),
    };
    return members;
}

std::span<const com::DispatchMember<CommentObject>> CommentObject::Members()
{
    using Self = CommentObject;
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Author", r = com::Variant(self.h_.model().comments.at(self.index_).author)),
        OFFICE_GET(2, "AuthorInitials", r = com::Variant(self.h_.model().comments.at(self.index_).initials)),
        OFFICE_GET(3, "Text", r = com::Variant(self.h_.model().comments.at(self.index_).text)),
        OFFICE_GET(4, "DateTime", {
            const Comment& c = self.h_.model().comments.at(self.index_);
            if (!c.date) raiseOfficeError(com::E_FAIL, "Comment.DateTime : The comment has no date");
            r = com::Variant::Date(oleDateOf(*c.date));
        }),
        OFFICE_GET(5, "Left", r = com::Variant(self.h_.model().comments.at(self.index_).x)),
        OFFICE_GET(6, "Top", r = com::Variant(self.h_.model().comments.at(self.index_).y)),
    };
    return members;
}

std::span<const com::DispatchMember<HeadersFootersObject>> HeadersFootersObject::Members()
{
    using Self = HeadersFootersObject;
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Footer", r = objectOf<HeaderFooterObject>(self.h_, 0)),
        OFFICE_GET(2, "DateAndTime", r = objectOf<HeaderFooterObject>(self.h_, 1)),
        OFFICE_GET(3, "SlideNumber", r = objectOf<HeaderFooterObject>(self.h_, 2)),
    };
    return members;
}

std::span<const com::DispatchMember<HeaderFooterObject>> HeaderFooterObject::Members()
{
    using Self = HeaderFooterObject;
    // Returns a reference, so Visible's getter and setter read and write the same field of the
    // slide.
    static auto flag = [](const Self& self) -> bool& {
        Slide& s = self.h_.model();
        return self.which_ == 0 ? s.footerVisible : self.which_ == 1 ? s.dateVisible : s.numberVisible;
    };
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Visible", r = com::Variant(int32_t(flag(self) ? msoTrue : msoFalse))),
        OFFICE_PUT(1, "Visible", {
            flag(self) = a.I4(0) != 0;
            self.h_.presentation().saved = false;
        }),
        OFFICE_GET(2, "Text", {
            const Slide& s = self.h_.model();
            r = com::Variant(self.which_ == 0 ? s.footerText : self.which_ == 1 ? s.dateText : std::u16string());
        }),
    };
    return members;
}

std::span<const com::DispatchMember<PageSetupObject>> PageSetupObject::Members()
{
    using Self = PageSetupObject;
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "SlideWidth", r = com::Variant(self.deck_->deck.slideWidth)),
        OFFICE_GET(2, "SlideHeight", r = com::Variant(self.deck_->deck.slideHeight)),
        OFFICE_GET(3, "FirstSlideNumber", r = com::Variant(int32_t(self.deck_->deck.firstSlideNumber))),
    };
    return members;
}

std::span<const com::DispatchMember<PrintOptionsObject>> PrintOptionsObject::Members()
{
    using Self = PrintOptionsObject;
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "ActivePrinter", r = com::Variant(self.deck_->print.activePrinter)),
        OFFICE_PUT(1, "ActivePrinter", {
            const std::u16string name = a.Str(0);
            try {
                // The name is kept only if a printer of that name exists. The PrinterError is
                // turned into an Office error with the printer's name, and activePrinter is left
                // unchanged.
                print::Printer::byName(name);
            } catch (const print::PrinterError&) {
                raiseOfficeError(com::E_FAIL, "PrintOptions.ActivePrinter : Invalid request. The printer \"" + toUtf8(name) +
                                                  "\" is not installed.");
            }
            self.deck_->print.activePrinter = name;
        }),
        OFFICE_GET(2, "PrintComments", r = com::Variant(int32_t(self.deck_->print.printComments ? msoTrue : msoFalse))),
        OFFICE_PUT(2, "PrintComments", self.deck_->print.printComments = a.I4(0) != 0),
        OFFICE_GET(3, "PrintInBackground", r = com::Variant(int32_t(self.deck_->print.printInBackground ? msoTrue : msoFalse))),
        OFFICE_PUT(3, "PrintInBackground", self.deck_->print.printInBackground = a.I4(0) != 0),
        OFFICE_GET(4, "RangeType", r = com::Variant(int32_t(self.deck_->print.rangeType))),
        OFFICE_PUT(4, "RangeType", {
            const int32_t t = a.I4(0);
            if (t < 1 || t > 6) raiseOfficeError(com::E_INVALIDARG, "PrintOptions.RangeType : Invalid enumeration value.");
            self.deck_->print.rangeType = t;
        }),
        OFFICE_GET(5, "Ranges", r = objectOf<PrintRangesObject>(self.deck_)),
        OFFICE_GET(6, "OutputType", r = com::Variant(int32_t(self.deck_->print.outputType))),
        OFFICE_PUT(6, "OutputType", self.deck_->print.outputType = a.I4(0)),
    };
    return members;
}

std::span<const com::DispatchMember<PrintRangesObject>> PrintRangesObject::Members()
{
    using Self = PrintRangesObject;
    static const std::vector<std::u16string_view> addParams = {u"Start", u"End"};
    static const std::vector<std::u16string_view> indexParam = {u"Index"};
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(1, "Add", com::DISPATCH_METHOD, 2, 2, addParams, {
            const int32_t start = a.I4(0), end = a.I4(1);
            const size_t count = self.deck_->deck.slides.size();
            if (start < 1 || size_t(start) > count) outOfRange("PrintRanges.Add", start, count);
            if (end < 1 || size_t(end) > count) outOfRange("PrintRanges.Add", end, count);
            self.deck_->print.ranges.emplace_back(start, end);
            r = objectOf<PrintRangeObject>(self.deck_, self.deck_->print.ranges.size() - 1);
        }),
        OFFICE_CALL(2, "ClearAll", com::DISPATCH_METHOD, 0, 0, {}, self.deck_->print.ranges.clear()),
        OFFICE_GET(3, "Count", r = com::Variant(int32_t(self.deck_->print.ranges.size()))),
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1, 1, indexParam, {
            const int32_t i = a.I4(0);
            if (i < 1 || size_t(i) > self.deck_->print.ranges.size()) outOfRange("PrintRanges.Item", i, self.deck_->print.ranges.size());
            r = objectOf<PrintRangeObject>(self.deck_, size_t(i - 1));
        }),
    };
    return members;
}

std::span<const com::DispatchMember<PrintRangeObject>> PrintRangeObject::Members()
{
    using Self = PrintRangeObject;
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Start", r = com::Variant(int32_t(self.deck_->print.ranges.at(self.index_).first))),
        OFFICE_GET(2, "End", r = com::Variant(int32_t(self.deck_->print.ranges.at(self.index_).second))),
    };
    return members;
}

} // namespace corvane::office::powerpoint
