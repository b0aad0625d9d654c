#pragma once
// The document outline (bookmarks): a tree of titled items, each leading to a place.

#include <cstdint>
#include <string>
#include <vector>

#include "outside/pdf/Annotation.h"

namespace pdf {

class CPDFOutlineItem : public CPDFObject {
public:
    CPDFOutlineItem(CPDFDocument* document, const std::u16string& title);

    // Inserts `item` as a child at `position`; 0xFFFFFFFF (or any position past the end) appends.
    // The document takes ownership of a plainly allocated item. An item already in the tree, or
    // this item itself or one of its ancestors, is refused (returns false).
    bool InsertOutlineItem(CPDFOutlineItem* item, uint32_t position);

    const std::vector<CPDFOutlineItem*>& Children() const { return children_; }
    CPDFOutlineItem* Parent() const { return parent_; }

    uint8_t expanded = 0; // non-zero: the item's children are shown when the file opens
    int actionKind = pdfActionGoTo;
    std::u16string title;
    std::u16string address; // pdfActionURI; an empty address falls back to the destination
    CPDFDestination destination;

private:
    CPDFDocument* document_;
    CPDFOutlineItem* parent_ = nullptr;
    std::vector<CPDFOutlineItem*> children_;
};

} // namespace pdf
