/*
 * Checks what readDocument builds from hand-written WordprocessingML. Each test assembles a
 * package through DocxFixture's part setters, reads it into a WordDocument, and compares story
 * text, ranges, formats, sections and settings with expected values. Story text uses single
 * control characters for its structure, so ranges are checked by cutting the text with the text
 * helper.
 */
#include <gtest/gtest.h>

#include "outside/office/word/model/DocumentReader.h"
#include "outside/office/testing/PackageBuilder.h"
#include "outside/office/word/tests/DocxFixture.h"
#include "platform/text/Utf16.h"

using namespace corvane::office::word;
using namespace corvane::office::word::test;
using corvane::platform::toUtf16;
using corvane::platform::toUtf8;

namespace {

// readDocument fills an existing document, so each read starts from a default-constructed one.
WordDocument read(const DocxFixture& fixture) {
    WordDocument doc;
    readDocument(fixture.package(), doc);
    return doc;
}

// Ranges are half-open: start is included and end is not.
std::string text(const Story& s, TextRange r) {
    return toUtf8(s.text.substr(r.start, r.end - r.start));
}

// Builds a run whose text keeps its spaces, with optional run properties; e.g. run("a", "<w:b/>")
// gives a bold run holding a.
std::string run(const std::string& t, const std::string& props = "") {
    return "<w:r>" + (props.empty() ? "" : "<w:rPr>" + props + "</w:rPr>") +
           "<w:t xml:space=\"preserve\">" + t + "</w:t></w:r>";
}

} // namespace

// Checks that structure maps to characters in the story text: tab to \t, line break to \v, page
// break to \f, paragraph end to \r, and cell and row ends to \a. Of the HYPERLINK field, only its
// result field is kept.
TEST(DocumentReader, StoryTextKeepsWordsSpecialCharactersAndFieldResultsOnly) {
    DocxFixture f;
    f.link("rIdWeb", "https://example.com/a").body(
        "<w:p>" + run("Hello") + "<w:r><w:tab/></w:r>" +
        "<w:hyperlink r:id=\"rIdWeb\">" + run("web") + "</w:hyperlink>" + run(" ") +
        "<w:hyperlink w:anchor=\"target\">" + run("inside") + "</w:hyperlink>" +
        "<w:r><w:br/></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
        "<w:r><w:instrText> HYPERLINK \"http://f.example/\" \\o \"tip\" </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("field") +
        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
        "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"target\"/>" + run("Target") +
        "<w:bookmarkEnd w:id=\"1\"/><w:r><w:br w:type=\"page\"/></w:r></w:p>"
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
        "<w:tr><w:tc><w:p>" + run("a") + "</w:p></w:tc><w:tc><w:p>" + run("b") +
        "</w:p><w:p>" + run("c") + "</w:p></w:tc></w:tr></w:tbl><w:p/>");
    WordDocument doc = read(f);
    const Story& s = doc.main();
    EXPECT_EQ(toUtf8(s.text), "Hello\tweb inside\vfield\rTarget\f\ra\ab\rc\a\a\r");
    ASSERT_EQ(s.hyperlinks.size(), 3u);
    // External links resolve their relationship id to an address. Anchor-only links fill
    // subAddress and leave address empty, and field links take both the address and the \o screen
    // tip from the instruction.
    EXPECT_EQ(text(s, s.hyperlinks[0].range), "web");
    EXPECT_EQ(toUtf8(s.hyperlinks[0].address), "https://example.com/a");
    EXPECT_EQ(text(s, s.hyperlinks[1].range), "inside");
    EXPECT_EQ(toUtf8(s.hyperlinks[1].subAddress), "target");
    EXPECT_TRUE(s.hyperlinks[1].address.empty());
    EXPECT_EQ(text(s, s.hyperlinks[2].range), "field");
    EXPECT_EQ(toUtf8(s.hyperlinks[2].address), "http://f.example/");
    EXPECT_EQ(toUtf8(s.hyperlinks[2].screenTip), "tip");
    ASSERT_EQ(s.bookmarks.size(), 1u);
    EXPECT_EQ(text(s, s.bookmarks[0].range), "Target");

    ASSERT_EQ(s.tables.size(), 1u);
    const Table& t = s.tables[0];
    // Grid widths are converted from twentieths of a point: 2000 becomes 100 and 3000 becomes 150.
    EXPECT_EQ(t.grid, (std::vector<double>{100, 150}));
    ASSERT_EQ(t.rows.size(), 1u);
    ASSERT_EQ(t.rows[0].cells.size(), 2u);
    // Each cell range includes its own end mark, and the paragraphs inside a cell are split by \r.
    EXPECT_EQ(text(s, t.rows[0].cells[0].range), "a\a");
    EXPECT_EQ(text(s, t.rows[0].cells[1].range), "b\rc\a");
    // The row's end mark is recorded as a RowEnd paragraph, just before the final body paragraph.
    EXPECT_EQ(s.paragraphs.back().kind, MarkKind::Paragraph);
    EXPECT_EQ(s.paragraphs[s.paragraphs.size() - 2].kind, MarkKind::RowEnd);
}

TEST(DocumentReader, TableOfContentsEntriesAndTheirLevels) {
    DocxFixture f;
    // Builds one entry paragraph: a hyperlink to an anchor that holds the title, a tab and a page
    // number.
    auto entry = [](const char* style, const char* anchor, const char* title, const char* page) {
        return std::string("<w:p><w:pPr><w:pStyle w:val=\"") + style + "\"/></w:pPr>" +
               "<w:hyperlink w:anchor=\"" + anchor + "\">" + run(title) +
               "<w:r><w:tab/></w:r>" + run(page) + "</w:hyperlink></w:p>";
    };
    f.styles(R"(<w:style w:type="paragraph" w:styleId="TOC1"><w:name w:val="toc 1"/></w:style>
                <w:style w:type="paragraph" w:styleId="TOC2"><w:name w:val="toc 2"/>
                  <w:basedOn w:val="TOC1"/><w:pPr><w:ind w:left="240"/></w:pPr></w:style>
                <w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>
                  <w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)")
        .body("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
              "xml:space=\"preserve\"> TOC \\o \"2-3\" \\h \\z \\u </w:instrText></w:r>"
              "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r></w:p>" +
              entry("TOC1", "_Toc1", "Intro", "1") + entry("TOC2", "_Toc2", "Detail", "2") +
              "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
              "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:bookmarkStart w:id=\"5\" "
              "w:name=\"_Toc1\"/>" + run("Intro") + "<w:bookmarkEnd w:id=\"5\"/></w:p>");
    WordDocument doc = read(f);
    const Story& s = doc.main();
    ASSERT_EQ(s.tablesOfContents.size(), 1u);
    const TableOfContents& toc = s.tablesOfContents[0];
    // The \o "2-3" switch gives the two level bounds, and \h sets the hyperlinks flag; page
    // numbers are on for this instruction.
    EXPECT_EQ(toc.upperLevel, 2);
    EXPECT_EQ(toc.lowerLevel, 3);
    EXPECT_TRUE(toc.pageNumbers);
    EXPECT_TRUE(toc.hyperlinks);
    // The range starts with the mark of the paragraph holding the field's start, followed by one
    // paragraph per entry.
    EXPECT_EQ(text(s, toc.range), "\rIntro\t1\rDetail\t2\r");
    for (const Hyperlink& h : s.hyperlinks)
        EXPECT_TRUE(toc.range.contains(h.range));
    // Style names as the user sees them, and inheritance along basedOn.
    const ParaFormat& detail = doc.paraFormats[s.paragraphs[2].format];
    EXPECT_EQ(toUtf8(doc.styles.displayName(detail.style)), "TOC 2");
    EXPECT_DOUBLE_EQ(detail.indentLeft, 12);
    // The bookmark's start locates the heading text, whose style gives bold and a sz of 32
    // half-points, read as 16 points.
    const CharFormat& heading = doc.charFormats[s.formats[s.bookmarks[0].range.start]];
    EXPECT_TRUE(heading.bold);
    EXPECT_DOUBLE_EQ(heading.size, 16);
    EXPECT_EQ(toUtf8(doc.styles.displayName(u"Heading1")), "Heading 1");
}

TEST(DocumentReader, CommentsRevisionsAndNotes) {
    DocxFixture f;
    f.comments(R"(<w:comment w:id="7" w:author="Ann" w:initials="A" w:date="2021-03-04T10:20:30Z">
                    <w:p><w:r><w:t>Check this</w:t></w:r></w:p></w:comment>)")
        .footnotes(R"(<w:footnote w:id="1"><w:p><w:r><w:footnoteRef/></w:r>
                      <w:r><w:t xml:space="preserve"> A note</w:t></w:r></w:p></w:footnote>)")
        .endnotes(R"(<w:endnote w:id="1"><w:p><w:r><w:t>End</w:t></w:r></w:p></w:endnote>)")
        .body("<w:p>" + run("One ") + "<w:commentRangeStart w:id=\"7\"/>" + run("two") +
              "<w:commentRangeEnd w:id=\"7\"/><w:r><w:commentReference w:id=\"7\"/></w:r>" +
              "<w:ins w:id=\"1\" w:author=\"Bo\" w:date=\"2021-01-01T00:00:00Z\">" + run(" new") +
              run("er") + "</w:ins>" +
              "<w:del w:id=\"2\" w:author=\"Bo\" w:date=\"2021-01-01T00:00:00Z\"><w:r>"
              "<w:delText xml:space=\"preserve\"> gone</w:delText></w:r></w:del>" +
              "<w:r><w:rPr><w:b/><w:rPrChange w:id=\"3\" w:author=\"Cy\"><w:rPr/></w:rPrChange>"
              "</w:rPr><w:t>bold</w:t></w:r>" +
              "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:endnoteReference w:id=\"1\"/>"
              "</w:r></w:p>");
    WordDocument doc = read(f);
    const Story& s = doc.main();
    // The comment anchors and reference add no characters, deleted text stays in the story, and
    // each note reference becomes 0x02.
    EXPECT_EQ(toUtf8(s.text), "One two newer gonebold\x02\x02\r");
    ASSERT_EQ(s.comments.size(), 1u);
    EXPECT_EQ(text(s, s.comments[0].scope), "two");
    const Comment& c = doc.comments[s.comments[0].comment];
    EXPECT_EQ(toUtf8(c.author), "Ann");
    EXPECT_EQ(toUtf8(doc.stories[c.story].text), "Check this\r");
    // The comment date parses to a number rather than NaN.
    EXPECT_FALSE(std::isnan(c.date));

    ASSERT_EQ(s.revisions.size(), 3u);
    EXPECT_EQ(s.revisions[0].type, kRevisionInsert);
    EXPECT_EQ(text(s, s.revisions[0].range), " newer"); // two runs, one revision
    EXPECT_EQ(s.revisions[1].type, kRevisionDelete);
    EXPECT_EQ(text(s, s.revisions[1].range), " gone");
    // A run-property change becomes a property revision, with a generated description and the
    // author of the change.
    EXPECT_EQ(s.revisions[2].type, kRevisionProperty);
    EXPECT_EQ(toUtf8(s.revisions[2].formatDescription), "Formatted: Font: Bold");
    EXPECT_EQ(toUtf8(s.revisions[2].author), "Cy");

    ASSERT_EQ(s.notes.size(), 2u);
    EXPECT_FALSE(s.notes[0].endnote);
    EXPECT_TRUE(s.notes[1].endnote);
    ASSERT_EQ(doc.footnotes.size(), 1u);
    // The footnote story begins with its own reference mark, followed by the note text.
    EXPECT_EQ(toUtf8(doc.stories[doc.footnotes[0].story].text), "\x02 A note\r");
    EXPECT_EQ(toUtf8(doc.stories[doc.endnotes[0].story].text), "End\r");
}

TEST(DocumentReader, LegacyFormFields) {
    // Builds a legacy field: a begin mark with its form data, the instruction, an optional
    // separator and result, then the end mark.
    auto field = [](const std::string& kind, const std::string& data, const std::string& result) {
        std::string s = "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData>" + data +
                        "</w:ffData></w:fldChar></w:r><w:r><w:instrText> " + kind +
                        " </w:instrText></w:r>";
        if (!result.empty())
            s += "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + result;
        return s + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    };
    DocxFixture f;
    f.body("<w:p>" +
           field("FORMTEXT",
                 "<w:name w:val=\"Name\"/><w:helpText w:type=\"text\" w:val=\"Your name\"/>"
                 "<w:textInput><w:default w:val=\"x\"/></w:textInput>",
                 run("Jo")) +
           field("FORMCHECKBOX",
                 "<w:name w:val=\"Agree\"/><w:checkBox><w:sizeAuto/><w:default w:val=\"0\"/>"
                 "<w:checked/></w:checkBox>",
                 "") +
           field("FORMDROPDOWN",
                 "<w:name w:val=\"Pick\"/><w:ddList><w:result w:val=\"1\"/><w:default w:val=\"2\"/>"
                 "<w:listEntry w:val=\"red\"/><w:listEntry w:val=\"green\"/>"
                 "<w:listEntry w:val=\"blue\"/></w:ddList>",
                 "") +
           field("FORMTEXT", "<w:name w:val=\"Empty\"/>", "") + "</w:p>");
    WordDocument doc = read(f);
    const Story& s = doc.main();
    ASSERT_EQ(s.formFields.size(), 4u);
    const FormField& name = s.formFields[0];
    EXPECT_EQ(name.type, kFieldFormTextInput);
    EXPECT_EQ(toUtf8(name.name), "Name");
    EXPECT_EQ(toUtf8(name.helpText), "Your name");
    EXPECT_EQ(text(s, name.range), "Jo");
    const FormField& agree = s.formFields[1];
    EXPECT_EQ(agree.type, kFieldFormCheckBox);
    // checked and checkedByDefault are read separately, from the checked element and from the
    // default value.
    EXPECT_TRUE(agree.checked);
    EXPECT_FALSE(agree.checkedByDefault);
    // A check box with no result is stored as the single object character 0x01, and its inline
    // object is a CheckBox.
    EXPECT_EQ(text(s, agree.range), "\x01");
    ASSERT_NE(s.objectAt(agree.range.start), nullptr);
    EXPECT_EQ(s.objectAt(agree.range.start)->kind, ObjectKind::CheckBox);
    const FormField& pick = s.formFields[2];
    EXPECT_EQ(pick.type, kFieldFormDropDown);
    EXPECT_EQ(pick.entries.size(), 3u);
    // selected is the zero-based result index, so with entries red, green and blue, result 1 makes
    // green the range text.
    EXPECT_EQ(pick.selected, 1);
    EXPECT_EQ(pick.defaultIndex, 2);
    EXPECT_EQ(text(s, pick.range), "green");
    // A text field with neither a default nor a result still gets a range of five characters.
    EXPECT_EQ(s.formFields[3].range.end - s.formFields[3].range.start, 5u);
}

TEST(DocumentReader, SectionsHeadersListsAndSettings) {
    DocxFixture f;
    f.header("rIdH1", "<w:p>" + run("Head") + "</w:p>")
        .footer("rIdF1", R"(<w:p><w:r><w:t xml:space="preserve">Page </w:t></w:r>
                 <w:fldSimple w:instr=" PAGE "><w:r><w:t>3</w:t></w:r></w:fldSimple></w:p>)")
        .numbering(R"x(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/>
                        <w:numFmt w:val="lowerRoman"/><w:lvlText w:val="%1)"/>
                        <w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>
                      <w:num w:numId="3"><w:abstractNumId w:val="0"/></w:num>)x")
        .settings(R"(<w:documentProtection w:edit="forms" w:enforcement="1"/>
                     <w:writeProtection w:recommended="1"/><w:trackRevisions/>)")
        .body("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"3\"/></w:numPr></w:pPr>" +
              run("item") +
              "</w:p><w:p><w:pPr><w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
              "<w:pgMar w:top=\"720\" w:right=\"1440\" w:bottom=\"720\" w:left=\"1440\" w:header=\"360\" "
              "w:footer=\"360\" w:gutter=\"0\"/><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/>"
              "<w:titlePg/></w:sectPr></w:pPr>" + run("first section") + "</w:p>" +
              "<w:p>" + run("second") + "</w:p><w:sectPr><w:type w:val=\"continuous\"/>"
              "<w:footerReference w:type=\"default\" r:id=\"rIdF1\"/>"
              "<w:pgNumType w:start=\"5\"/></w:sectPr>");
    WordDocument doc = read(f);
    ASSERT_EQ(doc.sections.size(), 2u);
    const Section& first = doc.sections[0];
    // 16838 twips reads as 841.9 points, and the top margin of 720 reads as 36.
    EXPECT_DOUBLE_EQ(first.page.width, 841.9);
    EXPECT_DOUBLE_EQ(first.page.top, 36);
    EXPECT_TRUE(first.titlePage);
    EXPECT_EQ(doc.main().text[first.end], kParagraphMark);
    // The text "item\r" fills positions 0 to 4 and "first section" fills 5 to 17, so the mark that
    // ends it is at 18.
    EXPECT_EQ(first.end, 18u); // the mark ending "item\rfirst section\r"
    EXPECT_EQ(doc.sections[1].start, SectionStart::Continuous);
    EXPECT_EQ(doc.sections[1].pageNumberStart, 5);
    // Headers and footers are inherited from earlier sections.
    int head = doc.headerStory(1, kHeaderPrimary, false);
    ASSERT_GE(head, 0);
    EXPECT_EQ(toUtf8(doc.stories[head].text), "Head\r");
    EXPECT_EQ(doc.headerStory(0, kHeaderPrimary, true), -1);
    int foot = doc.headerStory(1, kHeaderPrimary, true);
    ASSERT_GE(foot, 0);
    ASSERT_EQ(doc.stories[foot].pageFields.size(), 1u);
    EXPECT_EQ(doc.stories[foot].pageFields[0].kind, PageField::Kind::Page);

    const ParaFormat& item = doc.paraFormats[doc.main().paragraphs[0].format];
    EXPECT_EQ(item.numId, 3);
    // The list level's indent reaches the paragraph: a left indent of 720 gives 36, and a hanging
    // indent of 360 gives a first line of -18.
    EXPECT_DOUBLE_EQ(item.indentLeft, 36);
    EXPECT_DOUBLE_EQ(item.firstLine, -18);
    ListCounter counter(doc.numbering);
    // lowerRoman with level text %1) counts i), then ii), starting at 1.
    EXPECT_EQ(toUtf8(counter.next(3, 0)), "i)");
    EXPECT_EQ(toUtf8(counter.next(3, 0)), "ii)");

    // Forms-only editing, recommended write protection and change tracking map to these three
    // settings.
    EXPECT_EQ(doc.settings.protection, kAllowOnlyFormFields);
    EXPECT_TRUE(doc.settings.writeReserved);
    EXPECT_TRUE(doc.settings.trackRevisions);
}

// Both a document part with malformed XML and a spreadsheet package make readDocument throw
// PackageError.
TEST(DocumentReader, RefusesWhatIsNotAWordDocument) {
    using corvane::office::Package;
    using corvane::office::PackageError;
    namespace testing = corvane::office::testing;
    testing::PackageBuilder broken = testing::PackageBuilder::word("<w:body/>");
    broken.addPart("/word/document.xml",
                   "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
                   "</w:document>");
    WordDocument doc;
    EXPECT_THROW(readDocument(Package::fromBytes(broken.bytes()), doc), PackageError);
    WordDocument doc2;
    EXPECT_THROW(readDocument(Package::fromBytes(testing::PackageBuilder::workbook({""}).bytes()), doc2),
                 PackageError);
}
