#pragma once
// A page: its dictionary entries (the boxes), its annotations and its form-field widgets.

#include <memory>
#include <string>
#include <vector>

#include "outside/pdf/Annotation.h"
#include "outside/pdf/Control.h"
#include "outside/pdf/Records.h"

namespace pdf {

class CPDFPageBase : public CPDFDictionary {
public:
    // A box of the page ("MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox") with the
    // inheritance rules of PDF: a missing crop box is the media box, a missing bleed, trim or art
    // box is the crop box. Unknown names answer an empty rectangle.
    RectF GetPageBox(const std::string& name) const;

    // Entries the library writes itself (Type, Parent, Contents, Resources, Annots, Thumb) are
    // refused with std::invalid_argument.
    void Add(const std::string& key, CPDFObject* object) override;

    // Inserts after `after` (when it is on this page), otherwise at the end. The document takes
    // ownership of a plainly allocated annotation. Returns false when the annotation is null or
    // already on a page.
    bool InsertAnnotation(CPDFAnnotation* annotation, CPDFAnnotation* after = nullptr);
    const std::vector<CPDFAnnotation*>& Annotations() const { return annotations_; }

    // Makes a new control of `type` named `name` on this page, owned by the document. With a
    // `parent`, the new control is another widget of the parent's field (its name and kind).
    // Returns null for an unknown type.
    CPDFControl* InsertControl(const std::u16string& name, int type, CPDFControl* parent = nullptr);
    const std::vector<CPDFControl*>& Controls() const { return controls_; }

    CPDFDocument* GetDocument() const { return document_; }

    // The thumbnail asked for with CPDFDocument::SetThumbnails.
    CThumbnailInfo thumbnail;

protected:
    explicit CPDFPageBase(CPDFDocument* document) : CPDFDictionary(document) {}

private:
    std::vector<CPDFAnnotation*> annotations_;
    std::vector<CPDFControl*> controls_;
};

// A page whose content is a played metafile.
class CPDFPage : public CPDFPageBase {
public:
    CPDFPage(CPDFDocument* document, std::string sourcePath, const RectF& mediaBox);
    // The metafile the content was played from (read again to draw the thumbnail).
    const std::string& SourcePath() const { return sourcePath_; }
    // The part of the media box the metafile's frame was played into.
    const RectF& ContentBox() const { return contentBox_; }

private:
    friend class CPDFDocument;
    std::string sourcePath_;
    RectF contentBox_;
};

} // namespace pdf
