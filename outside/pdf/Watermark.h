#pragma once
// A watermark: text or a picture stamped on a page, turned and see-through as asked, drawn by the
// library so that every viewer shows and prints it.

#include <string>

#include "outside/pdf/Annotation.h"

namespace pdf {

struct CPDFWatermarkInfo;

enum PDFWatermarkKind {
    pdfWatermarkPicture = 0,
    pdfWatermarkText = 1,
};

// What the watermark shows. Written directly by the caller.
struct CPDFWatermarkAppearance {
    int kind = pdfWatermarkText;
    double rotation = 0;       // degrees, counter-clockwise, about the appearance's centre
    double transparency = 0;   // 0 opaque … 1 invisible
    uint32_t color = 0;        // text colour, 0x00BBGGRR
    std::u16string text;       // may hold the placeholders of CPDFWatermarkInfo; "\n" breaks lines
    double fontSize = 10;      // points
    std::u16string faceName;   // empty: "Arial"
    bool bold = false;
    bool italic = false;
    // PNG, JPEG or BMP file; a relative path is looked up in the stamps storage.
    std::u16string picturePath;
};

// How the appearance is placed in the annotation's rectangle.
struct CPDFWatermarkPosition {
    // 1: the rectangle places the appearance (set_Rect); 0: the appearance's lower-left corner is
    // put at (x, y) on the page, keeping its size.
    int useRect = 1;
    // Applied to the appearance inside its rectangle; copied, the caller keeps ownership.
    const Matrix* transform = nullptr;
    double x = 0, y = 0;
};

class CPDFWatermarkAnnotation : public CPDFAnnotation {
public:
    // `kind` is the appearance's initial kind (PDFWatermarkKind).
    CPDFWatermarkAnnotation(const CRectF& rect, int kind);

    void SetPosition(const CPDFWatermarkPosition& position);
    // Sizes the rectangle to the appearance, keeping its lower-left corner. `fit` 0 leaves the
    // rectangle and scales the appearance into it instead.
    void ApplyAppearanceInfo(int fit);

    CPDFWatermarkAppearance appearance;

    // The appearance's size in points after rotation (0 × 0 when there is nothing to show, for
    // example a picture that cannot be read), for the given text.
    void MeasureAppearance(const std::u16string& text, double& width, double& height) const;

    void DrawAppearance(detail::AppearanceCanvas& canvas) override;
    void Write(detail::SaveContext& context, QPDFObjectHandle& annots) const override;

private:
    // The document whose placeholders and storage apply: the owner, or the page's document.
    const CPDFDocument* Document() const;
    std::u16string ResolvedText() const;
    std::string PicturePath() const;

    int useRect_ = 1;
    Matrix transform_;
    double x_ = 0, y_ = 0;
    bool sizedToAppearance_ = false;
    int appearanceId_ = -1;
    CRectF writtenRect_;
};

} // namespace pdf
