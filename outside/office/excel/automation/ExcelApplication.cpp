// Application, Workbooks, Workbook, Sheets, Names and the window.

#include "outside/office/common/BuiltInProperties.h"
#include "outside/office/common/Members.h"
#include "outside/office/excel/automation/ExcelObjects.h"
#include "outside/office/print/Printer.h"
#include "platform/text/Utf16.h"

namespace corvane::office::excel {

using platform::toUtf16;
using platform::toUtf8;

namespace {

// Compares names with ASCII a–z folded to upper case and everything else compared exactly, so
// "sheet1" matches "SHEET1" but "Ä" and "ä" differ. Strings of different length never match.
bool sameText(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Resolves a Sheets index. A string is looked up by sheet name, with the first match winning; any
// other value is taken as a 1-based position. A string is never tried as a number, so "2" looks
// for a sheet named 2. With three sheets, 3 gives the sheet at position 2 and 4 raises Subscript
// out of range.
com::Variant sheetObject(const State& state, const Book& book, const com::Variant& index)
{
    const auto& sheets = book->book.sheets;
    if (index.vt() == com::VT_BSTR) {
        for (size_t i = 0; i < sheets.size(); ++i)
            if (sameText(sheets[i].name, index.bstr()))
                return objectOf<WorksheetObject>(SheetHandle{state, book, int(i)});
        badIndex();
    }
    int32_t i = 0;
    try {
        // A value that cannot be converted raises ComError, which becomes the same out-of-range
        // error.
        i = index.ToI4();
    } catch (const com::ComError&) {
        badIndex();
    }
    if (i < 1 || size_t(i) > sheets.size())
        badIndex();
    return objectOf<WorksheetObject>(SheetHandle{state, book, i - 1});
}

// Returns the positions of sheets not marked hidden, in workbook order: hidden flags false, true,
// false give {0, 2}. PrintOut prints only these sheets.
std::vector<int> visibleSheets(const OpenWorkbook& book)
{
    std::vector<int> out;
    for (size_t i = 0; i < book.book.sheets.size(); ++i)
        if (!book.book.sheets[i].hidden)
            out.push_back(int(i));
    return out;
}

} // namespace

// Every member that reaches its workbook through book() raises kExcelError (1004) once the
// workbook is closed. Members that read book_ directly do not pass through this check.
OpenWorkbook& WorkbookObject::book() const
{
    if (book_->closed)
        raiseOfficeError(kExcelError, "The workbook has been closed");
    return *book_;
}

// state_ is handed to every object this application creates, so the workbooks, the active workbook
// and the settings are shared among them. The active printer starts as the first installed
// printer.
ExcelApplication::ExcelApplication() : state_(std::make_shared<ExcelState>())
{
    state_->activePrinter = firstInstalledPrinter();
}

std::span<const com::DispatchMember<ExcelApplication>> ExcelApplication::Members()
{
    using Self = ExcelApplication;
    // The getter and setter of a property share one DISPID. ActiveWorkbook, ActiveSheet and
    // Selection return a null dispatch when no workbook is active, and Selection is always the
    // fixed one-cell range {1,1} of the active sheet. Quit closes workbooks from the last one
    // back, and its loop ends only when close takes each book out of the list.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Name", r = com::Variant(u"Microsoft Excel")),
        OFFICE_GET(2, "Version", r = com::Variant(u"16.0")),
        OFFICE_GET(3, "ActivePrinter", r = com::Variant(self.state_->activePrinter)),
        OFFICE_PUT(3, "ActivePrinter", {
            const std::u16string name = a.Str(0);
            try {
                // Called only to check that a printer of that name exists; the state changes only
                // after the lookup succeeds.
                print::Printer::byName(name);
            } catch (const print::PrinterError&) {
                // An unknown printer becomes kExcelError, with the text of a failed property
                // assignment.
                raiseOfficeError(kExcelError, "Method 'ActivePrinter' of object '_Application' failed");
            }
            self.state_->activePrinter = name;
        }),
        OFFICE_GET(4, "ScreenUpdating", r = com::Variant::Bool(self.state_->screenUpdating)),
        OFFICE_PUT(4, "ScreenUpdating", self.state_->screenUpdating = a.Bool(0)),
        OFFICE_GET(5, "Visible", r = com::Variant::Bool(self.state_->visible)),
        OFFICE_PUT(5, "Visible", self.state_->visible = a.Bool(0)),
        OFFICE_GET(6, "Workbooks", r = objectOf<WorkbooksObject>(self.state_)),
        OFFICE_GET(7, "ActiveWorkbook", {
            r = self.state_->active ? objectOf<WorkbookObject>(self.state_, self.state_->active) : nothing();
        }),
        OFFICE_GET(8, "ActiveSheet", {
            const Book& b = self.state_->active;
            r = b ? objectOf<WorksheetObject>(SheetHandle{self.state_, b, b->activeSheet}) : nothing();
        }),
        OFFICE_GET(9, "Selection", {
            const Book& b = self.state_->active;
            r = b ? objectOf<RangeObject>(SheetHandle{self.state_, b, b->activeSheet}, RangeRef{{1, 1}, {1, 1}}) : nothing();
        }),
        OFFICE_GET(10, "ActiveWindow", r = objectOf<WindowObject>(self.state_)),
        OFFICE_GET(11, "DisplayAlerts", r = com::Variant::Bool(self.state_->displayAlerts)),
        OFFICE_PUT(11, "DisplayAlerts", self.state_->displayAlerts = a.Bool(0)),
        OFFICE_CALL(12, "Quit", com::DISPATCH_METHOD, 0, 0, {}, {
            while (!self.state_->workbooks.empty())
                self.state_->close(self.state_->workbooks.back());
        }),
    };
    return members;
}

std::span<const com::DispatchMember<WorkbooksObject>> WorkbooksObject::Members()
{
    using Self = WorkbooksObject;
    // These are the parameter positions of Open; only FileName at 0 and Password at 4 are read. A
    // password is passed only when that argument is present and not VT_EMPTY.
    static const std::vector<std::u16string_view> openParams = {
        u"FileName", u"UpdateLinks", u"ReadOnly", u"Format", u"Password", u"WriteResPassword",
        u"IgnoreReadOnlyRecommended", u"Origin", u"Delimiter", u"Editable", u"Notify", u"Converter",
        u"AddToMru", u"Local", u"CorruptLoad"};
    static const std::vector<std::u16string_view> indexParam = {u"Index"};
    // Item takes either a file name, matched ignoring ASCII case against the file name only and
    // not the full path, or a 1-based position in the workbooks list.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1, 1, indexParam, {
            const auto& list = self.state_->workbooks;
            if (a[0].vt() == com::VT_BSTR) {
                for (const Book& b : list)
                    if (sameText(toUtf16(b->file.filename().string()), a[0].bstr())) {
                        r = objectOf<WorkbookObject>(self.state_, b);
                        return com::S_OK;
                    }
                // A name that matches no open workbook raises Subscript out of range without being
                // tried as a number.
                badIndex();
            }
            const int32_t i = a.I4(0);
            if (i < 1 || size_t(i) > list.size()) badIndex();
            r = objectOf<WorkbookObject>(self.state_, list[size_t(i - 1)]);
        }),
        OFFICE_GET(1, "Count", r = com::Variant(int32_t(self.state_->workbooks.size()))),
        OFFICE_CALL(2, "Open", com::DISPATCH_METHOD, 15, 1, openParams, {
            std::optional<std::u16string> password;
            if (!a.IsMissing(4) && a[4].vt() != com::VT_EMPTY) password = a.Str(4);
            const std::u16string file = a.Str(0);
            r = objectOf<WorkbookObject>(self.state_, self.state_->open(toUtf8(file), password));
        }),
    };
    return members;
}

std::span<const com::DispatchMember<WorkbookObject>> WorkbookObject::Members()
{
    using Self = WorkbookObject;
    // Only From at 0, To at 1 and ActivePrinter at 4 are read. An absent From or To passes 0, an
    // absent printer passes an empty name to printSheets, and only visible sheets are printed.
    static const std::vector<std::u16string_view> printParams = {
        u"From", u"To", u"Copies", u"Preview", u"ActivePrinter", u"PrintToFile", u"Collate", u"PrToFileName",
        u"IgnorePrintAreas"};
    // Close and Activate call book() first only for its check, so a closed workbook raises
    // kExcelError instead of being closed again or made active.
    static const std::vector<std::u16string_view> closeParams = {u"SaveChanges", u"Filename", u"RouteWorkbook"};
    // Sheets and Worksheets both return a SheetsObject for this workbook.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Name", r = com::Variant(toUtf16(self.book().file.filename().string()))),
        OFFICE_GET(2, "Path", r = com::Variant(toUtf16(self.book().file.parent_path().string()))),
        OFFICE_GET(3, "FullName", r = com::Variant(toUtf16(self.book().file.string()))),
        OFFICE_GET(4, "Saved", r = com::Variant::Bool(self.book().saved)),
        OFFICE_PUT(4, "Saved", self.book().saved = a.Bool(0)),
        OFFICE_GET(5, "Sheets", r = objectOf<SheetsObject>(self.state_, self.book_)),
        OFFICE_GET(6, "Worksheets", r = objectOf<SheetsObject>(self.state_, self.book_)),
        OFFICE_GET(7, "ActiveSheet", r = objectOf<WorksheetObject>(SheetHandle{self.state_, self.book_, self.book().activeSheet})),
        OFFICE_GET(8, "BuiltInDocumentProperties", {
            Book book = self.book_;
            r = com::Variant(makeDocumentProperties([book] {
                // The lambda holds its own copy of the Book handle, so the collection can read the
                // workbook's properties after this WorkbookObject is released, and it reads them
                // afresh on each call.
                return builtInProperties(book->book.properties, u"Microsoft Excel");
            }));
        }),
        OFFICE_GET(9, "Names", r = objectOf<NamesObject>(self.state_, self.book_)),
        OFFICE_GET(10, "HasPassword", r = com::Variant::Bool(self.book().hasPassword)),
        OFFICE_GET(11, "WriteReserved", r = com::Variant::Bool(self.book().book.writeReserved)),
        OFFICE_CALL(12, "PrintOut", com::DISPATCH_METHOD, 9, 0, printParams, {
            const int from = a.IsMissing(0) ? 0 : a.I4(0);
            const int to = a.IsMissing(1) ? 0 : a.I4(1);
            const std::u16string printer = a.IsMissing(4) ? std::u16string() : a.Str(4);
            printSheets(*self.state_, self.book(), visibleSheets(self.book()), printer, from, to);
        }),
        OFFICE_CALL(13, "Close", com::DISPATCH_METHOD, 3, 0, closeParams, {
            self.book();
            self.state_->close(self.book_);
        }),
        OFFICE_CALL(14, "Activate", com::DISPATCH_METHOD, 0, 0, {}, {
            self.book();
            self.state_->active = self.book_;
        }),
    };
    return members;
}

std::span<const com::DispatchMember<SheetsObject>> SheetsObject::Members()
{
    using Self = SheetsObject;
    static const std::vector<std::u16string_view> indexParam = {u"Index"};
    // Item checks the closed flag itself because it reads book_ directly rather than through
    // book().
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1, 1, indexParam, {
            if (self.book_->closed) raiseOfficeError(kExcelError, "The workbook has been closed");
            r = sheetObject(self.state_, self.book_, a[0]);
        }),
        OFFICE_GET(1, "Count", r = com::Variant(int32_t(self.book_->book.sheets.size()))),
    };
    return members;
}

std::span<const com::DispatchMember<NamesObject>> NamesObject::Members()
{
    using Self = NamesObject;
    static const std::vector<std::u16string_view> params = {u"Index", u"IndexLocal", u"RefersTo"};
    // Item looks up by Index or, when Index is absent, by IndexLocal. RefersTo is not used for
    // lookup, and a call with neither Index nor IndexLocal raises kExcelError. Every lookup
    // failure here is kExcelError, not Subscript out of range as in Sheets.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 3, 0, params, {
            const auto& names = self.book_->book.names;
            const com::Variant& index = !a.IsMissing(0) ? a[0] : a[1];
            if (!a.IsMissing(0) || !a.IsMissing(1)) {
                if (index.vt() == com::VT_BSTR) {
                    // A sheet's own name ("Sheet1!Total") or a workbook's.
                    std::u16string wanted = index.bstr();
                    std::optional<int> sheet;
                    // The split is at the last '!', so "Sheet1!Total" gives the sheet name Sheet1
                    // and the name Total. A prefix that names no sheet leaves sheet empty.
                    if (const size_t bang = wanted.rfind(u'!'); bang != std::u16string::npos) {
                        const std::u16string sheetName = wanted.substr(0, bang);
                        // There is no break, so when two sheets have the same name ignoring case,
                        // the later one wins.
                        for (size_t i = 0; i < self.book_->book.sheets.size(); ++i)
                            if (sameText(self.book_->book.sheets[i].name, sheetName)) sheet = int(i);
                        wanted = wanted.substr(bang + 1);
                    }
                    // A match needs the same scope: a sheet-local name when a known sheet was
                    // given, and a workbook name otherwise.
                    for (size_t i = 0; i < names.size(); ++i)
                        if (sameText(names[i].name, wanted) && names[i].localSheet == sheet) {
                            r = objectOf<NameObject>(self.book_, i);
                            return com::S_OK;
                        }
                    // Without a known sheet, a name of any scope matches as a fallback, first in
                    // list order, so "Total" finds a sheet-local Total when no workbook-level one
                    // exists.
                    if (!sheet)
                        for (size_t i = 0; i < names.size(); ++i)
                            if (sameText(names[i].name, wanted)) {
                                r = objectOf<NameObject>(self.book_, i);
                                return com::S_OK;
                            }
                    raiseOfficeError(kExcelError, "Application-defined or object-defined error");
                }
                // Anything that is not a string is a 1-based position; a value that cannot be
                // converted lets the ComError from ToI4 through.
                const int32_t i = index.ToI4();
                if (i < 1 || size_t(i) > names.size()) raiseOfficeError(kExcelError, "Application-defined or object-defined error");
                r = objectOf<NameObject>(self.book_, size_t(i - 1));
                return com::S_OK;
            }
            raiseOfficeError(kExcelError, "Application-defined or object-defined error");
        }),
        OFFICE_GET(1, "Count", r = com::Variant(int32_t(self.book_->book.names.size()))),
    };
    return members;
}

std::span<const com::DispatchMember<NameObject>> NameObject::Members()
{
    using Self = NameObject;
    // Value and RefersTo both give the stored reference with a leading "=". Name prefixes a
    // sheet-local name with its sheet, so Total local to Sheet1 reads as "Sheet1!Total".
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(com::DISPID_VALUE, "Value", r = com::Variant(u"=" + self.book_->book.names.at(self.index_).refersTo)),
        OFFICE_GET(1, "Name", {
            const DefinedName& n = self.book_->book.names.at(self.index_);
            r = com::Variant(n.localSheet ? self.book_->book.sheets[size_t(*n.localSheet)].name + u"!" + n.name : n.name);
        }),
        OFFICE_GET(2, "RefersTo", r = com::Variant(u"=" + self.book_->book.names.at(self.index_).refersTo)),
        OFFICE_GET(3, "Visible", r = com::Variant::Bool(!self.book_->book.names.at(self.index_).hidden)),
    };
    return members;
}

std::span<const com::DispatchMember<WindowObject>> WindowObject::Members()
{
    using Self = WindowObject;
    // View accepts only 1 to 3 and raises kExcelError otherwise, leaving the stored view
    // unchanged. DisplayGridlines reads the active sheet of the active workbook and reports true
    // when no workbook is active.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "View", r = com::Variant(int32_t(self.state_->windowView))),
        OFFICE_PUT(1, "View", {
            const int32_t v = a.I4(0);
            if (v < 1 || v > 3) raiseOfficeError(kExcelError, "Unable to set the View property of the Window class");
            self.state_->windowView = v;
        }),
        OFFICE_GET(2, "DisplayGridlines", {
            const Book& b = self.state_->active;
            r = com::Variant::Bool(b ? b->book.sheets[size_t(b->activeSheet)].showGridlines : true);
        }),
    };
    return members;
}

} // namespace corvane::office::excel
