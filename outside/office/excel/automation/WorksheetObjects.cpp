// Worksheet, Range and its Font, PageSetup, page breaks, comments and hyperlinks.

#include <algorithm>
#include <cmath>

#include "outside/office/common/Members.h"
#include "outside/office/excel/automation/ExcelObjects.h"
#include "platform/text/Utf16.h"

namespace corvane::office::excel {

using platform::toUtf16;
using platform::toUtf8;

// Every object in this file reaches the model through here, so any property or method used on an
// object whose workbook has been closed raises an Excel error instead of reading the stale model.
OpenWorkbook& SheetHandle::workbook() const
{
    if (book->closed)
        raiseOfficeError(kExcelError, "The workbook has been closed");
    return *book;
}

Sheet& SheetHandle::model() const
{
    // Bounds-checked lookup by the handle's zero-based sheet index; a negative index converts to a
    // huge size_t and fails the check rather than reading outside the sheet list.
    return workbook().book.sheets.at(size_t(sheet));
}

// Returns positions in sheet.controls, in stored order, of the controls whose kind matches; the
// vector is empty when none match.
std::vector<size_t> controlsOfKind(const Sheet& sheet, FormControl::Kind kind)
{
    std::vector<size_t> out;
    for (size_t i = 0; i < sheet.controls.size(); ++i)
        if (sheet.controls[i].kind == kind)
            out.push_back(i);
    return out;
}

namespace {

PrintLayout layoutOf(const SheetHandle& h)
{
    // Pagination is recomputed from the current model on every call and never cached, so page
    // break counts and locations always follow the latest edits to breaks, page setup or sizes.
    return paginate(h.workbook().book, h.sheet, h.geometry());
}

// A range from the arguments of Range(Cell1, Cell2): texts ("A1", "A1:B2", a defined name) or
// Range objects are not taken here; texts are.
RangeRef rangeFromText(const SheetHandle& h, const std::u16string& text)
{
    // A reference with no sheet part, or naming this sheet, is taken as is; one qualified with
    // another sheet's name falls through to the defined-name lookup. For a name, only the range
    // part of its target is used.
    if (auto r = parseSheetRange(text); r && (r->sheet.empty() || r->sheet == h.model().name))
        return r->range;
    if (const DefinedName* n = h.workbook().book.findName(text, h.sheet))
        if (auto r = parseSheetRange(n->refersTo))
            return r->range;
    // Reached when the text is neither a usable reference nor a defined name that resolves to one.
    raiseOfficeError(kExcelError, "Method 'Range' of object '_Worksheet' failed");
}

com::Variant controlCollection(const SheetHandle& h, FormControl::Kind kind)
{
    // Each form-control collection property differs only in the kind passed here.
    return objectOf<ControlsObject>(h, kind);
}

} // namespace

std::span<const com::DispatchMember<WorksheetObject>> WorksheetObject::Members()
{
    using Self = WorksheetObject;
    // Argument names, so callers can pass Cell1 and Cell2 by name as well as by position.
    static const std::vector<std::u16string_view> rangeParams = {u"Cell1", u"Cell2"};
    // PrintOut reads only From (0), To (1) and ActivePrinter (4); a missing From or To is passed
    // on as 0 and a missing printer as an empty string.
    static const std::vector<std::u16string_view> printParams = {
        u"From", u"To", u"Copies", u"Preview", u"ActivePrinter", u"PrintToFile", u"Collate", u"PrToFileName",
        u"IgnorePrintAreas"};
    // Built once and shared by every worksheet object. Index is the zero-based sheet position plus
    // one. Cells spans the whole sheet grid, and UsedRange runs from A1 to the last used cell
    // reported by the geometry. Visible reports -1 or 0 as an integer. Activate makes this sheet
    // active in its workbook and makes the workbook the active one; Select only sets the active
    // sheet.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Name", r = com::Variant(self.h_.model().name)),
        OFFICE_GET(2, "Index", r = com::Variant(int32_t(self.h_.sheet + 1))),
        OFFICE_GET(3, "HPageBreaks", r = objectOf<PageBreaksObject>(self.h_, true)),
        OFFICE_GET(4, "VPageBreaks", r = objectOf<PageBreaksObject>(self.h_, false)),
        OFFICE_GET(5, "PageSetup", r = objectOf<PageSetupObject>(self.h_)),
        OFFICE_GET(6, "Comments", r = objectOf<CommentsObject>(self.h_)),
        OFFICE_GET(7, "Hyperlinks", r = objectOf<HyperlinksObject>(self.h_)),
        OFFICE_CALL(8, "Range", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 2, 1, rangeParams, {
            RangeRef range = rangeFromText(self.h_, a.Str(0));
            if (!a.IsMissing(1)) {
                // The second argument is resolved against the same sheet, following the same rules
                // as the first.
                const RangeRef second = rangeFromText(self.h_, a.Str(1));
                // The result is the bounding box of both ranges: "C2" (row 2, column 3) with "A5"
                // (row 5, column 1) gives rows 2 to 5 and columns 1 to 3, that is A2:C5.
                range = {{std::min(range.first.row, second.first.row), std::min(range.first.column, second.first.column)},
                         {std::max(range.last.row, second.last.row), std::max(range.last.column, second.last.column)}};
            }
            r = objectOf<RangeObject>(self.h_, range);
        }),
        OFFICE_GET(9, "Cells", r = objectOf<RangeObject>(self.h_, RangeRef{{1, 1}, {kMaxRows, kMaxColumns}})),
        OFFICE_GET(10, "Shapes", r = objectOf<ShapesObject>(self.h_)),
        OFFICE_GET(11, "Buttons", r = controlCollection(self.h_, FormControl::Kind::Button)),
        OFFICE_GET(12, "CheckBoxes", r = controlCollection(self.h_, FormControl::Kind::CheckBox)),
        OFFICE_GET(13, "GroupBoxes", r = controlCollection(self.h_, FormControl::Kind::GroupBox)),
        OFFICE_GET(14, "OptionButtons", r = controlCollection(self.h_, FormControl::Kind::OptionButton)),
        OFFICE_GET(15, "EditBoxes", r = controlCollection(self.h_, FormControl::Kind::EditBox)),
        OFFICE_GET(16, "DropDowns", r = controlCollection(self.h_, FormControl::Kind::DropDown)),
        OFFICE_GET(17, "ListBoxes", r = controlCollection(self.h_, FormControl::Kind::ListBox)),
        OFFICE_CALL(18, "PrintOut", com::DISPATCH_METHOD, 9, 0, printParams, {
            const int from = a.IsMissing(0) ? 0 : a.I4(0);
            const int to = a.IsMissing(1) ? 0 : a.I4(1);
            const std::u16string printer = a.IsMissing(4) ? std::u16string() : a.Str(4);
            printSheets(*self.h_.state, self.h_.workbook(), {self.h_.sheet}, printer, from, to);
        }),
        OFFICE_GET(19, "UsedRange", r = objectOf<RangeObject>(self.h_, RangeRef{{1, 1}, self.h_.geometry().lastUsed()})),
        OFFICE_GET(20, "Visible", r = com::Variant(int32_t(self.h_.model().hidden ? 0 : -1))),
        OFFICE_CALL(21, "Activate", com::DISPATCH_METHOD, 0, 0, {}, {
            self.h_.workbook().activeSheet = self.h_.sheet;
            self.h_.state->active = self.h_.book;
        }),
        OFFICE_CALL(22, "Select", com::DISPATCH_METHOD, 1, 0, {}, self.h_.workbook().activeSheet = self.h_.sheet),
    };
    // The span views the static array, so it stays valid for the life of the program.
    return members;
}

std::span<const com::DispatchMember<RangeObject>> RangeObject::Members()
{
    using Self = RangeObject;
    // Item is relative to the range's top-left cell and one-based, with ColumnIndex defaulting to
    // 1: on a range starting at B2, Item(2, 3) gives row 2+2-1=3 and column 2+3-1=4, D3. The
    // result may fall outside the range and is only checked against the sheet's limits.
    static const std::vector<std::u16string_view> itemParams = {u"RowIndex", u"ColumnIndex"};
    // Only RowAbsolute and ColumnAbsolute are read, each defaulting to true; the other arguments
    // are accepted but do not change the text, which is always in A1 style.
    static const std::vector<std::u16string_view> addressParams = {u"RowAbsolute", u"ColumnAbsolute", u"ReferenceStyle",
                                                                   u"External", u"RelativeTo"};
    // Left and Top are the edges of the top-left cell. Width and Height subtract the first edge
    // from the edge just past the last column or row. Text, Value, Font, Row, Column and
    // MergeCells all look only at the top-left cell. A boolean cell keeps its value in number.
    // Count is multiplied in double and clamped to the int32 maximum, because a range as large as
    // Cells can hold more cells than int32 can count. Select does nothing.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Left", r = com::Variant(self.h_.geometry().columnLeft(self.range_.first.column))),
        OFFICE_GET(2, "Top", r = com::Variant(self.h_.geometry().rowTop(self.range_.first.row))),
        OFFICE_GET(3, "Width", {
            const SheetGeometry& g = self.h_.geometry();
            r = com::Variant(g.columnLeft(self.range_.last.column + 1) - g.columnLeft(self.range_.first.column));
        }),
        OFFICE_GET(4, "Height", {
            const SheetGeometry& g = self.h_.geometry();
            r = com::Variant(g.rowTop(self.range_.last.row + 1) - g.rowTop(self.range_.first.row));
        }),
        OFFICE_GET(5, "Text", {
            const Cell* c = self.h_.model().cell(self.range_.first);
            r = com::Variant(c ? displayText(self.h_.workbook().book, *c) : std::u16string());
        }),
        OFFICE_GET(com::DISPID_VALUE, "Value", {
            const Cell* c = self.h_.model().cell(self.range_.first);
            if (!c || c->type == Cell::Type::Empty) r = com::Variant();
            else if (c->type == Cell::Type::Number) r = com::Variant(c->number);
            else if (c->type == Cell::Type::Boolean) r = com::Variant::Bool(c->number != 0);
            else r = com::Variant(c->text);
        }),
        OFFICE_GET(6, "Font", r = objectOf<RangeFontObject>(self.h_, self.range_.first)),
        OFFICE_GET(7, "Row", r = com::Variant(int32_t(self.range_.first.row))),
        OFFICE_GET(8, "Column", r = com::Variant(int32_t(self.range_.first.column))),
        OFFICE_CALL(9, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 2, 1, itemParams, {
            const int32_t row = a.I4(0);
            const int32_t column = a.IsMissing(1) ? 1 : a.I4(1);
            const int rr = self.range_.first.row + row - 1, cc = self.range_.first.column + column - 1;
            if (rr < 1 || rr > kMaxRows || cc < 1 || cc > kMaxColumns)
                raiseOfficeError(kExcelError, "Application-defined or object-defined error");
            r = objectOf<RangeObject>(self.h_, RangeRef{{rr, cc}, {rr, cc}});
        }),
        OFFICE_CALL(10, "Address", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 5, 0, addressParams, {
            const bool rowAbsolute = a.IsMissing(0) || a.Bool(0);
            const bool columnAbsolute = a.IsMissing(1) || a.Bool(1);
            auto one = [&](CellRef c) {
                // A dollar sign goes before the column letters when columnAbsolute is true and
                // before the row number when rowAbsolute is true; a single-cell range prints only
                // this one endpoint.
                return (columnAbsolute ? "$" : "") + columnLetters(c.column) + (rowAbsolute ? "$" : "") + std::to_string(c.row);
            };
            std::string text = one(self.range_.first);
            if (!(self.range_.first == self.range_.last)) text += ":" + one(self.range_.last);
            r = com::Variant(toUtf16(text));
        }),
        OFFICE_GET(11, "Count", {
            const double n = double(self.range_.last.row - self.range_.first.row + 1) *
                             double(self.range_.last.column - self.range_.first.column + 1);
            r = com::Variant(int32_t(std::min(n, 2147483647.0)));
        }),
        OFFICE_GET(12, "Cells", r = objectOf<RangeObject>(self.h_, self.range_)),
        OFFICE_CALL(13, "Select", com::DISPATCH_METHOD, 0, 0, {}, {}),
        OFFICE_GET(14, "Worksheet", r = objectOf<WorksheetObject>(self.h_)),
        OFFICE_GET(15, "MergeCells", r = com::Variant::Bool(self.h_.model().mergeAt(self.range_.first) != nullptr)),
    };
    return members;
}

std::span<const com::DispatchMember<RangeFontObject>> RangeFontObject::Members()
{
    using Self = RangeFontObject;
    // Each property reads the font of the style of the cell at cell_, or the workbook's default
    // font when no cell is stored there. Underline maps a stored 0 to none, 2 to double and any
    // other value to single. Color is returned as a double.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Name", {
            const OpenWorkbook& w = self.h_.workbook();
            const Cell* c = self.h_.model().cell(self.cell_);
            r = com::Variant(c ? w.book.fontOf(w.book.styleOf(*c)).name : w.book.defaultFont().name);
        }),
        OFFICE_GET(2, "Size", {
            const OpenWorkbook& w = self.h_.workbook();
            const Cell* c = self.h_.model().cell(self.cell_);
            r = com::Variant(c ? w.book.fontOf(w.book.styleOf(*c)).size : w.book.defaultFont().size);
        }),
        OFFICE_GET(3, "Bold", {
            const OpenWorkbook& w = self.h_.workbook();
            const Cell* c = self.h_.model().cell(self.cell_);
            r = com::Variant::Bool(c ? w.book.fontOf(w.book.styleOf(*c)).bold : w.book.defaultFont().bold);
        }),
        OFFICE_GET(4, "Italic", {
            const OpenWorkbook& w = self.h_.workbook();
            const Cell* c = self.h_.model().cell(self.cell_);
            r = com::Variant::Bool(c ? w.book.fontOf(w.book.styleOf(*c)).italic : w.book.defaultFont().italic);
        }),
        OFFICE_GET(5, "Underline", {
            const OpenWorkbook& w = self.h_.workbook();
            const Cell* c = self.h_.model().cell(self.cell_);
            const int u = (c ? w.book.fontOf(w.book.styleOf(*c)) : w.book.defaultFont()).underline;
            r = com::Variant(int32_t(u == 0 ? xlUnderlineStyleNone : u == 2 ? xlUnderlineStyleDouble : xlUnderlineStyleSingle));
        }),
        OFFICE_GET(6, "Color", {
            const OpenWorkbook& w = self.h_.workbook();
            const Cell* c = self.h_.model().cell(self.cell_);
            r = com::Variant(double((c ? w.book.fontOf(w.book.styleOf(*c)) : w.book.defaultFont()).color));
        }),
    };
    return members;
}

std::span<const com::DispatchMember<PageSetupObject>> PageSetupObject::Members()
{
    using Self = PageSetupObject;
// Builds a getter and setter pair under one id. The negated range test rejects NaN as well as
// values outside [0, 1000), and the workbook is told of the change only after the value is stored.
#define MARGIN(id, name, field)                                                                    \
    OFFICE_GET(id, name, r = com::Variant(self.h_.model().page.field)),                             \
        OFFICE_PUT(id, name, {                                                                      \
            const double v = a.R8(0);                                                              \
            if (!(v >= 0 && v < 1000)) raiseOfficeError(kExcelError, "Unable to set the margin");  \
            self.h_.model().page.field = v;                                                        \
            self.h_.workbook().changed();                                                          \
        })
// part picks the left (0), center (1) or right (2) text out of the header or footer array; any
// string is stored without checks.
#define HEADER(id, name, field, part)                                                              \
    OFFICE_GET(id, name, r = com::Variant(self.h_.model().page.field[part])),                       \
        OFFICE_PUT(id, name, {                                                                      \
            self.h_.model().page.field[part] = a.Str(0);                                           \
            self.h_.workbook().changed();                                                          \
        })
    // The Order setter treats every value other than xlOverThenDown as down-then-over, and the
    // Orientation setter treats every value other than 2 as portrait. Zoom reads False while
    // fit-to-page is on, in place of a percent. PrintArea counts only a print-area name scoped to
    // this sheet and returns its target with a leading "=", or an empty string. PaperSize,
    // PrintGridlines and the fit counts are read-only here.
    static const com::DispatchMember<Self> members[] = {
        MARGIN(1, "LeftMargin", leftMargin),
        MARGIN(2, "RightMargin", rightMargin),
        MARGIN(3, "TopMargin", topMargin),
        MARGIN(4, "BottomMargin", bottomMargin),
        MARGIN(5, "HeaderMargin", headerMargin),
        MARGIN(6, "FooterMargin", footerMargin),
        OFFICE_GET(7, "Order", r = com::Variant(int32_t(self.h_.model().page.overThenDown ? xlOverThenDown : xlDownThenOver))),
        OFFICE_PUT(7, "Order", {
            self.h_.model().page.overThenDown = a.I4(0) == xlOverThenDown;
            self.h_.workbook().changed();
        }),
        OFFICE_GET(8, "CenterHorizontally", r = com::Variant::Bool(self.h_.model().page.centerHorizontally)),
        OFFICE_PUT(8, "CenterHorizontally", {
            self.h_.model().page.centerHorizontally = a.Bool(0);
            self.h_.workbook().changed();
        }),
        OFFICE_GET(9, "CenterVertically", r = com::Variant::Bool(self.h_.model().page.centerVertically)),
        OFFICE_PUT(9, "CenterVertically", {
            self.h_.model().page.centerVertically = a.Bool(0);
            self.h_.workbook().changed();
        }),
        HEADER(10, "LeftHeader", header, 0),
        HEADER(11, "CenterHeader", header, 1),
        HEADER(12, "RightHeader", header, 2),
        HEADER(13, "LeftFooter", footer, 0),
        HEADER(14, "CenterFooter", footer, 1),
        HEADER(15, "RightFooter", footer, 2),
        OFFICE_GET(16, "Orientation", r = com::Variant(int32_t(self.h_.model().page.landscape ? 2 : 1))),
        OFFICE_PUT(16, "Orientation", {
            self.h_.model().page.landscape = a.I4(0) == 2;
            self.h_.workbook().changed();
        }),
        OFFICE_GET(17, "Zoom", {
            if (self.h_.model().page.fitToPage) r = com::Variant::Bool(false);
            else r = com::Variant(int32_t(self.h_.model().page.scale));
        }),
        OFFICE_GET(18, "PaperSize", r = com::Variant(int32_t(self.h_.model().page.paperSize))),
        OFFICE_GET(19, "PrintArea", {
            const OpenWorkbook& w = self.h_.workbook();
            const DefinedName* n = w.book.findName(u"_xlnm.Print_Area", self.h_.sheet);
            r = com::Variant(n && n->localSheet == self.h_.sheet ? u"=" + n->refersTo : std::u16string());
        }),
        OFFICE_GET(20, "PrintGridlines", r = com::Variant::Bool(self.h_.model().page.printGridlines)),
        OFFICE_GET(21, "FitToPagesWide", r = com::Variant(int32_t(self.h_.model().page.fitToWidth))),
        OFFICE_GET(22, "FitToPagesTall", r = com::Variant(int32_t(self.h_.model().page.fitToHeight))),
    };
#undef MARGIN
#undef HEADER
    return members;
}

std::span<const com::DispatchMember<PageBreaksObject>> PageBreaksObject::Members()
{
    using Self = PageBreaksObject;
    static const std::vector<std::u16string_view> indexParam = {u"Index"};
    // Breaks come from the band starts of the current layout. Horizontal breaks split rows,
    // vertical ones split columns. The first start is where the print area begins and is not a
    // break, so Count is starts.size()-1 and Item(i) takes starts[i] for 1 <= i < size. With
    // rowStarts {1, 40, 80}, Count is 2, Item(1) is at row 40 and Item(2) at row 80.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1, 1, indexParam, {
            const PrintLayout layout = layoutOf(self.h_);
            const std::vector<int>& starts = self.horizontal_ ? layout.rowStarts : layout.columnStarts;
            const int32_t i = a.I4(0);
            if (i < 1 || size_t(i) >= starts.size()) badIndex();
            r = objectOf<PageBreakObject>(self.h_, self.horizontal_, starts[size_t(i)]);
        }),
        OFFICE_GET(1, "Count", {
            const PrintLayout layout = layoutOf(self.h_);
            r = com::Variant(int32_t((self.horizontal_ ? layout.rowStarts : layout.columnStarts).size() - 1));
        }),
    };
    return members;
}

std::span<const com::DispatchMember<PageBreakObject>> PageBreakObject::Members()
{
    using Self = PageBreakObject;
    // Location is the break's row at the print area's first column, or the break's column at its
    // first row. Type reports manual when the position is in the sheet's manual break list.
    // Setting Type to the state it already has, or to any other value, changes nothing and does
    // not mark the workbook changed.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Location", {
            const PrintLayout layout = layoutOf(self.h_);
            const CellRef at = self.horizontal_ ? CellRef{self.position_, layout.area.first.column}
                                                : CellRef{layout.area.first.row, self.position_};
            r = objectOf<RangeObject>(self.h_, RangeRef{at, at});
        }),
        OFFICE_GET(2, "Type", {
            const Sheet& s = self.h_.model();
            const auto& manual = self.horizontal_ ? s.rowBreaks : s.columnBreaks;
            r = com::Variant(int32_t(std::binary_search(manual.begin(), manual.end(), self.position_) ? xlPageBreakManual
                                                                                                        : xlPageBreakAutomatic));
        }),
        OFFICE_PUT(2, "Type", {
            Sheet& s = self.h_.model();
            auto& manual = self.horizontal_ ? s.rowBreaks : s.columnBreaks;
            const bool isManual = std::binary_search(manual.begin(), manual.end(), self.position_);
            if (a.I4(0) == xlPageBreakManual && !isManual) {
                // Inserting at lower_bound keeps the break list sorted, which the binary_search
                // calls here and in the band splitting of pagination rely on.
                manual.insert(std::lower_bound(manual.begin(), manual.end(), self.position_), self.position_);
                self.h_.workbook().changed();
            } else if (a.I4(0) == xlPageBreakAutomatic && isManual) {
                // std::erase removes every copy of the position, so a duplicated entry cannot
                // leave the break manual.
                std::erase(manual, self.position_);
                self.h_.workbook().changed();
            }
        }),
    };
    return members;
}

std::span<const com::DispatchMember<CommentsObject>> CommentsObject::Members()
{
    using Self = CommentsObject;
    static const std::vector<std::u16string_view> indexParam = {u"Index"};
    // Item takes a one-based index into the sheet's comments in stored order and keeps the
    // zero-based position; indices below 1 or above Count fail through badIndex.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1, 1, indexParam, {
            const int32_t i = a.I4(0);
            if (i < 1 || size_t(i) > self.h_.model().comments.size()) badIndex();
            r = objectOf<CommentObject>(self.h_, size_t(i - 1));
        }),
        OFFICE_GET(1, "Count", r = com::Variant(int32_t(self.h_.model().comments.size()))),
    };
    return members;
}

std::span<const com::DispatchMember<CommentObject>> CommentObject::Members()
{
    using Self = CommentObject;
    static const std::vector<std::u16string_view> textParams = {u"Text", u"Start", u"Overwrite"};
    // Only a position is held, so each property re-reads the sheet's comment list through at(),
    // which throws if the list has since shrunk below that position. Parent is the single cell the
    // comment is attached to.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Parent", {
            const CellRef c = self.h_.model().comments.at(self.index_).cell;
            r = objectOf<RangeObject>(self.h_, RangeRef{c, c});
        }),
        OFFICE_GET(2, "Author", r = com::Variant(self.h_.model().comments.at(self.index_).author)),
        OFFICE_CALL(3, "Text", com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, 3, 0, textParams,
                   r = com::Variant(self.h_.model().comments.at(self.index_).text)),
        OFFICE_GET(4, "Visible", r = com::Variant::Bool(self.h_.model().comments.at(self.index_).visible)),
    };
    return members;
}

std::span<const com::DispatchMember<HyperlinksObject>> HyperlinksObject::Members()
{
    using Self = HyperlinksObject;
    static const std::vector<std::u16string_view> indexParam = {u"Index"};
    // Same one-based indexing as the comments collection: Item(i) keeps position i-1, and anything
    // outside 1..Count fails through badIndex.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1, 1, indexParam, {
            const int32_t i = a.I4(0);
            if (i < 1 || size_t(i) > self.h_.model().hyperlinks.size()) badIndex();
            r = objectOf<HyperlinkObject>(self.h_, size_t(i - 1));
        }),
        OFFICE_GET(1, "Count", r = com::Variant(int32_t(self.h_.model().hyperlinks.size()))),
    };
    return members;
}

std::span<const com::DispatchMember<HyperlinkObject>> HyperlinkObject::Members()
{
    using Self = HyperlinkObject;
    // TextToDisplay prefers the stored display text, then the shown text of the link's top-left
    // cell, then an empty string. Name is the address, or the sub-address when the address is
    // empty.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Range", r = objectOf<RangeObject>(self.h_, self.h_.model().hyperlinks.at(self.index_).ref)),
        OFFICE_GET(2, "Address", r = com::Variant(self.h_.model().hyperlinks.at(self.index_).address)),
        OFFICE_GET(3, "SubAddress", r = com::Variant(self.h_.model().hyperlinks.at(self.index_).subAddress)),
        OFFICE_GET(4, "Type", r = com::Variant(int32_t(0))), // msoHyperlinkRange
        OFFICE_GET(5, "TextToDisplay", {
            const Hyperlink& h = self.h_.model().hyperlinks.at(self.index_);
            const Cell* c = self.h_.model().cell(h.ref.first);
            r = com::Variant(!h.display.empty() ? h.display : c ? displayText(self.h_.workbook().book, *c) : std::u16string());
        }),
        OFFICE_GET(6, "ScreenTip", r = com::Variant(self.h_.model().hyperlinks.at(self.index_).tooltip)),
        OFFICE_GET(7, "Name", {
            const Hyperlink& h = self.h_.model().hyperlinks.at(self.index_);
            r = com::Variant(!h.address.empty() ? h.address : h.subAddress);
        }),
    };
    return members;
}

} // namespace corvane::office::excel
