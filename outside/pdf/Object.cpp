/*
 * Document-bound allocation and the plain PDF values. The placement new records the fresh block
 * and its document in a thread-local slot. The CPDFObject base constructor, which runs before any
 * derived constructor body, finds its own address there and registers itself, so the object is
 * owned from the start. If a constructor throws, the matching placement delete either clears an
 * unclaimed slot or unregisters the object before the memory is freed. Values convert to qpdf
 * handles, and a dictionary skips entries whose handle is null.
 */
#include "outside/pdf/Object.h"

#include <algorithm>
#include <new>

#include "outside/pdf/Document.h"

namespace pdf {

namespace {

// The block handed out by the document-bound allocation whose constructor has not run yet. The
// CPDFObject constructor, which runs first for every object, claims it for its document.
struct PendingBlock {
    void* block = nullptr;
    CPDFDocument* document = nullptr;
};
// Per thread, so allocations on different threads do not overwrite each other's slot. It holds one
// block, meant only for the gap between an allocation and that object's base constructor.
thread_local PendingBlock pending;

} // namespace

void* CPDFObject::operator new(std::size_t size)
{
    // The slot is left alone, so the object starts with a null owner.
    return ::operator new(size);
}

void* CPDFObject::operator new(std::size_t size, CPDFDocument* document, void*)
{
    void* block = ::operator new(size);
    // Overwrites any earlier block that was never claimed.
    pending = {block, document};
    return block;
}

void CPDFObject::operator delete(void* block)
{
    ::operator delete(block);
}

void CPDFObject::operator delete(void* block, CPDFDocument* document, void*)
{
    // The constructor threw: the document must forget the object before its memory goes.
    if (pending.block == block)
        pending = {};
    else if (document)
        document->Unregister(static_cast<CPDFObject*>(block));
    ::operator delete(block);
}

CPDFObject::CPDFObject()
{
    // Only the object built in the block just handed out claims it; a plainly allocated object
    // finds no match and stays unowned.
    if (pending.block == this && pending.document) {
        CPDFDocument* document = pending.document;
        // The slot is emptied before Register, so it is free again for allocations made later in
        // the derived constructors.
        pending = {};
        document->Register(this);
    }
}

CPDFObject::~CPDFObject() = default;

QPDFObjectHandle CPDFObject::ToObjectHandle() const
{
    return QPDFObjectHandle::newNull();
}

CPDFRectangle::CPDFRectangle(double llx, double lly, double urx, double ury)
    : llx(llx), lly(lly), urx(urx), ury(ury)
{}

CPDFRectangle::CPDFRectangle(const RectF& rect)
    : llx(rect.X), lly(rect.Y), urx(rect.X + rect.Width), ury(rect.Y + rect.Height)
{}

RectF CPDFRectangle::ToRectF() const
{
    // Example: llx 10, urx 4 give X 4, Width 6.
    const double x = std::min(llx, urx), y = std::min(lly, ury);
    return RectF(x, y, std::max(llx, urx) - x, std::max(lly, ury) - y);
}

QPDFObjectHandle CPDFRectangle::ToObjectHandle() const
{
    const RectF r = ToRectF();
    return QPDFObjectHandle::newArray(
        QPDFObjectHandle::Rectangle(r.X, r.Y, r.X + r.Width, r.Y + r.Height));
}

QPDFObjectHandle CPDFNumber::ToObjectHandle() const
{
    // Integral values are written as integers (3.0 as 3); others as reals with four decimal places
    // (2.5).
    if (value == static_cast<double>(static_cast<long long>(value)))
        return QPDFObjectHandle::newInteger(static_cast<long long>(value));
    return QPDFObjectHandle::newReal(value, 4);
}

QPDFObjectHandle CPDFName::ToObjectHandle() const
{
    // The slash is added only when it is missing.
    return QPDFObjectHandle::newName(name.starts_with('/') ? name : "/" + name);
}

std::string CPDFDictionary::KeyName(const std::string& key)
{
    // Strips one leading slash so both spellings reach the same map key.
    return key.starts_with('/') ? key.substr(1) : key;
}

void CPDFDictionary::Add(const std::string& key, CPDFObject* object)
{
    const std::string name = KeyName(key);
    if (!object) {
        entries_.erase(name);
        return;
    }
    // Adopt throws for an object of another document before the entry changes. A replaced object
    // is only dropped from the map, not destroyed.
    if (document_)
        document_->Adopt(object);
    entries_[name] = object;
}

CPDFObject* CPDFDictionary::Get(const std::string& key) const
{
    auto it = entries_.find(KeyName(key));
    return it == entries_.end() ? nullptr : it->second;
}

QPDFObjectHandle CPDFDictionary::ToObjectHandle() const
{
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    for (const auto& [key, object] : entries_) {
        QPDFObjectHandle value = object->ToObjectHandle();
        // Leaves out annotations, controls and other objects whose handle is null.
        if (!value.isNull())
            dict.replaceKey("/" + key, value);
    }
    return dict;
}

} // namespace pdf
