// Watermarks: the placeholder texts for the whole document and, when the profile enables them,
// one watermark annotation on each page the profile selects.

#include "corvane-conv/PDFMetaConverter.h"
#include "shared/xml/XmlNode.h"

#include <climits>
#include <cmath>

namespace corvane::conv {

namespace {

// The screen resolution font sizes are rounded to.
constexpr int kScreenDpi = 96;

// a × b / c rounded half away from zero; -1 when the result does not fit an int.
int mulDiv(int a, int b, int c) {
    const double exact = static_cast<double>(a) * b / c;
    const double rounded = std::round(exact);
    if (rounded > INT_MAX || rounded < INT_MIN) return -1;
    return static_cast<int>(rounded);
}

std::vector<int> selectedPages(int applyType, int pageCount) {
    std::vector<int> pages;
    switch (applyType) {
    case 0:
        for (int i = 0; i < pageCount; ++i)
            pages.push_back(i);
        break;
    case 1:
        for (int i = 0; i < pageCount; i += 2)
            pages.push_back(i);
        break;
    case 2:
        for (int i = 1; i < pageCount; i += 2)
            pages.push_back(i);
        break;
    case 3:
        if (pageCount > 0) pages.push_back(0);
        break;
    case 4:
        if (pageCount > 0) pages.push_back(pageCount - 1);
        break;
    default:
        break;
    }
    return pages;
}

} // namespace

void CPDFMetaConverter::AddWatermarks() {
    CProfileView& profile = reader_->GetProfile();
    pdf::CPDFWatermarkInfo& info = *document_->GetWatermarkInfo();
    info.printOnly = 0;
    info.timePlaceholder = profile.GetEscaped("Watermark\\WMPlaceHolders\\WMTime\\Caption");
    info.datePlaceholder = profile.GetEscaped("Watermark\\WMPlaceHolders\\WMDate\\Caption");
    info.pagesPlaceholder = profile.GetEscaped("Watermark\\WMPlaceHolders\\WMPages\\Caption");
    info.userPlaceholder = profile.GetEscaped("Watermark\\WMPlaceHolders\\WMUser\\Caption");
    info.titlePlaceholder = profile.GetEscaped("Watermark\\WMPlaceHolders\\WMTitle\\Caption");
    info.author = document_->GetDocInfo()->author;
    info.title = document_->GetDocInfo()->title;
    info.substitute = 1;
    if (profile.GetInt("WatermarksEnabled") == 0) return;

    const int pageCount = document_->GetPageCount();
    for (int index : selectedPages(profile.GetInt("Watermark\\ApplyType"), pageCount))
        if (pdf::CPDFPage* page = document_->GetPage(index)) AddWatermark(*page);
}

void CPDFMetaConverter::AddWatermark(pdf::CPDFPage& page) {
    CProfileView& profile = reader_->GetProfile();
    auto* watermark =
        new (document_, nullptr) pdf::CPDFWatermarkAnnotation(pdf::CRectF(0, 0, 0, 0), 1);
    pdf::CPDFWatermarkAppearance& look = watermark->appearance;

    const int type = profile.GetInt("Watermark\\Type");
    if (type == 0)
        look.kind = pdf::pdfWatermarkText;
    else if (type == 1)
        look.kind = pdf::pdfWatermarkPicture;

    const pdf::Matrix identity;
    pdf::CPDFWatermarkPosition position;
    position.useRect = 1;
    position.transform = &identity;
    watermark->SetPosition(position);

    look.rotation = profile.GetReal("Watermark\\Rotation");
    look.transparency = profile.GetReal("Watermark\\Transparency") * 0.01;
    look.text = profile.GetEscaped("Watermark\\Text");
    look.picturePath = profile.GetEscaped("Watermark\\PictPath");

    XmlNode& font = profile.GetElement("Watermark\\Font");
    int size = font.GetAttributeInt("Size", 10);
    if (size == 0) size = 10;
    const int weight = font.GetAttributeInt("Weight", 0);
    const bool italic = (font.GetAttributeInt("Flags", 0) & 1) != 0;
    std::u16string face = profile.GetEscaped("Watermark\\Font\\Name");
    if (face.empty()) face = u"Arial";
    face.resize(std::min<size_t>(face.size(), 31));
    look.color = profile.GetColor("Watermark\\Font\\Color");
    look.faceName = face;
    look.bold = weight > 699;
    look.italic = italic;

    // The size goes through a logical font at the screen's resolution, as the dialogs that chose it
    // measured it: whole pixels, so 10 points come back as 9.75. A weight of exactly 700 is not
    // bold after the round trip.
    const int height = -mulDiv(size, kScreenDpi, 72);
    look.bold = weight > 700;
    look.italic = italic;
    look.faceName = face;
    look.fontSize = static_cast<double>(height) / kScreenDpi * -72.0;

    watermark->ApplyAppearanceInfo(1);
    pdf::CRectF r = watermark->get_Rect();
    const pdf::RectF box = page.GetPageBox("CropBox");
    const double x = profile.GetReal("Watermark\\HorAlignment") * 0.01 * box.Width + box.X;
    const double y = profile.GetReal("Watermark\\VertAlignment") * 0.01 * box.Height + box.Y;
    r.right += x - r.left;
    r.top += y - r.bottom;
    r.left = x;
    r.bottom = y;
    watermark->set_Rect(r);
    page.InsertAnnotation(watermark, nullptr);
}

} // namespace corvane::conv
