#pragma once
// A workbook as the Excel host keeps it: what printing, layout and the automation surface read
// from the markup (SpreadsheetML): sheets with their cells, column widths and row heights,
// merged cells, number formats and fonts, hyperlinks, comments, form controls, pictures, page
// setup, header and footer texts and manual page breaks; defined names; properties.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside/office/excel/model/CellAddress.h"
#include "outside/office/package/Package.h"

namespace corvane::office::excel {

using Color = uint32_t; // 0x00BBGGRR

struct Font {
    std::u16string name = u"Calibri";
    double size = 11;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    int underline = 0; // 0 none, 1 single, 2 double
    Color color = 0;
    uint8_t family = 0; // the font's family number (1 roman, 2 swiss, 3 modern)
};

enum class HAlign { General, Left, Center, Right, Fill, Justify, CenterContinuous, Distributed };
enum class VAlign { Bottom, Center, Top, Justify, Distributed };

struct Border {
    int style = 0; // 0 none, 1 thin, 2 medium, 3 thick, 4 dashed, 5 dotted, 6 double, 7 hair
    Color color = 0;
};

struct CellStyle {
    int font = 0;
    std::u16string numberFormat = u"General";
    std::optional<Color> fill;
    Border left, right, top, bottom;
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    bool wrap = false;
    int indent = 0;
};

struct Cell {
    enum class Type { Empty, Number, Text, Boolean, Error };
    Type type = Type::Empty;
    double number = 0;
    std::u16string text; // text values, error codes ("#DIV/0!")
    int style = 0;
};

struct Row {
    std::optional<double> height; // points
    bool hidden = false;
    std::optional<int> style;
    std::map<int, Cell> cells; // by column
};

struct ColumnRange {
    int first = 1, last = 1;
    std::optional<double> width; // characters, as stored
    bool hidden = false;
    std::optional<int> style;
};

struct Hyperlink {
    RangeRef ref;
    std::u16string address;    // an external target
    std::u16string subAddress; // a location in the workbook ("Sheet2!B4", a defined name)
    std::u16string display;
    std::u16string tooltip;
};

struct Comment {
    CellRef cell;
    std::u16string author;
    std::u16string text; // the runs joined
    bool visible = false;
};

// A point on the grid given by a cell and an offset into it (points).
struct Anchor {
    CellRef cell;
    double dx = 0, dy = 0;
};

struct FormControl {
    enum class Kind { Button, CheckBox, GroupBox, OptionButton, EditBox, DropDown, ListBox, Label, Other };
    Kind kind = Kind::Other;
    std::u16string name;
    Anchor from, to;
    std::u16string caption;
    int value = 0;              // check boxes and option buttons: 1 on, 0 off, 2 mixed; lists: selection (1-based, 0 none)
    std::u16string listFillRange; // "$H$1:$H$15"
    std::u16string linkedCell;
    std::u16string text;        // edit boxes, editable drop-downs
    bool visible = true;
    bool printed = true;
    int dropLines = 8;
};

struct PictureObject {
    Anchor from, to;
    std::string part; // the picture's part name
    std::u16string name;
};

// A text box drawn on the sheet (the automation's Shapes.AddTextBox), in sheet points.
struct TextBox {
    double left = 0, top = 0, width = 0, height = 0;
    std::u16string name;
    std::u16string text;
    std::u16string fontName = u"Calibri";
    double fontSize = 11;
    Color color = 0;
    bool filled = true, lined = true;
    bool autoSize = false;
    double marginLeft = 7.2, marginRight = 7.2, marginTop = 3.6, marginBottom = 3.6;
};

struct PageSetup {
    double leftMargin = 0.7 * 72, rightMargin = 0.7 * 72, topMargin = 0.75 * 72, bottomMargin = 0.75 * 72;
    double headerMargin = 0.3 * 72, footerMargin = 0.3 * 72;
    bool landscape = false;
    int paperSize = 1; // 1 Letter, 9 A4, ...
    int scale = 100;
    bool fitToPage = false;
    int fitToWidth = 1, fitToHeight = 1;
    bool overThenDown = false;
    bool centerHorizontally = false, centerVertically = false;
    bool printGridlines = false, printHeadings = false;
    // Left, centre and right parts of the odd-page header and footer, codes kept ("&P", "&D").
    std::u16string header[3], footer[3];
    bool headerFooterDiffer = false; // first or even pages have their own (not printed separately)
};

struct Sheet {
    std::u16string name;
    std::string part;
    bool hidden = false;
    bool isChart = false;
    std::map<int, Row> rows;
    std::vector<ColumnRange> columns;
    std::optional<double> defaultColumnWidth; // characters, as stored
    int baseColumnWidth = 8;
    std::optional<double> defaultRowHeight;   // points
    std::vector<RangeRef> merges;
    std::vector<Hyperlink> hyperlinks;
    std::vector<Comment> comments;
    std::vector<FormControl> controls;
    std::vector<PictureObject> pictures;
    std::vector<TextBox> textBoxes;
    PageSetup page;
    std::vector<int> rowBreaks;    // manual: a new page starts at each of these rows
    std::vector<int> columnBreaks; // manual: a new page starts at each of these columns
    bool showGridlines = true;

    const Cell* cell(CellRef c) const;
    // The merged range a cell belongs to, if any.
    const RangeRef* mergeAt(CellRef c) const;
};

struct DefinedName {
    std::u16string name;
    std::u16string refersTo; // without the equals sign ("Sheet1!$A$1:$B$4")
    std::optional<int> localSheet;
    bool hidden = false;
};

struct Workbook {
    std::vector<Sheet> sheets;
    std::vector<DefinedName> names;
    std::vector<Font> fonts;
    std::vector<CellStyle> styles;
    bool date1904 = false;
    bool writeReserved = false; // a password to modify (fileSharing)
    int activeSheet = 0;
    DocumentProperties properties;

    const Font& fontOf(const CellStyle& s) const;
    const CellStyle& styleOf(const Cell& c) const;
    const Font& defaultFont() const;
    // The defined name visible from `sheet` (a sheet's own before the workbook's).
    const DefinedName* findName(std::u16string_view name, std::optional<int> sheet = std::nullopt) const;
};

// Reads a workbook package. Throws PackageError (Damaged) for a workbook that cannot be read.
Workbook readWorkbook(const Package& package);

// The displayed text of a cell ("" for an empty one).
std::u16string displayText(const Workbook& book, const Cell& cell);

// Excel's 56 colours of ColorIndex (1-based); black for indexes outside.
Color paletteColor(int index);

} // namespace corvane::office::excel
