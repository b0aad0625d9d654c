/*
 * Drives the automation object model only through by-name dispatch calls, as a script would. The
 * WordAutomation fixture creates the application object, opens a parsed sample into it, and keeps
 * the OpenDocument, so tests can compare the model directly with what the properties report. The
 * get, put and call helpers forward to the platform's dispatch functions, and errorOf turns a
 * thrown ComError into its HRESULT. The tests cover application properties, the document's
 * collections, selection movement and page positions, undo over a series of edits, and password
 * protection and closing.
 */
#include <gtest/gtest.h>

#include <functional>

#include "outside/office/common/OfficeErrors.h"
#include "outside/office/word/automation/WordObjects.h"
#include "outside/office/word/model/DocumentReader.h"
#include "outside/office/word/tests/SampleDocuments.h"
#include "platform/com/Automation.h"
#include "platform/text/Utf16.h"

using namespace corvane;
using namespace corvane::office::word;
using namespace corvane::office::word::test;
using com::Variant;
using platform::toUtf8;

namespace {

// readDocument fills the document it is passed, so each read starts from a default-constructed
// one.
WordDocument read(const DocxFixture& fixture) {
    WordDocument doc;
    readDocument(fixture.package(), doc);
    return doc;
}

Variant get(const Variant& object, std::u16string_view name, std::vector<Variant> args = {}) {
    return com::GetProperty(object.dispatch(), name, std::move(args));
}
Variant call(const Variant& object, std::u16string_view name, std::vector<Variant> args = {},
             std::vector<com::NamedArg> named = {}) {
    return com::CallMethod(object.dispatch(), name, std::move(args), std::move(named));
}
void put(const Variant& object, std::u16string_view name, Variant value) {
    com::PutProperty(object.dispatch(), name, std::move(value));
}
std::string text(const Variant& v) { return toUtf8(v.ToString()); }

// Returns S_OK if f completes, and the code of a thrown ComError otherwise, copying the error's
// description when a pointer is given. Exceptions of other types propagate and fail the test.
com::HRESULT errorOf(const std::function<void()>& f, std::string* description = nullptr) {
    try {
        f();
    } catch (const com::ComError& e) {
        if (description) *description = e.Description();
        return e.Error();
    }
    return com::S_OK;
}

class WordAutomation : public ::testing::Test {
protected:
    // Wraps the parsed sample in an editable OpenDocument at a fixed path and registers it with
    // the application, keeping both the dispatch object and the model. For example, the path
    // /tmp/sample.docx later reads back as Name sample.docx and Path /tmp.
    void open(const DocxFixture& fixture) {
        auto doc = std::make_shared<OpenDocument>(EditableDocument(read(fixture)), "/tmp/sample.docx");
        document = Variant(com::ComPtr<com::IDispatch>(host->AddDocument(doc).get()));
        state = doc;
    }
    // The third constructor argument decides which printer names count as installed. Only Virtual
    // PDF passes, and the ActivePrinter checks rely on that.
    com::ComPtr<WordApplication> host{new WordApplication(
        nullptr, nullptr, [](const std::u16string& name) { return name == u"Virtual PDF"; })};
    Variant app{com::ComPtr<com::IDispatch>(host.get())};
    Variant document;
    std::shared_ptr<OpenDocument> state;
};

} // namespace

// Checks that, with no document open, ActiveDocument fails with an error whose description says
// so. It also checks that an unknown printer is refused while the accepted one reads back, and
// that an unknown member name fails name lookup.
TEST_F(WordAutomation, ApplicationAnswersAsWordDoes) {
    EXPECT_EQ(text(get(app, u"Name")), "Microsoft Word");
    EXPECT_GT(std::stod(text(get(app, u"Version"))), 9);
    com::DISPID id;
    EXPECT_EQ(app.dispatch()->GetIDsOfNames(u"NoSuchMember", &id), com::DISP_E_UNKNOWNNAME);
    std::string why;
    EXPECT_EQ(errorOf([&] { get(app, u"ActiveDocument"); }, &why), office::officeError(4248));
    EXPECT_NE(why.find("no document is open"), std::string::npos);
    EXPECT_EQ(errorOf([&] { put(app, u"ActivePrinter", u"Nowhere"); }), office::officeError(5216));
    put(app, u"ActivePrinter", u"Virtual PDF");
    EXPECT_EQ(text(get(app, u"ActivePrinter")), "Virtual PDF");
    Variant options = get(app, u"Options");
    for (const char16_t* name : {u"PrintDraft", u"PrintReverse", u"MapPaperSize"}) {
        put(options, name, Variant::Bool(false));
        EXPECT_FALSE(get(options, name).ToBool());
    }
    EXPECT_EQ(get(options, u"CommentsColor").ToI4(), -1);
    put(app, u"ScreenUpdating", Variant::Bool(false));
    EXPECT_FALSE(get(app, u"ScreenUpdating").ToBool());
    call(app, u"ScreenRefresh");
}

TEST_F(WordAutomation, DocumentCollectionsListWhatTheMarkupHolds) {
    open(sampleDocument());
    EXPECT_EQ(text(get(document, u"Name")), "sample.docx");
    EXPECT_EQ(text(get(document, u"Path")), "/tmp");
    EXPECT_TRUE(get(document, u"Saved").ToBool());

    Variant links = get(document, u"HyperLinks");
    ASSERT_EQ(get(links, u"Count").ToI4(), 4); // two in the table of contents
    // Item is 1-based, so index 3 is the first link after the two in the table of contents.
    Variant web = get(links, u"Item", {3});
    EXPECT_EQ(text(get(web, u"Address")), "https://example.com/");
    EXPECT_EQ(get(web, u"Type").ToI4(), 0);
    EXPECT_EQ(text(get(get(web, u"Range"), u"Text")), "the example site");
    Variant inner = get(links, u"Item", {4});
    EXPECT_EQ(text(get(inner, u"Address")), "");
    EXPECT_EQ(text(get(inner, u"SubAddress")), "target");
    std::string why;
    // Asking for one past Count fails with the does-not-exist error rather than returning an empty
    // object.
    EXPECT_EQ(errorOf([&] { get(links, u"Item", {5}); }, &why), office::officeError(5941));
    EXPECT_NE(why.find("does not exist"), std::string::npos);
    com::DISPID id;
    // HyperLinks has no Exists member, unlike Bookmarks below.
    EXPECT_EQ(links.dispatch()->GetIDsOfNames(u"Exists", &id), com::DISP_E_UNKNOWNNAME);

    Variant bookmarks = get(document, u"Bookmarks");
    EXPECT_EQ(get(bookmarks, u"Count").ToI4(), 1); // hidden _Toc bookmarks are not listed...
    EXPECT_TRUE(call(bookmarks, u"Exists", {u"_Toc1"}).ToBool()); // ...but they exist
    EXPECT_FALSE(call(bookmarks, u"Exists", {u"missing"}).ToBool());
    // Hidden bookmarks can still be fetched by name even though Count leaves them out.
    EXPECT_EQ(text(get(get(get(bookmarks, u"Item", {u"_Toc2"}), u"Range"), u"Text")), "Details");

    Variant toc = get(get(document, u"TablesOfContents"), u"Item", {1});
    EXPECT_EQ(get(toc, u"UpperHeadingLevel").ToI4(), 1);
    EXPECT_FALSE(get(toc, u"IncludePageNumbers").ToBool());
    Variant tocRange = get(toc, u"Range");
    // The table of contents starts no later than its first hyperlink.
    EXPECT_LE(get(tocRange, u"Start").ToI4(), get(get(get(links, u"Item", {1}), u"Range"), u"Start").ToI4());

    Variant comment = get(get(document, u"Comments"), u"Item", {1});
    EXPECT_EQ(text(get(comment, u"Author")), "Ann Reviewer");
    EXPECT_EQ(get(comment, u"Date").vt(), com::VT_DATE);
    // Scope is the text the comment is attached to, and Range is the comment's own text.
    EXPECT_EQ(text(get(get(comment, u"Scope"), u"Text")), "questionable");
    EXPECT_EQ(text(get(get(comment, u"Range"), u"Text")), "Please check");

    Variant revisions = get(document, u"Revisions");
    ASSERT_EQ(get(revisions, u"Count").ToI4(), 3);
    const struct {
        int type;
        const char* text;
        const char* description;
    } expected[] = {{1, "added", ""}, {2, "removed", ""}, {3, "bolder", "Formatted: Font: Bold"}};
    for (int i = 0; i < 3; ++i) {
        Variant rev = get(revisions, u"Item", {i + 1});
        EXPECT_EQ(get(rev, u"Type").ToI4(), expected[i].type);
        EXPECT_EQ(text(get(get(rev, u"Range"), u"Text")), expected[i].text);
        EXPECT_EQ(text(get(rev, u"FormatDescription")), expected[i].description);
    }

    Variant note = get(get(document, u"Footnotes"), u"Item", {1});
    // The note reference reads as the single character 0x02, and the note's own Range begins with
    // that same mark.
    EXPECT_EQ(text(get(get(note, u"Reference"), u"Text")), "\x02");
    EXPECT_EQ(text(get(get(note, u"Range"), u"Text")), "\x02 The source.");
    EXPECT_EQ(get(get(document, u"Endnotes"), u"Count").ToI4(), 0);

    Variant fields = get(document, u"FormFields");
    ASSERT_EQ(get(fields, u"Count").ToI4(), 3);
    // Form fields can be fetched by name as well as by 1-based index.
    Variant name = get(fields, u"Item", {u"Name"});
    EXPECT_EQ(get(name, u"Type").ToI4(), 70);
    EXPECT_EQ(text(get(name, u"Result")), "Jo Bloggs");
    EXPECT_EQ(text(get(name, u"HelpText")), "Your name");
    Variant agree = get(fields, u"Item", {2});
    EXPECT_EQ(get(agree, u"Type").ToI4(), 71);
    EXPECT_TRUE(get(get(agree, u"CheckBox"), u"Value").ToBool());
    Variant colour = get(get(fields, u"Item", {3}), u"DropDown");
    // Value 2 matches the entry fetched as ListEntries item 2.
    EXPECT_EQ(get(colour, u"Value").ToI4(), 2);
    EXPECT_EQ(get(colour, u"Default").ToI4(), 1);
    EXPECT_EQ(text(get(get(get(colour, u"ListEntries"), u"Item", {2}), u"Name")), "Green");

    EXPECT_EQ(get(document, u"ProtectionType").ToI4(), 2);
    EXPECT_FALSE(get(document, u"HasPassword").ToBool());
    EXPECT_FALSE(get(document, u"WriteReserved").ToBool());

    Variant props = get(document, u"BuiltInDocumentProperties");
    EXPECT_EQ(get(get(props, u"Item", {u"Number of Pages"}), u"Value").ToI4(), 2);
    bool sawAuthor = false;
    // Author is found by scanning every item by index up to Count.
    for (int i = 1; i <= get(props, u"Count").ToI4(); ++i)
        if (text(get(get(props, u"Item", {i}), u"Name")) == "Author") sawAuthor = true;
    EXPECT_TRUE(sawAuthor);
}

TEST_F(WordAutomation, SelectionMovesAndReportsWhereTextIsPrinted) {
    open(sampleDocument());
    Variant selection = get(app, u"Selection");
    Variant links = get(document, u"Hyperlinks");
    Variant web = get(get(links, u"Item", {3}), u"Range");
    // Selecting a range moves the application's Selection onto it, so Information then reports on
    // that range.
    call(web, u"Select");
    EXPECT_EQ(get(selection, u"Information", {3}).ToI4(), 1);
    EXPECT_EQ(get(selection, u"Information", {1}).ToI4(), 1);
    EXPECT_EQ(get(selection, u"Information", {2}).ToI4(), 1);
    const double x = get(selection, u"Information", {5}).ToR8();
    const double y = get(selection, u"Information", {6}).ToR8();
    EXPECT_GT(x, 72);
    EXPECT_GT(y, 72);
    // Walking the link one character at a time moves right along one line.
    const int32_t start = get(web, u"Start").ToI4();
    put(selection, u"Start", start);
    put(selection, u"End", start);
    double last = x;
    for (int i = 0; i < 5; ++i) {
        // Each MoveRight by one character reports one unit moved. Because x must grow while y
        // stays equal, the five characters are shown to lie on one line.
        EXPECT_EQ(call(selection, u"MoveRight", {1, 1}).ToI4(), 1);
        const double nx = get(selection, u"Information", {5}).ToR8();
        EXPECT_GT(nx, last);
        EXPECT_DOUBLE_EQ(get(selection, u"Information", {6}).ToR8(), y);
        last = nx;
    }
    // The line the selection is on, from HomeKey to EndKey.
    call(selection, u"HomeKey", {5});
    // HomeKey and EndKey with argument 5 bracket the link's start: afterwards Start is no later
    // than it, and then later than it.
    const int32_t lineStart = get(selection, u"Start").ToI4();
    EXPECT_LE(lineStart, start);
    call(selection, u"EndKey", {5});
    EXPECT_GT(get(selection, u"Start").ToI4(), start);
    // The internal link's bookmark is on page 2.
    Variant bookmark = get(get(get(document, u"Bookmarks"), u"Item", {u"target"}), u"Range");
    call(bookmark, u"Select");
    EXPECT_EQ(get(selection, u"Information", {3}).ToI4(), 2);
    // Information also works directly on a Range, not only on the Selection.
    EXPECT_EQ(get(bookmark, u"Information", {3}).ToI4(), 2);
    // GoTo page 2 lands on its first line; the style there reads as text.
    call(selection, u"GoTo", {}, {{u"What", 1}, {u"Which", 1}, {u"Count", 2}});
    EXPECT_EQ(get(selection, u"Information", {3}).ToI4(), 2);
    call(selection, u"GoTo", {}, {{u"What", 1}, {u"Which", 1}});
    EXPECT_EQ(get(selection, u"Start").ToI4(), 0);
    Variant entry = get(get(links, u"Item", {2}), u"Range");
    call(entry, u"Select");
    // Collapsing to the last character of the second table-of-contents entry puts the selection
    // inside that paragraph, whose style reads as its display name.
    put(selection, u"Start", get(selection, u"End").ToI4() - 1);
    EXPECT_EQ(text(get(selection, u"Style")), "TOC 2");
    EXPECT_EQ(get(selection, u"Information", {10}).ToI4(), 3);
    call(selection, u"EndKey", {6});
    // EndKey with argument 6 stops before the main story's final paragraph mark, at the story's
    // size minus one.
    EXPECT_EQ(get(selection, u"Start").ToI4(),
              static_cast<int32_t>(state->content.doc().main().size()) - 1);
    // An unknown Information argument fails with an error instead of returning a value.
    EXPECT_EQ(errorOf([&] { get(selection, u"Information", {99}); }), office::officeError(4120));
}

// Makes a series of edits through automation and then undoes them all. It checks that text,
// formats, shapes, protection, the Saved flag and the table-of-contents option all return to their
// starting values.
TEST_F(WordAutomation, UndoTakesBackEveryChangeOfAConversionOneStepAtATime) {
    open(sampleDocument());
    // A copy of the model taken before any edit is the reference for the final comparison.
    const WordDocument before = state->content.doc();
    Variant selection = get(app, u"Selection");
    // Clearing the undo stack first means only the steps made here are counted.
    call(document, u"UndoClear");
    // Protected for forms: the text cannot be changed until the protection is lifted.
    EXPECT_EQ(errorOf([&] { call(selection, u"TypeText", {u"x"}); }), office::officeError(4605));
    call(document, u"Unprotect");
    EXPECT_EQ(get(document, u"ProtectionType").ToI4(), -1);
    put(document, u"TrackRevisions", Variant::Bool(false));
    Variant view = get(get(get(app, u"ActiveWindow"), u"ActivePane"), u"View");
    // Each SeekView value is entered, its whole story is cut, and view 0 is restored. Afterwards
    // the first page's header story holds only its paragraph mark.
    for (int seek : {9, 10}) {
        put(view, u"SeekView", seek);
        EXPECT_EQ(get(view, u"SeekView").ToI4(), seek);
        call(selection, u"WholeStory");
        call(selection, u"Cut");
        put(view, u"SeekView", 0);
    }
    EXPECT_EQ(state->content.doc().stories[state->content.layout().pages[0].headerStory].text, u"\r");
    Variant toc = get(get(document, u"TablesOfContents"), u"Item", {1});
    // Turning page numbers on rebuilds the table-of-contents text with a tab and a page number
    // after each title, and the hyperlink ranges inside it follow the new text.
    put(toc, u"IncludePageNumbers", Variant::Bool(true));
    EXPECT_EQ(text(get(get(toc, u"Range"), u"Text")), "\rIntroduction\t1\rDetails\t2\r");
    EXPECT_EQ(text(get(get(get(get(document, u"Hyperlinks"), u"Item", {2}), u"Range"), u"Text")),
              "Details\t2");
    call(selection, u"GoTo", {}, {{u"What", 1}, {u"Which", 1}});
    // Adds a text box, hides its fill and outline, types into it and reformats its whole story,
    // which leaves the document unsaved.
    Variant box = call(get(document, u"Shapes"), u"AddTextbox", {1, -120.0, 0.0, 100.0, 100.0});
    put(get(box, u"Fill"), u"Visible", 0);
    put(get(box, u"Line"), u"Visible", 0);
    call(box, u"Select");
    call(selection, u"TypeText", {u"$#guid{00000000-0000-0000-0000-000000000000}#$"});
    call(selection, u"WholeStory");
    put(get(selection, u"Font"), u"Size", 1);
    put(get(selection, u"Font"), u"ColorIndex", 8);
    EXPECT_EQ(get(get(selection, u"Font"), u"Size").ToR8(), 1);
    EXPECT_FALSE(get(document, u"Saved").ToBool());

    // 2 (protection, track changes: the latter changed nothing) + 2 cuts + the table of
    // contents + 4 for the text box + typing + 2 formats.
    int steps = 0;
    // Undo returns true while it still undid something, so the loop counts the steps; a further
    // Undo returns false.
    while (call(document, u"Undo").ToBool())
        ++steps;
    EXPECT_EQ(steps, 1 + 2 + 1 + 3 + 1 + 2);
    EXPECT_FALSE(call(document, u"Undo").ToBool());
    const WordDocument& after = state->content.doc();
    // Story counts match again, so undoing also removes the story the text box added.
    ASSERT_EQ(after.stories.size(), before.stories.size()); // the text box's story is gone
    for (size_t i = 0; i < before.stories.size(); ++i) {
        EXPECT_EQ(after.stories[i].text, before.stories[i].text) << "story " << i;
        EXPECT_EQ(after.stories[i].formats, before.stories[i].formats) << "story " << i;
    }
    EXPECT_EQ(after.shapes.size(), before.shapes.size());
    EXPECT_EQ(after.settings.protection, 2);
    // Undoing everything restores both Saved and the table-of-contents option.
    EXPECT_TRUE(get(document, u"Saved").ToBool());
    EXPECT_FALSE(get(get(get(document, u"TablesOfContents"), u"Item", {1}), u"IncludePageNumbers").ToBool());
}

// A read-only protection stored as a salted hash can be lifted only with the matching password.
TEST_F(WordAutomation, ProtectionPasswordsAndClosedDocuments) {
    DocxFixture locked = sampleDocument();
    // The SHA-512 hash of "secret" with this salt and 100 rounds, as Word stores it.
    locked.settings(R"(<w:documentProtection w:edit="readOnly" w:enforcement="1"
        w:algorithmName="SHA-512" w:hashValue="qKj02Ielml6jeDUIwLEXhOvKV4HSJbOV2Qb8GMDIGocyAKDWaQkKr7Zv+sNJXl/m1Gp3nzR2xTeHLyfNL3w2IA=="
        w:saltValue="ZmVkY2JhOTg3NjU0MzIxMA==" w:spinCount="100"/>)");
    open(locked);
    EXPECT_EQ(get(document, u"ProtectionType").ToI4(), 3);
    // Neither a missing nor a wrong password lifts the protection, and the type stays 3.
    EXPECT_EQ(errorOf([&] { call(document, u"Unprotect"); }), office::officeError(5485));
    EXPECT_EQ(errorOf([&] { call(document, u"Unprotect", {u"wrong"}); }), office::officeError(5485));
    EXPECT_EQ(get(document, u"ProtectionType").ToI4(), 3);
    call(document, u"Unprotect", {u"secret"});
    EXPECT_EQ(get(document, u"ProtectionType").ToI4(), -1);
    // Close with 0 removes the document from Documents, and later calls on its object, such as
    // Hyperlinks, fail.
    call(document, u"Close", {0});
    EXPECT_EQ(errorOf([&] { get(document, u"Hyperlinks"); }), office::officeError(5825));
    EXPECT_EQ(get(get(app, u"Documents"), u"Count").ToI4(), 0);
}
