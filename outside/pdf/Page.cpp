/*
 * Page boxes are read from the page's own dictionary, with the PDF fallbacks. Add refuses entries
 * the library writes itself. Annotations and controls are linked to the page, and controls are
 * always made with document-bound allocation.
 */
#include "outside/pdf/Page.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "outside/pdf/Document.h"

namespace pdf {

RectF CPDFPageBase::GetPageBox(const std::string& name) const
{
    const std::string key = KeyName(name);
    // Only a CPDFRectangle counts; any other object under a box key is treated as missing.
    if (auto* box = dynamic_cast<const CPDFRectangle*>(Get(key)))
        return box->ToRectF();
    if (key == "CropBox")
        return GetPageBox("MediaBox");
    // Example: with only a MediaBox, ArtBox falls back to CropBox and then to MediaBox. The
    // recursion ends because MediaBox has no fallback.
    if (key == "BleedBox" || key == "TrimBox" || key == "ArtBox")
        return GetPageBox("CropBox");
    return RectF();
}

void CPDFPageBase::Add(const std::string& key, CPDFObject* object)
{
    static const std::array<const char*, 6> reserved = {"Type",      "Parent", "Contents",
                                                        "Resources", "Annots", "Thumb"};
    const std::string name = KeyName(key);
    // Checked after the slash is stripped, so "/Contents" is refused too.
    if (std::find(reserved.begin(), reserved.end(), name) != reserved.end())
        throw std::invalid_argument("the page entry /" + name + " is written by the library");
    CPDFDictionary::Add(name, object);
}

bool CPDFPageBase::InsertAnnotation(CPDFAnnotation* annotation, CPDFAnnotation* after)
{
    // A null annotation, or one already placed on any page, is refused before ownership changes.
    if (!annotation || annotation->page_)
        return false;
    document_->Adopt(annotation);
    annotation->page_ = this;
    auto at = std::find(annotations_.begin(), annotations_.end(), after);
    // When `after` is null or not on this page, find returns end and the annotation is appended.
    annotations_.insert(at == annotations_.end() ? at : at + 1, annotation);
    return true;
}

CPDFControl* CPDFPageBase::InsertControl(const std::u16string& name, int type, CPDFControl* parent)
{
    std::u16string fieldName = name;
    if (parent) {
        // With a parent, both the name and the type arguments are ignored and the parent's are
        // used.
        fieldName = parent->GetName();
        type = parent->GetType();
    }
    CPDFControl* control = nullptr;
    switch (type) {
    case pdfPushButton: control = new (document_, nullptr) CPDFPushButton(fieldName); break;
    case pdfCheckBox:
    case pdfRadioButton:
        // Check boxes and radio buttons share one class; the kind is passed on.
        control = new (document_, nullptr)
            CPDFToggleButton(static_cast<PDFControlType>(type), fieldName);
        break;
    case pdfEditBox: control = new (document_, nullptr) CPDFEditBox(fieldName); break;
    case pdfListBox: control = new (document_, nullptr) CPDFChoice(fieldName); break;
    case pdfComboBox: control = new (document_, nullptr) CPDFComboBox(fieldName); break;
    // An unknown type returns before anything is allocated.
    default: return nullptr;
    }
    control->page_ = this;
    controls_.push_back(control);
    return control;
}

CPDFPage::CPDFPage(CPDFDocument* document, std::string sourcePath, const RectF& mediaBox)
    : CPDFPageBase(document), sourcePath_(std::move(sourcePath))
{
    // Goes through the page's Add, where MediaBox is not reserved. The rectangle is document-bound
    // already, so Adopt leaves it alone.
    Add("MediaBox", new (document, nullptr) CPDFRectangle(mediaBox));
}

} // namespace pdf
