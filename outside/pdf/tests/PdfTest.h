#pragma once
// The fixture of the library's tests: a temporary folder with metafile pages, and saving that
// checks the written file with the qpdf program before reading it back.

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "outside/pdf/Pdf.h"
#include "outside/pdf/tests/PdfFixtures.h"
#include "support/TempDir.h"

namespace pdf::test {

class PdfTest : public ::testing::Test {
protected:
    // A Letter page (612 × 792 points) written once per test and shared by its pages.
    std::u16string pagePath(const std::u16string& text = u"Some text on the page");
    // Adds `count` Letter pages to the document.
    void addPages(CPDFDocument& doc, int count);
    // Saves into the temporary folder, checks the file with "qpdf --check" and opens it.
    std::unique_ptr<QPDF> saveAndOpen(CPDFDocument& doc, const std::string& password = "",
                                      const std::string& name = "out.pdf");
    std::string outPath(const std::string& name = "out.pdf") const { return (dir / name).string(); }

    // The n-th annotation of page `page` whose /Subtype is `subtype`.
    static QPDFObjectHandle annotation(QPDF& pdf, int page, const std::string& subtype, int n = 0);
    static std::vector<double> numbers(QPDFObjectHandle array);

    corvane::test::TempDir dir;

private:
    int pages_ = 0;
};

std::u16string u16(const std::string& text);

} // namespace pdf::test
