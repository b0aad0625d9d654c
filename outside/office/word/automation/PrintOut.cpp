/*
 * Turns the arguments of Document.PrintOut into a PrintRequest whose pages are 0-based layout page
 * indexes in print order. readPrintOut first rejects what the host cannot print. It then picks
 * pages by the Range argument, drops odd or even positions by PageType, and fills in copies,
 * collation and the reverse and draft options. Page lists from From/To and from Pages go through
 * pagesOfList, which splits them at commas and dashes. Each end is passed to resolve, which
 * matches "7", "p7s2" or "s2" against the document layout's pages. Every bad list ends in badList,
 * which raises kErrValueOutOfRange.
 */
#include "outside/office/word/automation/PrintOut.h"

#include <algorithm>
#include <optional>

#include "outside/office/word/automation/WordErrors.h"
#include "platform/text/Utf16.h"

namespace corvane::office::word {

// Positions in this list are the Arg values below, and readPrintOut reads each argument by that
// position, so the two must stay in the same order.
const std::vector<std::u16string_view> kPrintOutParameters = {
    u"Background",  u"Append",          u"Range",        u"OutputFileName",
    u"From",        u"To",              u"Item",         u"Copies",
    u"Pages",       u"PageType",        u"PrintToFile",  u"Collate",
    u"FileName",    u"ActivePrinterMacGX", u"ManualDuplexPrint", u"PrintZoomColumn",
    u"PrintZoomRow", u"PrintZoomPaperWidth", u"PrintZoomPaperHeight"};

namespace {

enum Arg {
    kBackground, kAppend, kRange, kOutputFileName, kFrom, kTo, kItem, kCopies, kPages, kPageType,
    kPrintToFile, kCollate, kFileName, kMacGX, kManualDuplex, kZoomColumn, kZoomRow, kZoomWidth,
    kZoomHeight
};

// Never returns: it raises Word's out-of-range error quoting the whole list, so callers need no
// value after calling it.
[[noreturn]] void badList(std::u16string_view list, const std::string& why) {
    RaiseWordError(kErrValueOutOfRange,
                   "the page list \"" + platform::toUtf8(list) + "\": " + why);
}

// One end of a page range: "7", "p7", "p7s2" or "s2" (a whole section: first or last page).
std::vector<int> resolve(OpenDocument& doc, std::u16string_view item, std::u16string_view list,
                         bool last) {
    const DocumentLayout& layout = doc.content.layout();
    std::string text = platform::toUtf8(item);
    // Spaces are dropped and letters lowered, so "P 7 S 2" parses the same as "p7s2".
    std::string lower;
    for (char c : text)
        if (c != ' ') lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    std::optional<int> page, section;
    size_t at = 0;
    // Reads at most 9 digits, so the value fits an int: "p12345678901" reads 123456789 and leaves
    // "01", which then fails the end check below. Returns nothing when no digit is at the cursor.
    auto number = [&]() -> std::optional<int> {
        size_t start = at;
        long long v = 0;
        while (at < lower.size() && std::isdigit(static_cast<unsigned char>(lower[at])) &&
               at - start < 9)
            v = v * 10 + (lower[at++] - '0');
        if (at == start) return std::nullopt;
        return static_cast<int>(v);
    };
    if (at < lower.size() && lower[at] == 'p') ++at;
    // A page number is read only when a digit follows, so "s2" leaves page empty and names a whole
    // section.
    if (at < lower.size() && std::isdigit(static_cast<unsigned char>(lower[at]))) page = number();
    if (at < lower.size() && lower[at] == 's') {
        ++at;
        section = number();
        if (!section) badList(list, "\"" + text + "\" names no section");
    }
    // Leftover characters, or an item with neither part, are rejected: "7x" stops at "x", and "p"
    // alone names nothing.
    if (at != lower.size() || (!page && !section)) badList(list, "\"" + text + "\" is not a page");
    std::vector<int> found;
    for (size_t i = 0; i < layout.pages.size(); ++i) {
        const PageBox& p = layout.pages[i];
        // PageBox sections are 0-based and the text's are 1-based, hence the +1. The page test
        // compares the printed page number, not the index.
        if (section && p.section + 1 != *section) continue;
        if (page && p.number != *page) continue;
        found.push_back(static_cast<int>(i));
        if (page) break; // a page number names the first page printed with it
    }
    if (found.empty()) badList(list, "the document has no page \"" + text + "\"");
    // For a section alone, found holds all its pages and one end is chosen. If section 2 covers
    // indexes 4..6, last=false gives {4} and last=true gives {6}.
    if (!page) return {last ? found.back() : found.front()};
    return found;
}

} // namespace

std::vector<int> pagesOfList(OpenDocument& doc, std::u16string_view list) {
    std::vector<int> out;
    size_t at = 0;
    bool any = false;
    // The <= lets the part after the last comma be visited. Empty parts from ",," or a trailing
    // comma are skipped, and an empty last part ends the loop.
    while (at <= list.size()) {
        size_t comma = list.find(u',', at);
        if (comma == std::u16string_view::npos) comma = list.size();
        std::u16string_view part = list.substr(at, comma - at);
        at = comma + 1;
        while (!part.empty() && part.front() == u' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == u' ')
            part.remove_suffix(1);
        if (part.empty()) {
            if (comma >= list.size()) break;
            continue;
        }
        any = true;
        const size_t dash = part.find(u'-');
        if (dash == std::u16string_view::npos) {
            // A section alone is all of its pages.
            const std::u16string_view item = part;
            // An item with 's' and neither 'p' nor 'P' is taken as a whole section and expands to
            // every index from its first page to its last.
            const bool wholeSection = item.find(u's') != std::u16string_view::npos &&
                                      item.find(u'p') == std::u16string_view::npos &&
                                      item.find(u'P') == std::u16string_view::npos;
            if (wholeSection) {
                const int first = resolve(doc, item, list, false).front();
                const int last = resolve(doc, item, list, true).front();
                for (int p = first; p <= last; ++p)
                    out.push_back(p);
            } else {
                out.push_back(resolve(doc, item, list, false).front());
            }
            continue;
        }
        // The range runs over layout indexes between the resolved ends. An empty tail, as in "3-",
        // runs to the last page; a start after the end, as in "5-3", gives the indexes in
        // descending order.
        const int a = resolve(doc, part.substr(0, dash), list, false).front();
        const std::u16string_view tail = part.substr(dash + 1);
        const int b = tail.empty() ? static_cast<int>(doc.content.layout().pages.size()) - 1
                                   : resolve(doc, tail, list, true).front();
        if (a <= b)
            for (int p = a; p <= b; ++p)
                out.push_back(p);
        else
            for (int p = a; p >= b; --p)
                out.push_back(p);
    }
    // A list of only spaces and commas names nothing, so it raises an error rather than printing
    // nothing.
    if (!any) badList(list, "it names no pages");
    return out;
}

PrintRequest readPrintOut(OpenDocument& doc, const com::DispatchArgs& a, const WordOptions& options) {
    // An argument counts as given only if the caller passed that many arguments and this one is
    // not marked missing.
    auto given = [&](Arg i) { return i < static_cast<int>(a.Count()) && !a.IsMissing(i); };
    PrintRequest request;
    const int32_t range = given(kRange) ? a.I4(kRange) : kPrintAllDocument;
    const int32_t item = given(kItem) ? a.I4(kItem) : 0;
    if (item != 0) RaiseWordError(kErrBadParameter, "this host prints the document content only");
    if (given(kPrintToFile) && a.Bool(kPrintToFile))
        RaiseWordError(kErrBadParameter, "this host prints to printers, not to files");
    if (given(kManualDuplex) && a.Bool(kManualDuplex))
        RaiseWordError(kErrBadParameter, "manual duplex printing needs a person at the printer");
    const int pageCount = static_cast<int>(doc.content.layout().pages.size());
    switch (range) {
    case kPrintAllDocument:
        for (int p = 0; p < pageCount; ++p)
            request.pages.push_back(p);
        break;
    case kPrintCurrentPage: {
        // The current page is found from the main-story selection: the live one in main view, else
        // the one kept while another story is shown. An unlocated position gives page 0.
        const TextSpan main = doc.seekView == kSeekMainDocument ? doc.clamp(doc.selection)
                                                                : doc.clamp(doc.mainSelection);
        const Location at = doc.content.layout().locate(0, main.start);
        request.pages.push_back(std::max(0, at.page));
        break;
    }
    case kPrintFromTo: {
        // From defaults to "1" and To to From, and both are joined into one range, so From "3"
        // with To "5" goes through pagesOfList as "3-5".
        const std::u16string from = given(kFrom) ? a.Str(kFrom) : u"1";
        const std::u16string to = given(kTo) ? a.Str(kTo) : from;
        request.pages = pagesOfList(doc, from + u"-" + to);
        break;
    }
    case kPrintRangeOfPages:
        if (!given(kPages)) RaiseWordError(kErrBadParameter, "Range 4 needs Pages");
        request.pages = pagesOfList(doc, a.Str(kPages));
        break;
    case kPrintSelection:
        RaiseWordError(kErrBadParameter, "this host prints pages, not a selection");
    default:
        RaiseWordError(kErrBadParameter, "Range " + std::to_string(range));
    }
    const int32_t pageType = given(kPageType) ? a.I4(kPageType) : kPrintAllPages;
    if (pageType < kPrintAllPages || pageType > kPrintEvenPagesOnly)
        RaiseWordError(kErrBadParameter, "PageType " + std::to_string(pageType));
    if (pageType != kPrintAllPages)
        std::erase_if(request.pages, [&](int p) {
            return (p + 1) % 2 == (pageType == kPrintOddPagesOnly ? 0 : 1);
        });
    request.copies = given(kCopies) ? a.I4(kCopies) : 1;
    // Copies must be 1..9999, so 0 or 10000 raises out of range.
    if (request.copies < 1 || request.copies > 9999) RaiseWordError(kErrValueOutOfRange);
    request.collate = given(kCollate) ? a.Bool(kCollate) : true;
    request.reverse = options.printReverse;
    request.draft = options.printDraft;
    request.documentName = platform::toUtf16(doc.path.filename().string());
    return request;
}

} // namespace corvane::office::word
