// The importers' common part over Word: page ranges, the page map, document properties and the
// PDF passwords of Prepare.

#include "CORVANE/converters/ConversionContext.h"
#include "CORVANE/converters/ConverterTexts.h"
#include "CORVANE/converters/PageMap.h"
#include "CORVANE/converters/word/WordDocManager.h"
#include "CORVANE/converters/word/WordMetaImporter.h"
#include "ConverterFixtures.h"
#include "FakeOffice.h"
#include "platform/text/Utf16.h"
#include "shared/metajob/PasswordBlock.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::converters;
using namespace corvane::converters::testing;

namespace {

// Builds one Word import over a fake document. Members are declared in the order they are built,
// so destruction runs importer, manager, context, then the fake Word, and the importer, built from
// *manager, goes before the manager.
struct WordImport {
    FakeWord word;
    ConversionContext context;
    std::unique_ptr<CWordDocManager> manager;
    std::unique_ptr<CWordMetaImporter> importer;

    // A default FakeWordDocument serves tests that need no special pages or properties. The
    // context needs the application before the manager is built from it, and the importer is built
    // from that manager.
    explicit WordImport(FakeWordDocument fake = {}) : word(std::move(fake)) {
        word.MakeActive();
        context.application = AsVariant(word.application);
        manager = std::make_unique<CWordDocManager>(context);
        importer = std::make_unique<CWordMetaImporter>(*manager);
    }
    // Dereferences the DocumentProperties element without a check, so it is called only after
    // CollectDocumentProperties has run and its success was asserted.
    XmlNode& Properties() { return *importer->MetaJob().Meta().FindChild("DocumentProperties"); }
};

} // namespace

// Each case clears the scripted messages first, so the count is per text. With four pages, page 5,
// page 0, an empty text and an eleven-digit number are refused with a message, while "a" and "1-"
// are refused silently. A reversed range passes, as do blanks and an empty item between commas.
TEST(PageRange, IsCheckedAgainstThePageCount) {
    UseProfile("");
    DialogScript script;
    FakeWordDocument four;
    four.pages = 4;
    WordImport run(four);
    struct Case {
        const char16_t* text;
        bool accepted;
        bool message;
    } cases[] = {
        {u"1-3,5", false, true}, {u"2-1", true, false},  {u"1-2-3", false, true},
        {u"a", false, false},    {u"", false, true},     {u" 1 , ,4", true, false},
        {u"0", false, true},     {u"1-", false, false},  {u"99999999999", false, true},
    };
    for (const auto& c : cases) {
        script->messages.clear();
        EXPECT_EQ(run.importer->CheckPageRange(c.text), c.accepted) << platform::toUtf8(c.text);
        EXPECT_EQ(script->messages.size(), c.message ? 1u : 0u) << platform::toUtf8(c.text);
    }
    // IsPageRangeText checks the form only, without a page count: spaces after commas pass, while
    // an empty text or a semicolon separator does not.
    EXPECT_TRUE(MetaImporter::IsPageRangeText(u"1-3, 5"));
    EXPECT_FALSE(MetaImporter::IsPageRangeText(u""));
    EXPECT_FALSE(MetaImporter::IsPageRangeText(u"1;2"));
}

// Keys are source pages and values their output numbers, counted in listing order. "5-3,1" keeps
// its descent, and "4-" runs to the last of six pages. In "2,1,2", page 2 ends with number 3 from
// its second listing and number 1 goes unused. A range past the count is cut to three pages, the
// value 9 as mode gives an empty map, and an even page under odd printing has no output page.
TEST(PageMap, MapsSourcePagesToOutputPages) {
    EXPECT_EQ(BuildPageMap(kAllPages, 3), (PageMap{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(BuildPageMap(kOddPages, 5), (PageMap{{1, 1}, {3, 2}, {5, 3}}));
    EXPECT_EQ(BuildPageMap(kEvenPages, 5), (PageMap{{2, 1}, {4, 2}}));
    EXPECT_EQ(BuildPageMap(kPageRange, 6, u"5-3,1"), (PageMap{{5, 1}, {4, 2}, {3, 3}, {1, 4}}));
    EXPECT_EQ(BuildPageMap(kPageRange, 6, u"4-"), (PageMap{{4, 1}, {5, 2}, {6, 3}}));
    EXPECT_EQ(BuildPageMap(kPageRange, 6, u"2,1,2"), (PageMap{{1, 2}, {2, 3}}));
    EXPECT_EQ(BuildPageMap(kPageRange, 3, u"1-2000000000"), (PageMap{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(BuildPageMap(9, 3), PageMap{});
    EXPECT_EQ(OutputPage(BuildPageMap(kOddPages, 5), 2), std::nullopt);
    // FirstRangePage skips leading blanks and returns the first number; a text that starts with a
    // dash gives 0.
    EXPECT_EQ(FirstRangePage(u" 5-3,1"), 5);
    EXPECT_EQ(FirstRangePage(u"-3"), 0);
}

// Each case sets the profile before building a fresh import, and CollectDocumentProperties must
// succeed before values are compared. Creator and Producer are read from the raw XML element
// rather than through the typed view.
TEST(DocumentProperties, FollowTheProfileSInfoRule) {
    UseRepositoryTexts();
    struct Case {
        std::string info;        // the profile's Info value
        std::string profileInfo; // its default document information
        std::u16string title, author, subject, keywords;
    } cases[] = {
        // 0: the document's properties, gaps from the profile.
        {"0", R"(Title="P title" Subject="P subject")", u"The title", u"Ann", u"P subject", u"k"},
        // 1: the profile's; an empty title becomes the application caption.
        {"1", R"(Author="P author")", u"corvane PDF Converter", u"P author", u"", u""},
    };
    for (const auto& c : cases) {
        UseProfile("Info=\"" + c.info + "\"", c.profileInfo);
        WordImport run;
        ASSERT_TRUE(run.importer->CollectDocumentProperties());
        const auto& p = run.importer->MetaJob().DocumentProperties();
        EXPECT_EQ(p.Title(), c.title);
        EXPECT_EQ(p.Author(), c.author);
        EXPECT_EQ(p.Subject(), c.subject);
        EXPECT_EQ(p.Keywords(), c.keywords);
        EXPECT_EQ(run.Properties().GetAttribute("Creator"), "Word");
        EXPECT_EQ(run.Properties().GetAttribute("Producer"), "corvane PDF Converter");
    }
}

// The fake lists five entries and the scan stops after four, so the second Title overrides the
// first and the fifth is never read. The failing Author read gives an empty value, which the
// importer then replaces.
TEST(DocumentProperties, TakeTheLastOfRepeatedNamesUntilFourWereFound) {
    UseRepositoryTexts();
    UseProfile("Info=\"0\"");
    FakeWordDocument twice;
    twice.properties = {{u"Title", com::Variant(u"first")},
                        {u"Author", com::Variant::Error(com::E_FAIL)}, // unreadable: empty
                        {u"Title", com::Variant(u"second")},
                        {u"Subject", com::Variant(u"s")},
                        {u"Title", com::Variant(u"after four")}};
    WordImport run(twice);
    ASSERT_TRUE(run.importer->CollectDocumentProperties());
    EXPECT_EQ(run.importer->MetaJob().DocumentProperties().Title(), u"second");
    // The unreadable author falls back to the user's name.
    EXPECT_FALSE(run.importer->MetaJob().DocumentProperties().Author().empty());
}

// Security 0 asks nothing even for a protected document, and 1, 2 and 3 ask by the profile alone.
// Security 4 asks by the document: an open password for HasPassword, a permissions password for
// WriteReserved, nothing when neither is set. One scripted answer supplies open "o" and
// permissions "p".
TEST(Prepare, AsksForThePdfPasswordsTheProfileNames) {
    struct Case {
        std::string security;
        bool hasPassword, writeReserved;
        std::string asked; // "" when nothing is asked
    } cases[] = {{"0", true, true, ""},
                 {"1", false, false, "pdf:permissions"},
                 {"2", false, false, "pdf:open"},
                 {"3", false, false, "pdf:openpermissions"},
                 {"4", true, false, "pdf:open"},
                 {"4", false, true, "pdf:permissions"},
                 {"4", false, false, ""}};
    for (const auto& c : cases) {
        UseProfile("Security=\"" + c.security + "\"");
        DialogScript script;
        script->pdfPasswords = {{u"o", u"p"}};
        WordImport run;
        // The flags are set after the import is built but before Prepare, which reads them at that
        // point.
        run.word.document->Set(u"HasPassword", com::Variant::Bool(c.hasPassword));
        run.word.document->Set(u"WriteReserved", com::Variant::Bool(c.writeReserved));
        ASSERT_TRUE(run.importer->Prepare()) << c.security;
        EXPECT_EQ(script->asked.empty() ? "" : script->asked[0], c.asked) << c.security;
        const XmlNode* security = run.importer->MetaJob().Meta().FindChild("Security");
        ASSERT_TRUE(security) << "Security is always there";
        // "openpermissions" contains both words, so Security 3 must write both attributes; each
        // attribute appears exactly when its password was asked.
        EXPECT_EQ(security->HasAttribute("OpenPassword"), c.asked.find("open") != std::string::npos);
        EXPECT_EQ(security->HasAttribute("WritePassword"), c.asked.find("permissions") != std::string::npos);
        if (security->HasAttribute("OpenPassword")) {
            // The attribute is hex, two characters per byte; the pairs are parsed back into bytes
            // and deciphered to the scripted open password.
            const std::string hex = security->GetAttribute("OpenPassword");
            std::vector<uint8_t> block;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                block.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            EXPECT_EQ(DecipherPassword(block), u"o");
        }
        // The profile's PDF settings came along, without Info.
        EXPECT_EQ(run.importer->MetaJob().Job().FindChild("PDF")->GetAttribute("PDFVersion"), "2");
        EXPECT_FALSE(run.importer->MetaJob().Job().FindChild("PDF")->FindChild("Info"));
    }
    // Cancel keeps the wizard open; unreadable flags with Security 4 ask nothing.
    UseProfile("Security=\"2\"");
    DialogScript cancel;
    EXPECT_FALSE(WordImport().importer->Prepare());
    UseProfile("Security=\"4\"");
    EXPECT_TRUE(WordImport().importer->Prepare());
    // One question in all: the cancelled Security 2 dialog; the Security 4 run added none.
    EXPECT_TRUE(cancel->asked.size() == 1);
}

// With Pages 2, a one-page document has no even page, so Prepare fails. With Pages 3, the range
// comes from the script, set after the import is built but before Prepare, and "3-2" keeps its
// reversed order in the map.
TEST(Prepare, ChoosesWordPages) {
    DialogScript script;
    FakeWordDocument one;
    one.pages = 1;
    UseProfile("Pages=\"2\"");
    EXPECT_FALSE(WordImport(one).importer->Prepare()); // no even pages
    UseProfile("Pages=\"3\"");
    WordImport ranged;
    script->pageRange = u"3-2";
    ASSERT_TRUE(ranged.importer->Prepare());
    EXPECT_EQ(ranged.importer->PageRangeText(), u"3-2");
    EXPECT_EQ(ranged.importer->Pages(), (PageMap{{3, 1}, {2, 2}}));
    script->pageRange.reset(); // cancelled with no range before: refused
    EXPECT_FALSE(WordImport().importer->Prepare());
}
