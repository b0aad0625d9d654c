// Bookmarks: the flat, ordered list with outline levels becomes the document's outline tree.

#include "corvane-conv/PDFMetaConverter.h"

#include <memory>

namespace corvane::conv {

namespace {

// Outlines nest at most this deep; deeper bookmarks join the deepest level. Real documents stay
// within a few levels, and viewers and writers of the file walk the tree recursively.
constexpr size_t kMaxOutlineDepth = 256;

} // namespace

pdf::CPDFOutlineItem* CPDFMetaConverter::CreateOutlineItem(const MetaBookmark& bookmark) {
    pdf::CPDFPage* page = PageAt(bookmark.destination.pageNumber);
    if (!page) return nullptr;
    auto* item = new pdf::CPDFOutlineItem(document_, u"");
    item->expanded = 0;
    item->actionKind = bookmark.toURL != 0 ? pdf::pdfActionURI : pdf::pdfActionGoTo;
    item->title = bookmark.title;
    item->destination.zoom = 0;
    item->destination.page = page;
    item->destination.fitKind = pdf::pdfFitXYZ;
    const pdf::CRectF r = Place(Placement(page), bookmark.destination);
    item->destination.left = r.left;
    item->destination.right = r.right;
    item->destination.top = r.top;
    item->destination.bottom = r.bottom;
    return item;
}

// Each bookmark becomes a child of the nearest preceding item one or more levels up; a bookmark
// at a lower level closes the deeper ones; an order of 0 stays at the current level. A bookmark
// deeper than the current level with no item yet at this level gets none, and a bookmark whose
// page does not exist makes no item, so the deeper ones after it have no parent either.
//
// The levels are walked with an explicit stack rather than by recursion, so that a long run of
// ever deeper levels cannot exhaust the thread's stack; the tree itself is kept to
// kMaxOutlineDepth levels.
void CPDFMetaConverter::AddBookmarks() {
    const std::vector<MetaBookmark>& bookmarks = reader_->GetBookmarks();
    struct Level {
        pdf::CPDFOutlineItem* parent; // none: the outline root, fixed at the first insertion
        int level;
        pdf::CPDFOutlineItem* last;
    };
    std::vector<Level> levels{{nullptr, 1, nullptr}};
    size_t index = 0;
    while (index < bookmarks.size() && !Stopped()) {
        Level& current = levels.back();
        const MetaBookmark& bookmark = bookmarks[index];
        const int order = bookmark.order;
        if (order == 0 || order == current.level ||
            (order > current.level && levels.size() >= kMaxOutlineDepth)) {
            std::unique_ptr<pdf::CPDFOutlineItem> item(CreateOutlineItem(bookmark));
            current.last = item.get();
            if (item) {
                if (!current.parent) current.parent = document_->GetOutlines();
                if (current.parent->InsertOutlineItem(item.get(), 0xFFFFFFFF))
                    item.release();
                else
                    current.last = nullptr;
            }
            ++index;
        } else if (order < current.level) {
            // Back to a lower level: the enclosing level examines this bookmark next; below the
            // top level the list ends.
            if (levels.size() == 1) return;
            levels.pop_back();
        } else if (current.last) {
            levels.push_back({current.last, order, nullptr});
        } else {
            ++index;
        }
    }
}

} // namespace corvane::conv
