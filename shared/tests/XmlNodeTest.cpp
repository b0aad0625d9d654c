/*
 * Unit tests for the XML node and document model: name comparison that ignores letter case,
 * attributes kept once per name, path splitting, value paths that read and write attributes below
 * the root, lenient integer and colour reads, the modified flag, and removing or moving subtrees.
 * Most tests are tables of cases run in one loop, and fillSettings builds the small tree several
 * tests share.
 */
#include "shared/xml/XmlNode.h"

#include "shared/xml/XmlDocument.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>

using corvane::SplitXmlPath;
using corvane::XmlDocument;
using corvane::XmlNamesEqual;
using corvane::XmlNode;

namespace {

// A document whose root holds <MainSettings><Application Caption=.../></MainSettings>.
void fillSettings(XmlDocument& doc) {
    // SetRoot links the new node to doc, so later changes anywhere in the tree reach doc's
    // modified flag; it also marks the document modified, which is why tests that check the flag
    // clear it first.
    doc.SetRoot(std::make_unique<XmlNode>("Root"));
    // FindOrAddPath creates both missing elements, giving the root exactly one child MainSettings
    // with one child Application; later tests rely on Children()[0]->Children()[0] being
    // Application.
    doc.GetRoot()->FindOrAddPath("MainSettings/Application")->SetAttribute("Caption", "corvane");
    // Version sits on the root itself, which is what a value path of a single component reads.
    doc.GetRoot()->SetAttribute("Version", "3");
}

} // namespace

// Only XmlNamesEqual(a, b) is checked, in the order given; the cases cover ASCII, letters beyond
// ASCII, names of different length and punctuation close to the letters.
TEST(XmlNames, CompareIgnoringLetterCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"DefaultSettings", "DEFAULTSETTINGS", true},
        {"Caption", "caption", true},
        {"\xC3\x84rger", "\xC3\xA4RGER", true},                         // Ärger / äRGER
        {"\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8", true}, // ПРИ / при
        {"\xC5\xBD", "\xC5\xBE", true},                                 // Ž / ž
        {"Caption", "Captions", false},
        {"a_b", "A[B", false},       // "_" and "[" lie between the cases of ASCII letters
        {"\xC3\x84", "\xC3", false}, // a lone lead byte is not the letter
        {"", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlNamesEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

// Names are set out of order and with a duplicate that differs only in case; the expected order A,
// b, c, Zeta shows the attributes are sorted with the same case-blind comparison.
TEST(XmlNames, AttributesAreOneEntryPerNameAndOrderedByName) {
    XmlNode node("E");
    for (const char* name : {"b", "Zeta", "A", "c", "B"})
        node.SetAttribute(name, name);
    std::string order;
    for (const auto& [name, value] : node.GetAttributes())
        order += name + "=" + value + " ";
    // "B" replaced the value of "b"; the first spelling of the name stays.
    EXPECT_EQ(order, "A=A b=B c=c Zeta=Zeta ");
    // Lookups ignore case as well, and a missing name gives an empty string rather than an error.
    EXPECT_EQ(node.GetAttribute("ZETA"), "Zeta");
    EXPECT_TRUE(node.HasAttribute("zeta"));
    EXPECT_EQ(node.GetAttribute("missing"), "");
}

// Slash and backslash both separate components; leading, trailing and repeated separators produce
// no empty parts, so a path made only of separators splits into nothing.
TEST(XmlPaths, SplitNormalisesSeparators) {
    struct Case {
        const char* path;
        std::vector<std::string_view> parts;
    } cases[] = {
        {"MainSettings\\Application\\Caption", {"MainSettings", "Application", "Caption"}},
        {"MainSettings//Application/Caption/", {"MainSettings", "Application", "Caption"}},
        {"\\\\/MainSettings\\/\\Caption", {"MainSettings", "Caption"}},
        {"Caption", {"Caption"}},
        {"//\\", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitXmlPath(c.path), c.parts) << c.path;
}

// The last component of a value path names an attribute and the components before it name elements
// below the root, each matched ignoring case.
TEST(XmlPaths, ValuePathsReadAndWriteAttributes) {
    XmlDocument doc;
    fillSettings(doc);
    struct Case {
        const char* path;
        const char* value;
    } cases[] = {
        {"MainSettings\\Application\\Caption", "corvane"},
        {"MainSettings//Application/Caption/", "corvane"},
        {"/mainsettings\\APPLICATION\\caption", "corvane"},
        {"Version", "3"},                                 // one component: an attribute of the root
        {"MainSettings\\Application\\Missing", ""},       // attribute missing
        {"MainSettings\\Nowhere\\Caption", ""},           // element missing
        {"Root\\MainSettings\\Application\\Caption", ""}, // the root's own name is no component
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.GetValue(c.path), c.value) << c.path;

    // SetValue creates the missing PDFPreview element under the root before setting its attribute.
    doc.SetValue("PDFPreview/Value", "1");
    EXPECT_EQ(doc.GetValue("PDFPreview\\Value"), "1");
    // Different case and a different separator still find the same element and attribute, so the
    // root keeps two children, MainSettings and PDFPreview.
    doc.SetValue("pdfpreview\\VALUE", "0");
    EXPECT_EQ(doc.GetRoot()->Children().size(), 2u); // found again, not added twice
    EXPECT_EQ(doc.GetValue("PDFPreview/Value"), "0");
    // An empty path names the node it is searched from.
    EXPECT_EQ(doc.GetRoot()->FindPath("")->GetName(), "Root");
    EXPECT_EQ(doc.GetRoot()->FindPath("MAINSETTINGS/application"),
              doc.GetRoot()->Children()[0]->Children()[0].get());
}

// The expectations show the reading rule: skip leading spaces, take an optional sign, read decimal
// digits up to the first other character and clamp to the int range; "12.9" stops at the dot
// giving 12, and "0x10" stops at the x giving 0. Text with no digits gives 0, not the default.
TEST(XmlAttributes, IntegersReadLeniently) {
    XmlNode node("E");
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"42", 42},
        {"  -7ms", -7},
        {"+5", 5},
        {"abc", 0},
        {"", 0},
        {"12.9", 12},
        {"0x10", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const auto& c : cases) {
        node.SetAttribute("Value", c.value);
        // "value" differs in case from "Value" set above, so this also checks case-blind lookup;
        // the default -1 never appears because the attribute exists.
        EXPECT_EQ(node.GetAttributeInt("value", -1), c.expected) << '"' << c.value << '"';
    }
    EXPECT_EQ(node.GetAttributeInt("Missing", 17), 17);
}

// A colour written as #RRGGBB comes back with red in the low byte: "#123456" gives 0x00563412.
// Short text is read as a smaller number, so "#FF" is 0x0000FF and after the swap its byte lands
// on top, 0x00FF0000. Text that is not a colour gives 0, not the default.
TEST(XmlAttributes, ColoursSwapToBlueGreenRed) {
    XmlNode node("E");
    struct Case {
        const char* value;
        uint32_t expected;
    } cases[] = {
        {"#FF0000", 0x000000FF},
        {"#0000FF", 0x00FF0000},
        {"#123456", 0x00563412},
        {"#abcdef", 0x00EFCDAB},
        {"#", 0},
        {"red", 0},
        {"", 0},
        {"#00FF00 ", 0x0000FF00},
        {"#FF", 0x00FF0000},
    };
    for (const auto& c : cases) {
        node.SetAttribute("Color", c.value);
        EXPECT_EQ(node.GetAttributeColor("COLOR", 0xDEADBEEF), c.expected) << '"' << c.value << '"';
    }
    EXPECT_EQ(node.GetAttributeColor("Missing", 0x00123456), 0x00123456u);
}

// Each case starts from a fresh settings document with the flag cleared, applies one operation and
// checks the flag; edits at any depth must set it, while reads and finding an existing child must
// leave it clear.
TEST(XmlModified, EveryChangeMarksTheDocument) {
    using Change = std::function<void(XmlDocument&)>;
    struct Case {
        const char* what;
        Change change;
        bool marks;
    } cases[] = {
        {"SetAttribute", [](XmlDocument& d) { d.GetRoot()->SetAttribute("A", "1"); }, true},
        {"SetText", [](XmlDocument& d) { d.GetRoot()->SetText("t"); }, true},
        {"SetName", [](XmlDocument& d) { d.GetRoot()->SetName("Other"); }, true},
        {"AddChild", [](XmlDocument& d) { d.GetRoot()->AddChild(std::make_unique<XmlNode>("N")); },
         true},
        {"FindOrAddChild adding", [](XmlDocument& d) { d.GetRoot()->FindOrAddChild("New"); }, true},
        {"FindOrAddPath adding", [](XmlDocument& d) { d.GetRoot()->FindOrAddPath("A/B"); }, true},
        {"SetValue", [](XmlDocument& d) { d.SetValue("MainSettings/X", "1"); }, true},
        {"RemoveChild",
         [](XmlDocument& d) { d.GetRoot()->RemoveChild(d.GetRoot()->FindChild("MainSettings")); },
         true},
        {"RemoveChild of a non-child", [](XmlDocument& d) { d.GetRoot()->RemoveChild(nullptr); },
         true},
        {"DetachChild",
         [](XmlDocument& d) { d.GetRoot()->DetachChild(d.GetRoot()->FindChild("MainSettings")); },
         true},
        {"RemoveAllChildren", [](XmlDocument& d) { d.GetRoot()->RemoveAllChildren(); }, true},
        {"change deep down",
         [](XmlDocument& d) {
             d.GetRoot()->FindPath("MainSettings/Application")->SetAttribute("X", "");
         },
         true},
        {"FindOrAddChild finding",
         [](XmlDocument& d) { d.GetRoot()->FindOrAddChild("mainsettings"); }, false},
        {"GetValue", [](XmlDocument& d) { d.GetValue("MainSettings/Application/Caption"); }, false},
        {"ToText", [](XmlDocument& d) { (void)d.ToText(); }, false},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        fillSettings(doc);
        // Needed because SetRoot inside fillSettings has already marked the document.
        doc.SetModified(false);
        c.change(doc);
        EXPECT_EQ(doc.IsModified(), c.marks) << c.what;
    }
}

// RemoveChild returns false and leaves the tree alone for anything that is not a direct child,
// including null and the node itself; for a child it destroys it and moves the later children up.
TEST(XmlTree, RemoveChildDestroysOnlyChildren) {
    XmlDocument doc;
    fillSettings(doc);
    XmlNode* root = doc.GetRoot();
    XmlNode* first = root->AddChild(std::make_unique<XmlNode>("First"));
    XmlNode* second = root->AddChild(std::make_unique<XmlNode>("Second"));
    XmlNode* grandchild = root->FindPath("MainSettings/Application");
    XmlNode stranger("Stranger");

    EXPECT_FALSE(root->RemoveChild(grandchild)); // a grandchild is not a child
    EXPECT_FALSE(root->RemoveChild(&stranger));
    EXPECT_FALSE(root->RemoveChild(nullptr));
    EXPECT_FALSE(root->RemoveChild(root));
    // MainSettings from fillSettings, then First and Second.
    ASSERT_EQ(root->Children().size(), 3u);

    EXPECT_TRUE(root->RemoveChild(first));
    ASSERT_EQ(root->Children().size(), 2u);
    EXPECT_EQ(root->Children()[1].get(), second); // the gap is closed
    // Removing a sibling leaves the MainSettings subtree and its value reachable.
    EXPECT_EQ(doc.GetValue("MainSettings/Application/Caption"), "corvane");
}

// DetachChild hands the subtree back with parent and document links cleared at every depth;
// AddChild into another document links them again, so later edits mark only the new owner.
TEST(XmlTree, NodeMovedBetweenDocumentsBelongsToTheNewOne) {
    XmlDocument from, to;
    fillSettings(from);
    to.SetRoot(std::make_unique<XmlNode>("Store"));
    from.SetModified(false);
    to.SetModified(false);

    XmlNode* settings = from.GetRoot()->FindChild("MainSettings");
    // Detaching counts as a change to the document it came from.
    std::unique_ptr<XmlNode> moved = from.GetRoot()->DetachChild(settings);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->GetParent(), nullptr);
    EXPECT_EQ(moved->Children()[0]->GetDocument(), nullptr);
    EXPECT_TRUE(from.IsModified());

    XmlNode* attached = to.GetRoot()->AddChild(std::move(moved));
    EXPECT_EQ(attached->GetParent(), to.GetRoot());
    EXPECT_EQ(attached->GetDocument(), &to);
    EXPECT_EQ(attached->Children()[0]->GetDocument(), &to);
    EXPECT_EQ(to.GetValue("MainSettings/Application/Caption"), "corvane");
    // The source document no longer holds MainSettings, so the value path finds nothing.
    EXPECT_EQ(from.GetValue("MainSettings/Application/Caption"), "");

    to.SetModified(false);
    from.SetModified(false);
    attached->Children()[0]->SetText("changed");
    EXPECT_TRUE(to.IsModified());
    EXPECT_FALSE(from.IsModified());
}
