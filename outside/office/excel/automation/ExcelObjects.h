#pragma once
// Excel's automation objects: Application, Workbooks, Workbook, Sheets, Worksheet, Range, Font,
// PageSetup, HPageBreaks/VPageBreaks, Comments, Hyperlinks, Names, Shapes (text boxes with their
// TextFrame, Characters, Fill and Line), the seven form-control collections and the window. Each
// answers by name through IDispatch with Excel's member names, named arguments, constants and
// errors (0x800A03EC for Excel's own failures, "Subscript out of range" for a bad index); names
// that do not exist give DISP_E_UNKNOWNNAME.

#include <memory>

#include "outside/office/common/AutomationObject.h"
#include "outside/office/excel/automation/ExcelState.h"

namespace corvane::office::excel {

using State = std::shared_ptr<ExcelState>;
using Book = std::shared_ptr<OpenWorkbook>;

// Excel's constants the converters use.
inline constexpr int32_t xlPageBreakManual = -4135;
inline constexpr int32_t xlPageBreakAutomatic = -4105;
inline constexpr int32_t xlDownThenOver = 1;
inline constexpr int32_t xlOverThenDown = 2;
inline constexpr int32_t xlOn = 1;
inline constexpr int32_t xlOff = -4146;
inline constexpr int32_t xlMixed = 2;
inline constexpr int32_t xlUnderlineStyleNone = -4142;
inline constexpr int32_t xlUnderlineStyleSingle = 2;
inline constexpr int32_t xlUnderlineStyleDouble = -4119;
inline constexpr int32_t xlNormalView = 1;
inline constexpr int32_t xlPageBreakPreview = 2;

OFFICE_OBJECT(ExcelApplication)
    ExcelApplication();
    const State& state() const { return state_; }

private:
    State state_;
};

OFFICE_OBJECT(WorkbooksObject)
    explicit WorkbooksObject(State s) : state_(std::move(s)) {}

private:
    State state_;
};

OFFICE_OBJECT(WorkbookObject)
    WorkbookObject(State s, Book b) : state_(std::move(s)), book_(std::move(b)) {}
    OpenWorkbook& book() const;

private:
    State state_;
    Book book_;
};

OFFICE_OBJECT(SheetsObject)
    SheetsObject(State s, Book b) : state_(std::move(s)), book_(std::move(b)) {}

private:
    State state_;
    Book book_;
};

// A sheet of a workbook; objects below it hold the workbook and the sheet's index.
struct SheetHandle {
    State state;
    Book book;
    int sheet = 0;
    OpenWorkbook& workbook() const;
    Sheet& model() const;
    const SheetGeometry& geometry() const { return workbook().geometry(sheet); }
};

OFFICE_OBJECT(WorksheetObject)
    explicit WorksheetObject(SheetHandle h) : h_(std::move(h)) {}

private:
    SheetHandle h_;
};

OFFICE_OBJECT(RangeObject)
    RangeObject(SheetHandle h, RangeRef r) : h_(std::move(h)), range_(r) {}

private:
    SheetHandle h_;
    RangeRef range_;
};

OFFICE_OBJECT(RangeFontObject)
    RangeFontObject(SheetHandle h, CellRef c) : h_(std::move(h)), cell_(c) {}

private:
    SheetHandle h_;
    CellRef cell_;
};

OFFICE_OBJECT(PageSetupObject)
    explicit PageSetupObject(SheetHandle h) : h_(std::move(h)) {}

private:
    SheetHandle h_;
};

OFFICE_OBJECT(PageBreaksObject)
    PageBreaksObject(SheetHandle h, bool horizontal) : h_(std::move(h)), horizontal_(horizontal) {}

private:
    SheetHandle h_;
    bool horizontal_;
};

OFFICE_OBJECT(PageBreakObject)
    PageBreakObject(SheetHandle h, bool horizontal, int position) : h_(std::move(h)), horizontal_(horizontal), position_(position) {}

private:
    SheetHandle h_;
    bool horizontal_;
    int position_; // the row (column) the page after the break starts at
};

OFFICE_OBJECT(CommentsObject)
    explicit CommentsObject(SheetHandle h) : h_(std::move(h)) {}

private:
    SheetHandle h_;
};

OFFICE_OBJECT(CommentObject)
    CommentObject(SheetHandle h, size_t index) : h_(std::move(h)), index_(index) {}

private:
    SheetHandle h_;
    size_t index_;
};

OFFICE_OBJECT(HyperlinksObject)
    explicit HyperlinksObject(SheetHandle h) : h_(std::move(h)) {}

private:
    SheetHandle h_;
};

OFFICE_OBJECT(HyperlinkObject)
    HyperlinkObject(SheetHandle h, size_t index) : h_(std::move(h)), index_(index) {}

private:
    SheetHandle h_;
    size_t index_;
};

OFFICE_OBJECT(NamesObject)
    NamesObject(State s, Book b) : state_(std::move(s)), book_(std::move(b)) {}

private:
    State state_;
    Book book_;
};

OFFICE_OBJECT(NameObject)
    NameObject(Book b, size_t index) : book_(std::move(b)), index_(index) {}

private:
    Book book_;
    size_t index_;
};

OFFICE_OBJECT(ShapesObject)
    explicit ShapesObject(SheetHandle h) : h_(std::move(h)) {}

private:
    SheetHandle h_;
};

// A text box, found by its name each time (deleting others does not move it).
OFFICE_OBJECT(ShapeObject)
    ShapeObject(SheetHandle h, std::u16string name) : h_(std::move(h)), name_(std::move(name)) {}
    TextBox& box() const;
    const SheetHandle& handle() const { return h_; }

private:
    SheetHandle h_;
    std::u16string name_;
};

// TextFrame, Characters, the characters' Font, Fill and Line of a text box.
OFFICE_OBJECT(TextFrameObject)
    explicit TextFrameObject(com::ComPtr<ShapeObject> shape) : shape_(std::move(shape)) {}

private:
    com::ComPtr<ShapeObject> shape_;
};

OFFICE_OBJECT(CharactersObject)
    explicit CharactersObject(com::ComPtr<ShapeObject> shape) : shape_(std::move(shape)) {}

private:
    com::ComPtr<ShapeObject> shape_;
};

OFFICE_OBJECT(CharactersFontObject)
    explicit CharactersFontObject(com::ComPtr<ShapeObject> shape) : shape_(std::move(shape)) {}

private:
    com::ComPtr<ShapeObject> shape_;
};

OFFICE_OBJECT(ShapeFormatObject)
    ShapeFormatObject(com::ComPtr<ShapeObject> shape, bool fill) : shape_(std::move(shape)), fill_(fill) {}

private:
    com::ComPtr<ShapeObject> shape_;
    bool fill_;
};

OFFICE_OBJECT(ControlsObject)
    ControlsObject(SheetHandle h, FormControl::Kind kind) : h_(std::move(h)), kind_(kind) {}

private:
    SheetHandle h_;
    FormControl::Kind kind_;
};

OFFICE_OBJECT(ControlObject)
    ControlObject(SheetHandle h, FormControl::Kind kind, size_t index) : h_(std::move(h)), kind_(kind), index_(index) {}
    FormControl& control() const;

private:
    SheetHandle h_;
    FormControl::Kind kind_;
    size_t index_; // position in the collection, from 0
};

OFFICE_OBJECT(WindowObject)
    explicit WindowObject(State s) : state_(std::move(s)) {}

private:
    State state_;
};

// The positions of a sheet's controls of one kind in its list, in collection order.
std::vector<size_t> controlsOfKind(const Sheet& sheet, FormControl::Kind kind);

} // namespace corvane::office::excel
