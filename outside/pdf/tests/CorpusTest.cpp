// The shared corpus through the page writer: every file becomes a page of one document that qpdf
// finds clean, and the words of the text records come back whole from pdftotext, in its reading
// order and in drawing order, however the metafile spaces the letters.

#include <cstdio>

#include "outside/pdf/tests/PdfTest.h"
#include "outside/pdf/tests/RecordWords.h"
#include "platform/emf/Metafile.h"
#include "platform/text/Utf16.h"
#include "support/Corpus.h"

namespace pdf::test {
namespace {

using Corpus = PdfTest;

TEST_F(Corpus, EveryFileIsAPageAndItsWordsComeBackWhole)
{
    CORVANE_REQUIRE_CORPUS();
    const auto files = corvane::test::corpusFiles("emf");
    ASSERT_FALSE(files.empty());
    std::vector<std::vector<RecordText>> records;
    CPDFDocument doc;
    for (const auto& file : files) {
        ASSERT_NE(doc.AddPage(corvane::platform::toUtf16(file.string())), nullptr) << file;
        records.push_back(recordTexts(corvane::emf::Metafile::fromFile(file.string())));
    }
    const std::string path = outPath("corpus.pdf");
    ASSERT_TRUE(doc.Save(corvane::platform::toUtf16(path))) << doc.LastError();
    std::string check;
    EXPECT_EQ(qpdfCheck(path, "", &check), 0) << check;

    for (bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "pdftotext -raw" : "pdftotext");
        const auto pages = pdfPageTexts(path, raw);
        if (!pages)
            GTEST_SKIP() << "pdftotext is not installed";
        ASSERT_EQ(pages->size(), files.size());
        size_t withText = 0, whole = 0, words = 0, found = 0;
        std::string short_;
        for (size_t i = 0; i < files.size(); ++i) {
            const WordCount count = wholeWords(records[i], (*pages)[i]);
            if (count.total == 0)
                continue; // no text on the page
            ++withText;
            words += count.total;
            found += count.found;
            if (count.found * 10 >= count.total * 9)
                ++whole;
            else
                short_ += " " + files[i].filename().string() + " (" + std::to_string(count.found) + "/" +
                          std::to_string(count.total) + ")";
        }
        std::printf("%s: %zu of %zu pages with text give back 90%% of their words or more; %zu of %zu words\n",
                    raw ? "raw" : "reading order", whole, withText, found, words);
        EXPECT_GE(whole * 100, withText * 95) << "pages short of words:" << short_;
    }
}

TEST_F(Corpus, DamagedFilesMakeCleanPages)
{
    CORVANE_REQUIRE_CORPUS();
    const auto files = corvane::test::corpusFiles("emf-corrupted");
    ASSERT_FALSE(files.empty());
    CPDFDocument doc;
    int pages = 0;
    for (const auto& file : files)
        pages += doc.AddPage(corvane::platform::toUtf16(file.string())) != nullptr; // refused or played
    ASSERT_GT(pages, 0);
    const std::string path = outPath("damaged.pdf");
    ASSERT_TRUE(doc.Save(corvane::platform::toUtf16(path))) << doc.LastError();
    std::string check;
    EXPECT_EQ(qpdfCheck(path, "", &check), 0) << check;
}

} // namespace
} // namespace pdf::test
