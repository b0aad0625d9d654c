/*
 * Checks XmlDocument and XmlNode: parsing text and files into a tree, error reporting, encodings,
 * the bounds on entities and depth, and writing back out. A parse replaces the whole tree and on
 * failure leaves no root but an error text, line and column, which a later good parse clears.
 * Writing sorts attributes by name with letter case aside, indents with tabs and repairs names and
 * characters XML cannot hold, so written text parses back. Save replaces a file only whole,
 * through a link and keeping its permissions, and clears the modified mark only on success.
 */
#include "shared/xml/XmlDocument.h"

#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using corvane::MakeErrorText;
using corvane::XmlDocument;
using corvane::XmlLogicError;
using corvane::XmlNode;
using corvane::test::readFile;
using corvane::test::TempDir;

namespace {

// The declaration exactly as ToText writes it, with a blank before the equals sign of version.
const std::string kDeclaration = "<?xml version =\"1.0\" encoding=\"UTF-8\"?>";

// Parses text of the given length; the text may hold zero bytes, which string_view keeps.
void parse(XmlDocument& doc, std::string_view text, const std::string& password = {}) {
    doc.LoadFromMemory(text.data(), text.size(), password);
}

// Names, attributes, texts and children of two trees, compared recursively (small trees only).
void expectSameTree(const XmlNode& a, const XmlNode& b) {
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetText(), b.GetText()) << a.GetName();
    EXPECT_EQ(a.GetAttributes(), b.GetAttributes()) << a.GetName();
    ASSERT_EQ(a.Children().size(), b.Children().size()) << a.GetName();
    for (size_t i = 0; i < a.Children().size(); ++i)
        expectSameTree(*a.Children()[i], *b.Children()[i]);
}

// Turns each 16-bit unit into two bytes, the high byte first when bigEndian: u'A' becomes "\0A"
// then, or "A\0" otherwise. No byte order mark is added.
std::string utf16(std::u16string_view text, bool bigEndian) {
    std::string out;
    for (char16_t c : text) {
        char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

} // namespace

TEST(XmlErrors, NoRootThrowsTheRootNodeError) {
    const std::string expected = "Can\xE2\x80\x99t get root node\nError code 0x00000009";
    XmlDocument doc;
    // The first attempt reads and the second writes; both must throw the same root-node error on a
    // document without a root.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                doc.GetValue("MainSettings\\Application\\Caption");
            else
                doc.SetValue("MainSettings\\Application\\Caption", "x");
            FAIL() << "no exception";
        } catch (const XmlLogicError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
    // Even an empty path throws a std::logic_error on a rootless document.
    EXPECT_THROW(doc.GetValue(""), std::logic_error);
    // MakeErrorText puts the code on a second line as 0x and eight upper-case hex digits: 0xD
    // becomes 0x0000000D.
    EXPECT_EQ(MakeErrorText("Wrong profile structure", 0xD),
              "Wrong profile structure\nError code 0x0000000D");
}

TEST(XmlParse, BuildsTheTreeFromEvents) {
    XmlDocument doc;
    parse(doc, R"(<?xml version="1.0" encoding="utf-8"?>
<!-- settings -->
<w:Root xmlns:w="urn:w" xmlns="urn:d" w:Version="2" version="3" Name="a &amp; b">
  <Item Id="1">first &amp; second &#x263A; <![CDATA[<raw>]]> end</Item>
  <Item Id="2">
    early text
    <Child/>
    late text
    <Child/>
  </Item>
  <Empty>   </Empty>
</w:Root>)");
    const XmlNode* root = doc.GetRoot();
    ASSERT_TRUE(root) << doc.GetErrorText();
    EXPECT_EQ(root->GetName(), "Root");
    // The encoding is returned as the declaration spells it, lower case included.
    EXPECT_EQ(doc.GetEncoding(), "utf-8");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(root->GetDocument(), &doc);
    // Every node of a parsed tree, however deep, points back to its document.
    EXPECT_EQ(root->Children()[1]->Children()[0]->GetDocument(), &doc);
    // Namespace declarations are no attributes; prefixes go; a later name equal but for case
    // replaces the value of the earlier one.
    EXPECT_EQ(root->GetAttributes().size(), 2u);
    // So w:Version="2" and version="3" merge into one attribute holding 3; with Name that makes
    // the two.
    EXPECT_EQ(root->GetAttribute("Version"), "3");
    EXPECT_EQ(root->GetAttribute("Name"), "a & b");
    ASSERT_EQ(root->Children().size(), 3u);
    // The pieces of one text run are joined.
    EXPECT_EQ(root->Children()[0]->GetText(), "first & second \xE2\x98\xBA <raw> end");
    // Each non-blank run replaces the earlier one; blank runs are ignored.
    EXPECT_EQ(root->Children()[1]->GetText(), "\n    late text\n    ");
    // Text that is only white space counts as no text, and the root has only blank runs between
    // its children.
    EXPECT_EQ(root->Children()[2]->GetText(), "");
    EXPECT_EQ(root->GetText(), "");
}

TEST(XmlParse, ReadsTheEncodingsOfDeclarationAndByteOrderMark) {
    const std::u16string text16 = u"<R A=\"\u00E9\u20AC\"/>";
    const std::string expected = "\xC3\xA9\xE2\x82\xAC"; // é€
    struct Case {
        const char* what;
        std::string bytes;
        const char* value;
        const char* encoding;
    } cases[] = {
        {"UTF-16 LE", "\xFF\xFE" + utf16(text16, false), expected.c_str(), ""},
        {"UTF-16 BE", "\xFE\xFF" + utf16(text16, true), expected.c_str(), ""},
        {"UTF-16 LE declared",
         "\xFF\xFE" + utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", false) +
             utf16(text16, false),
         expected.c_str(), "UTF-16"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF<R A=\"\xC3\xA9\xE2\x82\xAC\"/>", expected.c_str(), ""},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R A=\"\xE9\xFC\"/>",
         "\xC3\xA9\xC3\xBC", "ISO-8859-1"},
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><R A=\"\xE9\x80\x93\"/>",
         "\xC3\xA9\xE2\x82\xAC\xE2\x80\x9C", "windows-1252"},
    };
    // Without a declaration the encoding is empty even when a byte order mark chose it; attribute
    // values always come back as UTF-8.
    for (const auto& c : cases) {
        XmlDocument doc;
        parse(doc, c.bytes);
        ASSERT_TRUE(doc.GetRoot()) << c.what << ": " << doc.GetErrorText();
        EXPECT_EQ(doc.GetRoot()->GetAttribute("A"), c.value) << c.what;
        EXPECT_EQ(doc.GetEncoding(), c.encoding) << c.what;
    }
}

TEST(XmlParse, BadInputLeavesNoRootAndSaysWhere) {
    struct Case {
        const char* what;
        std::string text;
        int line;
        int column;
    } cases[] = {
        {"mismatched tag", "<Root>\n  <Item>\n  </Root>", 3, 5},
        {"truncated", "<Root><Item A=\"1\"", 1, 7}, // the unclosed tag's start
        {"unknown entity", "<Root>&nope;</Root>", 1, 7},
        {"junk after the root", "<Root/><Second/>", 1, 8},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><R/>", 1, 31},
        {"only white space", "  \n ", 2, 2},
        {"binary", std::string("\x00\x01\x02\xFF", 4), 1, 1},
        {"two zero bytes", std::string("<R/>\0\0", 6), 1, 5},
    };
    // Each bad input replaces a good tree, so the test proves that a failed parse drops the old
    // root. Lines and columns count from 1.
    for (const auto& c : cases) {
        XmlDocument doc;
        parse(doc, "<Good/>");
        ASSERT_TRUE(doc.GetRoot());
        parse(doc, c.text);
        EXPECT_FALSE(doc.GetRoot()) << c.what;
        EXPECT_FALSE(doc.GetErrorText().empty()) << c.what;
        EXPECT_EQ(doc.GetErrorLine(), c.line) << c.what << ": " << doc.GetErrorText();
        EXPECT_EQ(doc.GetErrorColumn(), c.column) << c.what << ": " << doc.GetErrorText();
        // A later good parse clears the error.
        parse(doc, "<Good/>");
        EXPECT_TRUE(doc.GetRoot());
        EXPECT_EQ(doc.GetErrorText(), "");
        EXPECT_EQ(doc.GetErrorLine(), -1);
        EXPECT_EQ(doc.GetErrorColumn(), -1);
    }
    // A null pointer or a zero length parses as nothing and leaves no root.
    XmlDocument doc;
    doc.LoadFromMemory(nullptr, 10);
    EXPECT_FALSE(doc.GetRoot());
    doc.LoadFromMemory("<R/>", 0);
    EXPECT_FALSE(doc.GetRoot());
}

TEST(XmlParse, EntityExpansionIsBounded) {
    // lol0 holds 15 characters and each further entity repeats the one before ten times, so lol9
    // would expand to 15 × 10^9 characters; the parse must refuse it and say amplification in its
    // error.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol0 \"lollollollollol\">";
    for (int i = 1; i < 10; ++i)
        bomb += "<!ENTITY lol" + std::to_string(i) + " \"" + std::string("&lol") +
                std::to_string(i - 1) + ";&lol" + std::to_string(i - 1) + ";&lol" +
                std::to_string(i - 1) + ";&lol" + std::to_string(i - 1) + ";&lol" +
                std::to_string(i - 1) + ";&lol" + std::to_string(i - 1) + ";&lol" +
                std::to_string(i - 1) + ";&lol" + std::to_string(i - 1) + ";&lol" +
                std::to_string(i - 1) + ";&lol" + std::to_string(i - 1) + ";\">";
    bomb += "]><lolz>&lol9;</lolz>";
    XmlDocument doc;
    parse(doc, bomb);
    EXPECT_FALSE(doc.GetRoot());
    EXPECT_NE(doc.GetErrorText().find("amplification"), std::string::npos) << doc.GetErrorText();

    // External entities are never fetched.
    TempDir dir;
    dir.write("secret.txt", "secret");
    // The entity names a file that exists; whether the parse fails or not, its content must not
    // appear as text.
    parse(doc, "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + (dir / "secret.txt").string() +
                   "\">]><r>&x;</r>");
    if (doc.GetRoot()) {
        EXPECT_EQ(doc.GetRoot()->GetText(), "");
    }
}

TEST(XmlWrite, WritesTheDeclarationAndIndentedElements) {
    XmlDocument doc;
    // Attributes are set b before A; the output shows them sorted A, b.
    auto root = std::make_unique<XmlNode>("Root");
    root->SetAttribute("b", "2");
    root->SetAttribute("A", "1");
    XmlNode* item = root->FindOrAddChild("Item");
    // Text set on an element that also has children is written after the last child, right before
    // the closing tag.
    item->SetText("text after children");
    item->FindOrAddChild("Child")->SetText("only text");
    item->FindOrAddChild("Empty");
    // Blank text is written as is, while an element without text or children is self-closed.
    root->FindOrAddChild("Blank")->SetText("  ");
    doc.SetRoot(std::move(root));
    EXPECT_EQ(doc.ToText(), kDeclaration + "\n<Root A=\"1\" b=\"2\">"
                                           "\n\t<Item>"
                                           "\n\t\t<Child>only text</Child>"
                                           "\n\t\t<Empty/>text after children</Item>"
                                           "\n\t<Blank>  </Blank>"
                                           "\n</Root>\n");
    // A document without a root writes nothing, not even the declaration.
    EXPECT_EQ(XmlDocument().ToText(), "");
}

TEST(XmlWrite, EscapesAndRepairsWhatXmlCannotCarry) {
    struct Case {
        const char* what;
        std::string name;
        std::string value;
        std::string writtenName;
        std::string readValue;
    } cases[] = {
        {"markup", "A", "<a href=\"x\">&amp;'</a>", "A", "<a href=\"x\">&amp;'</a>"},
        {"white space", "A", " tab\tline\nreturn\r\n end ", "A", " tab\tline\nreturn\r\n end "},
        {"control characters", "A",
         std::string("a\x01"
                     "b\x1F"
                     "c\0d",
                     7),
         "A",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"
         "c\xEF\xBF\xBD"
         "d"},
        {"ill-formed UTF-8", "A", "x\xC3(\xFF\xED\xA0\x80y", "A",
         "x\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDy"},
        {"non-characters", "A", "\xEF\xBF\xBE\xEF\xBF\xBF", "A", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"non-ASCII", "\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9t\xC3\xA9",
         "\xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"blank in name", "Font Size", "1", "Font_Size", "1"},
        {"digit first", "1st", "1", "_1st", "1"},
        {"prefix", "w:val", "1", "w_val", "1"},
        {"empty name", "", "1", "_", "1"},
        {"symbol in name",
         "a\xC3\x97"
         "b",
         "1", "a_b", "1"}, // U+00D7 is no name character
    };
    // Each case writes one root named c.name carrying the value as an attribute of the same name
    // and as the text of a child T, then parses the output back.
    for (const auto& c : cases) {
        XmlDocument doc;
        doc.SetRoot(std::make_unique<XmlNode>(c.name));
        doc.GetRoot()->SetAttribute(c.name, c.value);
        doc.GetRoot()->AddChild(std::make_unique<XmlNode>("T"))->SetText(c.value);
        XmlDocument back;
        parse(back, doc.ToText());
        ASSERT_TRUE(back.GetRoot()) << c.what << ": " << back.GetErrorText() << "\n"
                                    << doc.ToText();
        // Names are repaired on writing: a blank, a colon or another non-name character becomes _,
        // an empty name becomes _ and a leading digit gets _ in front.
        EXPECT_EQ(back.GetRoot()->GetName(), c.writtenName) << c.what;
        EXPECT_EQ(back.GetRoot()->GetAttribute(c.writtenName), c.readValue) << c.what;
        // Values keep markup and white space exactly; control characters, ill-formed UTF-8 and
        // non-characters come back replaced, never dropped, so the output always parses.
        EXPECT_EQ(back.GetRoot()->Children()[0]->GetText(), c.readValue) << c.what;
    }
    // Repaired attribute names that clash: the unchanged name wins.
    XmlDocument doc;
    doc.SetRoot(std::make_unique<XmlNode>("R"));
    doc.GetRoot()->SetAttribute("a b", "repaired");
    doc.GetRoot()->SetAttribute("a_b", "original");
    // a b, a_b and a:b all repair to a_b; the one already spelled a_b keeps its value, and with
    // _xmlns the root reads back two attributes.
    doc.GetRoot()->SetAttribute("a:b", "repaired too");
    // An attribute that would read back as a namespace declaration is renamed too.
    doc.GetRoot()->SetAttribute("xmlns", "urn:x");
    XmlDocument back;
    parse(back, doc.ToText());
    ASSERT_TRUE(back.GetRoot()) << back.GetErrorText();
    EXPECT_EQ(back.GetRoot()->GetAttributes().size(), 2u);
    EXPECT_EQ(back.GetRoot()->GetAttribute("a_b"), "original");
    EXPECT_EQ(back.GetRoot()->GetAttribute("_xmlns"), "urn:x");
}

TEST(XmlFile, SaveAndLoadKeepTheDocument) {
    TempDir dir;
    XmlDocument doc;
    parse(doc, "<Settings Z=\"last\" a=\"first &quot;quoted&quot;\" M=\"x&#10;y\">"
               "<Application Caption=\"corvane\">caption text<Sub/></Application>"
               "<Application Caption=\"second\"/>"
               "<Blank>   </Blank>"
               "<Mixed>before<Child>child</Child>after</Mixed>"
               "</Settings>");
    ASSERT_TRUE(doc.GetRoot());
    // SetValue makes the New element on its way and marks the document modified; a successful Save
    // clears the mark.
    doc.SetValue("New/Value", "\xC3\xA9");
    ASSERT_TRUE(doc.IsModified());
    const auto path = (dir / "settings.xml").string();
    ASSERT_TRUE(doc.Save(path));
    EXPECT_FALSE(doc.IsModified());

    const std::string written = readFile(path);
    EXPECT_EQ(written, doc.ToText());
    // Attributes in the order of their names, letter case aside.
    EXPECT_EQ(written.rfind(
                  kDeclaration + "\n<Settings a=\"first &quot;quoted&quot;\" M=\"x&#10;y\" Z=", 0),
              0u);

    // Reloading, comparing the trees and writing again gives the same text, so a save and load
    // lose nothing.
    XmlDocument back;
    back.Load(path);
    ASSERT_TRUE(back.GetRoot()) << back.GetErrorText();
    EXPECT_EQ(back.GetPath(), path);
    EXPECT_EQ(back.GetEncoding(), "UTF-8");
    expectSameTree(*doc.GetRoot(), *back.GetRoot());
    EXPECT_EQ(back.GetValue("Application/Caption"), "corvane"); // the first of equal names
    // Mixed held before, Child, after; only the last non-blank run is kept as text.
    EXPECT_EQ(back.GetRoot()->FindChild("Mixed")->GetText(), "after");
    EXPECT_EQ(back.ToText(), written);
}

TEST(XmlFile, SaveReplacesWholeFilesOnly) {
    TempDir dir;
    XmlDocument doc;
    parse(doc, "<R A=\"new\"/>");
    doc.SetModified(true);

    // Each failed save leaves the modified mark set, and saving a rootless document creates no
    // file.
    EXPECT_FALSE(doc.Save((dir / "missing-folder/file.xml").string()));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.Save(dir.path().string())); // a folder
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(XmlDocument().Save((dir / "nothing.xml").string())); // nothing to write
    EXPECT_FALSE(std::filesystem::exists(dir / "nothing.xml"));

    // An existing file keeps its permissions; a link keeps pointing at the replaced file.
    const auto existing = dir.write("existing.xml", "<R A=\"old\"/>");
    ASSERT_EQ(chmod(existing.c_str(), 0640), 0);
    std::filesystem::create_symlink(existing, dir / "link.xml");
    // Saving through link.xml rewrites the file it points at, the link stays a link and the target
    // keeps mode 0640.
    ASSERT_TRUE(doc.Save((dir / "link.xml").string()));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.xml"));
    EXPECT_EQ(readFile(existing), doc.ToText());
    struct stat st;
    ASSERT_EQ(stat(existing.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A folder that cannot be written: the old file stays whole.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
        doc.SetModified(true);
        EXPECT_FALSE(doc.Save(existing.string()));
        EXPECT_TRUE(doc.IsModified());
        ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
        EXPECT_EQ(readFile(existing), doc.ToText());
    }
    // Nothing but the files themselves is left in the folder.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2u);
}

TEST(XmlFile, LoadOfUnusableFilesLeavesNoRoot) {
    TempDir dir;
    dir.write("empty.xml", "");
    dir.write("broken.xml", "<R>");
    std::filesystem::create_directory(dir / "folder.xml");
    ASSERT_EQ(mkfifo((dir / "pipe.xml").c_str(), 0600), 0);
    dir.write("huge.xml", "<R/>");
    std::filesystem::resize_file(dir / "huge.xml", uintmax_t{257} << 20); // sparse: costs nothing
    for (const char* name :
         {"missing.xml", "empty.xml", "broken.xml", "folder.xml", "pipe.xml", "huge.xml"}) {
        // Each document first holds a tree, so a failed Load must also drop it; the pipe has no
        // writer, so Load has to return on it rather than wait.
        XmlDocument doc;
        parse(doc, "<Old/>");
        doc.Load((dir / name).string());
        EXPECT_FALSE(doc.GetRoot()) << name;
        EXPECT_FALSE(doc.GetErrorText().empty()) << name;
    }
    // Backslash paths of the system reach the same file.
    dir.write("sub/good.xml", "<Good/>");
    XmlDocument doc;
    doc.Load(dir.path().string() + "\\sub\\good.xml");
    EXPECT_TRUE(doc.GetRoot());
}

TEST(XmlDepth, DeepNestingNeedsNoDeepStack) {
    // 200000 nested elements must parse, write, parse again and be destroyed without running out
    // of stack.
    constexpr int kDepth = 200000;
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "<E>";
    text += "deepest";
    for (int i = 0; i < kDepth; ++i)
        text += "</E>";

    XmlDocument doc;
    parse(doc, text);
    ASSERT_TRUE(doc.GetRoot()) << doc.GetErrorText();
    const XmlNode* node = doc.GetRoot();
    // Walks down the first children counting levels; the root counts as 1, so the deepest E is
    // level 200000.
    int depth = 1;
    while (!node->Children().empty()) {
        node = node->Children()[0].get();
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(node->GetText(), "deepest");

    const std::string written = doc.ToText();
    XmlDocument back;
    parse(back, written);
    ASSERT_TRUE(back.GetRoot()) << back.GetErrorText();
    EXPECT_EQ(back.ToText(), written);

    // A tree built by hand, moved and destroyed piece by piece.
    auto top = std::make_unique<XmlNode>("Top");
    XmlNode* bottom = top.get();
    for (int i = 0; i < kDepth; ++i)
        bottom = bottom->AddChild(std::make_unique<XmlNode>("N"));
    doc.SetRoot(std::move(top));
    // SetRoot gives every node of the moved tree the document, down to the deepest.
    EXPECT_EQ(bottom->GetDocument(), &doc);
    // Removing the chain of children frees 200000 levels at once, which must not overflow the
    // stack.
    doc.GetRoot()->RemoveAllChildren();
    EXPECT_TRUE(doc.GetRoot()->Children().empty());
}
