// Real Word documents of public test suites: each opens (or fails as Word fails), lays out and
// prints every page.

#include <gtest/gtest.h>

#include "outside/office/OfficeHost.h"
#include "outside/office/common/OfficeErrors.h"
#include "outside/office/word/render/PageRenderer.h"
#include "outside/office/word/automation/WordObjects.h"
#include "outside/office/word/host/WordHost.h"
#include "platform/com/Automation.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/PageText.h"
#include "platform/text/Utf16.h"
#include "support/Corpus.h"

using namespace corvane;
using com::Variant;

// Opens each .docx in the corpus's office/word folder read-only, lays it out, renders every page
// and extracts the page text, requiring some text from each document.
TEST(WordCorpus, EveryDocumentOpensLaysOutAndPrints) {
    CORVANE_REQUIRE_CORPUS();
    const auto folder = test::corpusDir() / "office" / "word";
    // A corpus without this folder skips the test rather than failing it.
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no office/word in the corpus";
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    // Sorting fixes the order, so traces and failures repeat from run to run.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    com::ComPtr<office::word::WordApplication> host = office::word::createWordApplication();
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        Variant docs = com::GetProperty(host.get(), u"Documents");
        Variant doc;
        try {
            doc = com::CallMethod(docs.dispatch(), u"Open", {},
                                  {{u"FileName", platform::toUtf16(file.string())}, {u"ReadOnly", 1}});
        } catch (const com::ComError& e) {
            // Only the damaged document may fail, and as Word fails on it.
            EXPECT_NE(file.filename().string().find("corrupted"), std::string::npos) << e.what();
            EXPECT_EQ(e.Error(), office::officeError(5792));
            continue;
        }
        // The cast relies on Open returning the application's own document object, so that the
        // model and layout can be reached directly.
        auto* object = static_cast<office::word::WordDocumentObject*>(doc.dispatch());
        office::word::OpenDocument& open = *object->document();
        const office::word::DocumentLayout& layout = open.content.layout();
        ASSERT_GE(layout.pages.size(), 1u);
        office::word::PageRenderer renderer(open.content.doc(), layout);
        std::u16string text;
        for (size_t p = 0; p < layout.pages.size(); ++p) {
            // A fresh canvas is made for each page, sized from that layout page.
            office::print::PageCanvas canvas(layout.pages[p].width, layout.pages[p].height, 150);
            renderer.render(p, canvas);
            // The canvas output is parsed as a metafile, and its text is appended to the
            // document's total.
            text += emf::pageText(emf::Metafile::fromBuffer(canvas.finish()));
        }
        EXPECT_FALSE(text.empty());
        // Each document is closed before the next one is opened, so at most one is open at a time.
        com::CallMethod(doc.dispatch(), u"Close", {0});
    }
}
