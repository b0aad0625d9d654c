// The Word importer's tables of contents, links and outline entries: every text hyperlink of
// the document becomes a link to its address or to the place it names, and the entries of a
// table of contents become links, outline entries or both, as the profile says.

#include "CORVANE/converters/MetaValueForms.h"
#include "CORVANE/converters/word/WordAutomation.h"
#include "CORVANE/converters/word/WordMetaImporter.h"
#include "CORVANE/converters/word/WordSelection.h"
#include "platform/debug/DebugOutput.h"

#include <algorithm>

namespace corvane::converters {

using namespace word;

namespace {

// A destination inside the document is a square of this side (points) at the target point.
constexpr double kDestinationSize = 0.1;

bool Enables(int value, int bit) {
    return value >= 0 && value <= 3 && (value & bit) != 0;
}

// The outline level of a table-of-contents entry from its paragraph style ("TOC 2" in a table
// that starts at heading level 1 is level 2); 0 when the style is no table-of-contents level.
int OutlineLevel(std::u16string_view style, int upperLevel) {
    constexpr std::u16string_view prefix = u"TOC ";
    if (!style.starts_with(prefix)) return 0;
    int number = 0;
    size_t digits = 0;
    for (char16_t c : style.substr(prefix.size())) {
        if (c < u'0' || c > u'9' || digits == 6) break;
        number = number * 10 + (c - u'0');
        ++digits;
    }
    if (digits == 0) return 0;
    // A level above the table's own top level has no place in the outline's levels: it is shown
    // as an entry of unknown level (at the top) rather than ending the outline there.
    return std::max(0, number - upperLevel + 1);
}

} // namespace

// What the profile asks of links (Links: 1 internal, 2 addresses, 3 both) and of the entries of
// tables of contents (TOC: 1 links, 2 outline entries, 3 both).
class CWordMetaImporter::LinkChoice {
public:
    LinkChoice(int links, int toc)
        : internal(Enables(links, 1)), addresses(Enables(links, 2)), tocLinks(Enables(toc, 1)),
          tocOutline(Enables(toc, 2)) {}
    bool Any() const { return internal || addresses || tocLinks || tocOutline; }

    bool internal, addresses, tocLinks, tocOutline;
};

void CWordMetaImporter::CollectTablesOfContents() {
    tablesOfContents_.clear();
    const int tocChoice = ProfileValue("TOC");
    const bool outlineEntries = tocChoice == 2 || tocChoice == 3;
    const auto tables = ObjectProperty(document_.get(), u"TablesOfContents");
    const int count = Count(tables.get());
    for (int j = 1; j <= count; ++j) {
        const auto table = Item(tables.get(), j);
        TableOfContents toc;
        toc.index = j;
        toc.upperLevel = com::GetProperty(table.get(), u"UpperHeadingLevel").ToI4();
        toc.pageNumbers = com::GetProperty(table.get(), u"IncludePageNumbers").ToBool();
        // An entry's title is its text before the tab that leads to its page number, so outline
        // entries need the page numbers (the undo at the end of the run takes them away again).
        if (outlineEntries && !toc.pageNumbers)
            com::PutProperty(table.get(), u"IncludePageNumbers", com::Variant::Bool(true));
        // The range as it is now: page numbers lengthen the table, and its last entries must
        // still fall inside it.
        const auto range = ObjectProperty(table.get(), u"Range");
        toc.start = com::GetProperty(range.get(), u"Start").ToI4();
        toc.end = com::GetProperty(range.get(), u"End").ToI4();
        tablesOfContents_.push_back(toc);
    }
}

bool CWordMetaImporter::CollectLinksInfo() {
    const LinkChoice choice(ProfileValue("Links"), ProfileValue("TOC"));
    if (!choice.Any()) return true;
    const auto hyperlinks = ObjectProperty(document_.get(), u"Hyperlinks");
    const int count = Count(hyperlinks.get());
    for (int i = 1; i <= count; ++i) {
        if (!Tick()) return false;
        // One link Word cannot describe costs that link only.
        try {
            CollectLink(Item(hyperlinks.get(), i).get(), choice);
        } catch (const std::exception& e) {
            platform::outputDebugString("Exception occured CWordMetaImporter::CollectLinksInfo: " +
                                        DescribeException(e));
        }
    }
    return true;
}

void CWordMetaImporter::CollectLink(com::IDispatch* hyperlink, const LinkChoice& choice) {
    if (com::GetProperty(hyperlink, u"Type").ToI4() != wdTypeTextRange) return;
    const std::u16string address = com::GetProperty(hyperlink, u"Address").ToString();
    const std::u16string subAddress = com::GetProperty(hyperlink, u"SubAddress").ToString();
    const auto range = ObjectProperty(hyperlink, u"Range");
    const std::optional<int> page = PrintedPageOf(range.get());
    if (!page) return;

    if (!address.empty()) {
        if (!choice.addresses) return;
        // A place inside the target (a fragment) is part of the address the reader follows.
        std::u16string url = address;
        if (!subAddress.empty()) url += u"#" + subAddress;
        AddLink(range.get(), &url, nullptr);
        return;
    }

    const int32_t start = com::GetProperty(range.get(), u"Start").ToI4();
    const int32_t end = com::GetProperty(range.get(), u"End").ToI4();
    const auto toc = std::find_if(tablesOfContents_.begin(), tablesOfContents_.end(),
                                  [&](const TableOfContents& t) { return start >= t.start && end <= t.end; });
    if (toc != tablesOfContents_.end()) {
        if (!choice.tocLinks && !choice.tocOutline) return;
        const PrintedPoint destination = LinkDestination(range.get(), subAddress, *page);
        if (choice.tocOutline) AddOutlineEntry(range.get(), *toc, destination);
        if (choice.tocLinks) AddLink(range.get(), nullptr, &destination);
        return;
    }
    if (!choice.internal) return;
    const PrintedPoint destination = LinkDestination(range.get(), subAddress, *page);
    AddLink(range.get(), nullptr, &destination);
}

CWordMetaImporter::PrintedPoint CWordMetaImporter::LinkDestination(com::IDispatch* linkRange,
                                                                   std::u16string_view subAddress,
                                                                   int linkPage) {
    WordSelection selection(application_.get());
    PrintedPoint point;
    bool atBookmark = false;
    const auto bookmarks = ObjectProperty(document_.get(), u"Bookmarks");
    if (!subAddress.empty() &&
        com::CallMethod(bookmarks.get(), u"Exists", {com::Variant(subAddress)}).ToBool()) {
        const auto bookmark =
            Object(com::CallMethod(bookmarks.get(), u"Item", {com::Variant(subAddress)}));
        selection.Select(ObjectProperty(bookmark.get(), u"Range").get());
        if (const auto page = OutputPage(pageMap_, selection.Page())) {
            point.page = *page;
            atBookmark = true;
        }
    }
    if (!atBookmark) {
        // A missing bookmark, or one on a page that is not printed: the link points to itself.
        selection.Select(linkRange);
        point.page = linkPage;
    }
    point.x = selection.X();
    point.y = selection.Y();
    return point;
}

void CWordMetaImporter::AddOutlineEntry(com::IDispatch* linkRange, const TableOfContents& toc,
                                        const PrintedPoint& destination) {
    WordSelection selection(application_.get());
    selection.Select(linkRange);
    selection.SetStart(selection.End() - 1);
    const std::u16string style = com::GetProperty(selection.get(), u"Style").ToString();
    std::u16string title = com::GetProperty(linkRange, u"Text").ToString();
    if (const size_t tab = title.rfind(u'\t'); tab != std::u16string::npos) title.resize(tab);

    BookmarkView& entry = metaJob_->Bookmarks().Add();
    entry.SetToURL(false);
    entry.SetTitle(CleanText(title));
    entry.SetOrder(OutlineLevel(style, toc.upperLevel));
    entry.Destination().SetPageNumber(destination.page);
    entry.Destination().SetRect(destination.x, destination.y, destination.x + kDestinationSize,
                                destination.y + kDestinationSize);
}

void CWordMetaImporter::AddLink(com::IDispatch* linkRange, const std::u16string* url,
                                const PrintedPoint* destination) {
    const int32_t start = com::GetProperty(linkRange, u"Start").ToI4();
    const int32_t end = com::GetProperty(linkRange, u"End").ToI4();
    WordSelection selection(application_.get());
    selection.SetPosition(start);
    const int startPage = selection.Page();
    const double y0 = selection.Y();
    const double x0 = selection.X();
    // The clickable area covers the link's text on its first line: walk right one character at
    // a time until the line or the page changes or the selection stops moving.
    double lastX = x0, averageWidth = 0, height = 0;
    bool first = true;
    while (selection.Start() <= end) {
        const double x = selection.X();
        if (selection.Page() != startPage || selection.Y() != y0 || (!first && x == lastX)) break;
        first = false;
        lastX = x;
        const gdi::TextMetrics metrics = selection.FontMetrics();
        averageWidth = metrics.aveCharWidth;
        height = std::max<double>(height, metrics.height);
        selection.MoveRight();
    }
    // The area is on the page where the link's text starts; a link that begins on a page that is
    // not printed has no area.
    const std::optional<int> page = OutputPage(pageMap_, startPage);
    if (!page) return;

    LinkView& link = metaJob_->Links().Add();
    link.Location().SetPageNumber(*page);
    link.Location().SetRect(x0, y0, lastX + averageWidth / 2, y0 + height);
    if (url) {
        link.SetToURL(true);
        link.SetURL(CleanText(*url));
    } else {
        link.SetToURL(false);
        link.Destination().SetPageNumber(destination->page);
        link.Destination().SetRect(destination->x, destination->y,
                                   destination->x + kDestinationSize, destination->y + kDestinationSize);
    }
}

} // namespace corvane::converters
