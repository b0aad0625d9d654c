// Pages, boxes, object ownership and saving.

#include <filesystem>
#include <fstream>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "outside/pdf/tests/PdfTest.h"

namespace pdf::test {
namespace {

using Document = PdfTest;

TEST_F(Document, PageTakesItsMediaBoxFromTheMetafileFrame)
{
    // The third constructor argument false leaves the file unlinearised;
    // OptimisedForTheWebMeansLinearised shows that true makes it linearised.
    CPDFDocument doc(1, 6, false);
    // With an all-zero rectangle the page size comes from the metafile frame, which the checks
    // below expect to be 612 by 792 points.
    CPDFPage* page = doc.AddPage(pagePath(), nullptr, false, RectF(0, 0, 0, 0));
    ASSERT_NE(page, nullptr);
    const RectF media = page->GetPageBox("MediaBox");
    EXPECT_EQ(media.X, 0);
    EXPECT_EQ(media.Y, 0);
    // Compared within 0.1 rather than exactly, because the size is derived from the frame and not
    // given directly.
    EXPECT_NEAR(media.Width, 612, 0.1);
    EXPECT_NEAR(media.Height, 792, 0.1);
    // Missing boxes inherit: crop from media, the others from crop.
    for (const char* name : {"CropBox", "/CropBox", "TrimBox", "BleedBox", "ArtBox"}) {
        const RectF box = page->GetPageBox(name);
        EXPECT_EQ(box.Width, media.Width) << name;
        EXPECT_EQ(box.Height, media.Height) << name;
    }
    // An unknown box name gives an empty rectangle rather than an error.
    EXPECT_TRUE(page->GetPageBox("NoSuchBox").IsEmptyArea());

    // A given rectangle replaces the frame's size.
    CPDFPage* sized = doc.AddPage(pagePath(), nullptr, true, RectF(0, 0, 300, 400));
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->GetPageBox("MediaBox").Width, 300);
    EXPECT_EQ(sized->GetPageBox("MediaBox").Height, 400);

    // The saved file is reopened with qpdf so the checks see what was written, not the writer's
    // in-memory view.
    auto pdf = saveAndOpen(doc);
    auto pages = QPDFPageDocumentHelper(*pdf).getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    // Index 3 of the written array [x0 y0 x1 y1] is the upper y, so 792 for the frame-sized page.
    EXPECT_NEAR(numbers(pages[0].getObjectHandle().getKey("/MediaBox"))[3], 792, 0.1);
    EXPECT_EQ(numbers(pages[1].getObjectHandle().getKey("/MediaBox")),
              (std::vector<double>{0, 0, 300, 400}));
}

TEST_F(Document, UnreadablePagesAreRefusedWithoutHarm)
{
    CPDFDocument doc(1, 6, false);
    const std::string text = dir.write("not-a-metafile.emf", "plain text, no metafile").string();
    const std::string empty = dir.write("empty.emf", "").string();
    // Four inputs are refused: a text file, an empty file, a path that does not exist and an empty
    // path; none of them adds a page.
    for (const std::string& path : {text, empty, (dir / "missing.emf").string(), std::string()})
        EXPECT_EQ(doc.AddPage(u16(path), nullptr, false, RectF()), nullptr) << path;
    EXPECT_EQ(doc.GetPageCount(), 0);
    addPages(doc, 2);
    // A refusal after good pages leaves the count at 2, so a failed AddPage never removes or
    // half-adds a page.
    EXPECT_EQ(doc.AddPage(u16(text), nullptr, false, RectF()), nullptr);
    EXPECT_EQ(doc.GetPageCount(), 2);
    // Indices outside 0..count-1 give nullptr, both below (-1) and at the count (2).
    EXPECT_EQ(doc.GetPage(-1), nullptr);
    EXPECT_EQ(doc.GetPage(2), nullptr);
    EXPECT_EQ(doc.GetPageIndex(doc.GetPage(1)), 1);
    CPDFDocument other;
    // A page of another document is not found there and gives -1.
    EXPECT_EQ(other.GetPageIndex(doc.GetPage(0)), -1);
    EXPECT_EQ(QPDFPageDocumentHelper(*saveAndOpen(doc)).getAllPages().size(), 2u);
}

TEST_F(Document, CropBoxIsReplacedThroughThePageDictionary)
{
    CPDFDocument doc(1, 6, false);
    addPages(doc, 2);
    CPDFPage* page = doc.GetPage(0);
    // The rectangle is built from corners, so (10, 15, 602, 777) reads back as X 10, Y 15, width
    // 602 - 10 = 592 and height 777 - 15 = 762.
    page->Add("CropBox", new (&doc, nullptr) CPDFRectangle(10, 15, 602, 777));
    const RectF crop = page->GetPageBox("CropBox");
    EXPECT_EQ(crop.X, 10);
    EXPECT_EQ(crop.Y, 15);
    EXPECT_EQ(crop.Width, 592);
    EXPECT_EQ(crop.Height, 762);
    // A later entry replaces the earlier one; a plainly allocated object is taken over.
    page->Add("/CropBox", new CPDFRectangle(20, 25, 592, 767));
    page->Add("Rotate", new CPDFNumber(90));
    EXPECT_EQ(page->GetPageBox("CropBox").X, 20);
    // The page's Contents entry cannot be set through Add; the call throws std::invalid_argument
    // instead.
    EXPECT_THROW(page->Add("Contents", new (&doc, nullptr) CPDFNumber(1)), std::invalid_argument);

    auto pdf = saveAndOpen(doc);
    auto pages = QPDFPageDocumentHelper(*pdf).getAllPages();
    // The file holds the corner values as given to the constructor, [20 25 592 767], not x, y,
    // width and height.
    EXPECT_EQ(numbers(pages[0].getObjectHandle().getKey("/CropBox")),
              (std::vector<double>{20, 25, 592, 767}));
    EXPECT_EQ(pages[0].getObjectHandle().getKey("/Rotate").getIntValue(), 90);
    // Only the first page was given a crop box, so the second one has no key at all.
    EXPECT_FALSE(pages[1].getObjectHandle().hasKey("/CropBox"));
}

TEST_F(Document, CropBoxWithoutAreaDoesNotHideThePage)
{
    // A page size with only a width trims the height to nothing: the caller still reads back
    // what it set, the file shows the whole page.
    CPDFDocument doc;
    addPages(doc, 1);
    // Corners (10, 0) and (602, 0) give width 592 and height 0.
    doc.GetPage(0)->Add("CropBox", new (&doc, nullptr) CPDFRectangle(10, 0, 602, 0));
    EXPECT_EQ(doc.GetPage(0)->GetPageBox("CropBox").Height, 0);
    EXPECT_EQ(doc.GetPage(0)->GetPageBox("CropBox").Width, 592);
    auto pdf = saveAndOpen(doc);
    QPDFObjectHandle page = QPDFPageDocumentHelper(*pdf).getAllPages()[0].getObjectHandle();
    // The zero-height box is left out of the file, so a viewer falls back to the media box and
    // shows the page.
    EXPECT_FALSE(page.hasKey("/CropBox"));
}

TEST_F(Document, SaveRefusesWhatItCannotWriteAndLeavesNoTrace)
{
    CPDFDocument empty;
    // A document without pages is not saved, and the refusal leaves a message in LastError.
    EXPECT_FALSE(empty.Save(u16(outPath()), nullptr));
    EXPECT_FALSE(empty.LastError().empty());

    CPDFDocument doc;
    addPages(doc, 1);
    const std::string blocker = dir.write("a-file", "x").string();
    const std::string folderTarget = (dir / "a-folder").string();
    std::filesystem::create_directory(folderTarget);
    // Five targets that cannot take a file: an empty path, a folder that does not exist, a path
    // beneath a regular file, an existing folder and a path ending in a separator.
    for (const std::string& path : {std::string(), (dir / "missing" / "out.pdf").string(),
                                    blocker + "/out.pdf", folderTarget, dir.path().string() + "/"}) {
        EXPECT_FALSE(doc.Save(u16(path), nullptr)) << path;
        EXPECT_FALSE(doc.LastError().empty()) << path;
    }
    // Nothing half-written is left beside the targets.
    int entries = 0;
    // A hidden entry counts 100, so any leftover dot-file pushes the total to 100 or more; the two
    // expected entries, the blocker file and the folder, count 1 each.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        entries += entry.path().filename().string().starts_with(".") ? 100 : 1;
    EXPECT_LT(entries, 100);
    // The failed save onto the folder must not have replaced it.
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget));
}

TEST_F(Document, SavingReplacesAnExistingFileAndCanBeRepeated)
{
    const std::string path = dir.write("out.pdf", "old content").string();
    // The prepared file gets permission bits 0640, which the save below must keep when it replaces
    // the file.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    CPDFDocument doc;
    addPages(doc, 1);
    auto* link = new (&doc, nullptr) CPDFLinkAnnotation(CRectF(10, 100, 100, 10));
    link->actionKind = pdfActionURI;
    link->address = u"https://example.com/";
    doc.GetPage(0)->InsertAnnotation(link);
    auto first = saveAndOpen(doc);
    // The old file is replaced in place as far as its permissions go: 0640 before and after.
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    // A second save writes the same document again, not the annotations twice.
    auto second = saveAndOpen(doc, "", "again.pdf");
    for (QPDF* pdf : {first.get(), second.get()}) {
        auto pages = QPDFPageDocumentHelper(*pdf).getAllPages();
        // Each of the two files holds exactly one annotation on the first page.
        EXPECT_EQ(pages[0].getObjectHandle().getKey("/Annots").getArrayNItems(), 1);
    }
}

TEST_F(Document, FontsAreEmbeddedOnceForAllPages)
{
    CPDFDocument doc;
    // Two different texts alternate over six pages; a single font descriptor then shows that one
    // embedded font serves every page and every text.
    const std::u16string a = pagePath(u"First page text"), b = pagePath(u"Other words here");
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(doc.AddPage(i % 2 ? a : b, nullptr, false, RectF()), nullptr);
    auto pdf = saveAndOpen(doc);
    int fontFiles = 0, fonts = 0;
    for (QPDFObjectHandle object : pdf->getAllObjects()) {
        if (object.isDictionary() && object.getKey("/Type").isNameAndEquals("/FontDescriptor")) {
            ++fonts;
            // Any of the three font file keys counts, whatever format the font was embedded in.
            fontFiles += object.hasKey("/FontFile2") || object.hasKey("/FontFile3") ||
                         object.hasKey("/FontFile");
        }
    }
    EXPECT_EQ(fonts, 1);
    EXPECT_EQ(fontFiles, 1);

    // Pages added after the fonts were processed start a new run; the file stays whole.
    ASSERT_NE(doc.AddPage(a, nullptr, false, RectF()), nullptr);
    EXPECT_EQ(QPDFPageDocumentHelper(*saveAndOpen(doc, "", "more.pdf")).getAllPages().size(), 7u);
}

// Counts progress calls and checks on each one that the done count never passes the total.
struct CountingSink : IPDFProgressSink {
    void OnProgress(unsigned done, unsigned total) override
    {
        EXPECT_LE(done, total);
        ++calls;
    }
    int calls = 0;
};

TEST_F(Document, ObjectsHandedOverBelongToTheDocument)
{
    // Run under the sanitizers: whatever the document owns goes with it, nothing twice.
    CountingSink sink;
    {
        CPDFDocument doc;
        ASSERT_NE(doc.AddPage(pagePath(), &sink, false, RectF()), nullptr);
        CPDFPage* page = doc.GetPage(0);
        // Allocated with the document as owner but never attached; the document must still free
        // it.
        new (&doc, nullptr) CPDFTextAnnotation(CRectF(0, 0, 0, 0)); // made, never inserted
        // A plainly allocated annotation handed to InsertAnnotation is taken over by the page.
        page->InsertAnnotation(new CPDFTextAnnotation(CRectF(0, 20, 20, 0)));
        auto* owned = new (&doc, nullptr) CPDFLinkAnnotation(CRectF());
        EXPECT_EQ(owned->GetOwner(), &doc);
        EXPECT_TRUE(page->InsertAnnotation(owned));
        // The same annotation cannot be put on a page a second time; the call gives false.
        EXPECT_FALSE(page->InsertAnnotation(owned)); // already on a page
        // Position 0xFFFFFFFF appends after the last item, as the outline tests also rely on.
        doc.GetOutlines()->InsertOutlineItem(new CPDFOutlineItem(&doc, u"Plain"), 0xFFFFFFFF);
        auto* item = new (&doc, nullptr) CPDFOutlineItem(&doc, u"Bound");
        EXPECT_TRUE(doc.GetOutlines()->InsertOutlineItem(item, 0));
        // Putting the root under its own child, or an item under itself, is refused with false.
        EXPECT_FALSE(item->InsertOutlineItem(doc.GetOutlines(), 0)); // no cycles
        EXPECT_FALSE(item->InsertOutlineItem(item, 0));
        page->InsertControl(u"Field", pdfEditBox);
        // A second control of an existing name, asked for with kind 9, is refused with nullptr.
        EXPECT_EQ(page->InsertControl(u"Field", 9), nullptr);
        EXPECT_TRUE(doc.Save(u16(outPath()), &sink));
        std::string output;
        EXPECT_EQ(qpdfCheck(outPath(), "", &output), 0) << output;
    }
    // The sink is used by both AddPage and Save, so it must have been called more than once.
    EXPECT_GT(sink.calls, 1);
}

} // namespace
} // namespace pdf::test
