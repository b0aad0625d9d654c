/*
 * Builds the inputs for conversion tests and reads back their results. Pages are enhanced
 * metafiles with text drawn at given points, meta-jobs wrap a given Meta body in a Job element
 * with a PDF element, and FakeJob serves page files from a list. convertWith ties these together:
 * it fills a FakeJob, runs CPDFConvert::Convert on a new document and returns the status with a
 * few facts read from the document in memory. SavedPdf opens a written PDF with QPDF and lists its
 * pages, annotations, outline and form fields. Files live in one scratch folder per process, which
 * is removed at exit.
 */
#include "ConvFixtures.h"

#include "outside/pdf/Document.h"
#include "platform/com/ComError.h"
#include "platform/emf/EmfWriter.h"
#include "platform/text/Utf16.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace corvane::conv::testing {

// With 72 pixels per inch, the font height of -14 gives characters 14 points high, and each
// PageText x and y is a position in points from the page's top left corner.
std::vector<uint8_t> makePage(int width, int height, const std::vector<PageText>& texts) {
    // 72 pixels per inch: one pixel is one point.
    emf::EmfWriter writer(width, height, 72);
    emf::LogFont font;
    font.height = -14;
    font.faceName = u"DejaVu Sans";
    writer.selectObject(writer.createFont(font));
    writer.setBkMode(1);
    writer.setTextColor(0);
    for (const PageText& t : texts)
        writer.text(t.x, t.y, t.text);
    return writer.bytes();
}

// Throws when the file cannot be opened; otherwise returns the path as a string, ready to go into
// a page list.
std::string writePage(const fs::path& file, int width, int height,
                      const std::vector<PageText>& texts) {
    const auto bytes = makePage(width, height, texts);
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + file.string());
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return file.string();
}

// A non-empty totalPages replaces the count taken from the list, so a test can make the job claim
// a number of pages different from the files it actually has.
std::u16string FakeJob::GetJobProperty(const std::u16string& name) {
    if (name == u"TotalPages")
        return totalPages.empty() ? platform::toUtf16(std::to_string(pages.size())) : totalPages;
    if (name == u"ID") return u"fake";
    throw com::ComError(com::E_INVALIDARG, "no such property");
}

std::u16string FakeJob::GetPageFile(int32_t page) {
    // The callback runs before the range check, so a test also sees requests for pages that then
    // throw.
    if (onPage) onPage(page);
    if (page < 1 || static_cast<size_t>(page) > pages.size())
        throw com::ComError(com::E_INVALIDARG, "no such page");
    return platform::toUtf16(pages[static_cast<size_t>(page) - 1]);
}

// Only &, < and " are replaced, which is enough for a value inside a double-quoted attribute such
// as the Path written by metaJobTo; > and ' pass through unchanged.
static std::string xmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string position(const char* element, int page, double left, double top, double right,
                     double bottom) {
    char text[256];
    // Coordinates are written with five decimals, so 53 becomes 53.00000; snprintf cuts off any
    // element longer than the buffer.
    std::snprintf(
        text, sizeof text,
        "<%s PageNumber=\"%d\" Left=\"%.5f\" Top=\"%.5f\" Right=\"%.5f\" Bottom=\"%.5f\"/>",
        element, page, left, top, right, bottom);
    return text;
}

// pdfAttributes and pdfChildren go into the XML as they are, so callers must escape them; meta
// becomes the whole content of the Meta element.
std::string metaJob(const std::string& meta, const std::string& pdfAttributes,
                    const std::string& pdfChildren) {
    return "<?xml version =\"1.0\" encoding=\"UTF-8\"?>\n<Job "
           "GUID=\"$#guid{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}#$\">"
           "<Meta>" +
           meta + "</Meta><PDF " + pdfAttributes + ">" + pdfChildren + "</PDF></Job>";
}

std::string metaJobTo(const std::string& output, const std::string& meta,
                      const std::string& pdfAttributes, const std::string& pdfChildren) {
    // The output path is escaped and comes first; the caller's attributes follow it after a space.
    return metaJob(meta, "Path=\"" + xmlEscape(output) + "\" " + pdfAttributes, pdfChildren);
}

fs::path scratchFolder() {
    // A function-local static is set up once even when tests run on several threads. The atexit
    // callback captures nothing, so it rebuilds the same path from the process id, and it ignores
    // any error while removing the folder.
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("conv-tests-" + std::to_string(getpid()));
        fs::create_directories(f);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("conv-tests-" + std::to_string(getpid())),
                           ec);
        });
        return f;
    }();
    return folder;
}

// Pages are written once for each page count and shared by every test that asks for that count.
// The mutex guards both the map and the writing, and a reference into std::map stays valid as more
// counts are added. File names contain the count, so the 1-page set and the 3-page set never
// overwrite each other.
const std::vector<std::string>& standardPages(int pages) {
    static std::mutex lock;
    static std::map<int, std::vector<std::string>> made;
    std::lock_guard guard(lock);
    auto& list = made[pages];
    if (list.empty()) {
        for (int i = 1; i <= pages; ++i) {
            const fs::path file = scratchFolder() / ("std-" + std::to_string(pages) + "-" +
                                                     std::to_string(i) + ".emf");
            writePage(file, 612, 792, {{72, 72, u"Page " + platform::toUtf16(std::to_string(i))}});
            list.push_back(file.string());
        }
    }
    return list;
}

std::string freshOutput(const std::string& extension) {
    static std::atomic<int> counter{0};
    // The atomic counter gives parallel calls distinct names: out-1, out-2 and so on, followed by
    // the extension.
    return (scratchFolder() / ("out-" + std::to_string(++counter) + extension)).string();
}

ConvertRun convertWith(const ConvertOptions& options, const std::string& meta,
                       const std::string& pdfAttributes, const std::string& pdfChildren) {
    ConvertRun run;
    run.output = options.output.empty() ? freshOutput() : options.output;
    auto* fake = new FakeJob;
    // Explicit page files replace the shared standard pages; otherwise pageCount standard pages
    // are used.
    fake->pages = options.pages.empty() ? standardPages(options.pageCount) : options.pages;
    fake->totalPages = options.totalPages;
    fake->onPage = options.onPage;
    com::ComPtr<vesk::IVeskJobInfo> job(fake);
    IStopThread own;
    pdf::CPDFDocument document(1, 6, false);
    // A whole meta-job, when given, replaces the generated one, and then the PDF goes wherever
    // that text's Path says, which need not be run.output.
    const std::u16string text = platform::toUtf16(
        options.wholeMetaJob.empty() ? metaJobTo(run.output, meta, pdfAttributes, pdfChildren)
                                     : options.wholeMetaJob);
    // The local IStopThread is used only when the caller passes no stop object.
    run.result = CPDFConvert::Convert(&document, job, text.c_str(),
                                      options.stop ? options.stop : &own, options.info);
    run.documentPages = document.GetPageCount();
    run.infoTitle = document.GetDocInfo()->title;
    // When the document has no pages, firstPageAnnotations keeps the value ConvertRun starts with.
    if (pdf::CPDFPage* page = document.GetPage(0))
        run.firstPageAnnotations = page->Annotations().size();
    return run;
}

ConvertRun convert(const std::string& meta, int pages, const std::string& pdfAttributes,
                   const std::string& pdfChildren, IStopThread* stop,
                   std::function<void(int)> onPage) {
    ConvertOptions options;
    options.pageCount = pages;
    options.stop = stop;
    options.onPage = std::move(onPage);
    return convertWith(options, meta, pdfAttributes, pdfChildren);
}

SavedPdf::SavedPdf(const std::string& path, const std::string& password)
    : pdf_(std::make_shared<QPDF>()) {
    // An empty password becomes a null pointer, which tells QPDF that no password was given.
    pdf_->processFile(path.c_str(), password.empty() ? nullptr : password.c_str());
}

std::vector<QPDFObjectHandle> SavedPdf::pages() {
    return pdf_->getAllPages();
}

// Pages are matched by object and generation number, because two handles for one page need not be
// the same handle object; -1 means the object is not one of the pages.
int SavedPdf::pageIndexOf(QPDFObjectHandle page) {
    const auto all = pages();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].getObjGen() == page.getObjGen()) return static_cast<int>(i);
    return -1;
}

// at() throws std::out_of_range for an index past the last page. A missing /Annots, or one that is
// not an array, gives an empty list. The subtype must include its slash, as in "/Link".
std::vector<QPDFObjectHandle> SavedPdf::annotations(size_t index, const std::string& subtype) {
    std::vector<QPDFObjectHandle> out;
    QPDFObjectHandle annots = pages().at(index).getKey("/Annots");
    if (!annots.isArray()) return out;
    for (int i = 0; i < annots.getArrayNItems(); ++i) {
        QPDFObjectHandle a = annots.getArrayItem(i);
        if (a.getKey("/Subtype").isName() && a.getKey("/Subtype").getName() == subtype)
            out.push_back(a);
    }
    return out;
}

// Walks siblings along /Next until the chain stops being a dictionary, and descends into children
// through /First. Three top-level items where the second has two children come out as
// "A,B(C,D),E"; titles are not escaped.
static void outlineOf(QPDFObjectHandle first, std::string& out) {
    bool comma = false;
    for (QPDFObjectHandle item = first; item.isDictionary(); item = item.getKey("/Next")) {
        if (comma) out += ",";
        comma = true;
        out += text(item.getKey("/Title"));
        if (item.getKey("/First").isDictionary()) {
            out += "(";
            outlineOf(item.getKey("/First"), out);
            out += ")";
        }
    }
}

std::string SavedPdf::outline() {
    std::string out;
    QPDFObjectHandle outlines = pdf_->getRoot().getKey("/Outlines");
    if (outlines.isDictionary()) outlineOf(outlines.getKey("/First"), out);
    return out;
}

// Depth-first, with each parent listed before its kids. Only kids that carry a /T string are
// followed, so a kid without its own name is left out of the list.
static void collectFields(QPDFObjectHandle field, std::vector<QPDFObjectHandle>& out) {
    out.push_back(field);
    QPDFObjectHandle kids = field.getKey("/Kids");
    if (!kids.isArray()) return;
    for (int i = 0; i < kids.getArrayNItems(); ++i)
        if (kids.getArrayItem(i).getKey("/T").isString()) collectFields(kids.getArrayItem(i), out);
}

std::vector<QPDFObjectHandle> SavedPdf::fields() {
    std::vector<QPDFObjectHandle> out;
    QPDFObjectHandle form = pdf_->getRoot().getKey("/AcroForm");
    if (!form.isDictionary() || !form.getKey("/Fields").isArray()) return out;
    QPDFObjectHandle list = form.getKey("/Fields");
    for (int i = 0; i < list.getArrayNItems(); ++i)
        collectFields(list.getArrayItem(i), out);
    return out;
}

std::vector<double> numbers(QPDFObjectHandle array) {
    std::vector<double> out;
    if (!array.isArray()) return out;
    for (int i = 0; i < array.getArrayNItems(); ++i) {
        QPDFObjectHandle n = array.getArrayItem(i);
        // An item that is not a number becomes NaN instead of being dropped, so the values stay at
        // the same index as in the PDF array.
        out.push_back(n.isNumber() ? n.getNumericValue() : std::nan(""));
    }
    return out;
}

std::string text(QPDFObjectHandle string) {
    // Anything that is not a string, including a missing key, gives an empty text.
    return string.isString() ? string.getUTF8Value() : std::string();
}

} // namespace corvane::conv::testing

// The font libraries keep process-wide caches (configuration, font faces) they never free; under
// the leak checker they show as leaks of those libraries, not of the builder.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads this text as suppression rules, one pattern per line, matching the leaks
    // by library name.
    return "leak:libfontconfig.so\nleak:libcairo.so\n";
}
