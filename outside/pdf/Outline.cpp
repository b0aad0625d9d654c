/*
 * Outline items form a tree through parent_ and children_. Insertion hands ownership to the
 * document and then links the item in both directions.
 */
#include "outside/pdf/Outline.h"

#include "outside/pdf/Document.h"

namespace pdf {

CPDFOutlineItem::CPDFOutlineItem(CPDFDocument* document, const std::u16string& title)
    : title(title), document_(document)
{}

bool CPDFOutlineItem::InsertOutlineItem(CPDFOutlineItem* item, uint32_t position)
{
    if (!item || item->parent_ || item == document_->GetOutlines())
        return false;
    // Walks from this item up to the root. Finding `item` means it is this item or an ancestor,
    // and inserting it would make a cycle.
    for (const CPDFOutlineItem* up = this; up; up = up->parent_)
        if (up == item)
            return false;
    // Adopt may throw for an item of another document, before any link is made.
    document_->Adopt(item);
    item->parent_ = this;
    // Any position past the end, 0xFFFFFFFF included, appends.
    if (position >= children_.size())
        children_.push_back(item);
    else
        children_.insert(children_.begin() + position, item);
    return true;
}

} // namespace pdf
