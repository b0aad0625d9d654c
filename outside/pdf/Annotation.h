#pragma once
// Annotations placed on a page: the base with the fields every kind shares, links and notes.

#include <cstdint>
#include <string>

#include "outside/pdf/Destination.h"
#include "outside/pdf/Object.h"

namespace pdf {

class CPDFPageBase;
namespace detail {
class AppearanceCanvas;
class SaveContext;
}

// How a link looks while it is clicked.
enum PDFAnnotationHighlightMode {
    pdfHighlightNone = 0,    // /N
    pdfHighlightInvert = 1,  // /I
    pdfHighlightOutline = 2, // /O
    pdfHighlightPush = 3,    // /P
};

class CPDFAnnotation : public CPDFObject {
public:
    explicit CPDFAnnotation(const CRectF& rect) : rect_(rect) {}

    void set_Rect(const CRectF& rect) { rect_ = rect; }
    CRectF get_Rect() const { return rect_; }
    // Border width in points; drawn only while the annotation is visible.
    void set_Width(double width) { width_ = width; }
    double get_Width() const { return width_; }
    // 0: no border is drawn.
    void set_Visible(int visible) { visible_ = visible; }
    int get_Visible() const { return visible_; }
    // The icon name of a note; other kinds keep it as the annotation's name.
    void set_Name(const std::u16string& name) { name_ = name; }
    const std::u16string& get_Name() const { return name_; }
    void set_Author(const std::u16string& author) { author_ = author; }
    const std::u16string& get_Author() const { return author_; }
    void set_Contents(const std::u16string& contents) { contents_ = contents; }
    const std::u16string& get_Contents() const { return contents_; }
    // 0x00BBGGRR.
    void set_Color(uint32_t color) { color_ = color; }
    uint32_t get_Color() const { return color_; }
    void set_Modified(const SYSTEMTIME& time) { modified_ = time; hasModified_ = true; }

    CPDFPageBase* GetPage() const { return page_; }

    // Saving, in two passes: appearances are drawn first, then the dictionaries are written and
    // appended to the page's annotation array.
    virtual void DrawAppearance(detail::AppearanceCanvas& canvas);
    virtual void Write(detail::SaveContext& context, QPDFObjectHandle& annots) const = 0;

protected:
    // The dictionary entries every kind shares: /Type, /Subtype, /Rect, /F, /Border, /C, /T,
    // /Contents, /M, /P.
    QPDFObjectHandle CommonDictionary(detail::SaveContext& context, const char* subtype) const;
    bool HasModified() const { return hasModified_; }
    const SYSTEMTIME& Modified() const { return modified_; }

private:
    friend class CPDFPageBase;
    CPDFPageBase* page_ = nullptr;
    CRectF rect_;
    double width_ = 1.0;
    int visible_ = 1;
    std::u16string name_, author_, contents_;
    uint32_t color_ = 0;
    SYSTEMTIME modified_;
    bool hasModified_ = false;
};

// What a link does when clicked.
enum PDFActionKind {
    pdfActionGoTo = 0, // go to `destination` in this document
    pdfActionURI = 1,  // open `address`
};

class CPDFLinkAnnotation : public CPDFAnnotation {
public:
    explicit CPDFLinkAnnotation(const CRectF& rect) : CPDFAnnotation(rect) {}

    void set_HMode(int mode) { highlight_ = mode; }
    int get_HMode() const { return highlight_; }

    std::u16string address;
    int actionKind = pdfActionGoTo;
    // A destination without a page leads to the link's own page.
    CPDFDestination destination;

    void Write(detail::SaveContext& context, QPDFObjectHandle& annots) const override;

private:
    int highlight_ = pdfHighlightInvert;
};

// A note: an icon on the page whose text opens in a pop-up window. The name picks the icon:
// "Comment", "Help", "Note", "Key", "NewParagraph", "Paragraph", "Insert"; others show "Note".
class CPDFTextAnnotation : public CPDFAnnotation {
public:
    explicit CPDFTextAnnotation(const CRectF& rect) : CPDFAnnotation(rect) {}

    // The icon is drawn this size at the top-left corner of the rectangle.
    static constexpr double kIconSize = 20;

    void DrawAppearance(detail::AppearanceCanvas& canvas) override;
    void Write(detail::SaveContext& context, QPDFObjectHandle& annots) const override;

private:
    int appearance_ = -1;
};

} // namespace pdf
