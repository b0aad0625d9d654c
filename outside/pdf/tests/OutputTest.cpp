// Document-wide output: information, version, encryption, linearisation, thumbnails, images.

#include <cmath>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "outside/pdf/tests/PdfTest.h"
#include "platform/text/Utf16.h"

namespace pdf::test {
namespace {

using Output = PdfTest;

std::string utf8(const std::u16string& text)
{
    // Revision 6 handlers take the password as UTF-8.
    return corvane::platform::toUtf8(text);
}

// What a reader types for the older handlers: the password in Latin-1 (PDFDocEncoding).
std::string latin1(const std::u16string& text)
{
    // Keeps only the low byte of each UTF-16 unit, which is right for characters up to U+00FF,
    // such as the ä in the test password.
    std::string out;
    for (char16_t c : text)
        out += static_cast<char>(c);
    return out;
}

TEST_F(Output, DocumentInformationIsWritten)
{
    CPDFDocument doc;
    addPages(doc, 1);
    CPDFDocumentInfo* info = doc.GetDocInfo();
    info->title = u"Quarterly Report — Ünïcode";
    info->author = u"Jane Doe";
    info->subject = u"Numbers";
    info->keywords = u"report, q3";
    info->creator = u"Word";
    // An empty producer leaves the key out of the file rather than writing an empty string.
    info->producer = u"";
    auto pdf = saveAndOpen(doc);
    QPDFObjectHandle written = pdf->getTrailer().getKey("/Info");
    EXPECT_EQ(written.getKey("/Title").getUTF8Value(), "Quarterly Report — Ünïcode");
    EXPECT_EQ(written.getKey("/Author").getUTF8Value(), "Jane Doe");
    EXPECT_EQ(written.getKey("/Subject").getUTF8Value(), "Numbers");
    EXPECT_EQ(written.getKey("/Keywords").getUTF8Value(), "report, q3");
    EXPECT_EQ(written.getKey("/Creator").getUTF8Value(), "Word");
    EXPECT_FALSE(written.hasKey("/Producer"));
    // The creation date is written in the PDF date form, which begins with D: and the year.
    EXPECT_TRUE(written.getKey("/CreationDate").getStringValue().starts_with("D:20"));
}

TEST_F(Output, VersionIsTheOneAskedForOrWhatEncryptionNeeds)
{
    struct Case {
        int minor;
        int keyLength; // 0: not encrypted
        std::string version;
    } cases[] = {{3, 0, "1.3"}, {4, 0, "1.4"}, {5, 0, "1.5"}, {6, 0, "1.6"},
                 {3, 40, "1.3"}, {3, 128, "1.4"}, {5, 128, "1.5"}, {6, 256, "1.7"}};
    int n = 0;
    for (const Case& c : cases) {
        CPDFDocument doc(1, 6, false);
        addPages(doc, 1);
        doc.GetDocInfo()->minorVersion = c.minor;
        // Only cases with a key length are encrypted; the others write no encryption.
        doc.GetSecurityInfo()->encrypt = c.keyLength != 0;
        doc.GetSecurityInfo()->keyLength = c.keyLength;
        doc.GetSecurityInfo()->writePassword = u"owner";
        auto pdf = saveAndOpen(doc, "", "v" + std::to_string(n++) + ".pdf");
        EXPECT_EQ(pdf->getPDFVersion(), c.version) << c.minor << " " << c.keyLength;
    }
}

TEST_F(Output, EncryptionUsesBothPasswordsAndThePermissions)
{
    struct Case {
        int minor, keyLength;
        std::u16string open, write;
        uint32_t permissions;
        int revision;
    } cases[] = {
        {3, 40, u"user", u"owner", 0xF00 | 0x4 | 0x10, 2},
        {4, 128, u"user", u"owner", 0x4 | 0x200, 3},
        {6, 128, u"user", u"owner", 0x4 | 0x800 | 0x100, 4},
        {7, 256, u"user", u"owner", 0x8 | 0x20, 6},
        {4, 128, u"", u"owner", 0x4, 3}, // only a write password: opens without one
        {4, 128, u"pässwort", u"owner", 0x4, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        CPDFDocument doc;
        addPages(doc, 1);
        doc.GetDocInfo()->minorVersion = c.minor;
        CPDFSecurityInfo* security = doc.GetSecurityInfo();
        security->encrypt = 1;
        security->openPassword = c.open;
        security->writePassword = c.write;
        security->keyLength = c.keyLength;
        security->permissions = c.permissions;
        const std::string name = "e" + std::to_string(n++) + ".pdf";
        // The file is opened with the open password, in the encoding that its revision reads.
        auto pdf = saveAndOpen(doc, c.revision == 6 ? utf8(c.open) : latin1(c.open), name);
        int R = 0, P = 0;
        ASSERT_TRUE(pdf->isEncrypted(R, P));
        EXPECT_EQ(R, c.revision);
        // Opened with the open password, the owner password is not matched and the permissions
        // apply.
        EXPECT_FALSE(pdf->ownerPasswordMatched());
        EXPECT_EQ(pdf->allowPrintLowRes(), bool(c.permissions & 0x4));
        EXPECT_EQ(pdf->allowModifyOther(), bool(c.permissions & 0x8));
        EXPECT_EQ(pdf->allowExtractAll(), bool(c.permissions & 0x10));
        EXPECT_EQ(pdf->allowModifyAnnotation(), bool(c.permissions & 0x20));
        // The higher permission bits are checked only from R3 on.
        if (c.revision >= 3) {
            // High-resolution printing needs both bit 0x800 and the print bit 0x4.
            EXPECT_EQ(pdf->allowPrintHighRes(), (c.permissions & 0x804) == 0x804);
            EXPECT_EQ(pdf->allowModifyForm(), bool(c.permissions & 0x100));
            // From R4 on the accessibility bit is always granted (as PDF 2.0 demands).
            EXPECT_EQ(pdf->allowAccessibility(), c.revision >= 4 || (c.permissions & 0x200));
        }
        // The write password opens it with every right; a wrong one does not open it at all.
        auto owner = openPdf(outPath(name), "owner");
        EXPECT_TRUE(owner->ownerPasswordMatched());
        // With an empty open password any password opens the file, so the wrong-password check is
        // made only when one is set.
        if (!c.open.empty()) {
            EXPECT_ANY_THROW(openPdf(outPath(name), "wrong"));
        }
    }
}

TEST_F(Output, PasswordsWithoutTheEncryptFlagEncryptNothing)
{
    CPDFDocument doc;
    addPages(doc, 1);
    doc.GetSecurityInfo()->encrypt = 0;
    doc.GetSecurityInfo()->openPassword = u"user";
    // The encrypt flag decides: a password set without it leaves the file unencrypted.
    EXPECT_FALSE(saveAndOpen(doc)->isEncrypted());
}

TEST_F(Output, OptimisedForTheWebMeansLinearised)
{
    for (bool encrypted : {false, true}) {
        // The third constructor argument true asks for a linearised file; the plain default
        // document below is not linearised.
        CPDFDocument doc(1, 6, true);
        addPages(doc, 3);
        auto* link = new (&doc, nullptr) CPDFLinkAnnotation(CRectF(10, 50, 50, 10));
        link->destination.page = doc.GetPage(2);
        doc.GetPage(0)->InsertAnnotation(link);
        doc.GetSecurityInfo()->encrypt = encrypted;
        doc.GetSecurityInfo()->writePassword = u"owner";
        auto pdf = saveAndOpen(doc, "", encrypted ? "e.pdf" : "p.pdf");
        EXPECT_TRUE(pdf->isLinearized());
        EXPECT_TRUE(pdf->checkLinearization());
    }
    CPDFDocument plain;
    addPages(plain, 1);
    EXPECT_FALSE(saveAndOpen(plain, "", "plain.pdf")->isLinearized());
}

TEST_F(Output, ThumbnailsPictureTheAskedPages)
{
    CPDFDocument doc;
    addPages(doc, 4);
    doc.GetPage(3)->Add("CropBox", new (&doc, nullptr) CPDFRectangle(0, 396, 612, 792));
    // Pages 1 to 3 get 80 × 80 thumbnails, page 0 is switched off, then pages 2 to 9 are set again
    // with the default size, which is clipped to the last page, 3.
    doc.SetThumbnails(1, 3, CThumbnailInfo(1, 80, 80));
    doc.SetThumbnails(0, 0, CThumbnailInfo(0, 80, 80));
    doc.SetThumbnails(2, 9, CThumbnailInfo(1, 0, 0)); // clipped to the document; default size
    auto pdf = saveAndOpen(doc);
    auto pages = QPDFPageDocumentHelper(*pdf).getAllPages();
    struct Expected {
        int width, height;
    } expected[] = {{0, 0}, {62, 80}, {74, 96}, {96, 62}};
    for (size_t i = 0; i < pages.size(); ++i) {
        QPDFObjectHandle thumb = pages[i].getObjectHandle().getKey("/Thumb");
        if (!expected[i].width) {
            EXPECT_TRUE(thumb.isNull());
            continue;
        }
        ASSERT_TRUE(thumb.isStream()) << i;
        QPDFObjectHandle dict = thumb.getDict();
        EXPECT_EQ(dict.getKey("/Width").getIntValue(), expected[i].width) << i;
        EXPECT_EQ(dict.getKey("/Height").getIntValue(), expected[i].height) << i;
        EXPECT_TRUE(dict.getKey("/ColorSpace").isNameAndEquals("/DeviceRGB"));
        // The page's drawing shows: not every pixel is white.
        auto data = thumb.getStreamData(qpdf_dl_all);
        size_t dark = 0;
        for (size_t k = 0; k < data->getSize(); ++k)
            dark += data->getBuffer()[k] < 128;
        EXPECT_GT(dark, 10u) << i;
    }
}

// The metafile pages carry one 32 × 32 bitmap each.
std::vector<QPDFObjectHandle> images(QPDF& pdf)
{
    // Collects every image XObject in the file, whatever page it belongs to.
    std::vector<QPDFObjectHandle> out;
    for (QPDFObjectHandle o : pdf.getAllObjects())
        if (o.isStream() && o.getDict().getKey("/Subtype").isNameAndEquals("/Image"))
            out.push_back(o);
    return out;
}

TEST_F(Output, ImagesAreReducedAndCompressedAsAsked)
{
    struct Case {
        int compression;
        int reduce;
        double factor;
        int mode;
        int width;
        const char* filter;
    } cases[] = {
        {pdfImageFlate, 0, 0.5, pdfInterpolationBicubic, 32, "/FlateDecode"},
        {pdfImageJpeg, 0, 0.5, pdfInterpolationBicubic, 32, "/DCTDecode"},
        {pdfImageFlate, 1, 0.5, pdfInterpolationBilinear, 16, "/FlateDecode"},
        {pdfImageJpeg, 1, 0.25, pdfInterpolationNearestNeighbor, 8, "/DCTDecode"},
        {pdfImageFlate, 1, 0, pdfInterpolationBicubic, 32, "/FlateDecode"}, // no factor
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        CPDFDocument doc;
        addPages(doc, 1);
        CPDFDocumentInfo* info = doc.GetDocInfo();
        info->imageCompression = c.compression;
        info->imageQuality = 60;
        info->reduceImages = c.reduce;
        info->horizontalFactor = info->verticalFactor = c.factor;
        info->interpolationMode = c.mode;
        auto pdf = saveAndOpen(doc, "", "i" + std::to_string(n++) + ".pdf");
        auto found = images(*pdf);
        ASSERT_EQ(found.size(), 1u);
        QPDFObjectHandle dict = found[0].getDict();
        EXPECT_EQ(dict.getKey("/Width").getIntValue(), c.width);
        EXPECT_EQ(dict.getKey("/Height").getIntValue(), c.width);
        EXPECT_TRUE(dict.getKey("/Filter").isNameAndEquals(c.filter)) << dict.unparse();
        // Decoded data is three bytes per pixel, for example 16 × 16 × 3 = 768 bytes.
        EXPECT_EQ(found[0].getStreamData(qpdf_dl_all)->getSize(),
                  static_cast<size_t>(c.width * c.width * 3));
    }
}

} // namespace
} // namespace pdf::test
