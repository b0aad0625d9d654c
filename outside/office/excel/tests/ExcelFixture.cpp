/*
 * Builds the test workbook package part by part and wraps late-bound automation calls for the
 * tests. fixtureWorkbook starts from PackageBuilder's two-sheet workbook, then adds the workbook,
 * shared strings, styles, comments and VML drawing parts, each followed by the relationship that
 * links it. The sheet XML refers into those parts by shared-string index, style index and
 * relationship id, so a change on one side needs the matching change on the other. get, call and
 * put forward a variant's dispatch interface to the platform's COM calls, and errorOf turns a
 * thrown ComError into its HRESULT.
 */
#include "outside/office/excel/tests/ExcelFixture.h"

#include "platform/com/ComError.h"

namespace corvane::office::excel::test {

// get, call and put each hand the object's dispatch interface and the member name to the matching
// COM helper, moving the argument vector or value into it.
com::Variant get(const com::Variant& object, std::u16string_view name, std::vector<com::Variant> args)
{
    return com::GetProperty(object.dispatch(), name, std::move(args));
}

com::Variant call(const com::Variant& object, std::u16string_view name, std::vector<com::Variant> args)
{
    return com::CallMethod(object.dispatch(), name, std::move(args));
}

void put(const com::Variant& object, std::u16string_view name, com::Variant value)
{
    com::PutProperty(object.dispatch(), name, std::move(value));
}

// Runs body and returns the HRESULT of any ComError it throws, or S_OK when it returns normally;
// other exception types pass on to the caller.
com::HRESULT errorOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const com::ComError& e) {
        return e.Error();
    }
    return com::S_OK;
}

testing::PackageBuilder fixtureWorkbook()
{
    // Shared strings 0, 1 and 2 sit in A1, A2 and A40; C1 and B2 use styles 1 and 2; H1 and H2
    // hold items of the $H$1:$H$3 range the drop-down and list box show; rId9 and rId2 are
    // resolved by relationships added below.
    const std::string sheet1 = R"(
<sheetFormatPr defaultRowHeight="15"/>
<cols><col min="1" max="1" width="20.7109375" customWidth="1"/><col min="3" max="3" width="9.140625" customWidth="1"/></cols>
<sheetData>
 <row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>1234.5</v></c><c r="C1" s="1"><v>0.256</v></c><c r="H1" t="str"><v>Red</v></c></row>
 <row r="2" ht="30" customHeight="1"><c r="A2" t="s"><v>1</v></c><c r="B2" s="2"><v>45000</v></c><c r="H2" t="str"><v>Green</v></c></row>
 <row r="3"><c r="A3" t="inlineStr"><is><t>Example link</t></is></c><c r="B3" t="b"><v>1</v></c></row>
 <row r="9"><c r="H3" t="str"><v>Blue</v></c></row>
 <row r="40"><c r="A40" t="s"><v>2</v></c></row>
 <row r="70"><c r="F70" t="inlineStr"><is><t>Overflowing text that runs on</t></is></c></row>
 <row r="100"><c r="M100"><v>7</v></c></row>
</sheetData>
<mergeCells count="1"><mergeCell ref="D5:E6"/></mergeCells>
<hyperlinks><hyperlink ref="A3" r:id="rId9"/><hyperlink ref="A40" location="Sheet2!B4" display="Go"/><hyperlink ref="F70" location="Target"/></hyperlinks>
<printOptions horizontalCentered="1"/>
<pageMargins left="0.75" right="0.75" top="1" bottom="1" header="0.5" footer="0.5"/>
<pageSetup orientation="portrait" pageOrder="overThenDown"/>
<headerFooter><oddHeader>&amp;LLeft text&amp;CPage &amp;P of &amp;N&amp;RRight</oddHeader><oddFooter>&amp;C&amp;A</oddFooter></headerFooter>
<rowBreaks count="1" manualBreakCount="1"><brk id="20" max="16383" man="1"/></rowBreaks>
<legacyDrawing r:id="rId2"/>)";
    // Sheet 2 holds only B4, the location named by A40's hyperlink and by the defined name Target.
    const std::string sheet2 = R"(<sheetData><row r="4"><c r="B4" t="inlineStr"><is><t>Destination</t></is></c></row></sheetData>)";

    // The workbook part supplies the sheet names and the defined name Target, which F70's
    // hyperlink uses as its location.
    testing::PackageBuilder b = testing::PackageBuilder::workbook({sheet1, sheet2});
    // Names and strings, styles, comments and the drawing of notes and controls.
    b.addPart("/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
              std::string("<workbook ") + testing::kSheetNamespaces +
                  R"(><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/><sheet name="Sheet2" sheetId="2" r:id="rId2"/></sheets>)"
                  R"(<definedNames><definedName name="Target">Sheet2!$B$4</definedName></definedNames></workbook>)");
    // String 1 is split into two runs, the second bold.
    b.addPart("/xl/sharedStrings.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml",
              std::string("<sst ") + testing::kSheetNamespaces +
                  R"(><si><t>Total</t></si><si><r><t>Second </t></r><r><rPr><b/></rPr><t>line</t></r></si><si><t>Far cell</t></si></sst>)");
    b.addRelationship("/xl/workbook.xml", "rId10", "sharedStrings", "sharedStrings.xml");
    // Style 1 uses the custom number format 164 with font 0; style 2 uses built-in format 14 with
    // font 1, bold 14-point red Arial.
    b.addPart("/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml",
              std::string("<styleSheet ") + testing::kSheetNamespaces +
                  R"(><numFmts count="1"><numFmt numFmtId="164" formatCode="0.0%"/></numFmts>)"
                  R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="14"/><color rgb="FFFF0000"/><name val="Arial"/></font></fonts>)"
                  R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
                  R"(<borders count="1"><border/></borders>)"
                  R"(<cellXfs count="3"><xf numFmtId="0" fontId="0"/><xf numFmtId="164" fontId="0"/><xf numFmtId="14" fontId="1"/></cellXfs></styleSheet>)");
    b.addRelationship("/xl/workbook.xml", "rId11", "styles", "styles.xml");
    // rId9 is the relationship A3's hyperlink names, so that link takes its target from here, not
    // from a location.
    b.addRelationship("/xl/worksheets/sheet1.xml", "rId9", "hyperlink", "https://example.com/report", true);
    // One comment on A1 whose text is two runs, the second starting with a preserved line break.
    b.addPart("/xl/comments1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml",
              std::string("<comments ") + testing::kSheetNamespaces +
                  R"(><authors><author>Ann</author></authors><commentList><comment ref="A1" authorId="0"><text>)"
                  R"(<r><rPr><b/></rPr><t>Ann:</t></r><r><t xml:space="preserve">
Check this</t></r></text></comment></commentList></comments>)");
    b.addRelationship("/xl/worksheets/sheet1.xml", "rId3", "comments", "../comments1.xml");
    // Anchors: left column, dx px, top row, dy px, right column, dx, bottom row, dy.
    auto control = [](const char* type, const char* anchor, const char* caption, const char* extra) {
        // Builds one VML control shape: the id ends in the anchor's first character, the caption
        // goes into the textbox, and extra adds ClientData that only some types use, such as
        // Checked, Sel or FmlaRange.
        return std::string(R"(<v:shape id="_x0000_s10)") + anchor[0] + R"(" style="position:absolute"><v:textbox><div>)" + caption +
               R"(</div></v:textbox><x:ClientData ObjectType=")" + type + R"("><x:Anchor>)" + anchor + "</x:Anchor>" + extra +
               "</x:ClientData></v:shape>";
    };
    // A hidden Note shape at zero-based row 0 and column 0 pairs with A1's comment. Then come a
    // button that does not print, a checked box, a group box around two option buttons (the first
    // checked), and a drop-down and a list box over $H$1:$H$3 with Sel 2 and Sel 1.
    const std::string vml =
        R"(<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:x="urn:schemas-microsoft-com:office:excel">)" +
        std::string(R"(<v:shape id="_x0000_s1025" style="position:absolute;visibility:hidden"><x:ClientData ObjectType="Note"><x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData></v:shape>)") +
        control("Button", "3, 5, 9, 2, 4, 20, 10, 10", "Run report", "<x:PrintObject>False</x:PrintObject>") +
        control("Checkbox", "3, 5, 11, 2, 4, 40, 12, 5", "Approved", "<x:Checked>1</x:Checked>") +
        control("GBox", "1, 0, 13, 0, 3, 10, 18, 0", "Choice", "") +
        control("Radio", "1, 10, 14, 2, 2, 40, 15, 0", "Option one", "<x:Checked>1</x:Checked>") +
        control("Radio", "1, 10, 16, 2, 2, 40, 17, 0", "Option two", "") +
        control("Drop", "5, 0, 13, 0, 6, 40, 14, 0", "", "<x:FmlaRange>$H$1:$H$3</x:FmlaRange><x:Sel>2</x:Sel>") +
        control("List", "5, 0, 15, 0, 6, 40, 18, 0", "", "<x:FmlaRange>$H$1:$H$3</x:FmlaRange><x:Sel>1</x:Sel>") +
        "</xml>";
    b.addPart("/xl/drawings/vmlDrawing1.vml", "application/vnd.openxmlformats-officedocument.vmlDrawing", vml);
    b.addRelationship("/xl/worksheets/sheet1.xml", "rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml");
    b.setCoreProperties("<dc:title>Fixture</dc:title><dc:creator>Ann</dc:creator>"
                        R"(<dcterms:modified xsi:type="dcterms:W3CDTF">2024-05-06T07:08:09Z</dcterms:modified>)");
    return b;
}

} // namespace corvane::office::excel::test
