/*
 * Implements the PdfTest fixture. pagePath writes a fresh sample metafile into the test's
 * temporary folder on each call, and addPages adds one such file to a document several times.
 * saveAndOpen saves, checks the result with "qpdf --check", then opens it through qpdf. annotation
 * and numbers read values back from the opened file.
 */
#include "outside/pdf/tests/PdfTest.h"

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "platform/text/Utf16.h"

namespace pdf::test {

std::u16string u16(const std::string& text)
{
    return corvane::platform::toUtf16(text);
}

std::u16string PdfTest::pagePath(const std::u16string& text)
{
    // pages_ counts up on each call, giving page0.emf, page1.emf and so on, so no call overwrites
    // an earlier file.
    const std::string path = (dir / ("page" + std::to_string(pages_++) + ".emf")).string();
    writeEmfPage(path, text);
    return u16(path);
}

void PdfTest::addPages(CPDFDocument& doc, int count)
{
    // One file is written, and every page added here plays that same file.
    const std::u16string path = pagePath();
    for (int i = 0; i < count; ++i)
        ASSERT_NE(doc.AddPage(path, nullptr, false, RectF(0, 0, 0, 0)), nullptr);
}

std::unique_ptr<QPDF> PdfTest::saveAndOpen(CPDFDocument& doc, const std::string& password,
                                           const std::string& name)
{
    const std::string path = outPath(name);
    // EXPECT rather than ASSERT, so a failed save still goes on to the qpdf check and the open,
    // which report their own errors. openPdf throws if the file cannot be read.
    EXPECT_TRUE(doc.Save(u16(path), nullptr)) << doc.LastError();
    std::string output;
    EXPECT_EQ(qpdfCheck(path, password, &output), 0) << output;
    return openPdf(path, password);
}

QPDFObjectHandle PdfTest::annotation(QPDF& pdf, int page, const std::string& subtype, int n)
{
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    QPDFObjectHandle annots = pages.at(static_cast<size_t>(page)).getObjectHandle().getKey("/Annots");
    // n counts down only on annotations of the requested subtype. With n = 1 the second matching
    // annotation is returned, however many of other subtypes come between. The page index is
    // 0-based, and pages.at throws when it is out of range.
    for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
        QPDFObjectHandle a = annots.getArrayItem(i);
        if (a.getKey("/Subtype").isNameAndEquals(subtype) && n-- == 0)
            return a;
    }
    // A null handle means the page has no /Annots array or has fewer than n + 1 matching
    // annotations.
    return QPDFObjectHandle::newNull();
}

std::vector<double> PdfTest::numbers(QPDFObjectHandle array)
{
    std::vector<double> out;
    // Anything other than an array gives an empty vector; callers check the size before indexing.
    for (int i = 0; array.isArray() && i < array.getArrayNItems(); ++i)
        out.push_back(array.getArrayItem(i).getNumericValue());
    return out;
}

} // namespace pdf::test

// fontconfig keeps its default language list and program name in caches it never frees; under
// the leak checker they show as leaks of that library, not of this one.
extern "C" const char* __lsan_default_suppressions()
{
    // The suppression pattern matches any leak whose stack passes through the fontconfig shared
    // library.
    return "leak:libfontconfig.so\n";
}
