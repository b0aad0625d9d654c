/*
 * Builds the shared sample document as markup strings. Small helpers emit a run, a paragraph, a
 * legacy form field and a table-of-contents entry. sampleDocument() joins them into one body and
 * hands it to a DocxFixture, together with styles, settings, header, footer, link, comment,
 * footnote and core-property parts. Relationship ids, bookmark names and comment and footnote ids
 * are chosen in pairs across the parts, so each reference in the body has a target.
 */
#include "outside/office/word/tests/SampleDocuments.h"

namespace corvane::office::word::test {

// An empty pPr or rPr leaves out its wrapper element, so paragraph("Hi") gives a bare paragraph
// with one run. The text is spliced in unescaped, so it must already be valid XML character data.
std::string paragraph(const std::string& text, const std::string& pPr, const std::string& rPr) {
    return "<w:p>" + (pPr.empty() ? "" : "<w:pPr>" + pPr + "</w:pPr>") + "<w:r>" +
           (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + "<w:t xml:space=\"preserve\">" +
           text + "</w:t></w:r></w:p>";
}

namespace {

// xml:space="preserve" keeps the leading and trailing spaces of pieces such as " and ", which the
// body relies on between runs.
std::string run(const std::string& t) {
    return "<w:r><w:t xml:space=\"preserve\">" + t + "</w:t></w:r>";
}

// Builds a complex field spread over runs: begin (carrying the ffData), the instruction padded
// with spaces, an optional separate marker with a cached result run, then end. An empty result
// leaves out the separate part, as the checkbox and dropdown below do.
std::string formField(const std::string& kind, const std::string& data, const std::string& result) {
    std::string s = "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData>" + data +
                    "</w:ffData></w:fldChar></w:r><w:r><w:instrText> " + kind +
                    " </w:instrText></w:r>";
    if (!result.empty()) s += "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run(result);
    return s + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// The anchor must equal a bookmark name in the body for the entry's internal link to resolve;
// _Toc1 and _Toc2 wrap the two heading paragraphs.
std::string tocEntry(const char* style, const char* anchor, const char* title) {
    return std::string("<w:p><w:pPr><w:pStyle w:val=\"") + style + "\"/></w:pPr><w:hyperlink w:anchor=\"" +
           anchor + "\">" + run(title) + "</w:hyperlink></w:p>";
}

} // namespace

DocxFixture sampleDocument() {
    DocxFixture f;
    const std::string font = R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial"/><w:sz w:val="22"/>)";
    // The heading styles set outlineLvl 0 and 1, which the TOC switch \o "1-2" picks up as levels
    // 1 and 2. w:sz is in half-points, so 22 is 11 pt. Settings enforce forms-only protection.
    // rIdH and rIdF are referenced by the section properties at the end of the body, rIdWeb by the
    // external hyperlink, and comment and footnote id 1 by the markers in the second body
    // paragraph.
    f.styles(R"(<w:docDefaults><w:rPrDefault><w:rPr>)" + font + R"(</w:rPr></w:rPrDefault>
                  <w:pPrDefault><w:pPr><w:spacing w:after="120"/></w:pPr></w:pPrDefault></w:docDefaults>
                <w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
                <w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>
                  <w:basedOn w:val="Normal"/><w:pPr><w:outlineLvl w:val="0"/></w:pPr>
                  <w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>
                <w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/>
                  <w:basedOn w:val="Normal"/><w:pPr><w:outlineLvl w:val="1"/></w:pPr>
                  <w:rPr><w:b/><w:sz w:val="26"/></w:rPr></w:style>
                <w:style w:type="paragraph" w:styleId="TOC1"><w:name w:val="toc 1"/><w:basedOn w:val="Normal"/></w:style>
                <w:style w:type="paragraph" w:styleId="TOC2"><w:name w:val="toc 2"/><w:basedOn w:val="Normal"/>
                  <w:pPr><w:ind w:left="220"/></w:pPr></w:style>)")
        .settings(R"(<w:documentProtection w:edit="forms" w:enforcement="1"/>)")
        .header("rIdH", paragraph("Sample header"))
        .footer("rIdF", R"(<w:p><w:r><w:t xml:space="preserve">Page </w:t></w:r>
                         <w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>)")
        .link("rIdWeb", "https://example.com/")
        .comments(R"(<w:comment w:id="1" w:author="Ann Reviewer" w:initials="AR" w:date="2021-03-04T10:20:30Z">
                       <w:p><w:r><w:t>Please check</w:t></w:r></w:p></w:comment>)")
        .footnotes(R"(<w:footnote w:id="1"><w:p><w:r><w:footnoteRef/></w:r>
                       <w:r><w:t xml:space="preserve"> The source.</w:t></w:r></w:p></w:footnote>)")
        .core(R"(<dc:title>Sample</dc:title><dc:creator>Writer</dc:creator>)");
    std::string body;
    // The TOC field spans several paragraphs. Begin, instruction and separate open here, the
    // entries in between are its cached result, and a later paragraph ends it. \h makes the
    // entries links and \n drops page numbers.
    body += "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">"
            " TOC \\o \"1-2\" \\h \\z \\n </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/>"
            "</w:r></w:p>";
    body += tocEntry("TOC1", "_Toc1", "Introduction");
    body += tocEntry("TOC2", "_Toc2", "Details");
    body += "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
    body += "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:bookmarkStart w:id=\"1\" "
            "w:name=\"_Toc1\"/>" + run("Introduction") + "<w:bookmarkEnd w:id=\"1\"/></w:p>";
    body += "<w:p>" + run("See ") + "<w:hyperlink r:id=\"rIdWeb\">" + run("the example site") +
            "</w:hyperlink>" + run(" and ") + "<w:hyperlink w:anchor=\"target\">" + run("the target") +
            "</w:hyperlink>" + run(". A ") + "<w:commentRangeStart w:id=\"1\"/>" + run("questionable") +
            "<w:commentRangeEnd w:id=\"1\"/><w:r><w:commentReference w:id=\"1\"/></w:r>" +
            run(" word with a note") + "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>"
            "<w:footnoteReference w:id=\"1\"/></w:r>" + run(".") + "</w:p>";
    // Adds three tracked revisions with distinct ids: an insertion wrapping a normal run, a
    // deletion whose run holds w:delText rather than w:t, and a format change whose empty old rPr
    // records that bold was added.
    body += "<w:p>" + run("Changes: ") +
            "<w:ins w:id=\"11\" w:author=\"Bo\" w:date=\"2021-01-01T00:00:00Z\">" + run("added") + "</w:ins>" +
            run(" then ") +
            "<w:del w:id=\"12\" w:author=\"Bo\" w:date=\"2021-01-01T00:00:00Z\"><w:r><w:delText>removed</w:delText>"
            "</w:r></w:del>" + run(" and ") +
            "<w:r><w:rPr><w:b/><w:rPrChange w:id=\"13\" w:author=\"Cy\" w:date=\"2021-01-02T00:00:00Z\">"
            "<w:rPr/></w:rPrChange></w:rPr><w:t>bolder</w:t></w:r>" + run(".") + "</w:p>";
    // Only the text field has a cached result. The checkbox is stored checked, and the dropdown's
    // result 1 differs from its default 0, so reading the default instead of the result shows a
    // different entry.
    body += "<w:p>" + run("Name: ") +
            formField("FORMTEXT", "<w:name w:val=\"Name\"/><w:helpText w:type=\"text\" w:val=\"Your name\"/>",
                      "Jo Bloggs") +
            run(" Agree: ") +
            formField("FORMCHECKBOX", "<w:name w:val=\"Agree\"/><w:checkBox><w:sizeAuto/><w:checked/></w:checkBox>", "") +
            run(" Colour: ") +
            formField("FORMDROPDOWN",
                      "<w:name w:val=\"Colour\"/><w:ddList><w:result w:val=\"1\"/><w:default w:val=\"0\"/>"
                      "<w:listEntry w:val=\"Red\"/><w:listEntry w:val=\"Green\"/></w:ddList>",
                      "") +
            "</w:p>";
    // A page break alone in its paragraph starts the second page, where the Details heading falls.
    body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    body += "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr><w:bookmarkStart w:id=\"2\" "
            "w:name=\"_Toc2\"/>" + run("Details") + "<w:bookmarkEnd w:id=\"2\"/></w:p>";
    body += "<w:p><w:bookmarkStart w:id=\"3\" w:name=\"target\"/>" + run("The target paragraph.") +
            "<w:bookmarkEnd w:id=\"3\"/></w:p>";
    // Section properties close the body. Sizes are in twentieths of a point: 12240 by 15840 is 8.5
    // by 11 inches, 1440 margins are one inch, and the header and footer sit half an inch from the
    // edge.
    body += R"(<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/>
               <w:footerReference w:type="default" r:id="rIdF"/><w:pgSz w:w="12240" w:h="15840"/>
               <w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720"
               w:footer="720" w:gutter="0"/></w:sectPr>)";
    f.body(body);
    return f;
}

} // namespace corvane::office::word::test
