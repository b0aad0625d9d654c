#pragma once
// PowerPoint's automation objects: Application, Presentations, Presentation, Slides, Slide,
// Shapes, Shape, TextFrame, TextRange (with Characters, bounds and ActionSettings), Hyperlink,
// Comments, HeadersFooters, PageSetup and PrintOptions with its Ranges. Each answers by name
// through IDispatch with PowerPoint's member names, named arguments, constants and errors; names
// that do not exist give DISP_E_UNKNOWNNAME.

#include <memory>

#include "outside/office/common/AutomationObject.h"
#include "outside/office/powerpoint/automation/PowerPointState.h"

namespace corvane::office::powerpoint {

using State = std::shared_ptr<PowerPointState>;
using Deck = std::shared_ptr<OpenPresentation>;

inline constexpr int32_t msoTrue = -1;
inline constexpr int32_t msoFalse = 0;
inline constexpr int32_t ppMouseClick = 1;
inline constexpr int32_t ppPrintAll = 1;
inline constexpr int32_t ppPrintSlideRange = 4;
// Shape types.
inline constexpr int32_t msoAutoShape = 1;
inline constexpr int32_t msoChart = 3;
inline constexpr int32_t msoComment = 4;
inline constexpr int32_t msoGroup = 6;
inline constexpr int32_t msoLine = 9;
inline constexpr int32_t msoPicture = 13;
inline constexpr int32_t msoPlaceholder = 14;
inline constexpr int32_t msoTextBox = 17;
inline constexpr int32_t msoTable = 19;

// A slide of an open presentation.
struct SlideHandle {
    Deck deck;
    size_t slide = 0; // from 0
    OpenPresentation& presentation() const;
    Slide& model() const;
};

// A shape of a slide, found by its id each time.
struct ShapeHandle {
    SlideHandle slide;
    int id = 0;
    Shape& model() const;
};

OFFICE_OBJECT(PowerPointApplication)
    PowerPointApplication() : state_(std::make_shared<PowerPointState>()) {}

private:
    State state_;
};

OFFICE_OBJECT(PresentationsObject)
    explicit PresentationsObject(State s) : state_(std::move(s)) {}

private:
    State state_;
};

OFFICE_OBJECT(PresentationObject)
    PresentationObject(State s, Deck d) : state_(std::move(s)), deck_(std::move(d)) {}
    OpenPresentation& presentation() const;

private:
    State state_;
    Deck deck_;
};

OFFICE_OBJECT(SlidesObject)
    explicit SlidesObject(Deck d) : deck_(std::move(d)) {}

private:
    Deck deck_;
};

OFFICE_OBJECT(SlideObject)
    explicit SlideObject(SlideHandle h) : h_(std::move(h)) {}

private:
    SlideHandle h_;
};

OFFICE_OBJECT(ShapesObject)
    explicit ShapesObject(SlideHandle h) : h_(std::move(h)) {}

private:
    SlideHandle h_;
};

OFFICE_OBJECT(ShapeObject)
    explicit ShapeObject(ShapeHandle h) : h_(std::move(h)) {}

private:
    ShapeHandle h_;
};

OFFICE_OBJECT(TextFrameObject)
    explicit TextFrameObject(ShapeHandle h) : h_(std::move(h)) {}

private:
    ShapeHandle h_;
};

OFFICE_OBJECT(TextRangeObject)
    TextRangeObject(ShapeHandle h, size_t start, size_t length) : h_(std::move(h)), start_(start), length_(length) {}

private:
    ShapeHandle h_;
    size_t start_, length_; // characters of the frame's text, from 0
};

// ActionSettings of a shape (run < 0) or of the characters starting at `run`.
OFFICE_OBJECT(ActionSettingsObject)
    ActionSettingsObject(ShapeHandle h, long long character) : h_(std::move(h)), character_(character) {}

private:
    ShapeHandle h_;
    long long character_;
};

OFFICE_OBJECT(ActionSettingObject)
    ActionSettingObject(ShapeHandle h, long long character, bool click) : h_(std::move(h)), character_(character), click_(click) {}

private:
    ShapeHandle h_;
    long long character_;
    bool click_;
};

OFFICE_OBJECT(HyperlinkObject)
    HyperlinkObject(SlideHandle slide, Action action) : slide_(std::move(slide)), action_(std::move(action)) {}

private:
    SlideHandle slide_;
    Action action_;
};

OFFICE_OBJECT(FormatObject)
    FormatObject(ShapeHandle h, bool fill) : h_(std::move(h)), fill_(fill) {}

private:
    ShapeHandle h_;
    bool fill_;
};

OFFICE_OBJECT(CommentsObject)
    explicit CommentsObject(SlideHandle h) : h_(std::move(h)) {}

private:
    SlideHandle h_;
};

OFFICE_OBJECT(CommentObject)
    CommentObject(SlideHandle h, size_t index) : h_(std::move(h)), index_(index) {}

private:
    SlideHandle h_;
    size_t index_;
};

OFFICE_OBJECT(HeadersFootersObject)
    explicit HeadersFootersObject(SlideHandle h) : h_(std::move(h)) {}

private:
    SlideHandle h_;
};

OFFICE_OBJECT(HeaderFooterObject)
    HeaderFooterObject(SlideHandle h, int which) : h_(std::move(h)), which_(which) {}

private:
    SlideHandle h_;
    int which_; // 0 footer, 1 date and time, 2 slide number
};

OFFICE_OBJECT(PageSetupObject)
    explicit PageSetupObject(Deck d) : deck_(std::move(d)) {}

private:
    Deck deck_;
};

OFFICE_OBJECT(PrintOptionsObject)
    explicit PrintOptionsObject(Deck d) : deck_(std::move(d)) {}

private:
    Deck deck_;
};

OFFICE_OBJECT(PrintRangesObject)
    explicit PrintRangesObject(Deck d) : deck_(std::move(d)) {}

private:
    Deck deck_;
};

OFFICE_OBJECT(PrintRangeObject)
    PrintRangeObject(Deck d, size_t index) : deck_(std::move(d)), index_(index) {}

private:
    Deck deck_;
    size_t index_;
};

} // namespace corvane::office::powerpoint
