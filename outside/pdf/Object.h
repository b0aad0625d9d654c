#pragma once
// The root of every object a caller may hand to a document, and the few plain PDF values a caller
// can put into a page dictionary.
//
// Ownership: an object made with `new (document, nullptr) T(...)` belongs to that document from the
// start and is destroyed with it. An object made with a plain `new` belongs to its maker until it is
// handed to the document (inserted into a page, an outline or a page dictionary); from then on the
// document owns it. Objects on the stack must never be handed over.

#include <cstddef>
#include <map>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "outside/pdf/Geometry.h"

namespace pdf {

class CPDFDocument;

class CPDFObject {
public:
    virtual ~CPDFObject();
    CPDFObject(const CPDFObject&) = delete;
    CPDFObject& operator=(const CPDFObject&) = delete;

    // Allocation owned by the maker until handed over.
    static void* operator new(std::size_t size);
    // Allocation owned by `document`; `reserved` must be null.
    static void* operator new(std::size_t size, CPDFDocument* document, void* reserved);
    static void operator delete(void* block);
    // Called only when a constructor throws after the document-bound allocation.
    static void operator delete(void* block, CPDFDocument* document, void* reserved);

    // The document that owns this object, or null while its maker owns it.
    CPDFDocument* GetOwner() const { return owner_; }

    // The PDF value this object stands for; null for objects that are no plain value
    // (annotations, controls, outline items), which a page dictionary then leaves out.
    virtual QPDFObjectHandle ToObjectHandle() const;

protected:
    CPDFObject();

private:
    friend class CPDFDocument;
    CPDFDocument* owner_ = nullptr;
};

// A rectangle as PDF writes it: lower-left x, lower-left y, upper-right x, upper-right y.
class CPDFRectangle : public CPDFObject {
public:
    CPDFRectangle(double llx, double lly, double urx, double ury);
    explicit CPDFRectangle(const RectF& rect);

    // Normalised: X, Y the lower-left corner, Width and Height not negative.
    RectF ToRectF() const;
    QPDFObjectHandle ToObjectHandle() const override;

    double llx, lly, urx, ury;
};

class CPDFNumber : public CPDFObject {
public:
    explicit CPDFNumber(double value) : value(value) {}
    QPDFObjectHandle ToObjectHandle() const override;
    double value;
};

// A name such as "Portrait"; written with the leading slash added.
class CPDFName : public CPDFObject {
public:
    explicit CPDFName(std::string name) : name(std::move(name)) {}
    QPDFObjectHandle ToObjectHandle() const override;
    std::string name;
};

// A dictionary whose values belong to the document. Keys are PDF names given with or without the
// leading slash ("CropBox" and "/CropBox" are the same key).
class CPDFDictionary : public CPDFObject {
public:
    // Puts `object` under `key`, replacing an earlier entry; the document takes ownership of a
    // plainly allocated object. A null object removes the entry.
    virtual void Add(const std::string& key, CPDFObject* object);
    CPDFObject* Get(const std::string& key) const;
    const std::map<std::string, CPDFObject*>& Entries() const { return entries_; }

    explicit CPDFDictionary(CPDFDocument* document) : document_(document) {}

    QPDFObjectHandle ToObjectHandle() const override;

protected:
    static std::string KeyName(const std::string& key);
    CPDFDocument* document_;

private:
    std::map<std::string, CPDFObject*> entries_;
};

} // namespace pdf
