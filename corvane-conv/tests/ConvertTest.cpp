/*
 * Runs whole conversions through the fixtures and checks the results. Each test builds meta-job
 * text, hands it with page files to convert or convertWith, then checks the returned result code,
 * the ConvertRun fields and the saved PDF as SavedPdf reads it back. The tests cover trimming to a
 * page size and how link rectangles follow the trim, damaged and missing pages, refused inputs,
 * failed saves and the stop flag. They also cover huge or randomly altered meta-jobs, which may
 * only end in S_OK or E_FAIL. One test calls single CPDFMetaConverter steps on a one-page document
 * of its own.
 */
#include "ConvFixtures.h"
#include "corvane-conv/PDFMetaConverter.h"
#include "outside/pdf/Document.h"
#include "platform/com/HResult.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>

using namespace corvane;
using namespace corvane::conv;
using namespace corvane::conv::testing;

namespace {

// Compares four coordinates within 0.01. ASSERT_EQ inside a void helper returns only from the
// helper, so after a wrong size the calling test goes on with its next check.
void expectBox(const std::vector<double>& box, std::vector<double> expected,
               const std::string& what) {
    ASSERT_EQ(box.size(), 4u) << what;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(box[i], expected[i], 0.01) << what << " [" << i << "]";
}

} // namespace

TEST(Convert, TrimsEveryPageToThePageSize) {
    struct Case {
        const char* pageSize;
        std::vector<double> cropBox;
    };
    // Worked example for the centred case: the page is 612 × 792, so a width of 592 leaves 20
    // points, split 10 on each side (10 to 602). A height of 762 leaves 30 points, split 15 on
    // each side (15 to 777). A zero or negative dimension leaves that axis at the page's full
    // extent.
    const Case cases[] = {
        {"", {0, 0, 612, 792}}, // no page size: untouched
        {"<PageSize Width='0' Height='0'/>", {0, 0, 612, 792}},
        {"<PageSize Width='592' Height='762'/>", {10, 15, 602, 777}}, // centred
        // Only one dimension: the other keeps the page's own extent.
        {"<PageSize Width='592'/>", {10, 0, 602, 792}},
        {"<PageSize Height='762'/>", {0, 15, 612, 777}},
        {"<PageSize Width='-5' Height='762'/>", {0, 15, 612, 777}},
    };
    // A link on each page at (100, 50)-(200, 70) from the top-left of the trimmed page.
    const std::string links =
        "<Links><Link ToURL='1'><Location PageNumber='1' Left='100' Top='50' Right='200' "
        "Bottom='70'/></Link><Link ToURL='1'><Location PageNumber='2' Left='100' Top='50' "
        "Right='200' Bottom='70'/></Link></Links>";
    for (const Case& c : cases) {
        // The page size and the links go together inside Meta, over two standard pages, so both
        // pages are trimmed and each carries one link.
        ConvertRun run = convert(c.pageSize + links, 2);
        ASSERT_EQ(run.result, com::S_OK) << c.pageSize;
        SavedPdf saved(run.output);
        ASSERT_EQ(saved.pages().size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            QPDFObjectHandle page = saved.pages()[i];
            expectBox(numbers(page.getKey("/MediaBox")), {0, 0, 612, 792}, c.pageSize);
            QPDFObjectHandle crop = page.getKey("/CropBox");
            // When no CropBox is written, the visible area is the MediaBox, so the untouched cases
            // compare the media box instead.
            expectBox(crop.isArray() ? numbers(crop) : numbers(page.getKey("/MediaBox")), c.cropBox,
                      c.pageSize);
            const auto& b = c.cropBox;
            // The meta-job measures from the top-left of the trimmed page, while PDF measures up
            // from the bottom-left of the media box. So left = 100 + crop left and bottom = crop
            // top − 70. For the centred case that gives (110, 707)-(210, 727).
            expectBox(numbers(saved.annotations(i, "/Link").at(0).getKey("/Rect")),
                      {100 + b[0], b[3] - 70, 200 + b[0], b[3] - 50},
                      std::string("link ") + c.pageSize);
        }
    }
}

TEST(Convert, DamagedPageIsLeftOutAndLaterPagesKeepTheirOffsets) {
    const std::string damaged = (scratchFolder() / "damaged.emf").string();
    std::ofstream(damaged) << "this is no metafile";
    ConvertOptions options;
    // The unreadable file comes first and the file that does not exist comes last, so the only
    // good page sits between them. The link for PageNumber 1 must therefore land on it.
    options.pages = {damaged, standardPages(1)[0], (scratchFolder() / "missing.emf").string()};
    ConvertRun run = convertWith(
        options,
        "<PageSize Width='592' Height='762'/><Links><Link ToURL='1'><Location PageNumber='1' "
        "Left='100' Top='50' Right='200' Bottom='70'/></Link></Links>");
    ASSERT_EQ(run.result, com::S_OK);
    SavedPdf saved(run.output);
    ASSERT_EQ(saved.pages().size(), 1u);
    // The page that became the document's first keeps its own offsets (10, 15).
    expectBox(numbers(saved.annotations(0, "/Link").at(0).getKey("/Rect")), {110, 707, 210, 727},
              "offsets");
}

TEST(Convert, FailsWithoutPagesOrMetaJob) {
    struct Case {
        std::u16string totalPages;
        std::string metaJob; // empty: a valid one
        long result;
    };
    const Case cases[] = {
        {u"0", "", com::E_FAIL},
        {u"abc", "", com::E_FAIL},
        {u"-3", "", com::E_FAIL},
        {u"0", "<Root/>", com::E_FAIL}, // the page count is checked before the meta-job
        {u"1", "<Root><Meta/></Root>", com::E_FAIL},
        {u"1", "<Job><Meta>", com::E_FAIL},
        {u"1", "<Job><PDF/></Job>", com::E_FAIL},
        {u"2147483647", "", com::E_FAIL}, // the job has fewer pages than it claims
        {u"1abc", "", com::S_OK},         // leading digits count
    };
    for (const Case& c : cases) {
        ConvertOptions options;
        options.totalPages = c.totalPages;
        // Each case gets a fresh output name, so a file left behind by an earlier case cannot make
        // saved() true.
        options.output = freshOutput();
        // When metaJob is empty, wholeMetaJob stays unset and convertWith builds a valid meta-job.
        // Only the page count is then at fault.
        if (!c.metaJob.empty()) options.wholeMetaJob = c.metaJob;
        ConvertRun run = convertWith(options);
        EXPECT_EQ(run.result, c.result) << c.metaJob;
        // A file must exist after the run exactly when the run reports S_OK.
        EXPECT_EQ(run.saved(), c.result == com::S_OK) << c.metaJob;
        // A meta-job that is refused adds no page to the document.
        if (!c.metaJob.empty()) {
            EXPECT_EQ(run.documentPages, 0);
        }
    }
}

TEST(Convert, AFailedSaveIsReportedAsAFailure) {
    ConvertOptions options;
    // This folder is never created, so the save fails and the run reports E_FAIL even though the
    // conversion itself went through.
    options.output = (scratchFolder() / "no-such-folder" / "out.pdf").string();
    EXPECT_EQ(convertWith(options).result, com::E_FAIL);
    options.output = {};
    options.wholeMetaJob = "<Job><Meta/></Job>"; // no PDF element: no path
    EXPECT_EQ(convertWith(options).result, com::E_FAIL);
}

TEST(Convert, StopFlagAtEachPoint) {
    const std::string meta =
        "<DocumentProperties Title='T'/><Links><Link ToURL='1'><Location PageNumber='1' "
        "Right='10' Bottom='10'/></Link></Links>";
    {
        IStopThread stop;
        stop.stop = true;
        // Here the flag is set before the run starts, so the run fetches no page and writes no
        // file.
        ConvertRun run = convert(meta, 3, "", "", &stop);
        EXPECT_EQ(run.result, com::S_FALSE);
        EXPECT_EQ(run.documentPages, 0);
        EXPECT_FALSE(run.saved());
    }
    {
        // Set while the second page is fetched: the pages so far stay, the first structure step
        // still runs, nothing is saved.
        IStopThread stop;
        // The lambda assigns the result of the comparison, so the flag is false for page 1 and
        // becomes true only at page 2.
        ConvertRun run = convert(meta, 3, "", "", &stop, [&](int page) { stop.stop = page == 2; });
        EXPECT_EQ(run.result, com::S_FALSE);
        EXPECT_EQ(run.documentPages, 2);
        EXPECT_EQ(run.infoTitle, u"T");
        EXPECT_EQ(run.firstPageAnnotations, 0u);
        EXPECT_FALSE(run.saved());
    }
    {
        // The flag is never set, so this run is the baseline: the link annotation is added and the
        // file is saved.
        IStopThread stop;
        ConvertRun run = convert(meta, 3, "", "", &stop);
        EXPECT_EQ(run.result, com::S_OK);
        EXPECT_EQ(run.firstPageAnnotations, 1u);
        EXPECT_TRUE(run.saved());
    }
}

TEST(Convert, AbsurdAndHugeMetaJobsNeverCrash) {
    std::string manyLinks = "<Links>";
    // i % 3 − 1 cycles through −1, 0 and 1, so each link's location names an invalid page, page
    // zero or the first page in turn. Every destination names page 2147483647.
    for (int i = 0; i < 20000; ++i)
        manyLinks += "<Link ToURL='0'><Location PageNumber='" + std::to_string(i % 3 - 1) +
                     "' Right='5' Bottom='5'/><Destination PageNumber='2147483647'/></Link>";
    manyLinks += "</Links>";
    const std::string cases[] = {
        "<PageSize Width='1e308' Height='-1'/>",
        "<PageSize Width='99999999999999999999999999999999999999.0' Height='0.0000001'/>",
        "<Links><Link><Location PageNumber='-2147483648' Left='-1' Top='1e400'/></Link>"
        "<Link><Location PageNumber='2147483647'/></Link></Links>",
        "<Bookmarks><Bookmark Order='2147483647'/><Bookmark Order='-2147483648'/></Bookmarks>",
        "<Comments><Comment Date='1e300'><Location PageNumber='1'/></Comment>"
        "<Comment Date='-9999999'><Location PageNumber='1'/></Comment></Comments>",
        "<FormFields><FormField FormType='5'><Items Default='2147483647' Current='-5'/>"
        "<Location PageNumber='1'/></FormField></FormFields>",
        manyLinks,
    };
    for (const std::string& meta : cases) {
        // Every case also carries extreme PDF attributes and watermark settings, so those parsers
        // see out-of-range values in the same run.
        ConvertRun run = convert(
            meta, 2, "PDFVersion='2147483647' FontsEmbed='-1'",
            "<PageThubnails Enabled='0' Size='2147483647'/>"
            "<Watermark Type='0' Text='x' ApplyType='0'><Font Size='2147483647'/></Watermark>");
        EXPECT_TRUE(run.result == com::S_OK || run.result == com::E_FAIL) << meta.substr(0, 80);
    }
}

// Every step in the list is called alone, on a converter whose stop flag is set before it is
// built. None of them may add an annotation, a control or an outline entry.
TEST(Convert, EveryStepEndsWhenTheStopFlagIsSet) {
    const std::string everything =
        "<DocumentProperties Title='T'/>"
        "<Links><Link ToURL='1'><Location PageNumber='1' Right='9' Bottom='9'/></Link></Links>"
        "<Bookmarks><Bookmark Title='B' Order='1'><Destination "
        "PageNumber='1'/></Bookmark></Bookmarks>"
        "<Comments><Comment><Location PageNumber='1'/></Comment></Comments>"
        "<Revisions><Revision><Location PageNumber='1'/></Revision></Revisions>"
        "<Footnotes><Footnote><Location PageNumber='1'/></Footnote></Footnotes>"
        "<FormFields><FormField FormType='2' Name='R' Value='1'><Location "
        "PageNumber='1'/></FormField></FormFields>";
    using Step = void (CPDFMetaConverter::*)();
    // (Watermarks go on the pages the profile selects, whatever the flag says.)
    const Step steps[] = {&CPDFMetaConverter::AddLinks,     &CPDFMetaConverter::AddBookmarks,
                          &CPDFMetaConverter::AddComments,  &CPDFMetaConverter::AddRevisions,
                          &CPDFMetaConverter::AddFootnotes, &CPDFMetaConverter::AddFormFields,
                          &CPDFMetaConverter::AddMetaInfo};
    for (Step step : steps) {
        pdf::CPDFDocument document(1, 6, false);
        document.AddPage(platform::toUtf16(standardPages(1)[0]));
        // The same meta-job also enables a watermark, which the note above exempts from these
        // checks.
        CMetaJobReader reader(platform::toUtf16(
            metaJob(everything, "WatermarksEnabled='1'", "<Watermark Text='W'/>")));
        IStopThread stop;
        stop.stop = true;
        CPDFMetaConverter converter(&document, &reader, &stop);
        (converter.*step)();
        EXPECT_TRUE(document.GetPage(0)->Annotations().empty());
        EXPECT_TRUE(document.GetPage(0)->Controls().empty());
        EXPECT_TRUE(document.GetOutlines()->Children().empty());
        // The first step of AddMetaInfo runs before the flag is looked at.
        EXPECT_EQ(document.GetDocInfo()->title,
                  step == &CPDFMetaConverter::AddMetaInfo ? u"T" : u"");
    }
}

TEST(Convert, MetaJobsWithOddValuesNeverCrash) {
    // The shipped example with one attribute value after another replaced by an odd one, and
    // with bytes changed here and there: each run is refused or converts, never more.
    std::string example = corvane::test::readFile(CORVANE_CONV_EXAMPLES "/meta-job.xml");
    const std::string output = freshOutput();
    // The shipped example names a relative output file. It is replaced with a fresh scratch name,
    // so each of the 150 runs writes there.
    const std::string shippedPath = "Path=\"corvane-demo.pdf\"";
    ASSERT_NE(example.find(shippedPath), std::string::npos);
    example.replace(example.find(shippedPath), shippedPath.size(), "Path=\"" + output + "\"");
    const std::string odd[] = {"",           "-1",          "0",
                               "2147483647", "-2147483648", "99999999999999999999",
                               "1e308",      "-1e308",      "nan",
                               "inf",        "#",           "#GGGGGG",
                               "\\",         "\\\\n",       std::string(5000, '7'),
                               "0.000001",   "&#0;"};
    std::vector<size_t> values; // where each attribute value starts
    // The loop collects the start of every double-quoted attribute value, skipping those whose
    // four preceding characters are "Path".
    for (size_t at = example.find("=\""); at != std::string::npos; at = example.find("=\"", at + 2))
        if (example.compare(at - 4, 4, "Path") != 0)
            values.push_back(at + 2); // the output stays put
    // The fixed seed makes every test run apply the same sequence of changes.
    std::mt19937 random(7);
    for (int run = 0; run < 150; ++run) {
        std::string text = example;
        for (int change = 0; change < 3; ++change) {
            const size_t start = values[random() % values.size()];
            const size_t end = text.find('"', start);
            // A value is replaced only when its start lies inside the current text and a closing
            // quote follows it.
            if (start < text.size() && end != std::string::npos)
                text.replace(start, end - start, odd[random() % std::size(odd)]);
        }
        // A changed byte, but never one of the output path's.
        const size_t byte = random() % text.size(), path = text.find("Path=\"" + output + "\"");
        // One run in five changes one random byte. The span that is skipped is Path=" (6 bytes)
        // plus the output name plus the closing quote (1 byte), which gives the + 7.
        if (run % 5 == 0 && (byte < path || byte > path + output.size() + 7))
            text[byte] = static_cast<char>(random() % 256);
        ConvertOptions options;
        // The altered meta-job is converted over three standard pages, so its page references can
        // fall on real pages.
        options.pageCount = 3;
        options.wholeMetaJob = text;
        const ConvertRun result = convertWith(options);
        EXPECT_TRUE(result.result == com::S_OK || result.result == com::E_FAIL);
    }
}
