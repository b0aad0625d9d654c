#pragma once
// Test helpers: metafile pages, meta-job texts, a print job over page files, one Convert run,
// and reading the saved PDF back with qpdf.

#include "corvane-conv/PDFConvert.h"
#include "outside/vesk/VeskInterfaces.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

namespace corvane::conv::testing {

struct PageText {
    int x = 72, y = 72; // points from the top-left corner (baseline-free: the text's top)
    std::u16string text;
};

// A one-page metafile of width × height points with the given texts.
std::vector<uint8_t> makePage(int width = 612, int height = 792,
                              const std::vector<PageText>& texts = {});
std::string writePage(const std::filesystem::path& file, int width = 612, int height = 792,
                      const std::vector<PageText>& texts = {});

// A print job over page files; TotalPages may claim anything. onPage runs before each page file
// is handed out.
class FakeJob : public vesk::IVeskJobInfo {
public:
    std::vector<std::string> pages;
    std::u16string totalPages;
    std::function<void(int)> onPage;
    std::u16string GetJobProperty(const std::u16string& name) override;
    std::u16string GetPageFile(int32_t page) override;
};

// A position element (Location, Destination) with coordinates written as the converter writes them.
std::string position(const char* element, int page, double left, double top, double right,
                     double bottom);

// A meta-job: `meta` inside Meta, then the PDF element with `pdfAttributes` and `pdfChildren`.
std::string metaJob(const std::string& meta, const std::string& pdfAttributes = "",
                    const std::string& pdfChildren = "");
// The same with Path set to `output`.
std::string metaJobTo(const std::string& output, const std::string& meta,
                      const std::string& pdfAttributes = "", const std::string& pdfChildren = "");

// A folder with `pages` standard pages (612 × 792 points) written once per process.
const std::vector<std::string>& standardPages(int pages);

struct ConvertRun {
    long result = 0;
    std::string output; // where the meta-job asked the PDF to go
    int documentPages = 0;
    std::u16string infoTitle; // the document information's title after the run
    size_t firstPageAnnotations = 0;
    bool saved() const { return std::filesystem::exists(output); }
};

struct ConvertOptions {
    std::vector<std::string> pages; // empty: `pageCount` standard pages
    int pageCount = 1;
    std::u16string totalPages; // empty: the number of pages
    IStopThread* stop = nullptr;
    std::function<void(int)> onPage;
    const CPDFConvertInfo* info = nullptr;
    std::string wholeMetaJob; // when set, used as it is
    std::string output;       // empty: a fresh temporary file
};

// A folder for the test process, removed at exit.
std::filesystem::path scratchFolder();
// A fresh output file name in the scratch folder.
std::string freshOutput(const std::string& extension = ".pdf");
ConvertRun convertWith(const ConvertOptions& options, const std::string& meta = "",
                       const std::string& pdfAttributes = "", const std::string& pdfChildren = "");

// Converts `pages` standard pages with `meta` (inside Meta) and the PDF settings given; the
// output goes to a fresh temporary file.
ConvertRun convert(const std::string& meta, int pages = 1, const std::string& pdfAttributes = "",
                   const std::string& pdfChildren = "", IStopThread* stop = nullptr,
                   std::function<void(int)> onPage = {});

// The saved file, read with qpdf.
class SavedPdf {
public:
    explicit SavedPdf(const std::string& path, const std::string& password = "");
    QPDF& pdf() { return *pdf_; }
    std::vector<QPDFObjectHandle> pages();
    // The annotations of page `index` with `subtype` ("/Link", "/Text", "/Widget", …).
    std::vector<QPDFObjectHandle> annotations(size_t index, const std::string& subtype);
    // The outline as text: titles, children in parentheses, siblings separated by commas.
    std::string outline();
    // The AcroForm's fields, with the inherited ones flattened (name → field dictionary).
    std::vector<QPDFObjectHandle> fields();
    int pageIndexOf(QPDFObjectHandle page);

private:
    std::shared_ptr<QPDF> pdf_;
};

std::vector<double> numbers(QPDFObjectHandle array);
std::string text(QPDFObjectHandle string); // UTF-8

} // namespace corvane::conv::testing
