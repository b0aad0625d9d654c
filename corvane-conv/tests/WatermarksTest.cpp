/*
 * Checks watermark conversion: which pages get one, where its lower-left corner lands, and which
 * font, rotation, transparency and text its appearance carries. Page selection and placement go
 * through a full convert and read /Watermark annotations from the saved PDF. Appearance needs the
 * in-memory annotation, so Stepped runs AddDocumentInfo and then AddWatermarks on a built
 * document, and first() picks the mark off page 1. The watermark helper gives every case the same
 * text and five placeholder captions, varying only the attributes and the font.
 */
#include "ConvFixtures.h"
#include "corvane-conv/PDFMetaConverter.h"
#include "platform/com/HResult.h"
#include "platform/text/Utf16.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::conv;
using namespace corvane::conv::testing;

namespace {

// attributes are pasted into the Watermark tag and font into its Font child, both as given.
std::string watermark(const std::string& attributes, const std::string& font = "") {
    return "<Watermark Type='0' Text='DRAFT %T%' " + attributes + "><Font " + font +
           "/>"
           "<WMPlaceHolders><WMTitle Caption='%T%'/><WMUser Caption='%U%'/><WMDate Caption='%D%'/>"
           "<WMTime Caption='%H%'/><WMPages Caption='%P%'/></WMPlaceHolders></Watermark>";
}

// The document with `pages` standard pages after AddDocumentInfo and AddWatermarks.
struct Stepped {
    pdf::CPDFDocument document{1, 6, false};
    // The reader is held by the struct, so it outlives the converter that is local to the
    // constructor.
    std::unique_ptr<CMetaJobReader> reader;
    IStopThread stop;
    Stepped(int pages, const std::string& meta, const std::string& pdfAttributes,
            const std::string& pdfChildren) {
        for (const auto& page : standardPages(pages))
            document.AddPage(platform::toUtf16(page));
        reader = std::make_unique<CMetaJobReader>(
            platform::toUtf16(metaJob(meta, pdfAttributes, pdfChildren)));
        CPDFMetaConverter converter(&document, reader.get(), &stop);
        converter.AddDocumentInfo();
        converter.AddWatermarks();
    }
    // Returns the first watermark annotation on page index 0, or nullptr when there is none.
    pdf::CPDFWatermarkAnnotation* first() {
        for (auto* a : document.GetPage(0)->Annotations())
            if (auto* w = dynamic_cast<pdf::CPDFWatermarkAnnotation*>(a)) return w;
        return nullptr;
    }
};

} // namespace

TEST(Watermarks, ApplyTypeSelectsThePages) {
    struct Case {
        int enabled, applyType, pages;
        std::vector<size_t> marked;
    };
    // ApplyType 0 marks all pages, 1 the odd pages (indices 0, 2, 4), 2 the even ones, 3 the first
    // and 4 the last. ApplyType 5 or -1, or WatermarksEnabled 0, marks none, and with one page the
    // even set is empty.
    const Case cases[] = {
        {1, 0, 5, {0, 1, 2, 3, 4}},
        {1, 1, 5, {0, 2, 4}},
        {1, 2, 5, {1, 3}},
        {1, 2, 1, {}},
        {1, 3, 5, {0}},
        {1, 4, 5, {4}},
        {1, 5, 5, {}},
        {1, -1, 5, {}},
        {0, 0, 5, {}},
    };
    for (const Case& c : cases) {
        ConvertRun run =
            convert("", c.pages, "WatermarksEnabled='" + std::to_string(c.enabled) + "'",
                    watermark("ApplyType='" + std::to_string(c.applyType) + "'"));
        ASSERT_EQ(run.result, com::S_OK);
        SavedPdf saved(run.output);
        std::vector<size_t> marked;
        for (size_t i = 0; i < saved.pages().size(); ++i)
            if (!saved.annotations(i, "/Watermark").empty()) marked.push_back(i);
        EXPECT_EQ(marked, c.marked)
            << "enabled " << c.enabled << " apply " << c.applyType << " pages " << c.pages;
    }
}

TEST(Watermarks, AlignmentPlacesTheLowerLeftCorner) {
    struct Case {
        double hor, vert;
        double x, y;
    };
    // The crop box after trimming to 592 × 762 is (10, 15, 602, 777).
    const Case cases[] = {{0, 0, 10, 15}, {100, 100, 602, 777}, {50, 25, 10 + 296, 15 + 190.5}};
    for (const Case& c : cases) {
        ConvertRun run = convert("<PageSize Width='592' Height='762'/>", 1, "WatermarksEnabled='1'",
                                 watermark("HorAlignment='" + std::to_string(c.hor) +
                                           "' VertAlignment='" + std::to_string(c.vert) + "'"));
        ASSERT_EQ(run.result, com::S_OK);
        SavedPdf saved(run.output);
        auto marks = saved.annotations(0, "/Watermark");
        ASSERT_EQ(marks.size(), 1u);
        auto rect = numbers(marks[0].getKey("/Rect"));
        EXPECT_NEAR(rect[0], c.x, 0.01);
        EXPECT_NEAR(rect[1], c.y, 0.01);
        EXPECT_GT(rect[2], rect[0]);
        EXPECT_GT(rect[3], rect[1]);
    }
}

TEST(Watermarks, AppearanceAndPlaceholders) {
    struct Case {
        std::string font;
        bool bold, italic;
        double size;
        std::u16string face;
    };
    // Sizes come out as whole multiples of 0.75. For example, 10 becomes 13.33, rounded to 13, and
    // 13 × 0.75 = 9.75; 11 becomes 14.67, rounded to 15, giving 11.25; 12 stays 12. Weight 700
    // alone is not bold, and a 40-character face name is cut to 31.
    const Case cases[] = {
        {"", false, false, 9.75, u"Arial"}, // size 10 by default, whole pixels
        {"Size='12' Weight='700' Name='Serif'", false, false, 12, u"Serif"},
        {"Size='11' Weight='701' Flags='3'", true, true, 11.25, u"Arial"},
        {"Name='" + std::string(40, 'N') + "'", false, false, 9.75, std::u16string(31, u'N')},
    };
    for (const Case& c : cases) {
        Stepped s(1, "<DocumentProperties Title='The title' Author='The author'/>",
                  "WatermarksEnabled='1'", watermark("Rotation='45' Transparency='30'", c.font));
        pdf::CPDFWatermarkAnnotation* w = s.first();
        ASSERT_NE(w, nullptr) << c.font;
        EXPECT_EQ(w->appearance.kind, pdf::pdfWatermarkText);
        EXPECT_EQ(w->appearance.bold, c.bold) << c.font;
        EXPECT_EQ(w->appearance.italic, c.italic) << c.font;
        EXPECT_DOUBLE_EQ(w->appearance.fontSize, c.size) << c.font;
        EXPECT_EQ(w->appearance.faceName, c.face) << c.font;
        EXPECT_DOUBLE_EQ(w->appearance.rotation, 45);
        // Transparency 30 is stored as the fraction 0.3.
        EXPECT_DOUBLE_EQ(w->appearance.transparency, 0.3);
        // The text keeps %T% exactly as written.
        EXPECT_EQ(w->appearance.text, u"DRAFT %T%");
    }
    // Switched off: no watermark, but the placeholders, author and title are handed over.
    Stepped off(2, "<DocumentProperties Title='The title' Author='The author'/>", "",
                watermark(""));
    EXPECT_EQ(off.first(), nullptr);
    const pdf::CPDFWatermarkInfo& info = *off.document.GetWatermarkInfo();
    EXPECT_EQ(info.printOnly, 0);
    EXPECT_EQ(info.substitute, 1);
    // Each placeholder is the Caption of its matching WM element.
    EXPECT_EQ(info.titlePlaceholder, u"%T%");
    EXPECT_EQ(info.userPlaceholder, u"%U%");
    EXPECT_EQ(info.datePlaceholder, u"%D%");
    EXPECT_EQ(info.timePlaceholder, u"%H%");
    EXPECT_EQ(info.pagesPlaceholder, u"%P%");
    // Title and author are taken from the DocumentProperties element.
    EXPECT_EQ(info.title, u"The title");
    EXPECT_EQ(info.author, u"The author");
}
