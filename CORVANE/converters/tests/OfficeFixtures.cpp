/*
 * Builds Office Open XML packages for the converter tests from hand-written markup strings. It
 * makes three kinds: a three-slide deck with slide jumps, an external link, an action button, a
 * footer and a comment; a deck of any length whose slides link to the next one and to the web; and
 * a workbook of any size with numbers and a linked cell on each sheet. Small helpers nest shape,
 * slide, text and run markup. PackageBuilder receives the slide or sheet bodies first, then
 * relationships and extra parts by part path. Each r:id written into the markup is paired with a
 * relationship of the same id added for that part.
 */
#include "OfficeFixtures.h"

#include <string>

namespace corvane::converters::testing {

namespace {

// Builds one shape. nvExtra goes inside cNvPr, where a shape-level click link lives, and spExtra
// goes after the transform in spPr. Offsets and extents are EMU, 914400 to the inch. Nothing is
// escaped, so names and markup must already be XML-safe.
std::string Shape(int id, const std::string& name, const std::string& nvExtra, long x, long y, long cx, long cy,
                  const std::string& body, const std::string& spExtra = "") {
    return R"(<p:sp><p:nvSpPr><p:cNvPr id=")" + std::to_string(id) + R"(" name=")" + name + R"(">)" + nvExtra +
           R"(</p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=")" + std::to_string(x) +
           R"(" y=")" + std::to_string(y) + R"("/><a:ext cx=")" + std::to_string(cx) + R"(" cy=")" +
           std::to_string(cy) + R"("/></a:xfrm>)" + spExtra + "</p:spPr>" + body + "</p:sp>";
}
// Wraps shapes in a shape tree whose group shape takes id 1, so the shapes here use ids from 2 up.
std::string Slide(const std::string& shapes) {
    return R"(<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)" +
           shapes + "</p:spTree></p:cSld>";
}
// A one-paragraph text box one inch from the left, seven inches wide and one inch tall. y defaults
// to one inch, and the decks pass 2743200, three inches, for the second box.
std::string Text(int id, const std::string& runs, long y = 914400) {
    return Shape(id, "Text " + std::to_string(id), "", 914400, y, 6400800, 914400,
                 "<p:txBody><a:bodyPr/><a:p>" + runs + "</a:p></p:txBody>");
}
// A 24-point run; the link goes inside rPr, and xml:space preserve keeps the leading blank that
// separates joined runs such as " today".
std::string Run(const std::string& text, const std::string& link = "") {
    return R"(<a:r><a:rPr sz="2400">)" + link + "</a:rPr><a:t xml:space=\"preserve\">" + text + "</a:t></a:r>";
}




} // namespace

PackageBuilder LinkDeck() {
    // A footer placeholder on the first slide, carrying its own 12-point text.
    const std::string footer =
        R"(<p:sp><p:nvSpPr><p:cNvPr id="8" name="Footer"/><p:cNvSpPr/><p:nvPr><p:ph type="ftr" sz="quarter" idx="11"/></p:nvPr></p:nvSpPr>)"
        R"(<p:spPr><a:xfrm><a:off x="3124200" y="6356350"/><a:ext cx="2895600" cy="365125"/></a:xfrm></p:spPr>)"
        R"(<p:txBody><a:bodyPr/><a:p><a:r><a:rPr sz="1200"/><a:t>Confidential</a:t></a:r></a:p></p:txBody></p:sp>)";
    // An action-only link has an empty r:id and needs no relationship.
    const std::string next = R"(<a:hlinkClick r:id="" action="ppaction://hlinkshowjump?jump=nextslide"/>)";
    const std::string button = R"(<a:prstGeom prst="actionButtonForwardNext"/><a:solidFill><a:srgbClr val="4472C4"/></a:solidFill>)";
    // The second text box joins three runs: a slide jump through rId2, an external link through
    // rId3, and an unlinked run.
    const std::string slide1 =
        Slide(Text(2, Run("Opening")) +
              Text(3, Run("See", R"(<a:hlinkClick r:id="rId2" action="ppaction://hlinksldjump"/>)") +
                          Run(" the results online", R"(<a:hlinkClick r:id="rId3"/>)") + Run(" today"),
                   2743200) +
              footer);
    const std::string slide2 = Slide(Text(2, Run("Details")) +
                                     Text(3, Run("Back", R"(<a:hlinkClick r:id="" action="ppaction://hlinkshowjump?jump=previousslide"/>)"),
                                          2743200));
    // The button carries its link on the shape rather than in a run, and has preset geometry and a
    // fill but no text.
    const std::string slide3 = Slide(Text(2, Run("Last")) + Shape(4, "Forward", next, 7315200, 5029200, 914400, 609600, "", button));
    PackageBuilder b = PackageBuilder::presentation({slide1, slide2, slide3});
    // Targets resolve from the slide's folder, so slide2.xml lies beside it and
    // ../comments/comment1.xml one level up.
    b.addRelationship("/ppt/slides/slide1.xml", "rId2", "slide", "slide2.xml");
    b.addRelationship("/ppt/slides/slide1.xml", "rId3", "hyperlink", "https://example.com/results", true);
    b.addPart("/ppt/commentAuthors.xml", "application/vnd.openxmlformats-officedocument.presentationml.commentAuthors+xml",
              std::string("<p:cmAuthorLst ") + office::testing::kSlideNamespaces +
                  R"(><p:cmAuthor id="0" name="Ann Lee" initials="AL" lastIdx="1" clrIdx="0"/></p:cmAuthorLst>)");
    // The comment's authorId 0 matches the author list part tied to the presentation through
    // rId20; the comment part is attached to slide 2 through rId9.
    b.addRelationship("/ppt/presentation.xml", "rId20", "commentAuthors", "commentAuthors.xml");
    b.addPart("/ppt/comments/comment1.xml", "application/vnd.openxmlformats-officedocument.presentationml.comments+xml",
              std::string("<p:cmLst ") + office::testing::kSlideNamespaces +
                  R"(><p:cm authorId="0" dt="2024-02-03T04:05:06.000" idx="1"><p:pos x="800" y="400"/><p:text>Check numbers</p:text></p:cm></p:cmLst>)");
    b.addRelationship("/ppt/slides/slide2.xml", "rId9", "comments", "../comments/comment1.xml");
    return b;
}

PackageBuilder LargeDeck(int slides) {
    std::vector<std::string> markup;
    for (int i = 1; i <= slides; ++i) {
        // The last slide has no next one: its run stays unlinked, and no rId2 relationship is
        // added for it.
        const std::string next = i < slides ? R"(<a:hlinkClick r:id="rId2" action="ppaction://hlinksldjump"/>)" : "";
        markup.push_back(Slide(Text(2, Run("Slide " + std::to_string(i))) +
                               Text(3, Run("Next slide", next) + Run(" or ") + Run("the web", R"(<a:hlinkClick r:id="rId3"/>)"),
                                    2743200)));
    }
    PackageBuilder b = PackageBuilder::presentation(markup);
    for (int i = 1; i <= slides; ++i) {
        const std::string part = "/ppt/slides/slide" + std::to_string(i) + ".xml";
        if (i < slides) b.addRelationship(part, "rId2", "slide", "slide" + std::to_string(i + 1) + ".xml");
        b.addRelationship(part, "rId3", "hyperlink", "https://example.com/" + std::to_string(i), true);
    }
    return b;
}

PackageBuilder LargeWorkbook(int sheets, int rows) {
    std::vector<std::string> markup;
    for (int s = 1; s <= sheets; ++s) {
        std::string data = "<sheetData>";
        for (int r = 1; r <= rows; ++r) {
            const std::string row = std::to_string(r);
            // Column B holds r*17 mod 1000, e.g. 20 for row 60; column C is s*1.5+r as written by
            // std::to_string, e.g. 2.500000 for sheet 1, row 1.
            data += R"(<row r=")" + row + R"("><c r="A)" + row + R"(" t="inlineStr"><is><t>Item )" + row +
                    R"(</t></is></c><c r="B)" + row + R"("><v>)" + std::to_string(r * 17 % 1000) + R"(</v></c><c r="C)" +
                    row + R"("><v>)" + std::to_string(s * 1.5 + r) + "</v></c></row>";
        }
        // The hyperlinks element follows sheetData, as the worksheet schema orders them; A1 of
        // each sheet links through rId9, paired with the relationship added below.
        data += R"(</sheetData><hyperlinks><hyperlink ref="A1" r:id="rId9"/></hyperlinks>)";
        markup.push_back(data);
    }
    PackageBuilder b = PackageBuilder::workbook(markup);
    for (int s = 1; s <= sheets; ++s)
        b.addRelationship("/xl/worksheets/sheet" + std::to_string(s) + ".xml", "rId9", "hyperlink",
                          "https://example.com/sheet" + std::to_string(s), true);
    return b;
}

} // namespace corvane::converters::testing
