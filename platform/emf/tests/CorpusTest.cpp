// Every file of the shared corpus goes through the reader (and page text): the damaged ones must be
// refused or cut short cleanly, the real ones read whole.

#include <gtest/gtest.h>

#include "platform/emf/Metafile.h"
#include "platform/emf/PageText.h"
#include "platform/emf/RecordTypes.h"
#include "support/Corpus.h"

namespace corvane::emf {
namespace {

TEST(EmfCorpus, DamagedFilesAreHandledCleanly)
{
    CORVANE_REQUIRE_CORPUS();
    const auto files = test::corpusFiles("emf-corrupted");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        try {
            const Metafile m = Metafile::fromFile(file.string());
            ASSERT_FALSE(m.records().empty());
            EXPECT_EQ(m.records().front().type, EMR_HEADER);
            EXPECT_EQ(pageText(m), pageText(file.string()));
        } catch (const EmfError&) {
            // Refusing a file that is not a metafile is a clean outcome.
            EXPECT_EQ(pageText(file.string()), u"");
        }
    }
}

TEST(EmfCorpus, RealFilesReadWhole)
{
    CORVANE_REQUIRE_CORPUS();
    const auto files = test::corpusFiles("emf");
    ASSERT_FALSE(files.empty());
    size_t damaged = 0, withText = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const Metafile m = Metafile::fromFile(file.string());
        ASSERT_GE(m.records().size(), 1u);
        EXPECT_EQ(m.records().front().type, EMR_HEADER);
        if (!m.damage().empty())
            ++damaged;
        if (!pageText(m).empty())
            ++withText;
    }
    std::cout << files.size() << " files, " << damaged << " with a damaged tail, " << withText
              << " with text\n";
}

} // namespace
} // namespace corvane::emf
