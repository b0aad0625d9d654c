/*
 * Runs the public XmlTree parser over small inline parts and checks the resulting tree. The cases
 * cover fixed prefixes, strict namespaces read as transitional ones, encodings,
 * markup-compatibility blocks, refused input, limits and the value helpers. Each test builds its
 * input in memory and calls parse, then reads the tree through name, text, find, attr and the
 * onOff, attrInt and attrReal helpers.
 */
#include "outside/office/xml/XmlTree.h"

#include <gtest/gtest.h>

using namespace corvane::office::xml;

// Both documents name their namespaces differently, one with unusual prefixes and one with the
// strict namespaces, so they must produce identical trees with the fixed names "w:" and "r:".
TEST(XmlTree, NamesCarryFixedPrefixesWhateverTheFileDeclared) {
    const char* transitional =
        R"(<x:document xmlns:x="http://schemas.openxmlformats.org/wordprocessingml/2006/main"
             xmlns:q="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
             <x:body><x:p><x:hyperlink q:id="rId4"><x:r><x:t xml:space="preserve"> a b </x:t></x:r>
             </x:hyperlink></x:p></x:body></x:document>)";
    const char* strict =
        R"(<w:document xmlns:w="http://purl.oclc.org/ooxml/wordprocessingml/main"
             xmlns:r="http://purl.oclc.org/ooxml/officeDocument/relationships">
             <w:body><w:p><w:hyperlink r:id="rId4"><w:r><w:t xml:space="preserve"> a b </w:t></w:r>
             </w:hyperlink></w:p></w:body></w:document>)";
    // The same assertions run on each input, so any difference between the two parses fails here.
    for (const char* text : {transitional, strict}) {
        Element root = parse(text);
        EXPECT_EQ(root.name, "w:document");
        const Element* link = root.find("w:hyperlink");
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->attr("r:id"), "rId4");
        const Element* t = root.find("w:t");
        ASSERT_NE(t, nullptr);
        // The leading and trailing spaces survive because the text is the element's own character
        // data, as written.
        EXPECT_EQ(t->text, " a b ");
        // The "xml:" prefix keeps its name as written, alongside the mapped prefixes.
        EXPECT_EQ(t->attr("xml:space"), "preserve");
        EXPECT_EQ(t->localName(), "t");
    }
}

TEST(XmlTree, ReadsByteOrderMarksAndUtf16) {
    // The bytes before the declaration are the byte-order mark, and the content bytes must come
    // back unchanged as text.
    std::string bom = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA9</a>";
    EXPECT_EQ(parse(bom).text, "\xC3\xA9");
    // UTF-16 big-endian without a byte-order mark, as some writers store parts.
    std::string wide;
    // A zero byte before each ASCII character gives big-endian UTF-16 with no byte-order mark, so
    // the encoding must be worked out from the first bytes.
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>z</a>")) {
        wide.push_back('\0');
        wide.push_back(c);
    }
    EXPECT_EQ(parse(wide).text, "z");
}

TEST(XmlTree, AlternateContentTakesAnUnderstoodChoiceElseTheFallback) {
    const char* text = R"(<w:r xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"
        xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"
        xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"
        xmlns:cx="http://schemas.microsoft.com/office/drawing/2014/chartex">
        <mc:AlternateContent><mc:Choice Requires="wps"><w:drawing/></mc:Choice>
          <mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent>
        <mc:AlternateContent><mc:Choice Requires="cx"><w:drawing/></mc:Choice>
          <mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent></w:r>)";
    // The test expects the "wps" choice to be understood and the "cx" choice not to be.
    Element r = parse(text);
    // Two children, not two AlternateContent elements: each block is replaced by the content it
    // chose. The first gives w:drawing and the second falls back to w:pict.
    ASSERT_EQ(r.children.size(), 2u);
    EXPECT_EQ(r.children[0].name, "w:drawing");
    EXPECT_EQ(r.children[1].name, "w:pict");
}

TEST(XmlTree, RefusesWhatIsNotAPart) {
    // The cases are: empty input, a mismatched end tag, an unclosed element, and two document type
    // declarations, one with an internal entity and one with an external identifier.
    const char* bad[] = {
        "",
        "<a><b></a>",
        "<a>",
        // Entities through a document type declaration (the billion-laughs form and plain).
        "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>",
        "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>",
    };
    for (const char* text : bad)
        EXPECT_THROW(parse(text, "word/document.xml"), XmlError) << text;
    try {
        // The error text must name the part passed as `what`.
        parse("<a><b></a>", "word/document.xml");
    } catch (const XmlError& e) {
        EXPECT_NE(std::string(e.what()).find("word/document.xml"), std::string::npos);
    }
}

TEST(XmlTree, LimitsNestingCountAndText) {
    // 300 levels of nesting is more than the default maxDepth of 256, but within 400.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    EXPECT_THROW(parse(deep), XmlError);
    EXPECT_NO_THROW(parse(deep, "part", {.maxDepth = 400}));
    // The root plus three children makes four elements, one more than maxElements allows.
    EXPECT_THROW(parse("<a><b/><b/><b/></a>", "part", {.maxElements = 3}), XmlError);
    // The 100 bytes of text go over the 50-byte limit.
    EXPECT_THROW(parse("<a>" + std::string(100, 'x') + "</a>", "part", {.maxTextBytes = 50}),
                 XmlError);
}

TEST(XmlTree, ReadsValues) {
    Element e = parse(R"(<w:b xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"
                         w:val="off" n="12" d="1.5" f="12.0" bad="x"/>)");
    // w:val="off" turns the element off, even though the element is present.
    EXPECT_FALSE(onOff(&e));
    // A null element returns the `absent` argument.
    EXPECT_TRUE(onOff(nullptr, true));
    EXPECT_EQ(e.attrInt("n"), 12);
    // "12.0" is read as the whole number 12.
    EXPECT_EQ(e.attrInt("f"), 12);
    EXPECT_EQ(e.attrReal("d"), 1.5);
    // A value that is not a number and a missing attribute both give nothing.
    EXPECT_FALSE(e.attrInt("bad"));
    EXPECT_FALSE(e.attrInt("missing"));
}
