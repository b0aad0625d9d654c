/*
 * Draws a watermark annotation's text or picture onto the shared appearance canvas and writes the
 * result into the saved PDF as the annotation's normal appearance. Placeholders in the text are
 * replaced from the document's watermark info. A relative picture path is resolved against the
 * document's stamps storage. The content size, the rotation and the position's transform are
 * combined into a 2×2 map, and the map's axis-aligned bounds give the appearance's size.
 * DrawAppearance must run before Write, because it sets appearanceId_ and writtenRect_, and Write
 * skips the annotation when the canvas has no form for that id.
 */
#include "outside/pdf/Watermark.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "outside/pdf/Document.h"
#include "outside/pdf/detail/AppearanceCanvas.h"
#include "outside/pdf/detail/Picture.h"
#include "outside/pdf/detail/SaveContext.h"
#include "outside/pdf/detail/Strings.h"
#include "outside/pdf/detail/TextDraw.h"

namespace pdf {

namespace {

// Pictures are laid out at the screen resolution the system assumes.
constexpr double kPictureDpi = 96;

// Bit values of the PDF annotation /F flags; Write combines them into one integer.
constexpr int kFlagPrint = 4, kFlagNoView = 32, kFlagReadOnly = 64, kFlagLocked = 128;

void replaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to)
{
    // An empty `from` is found at every position, and with an empty `to` the loop would never
    // advance.
    if (from.empty())
        return;
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // matched again. Replacing u"a" by u"aa" in u"a" gives u"aa" and stops.
    for (size_t at = text.find(from); at != std::u16string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::u16string formatted(const char* format, const std::tm& time)
{
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &time);
    // Each byte is widened to one char16_t, which holds for the ASCII digits and separators these
    // formats produce.
    return std::u16string(buffer, buffer + std::strlen(buffer));
}

std::tm localNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared static one.
    localtime_r(&now, &local);
    return local;
}

// The watermark text with the document's placeholders replaced.
std::u16string substituted(const std::u16string& text, const CPDFDocument* document,
                           const std::tm& time)
{
    // Without a document, or with substitution turned off, the text is returned unchanged.
    if (!document || !document->GetWatermarkInfo()->substitute)
        return text;
    const CPDFWatermarkInfo& info = *document->GetWatermarkInfo();
    std::u16string out = text;
    replaceAll(out, info.titlePlaceholder, info.title);
    replaceAll(out, info.userPlaceholder, info.author);
    replaceAll(out, info.datePlaceholder, formatted("%Y-%m-%d", time));
    replaceAll(out, info.timePlaceholder, formatted("%H:%M", time));
    // The page count becomes ASCII digits, which are widened byte by byte; 12 pages give u"12".
    const std::string pages = std::to_string(document->GetPageCount());
    replaceAll(out, info.pagesPlaceholder, std::u16string(pages.begin(), pages.end()));
    return out;
}

} // namespace

CPDFWatermarkAnnotation::CPDFWatermarkAnnotation(const CRectF& rect, int kind)
    : CPDFAnnotation(rect)
{
    // Any kind other than the picture value becomes text, so the appearance starts with one of the
    // two enum values.
    appearance.kind = kind == pdfWatermarkPicture ? pdfWatermarkPicture : pdfWatermarkText;
}

void CPDFWatermarkAnnotation::SetPosition(const CPDFWatermarkPosition& position)
{
    useRect_ = position.useRect;
    // The matrix is copied, so the caller's pointer need not outlive the call. A null pointer
    // gives the default Matrix.
    transform_ = position.transform ? *position.transform : Matrix();
    x_ = position.x;
    y_ = position.y;
}

const CPDFDocument* CPDFWatermarkAnnotation::Document() const
{
    // The owner takes precedence; otherwise the page's document is used, and with neither the
    // result is null.
    if (GetOwner())
        return GetOwner();
    return GetPage() ? GetPage()->GetDocument() : nullptr;
}

std::string CPDFWatermarkAnnotation::PicturePath() const
{
    std::filesystem::path path(detail::utf8(appearance.picturePath));
    const CPDFDocument* document = Document();
    // Only relative paths are prefixed, and only when a document exists and its stamps storage is
    // non-empty. Otherwise the path is used as given.
    if (path.is_relative() && document && !document->GetStorage(pdfStorageStamps).empty())
        path = std::filesystem::path(detail::utf8(document->GetStorage(pdfStorageStamps))) / path;
    return path.string();
}

namespace {

detail::FontSpec fontOf(const CPDFWatermarkAppearance& a)
{
    detail::FontSpec font;
    font.family = a.faceName.empty() ? "Arial" : detail::utf8(a.faceName);
    font.bold = a.bold;
    font.italic = a.italic;
    // A size of zero or below falls back to 10 points.
    font.size = a.fontSize > 0 ? a.fontSize : 10;
    return font;
}

// The unturned content size in points; 0 × 0 when there is nothing to show.
void contentSize(const CPDFWatermarkAppearance& a, const std::u16string& text,
                 const std::string& picturePath, double& width, double& height)
{
    width = height = 0;
    if (a.kind == pdfWatermarkText) {
        if (text.empty())
            return;
        const detail::TextBox box = detail::measure(fontOf(a), detail::splitLines(detail::utf8(text)));
        width = box.width;
        height = box.height;
        return;
    }
    // The picture is loaded only to read its pixel size and is freed at once. A file that cannot
    // be loaded leaves 0 × 0.
    if (cairo_surface_t* picture = detail::loadPicture(picturePath)) {
        // Pixels are taken at 96 dpi and turned into points; 960 px gives 960 × 72 / 96 = 720 pt.
        width = cairo_image_surface_get_width(picture) * 72 / kPictureDpi;
        height = cairo_image_surface_get_height(picture) * 72 / kPictureDpi;
        cairo_surface_destroy(picture);
    }
}

// The page-space linear map of the appearance: rotation, then the position's transformation.
void linearMap(double rotation, const Matrix& t, double m[4])
{
    // m[0], m[1] are the page-space image of the content's x axis, and m[2], m[3] that of its y
    // axis. At 90° with an identity transform, (1,0) maps to (0,1) and (0,1) maps to (−1,0), a
    // counter-clockwise turn.
    const double radians = rotation * M_PI / 180;
    const double c = std::cos(radians), s = std::sin(radians);
    // Rotation [c -s; s c] followed by [m11 m21; m12 m22].
    m[0] = t.m11 * c + t.m21 * s;
    m[1] = t.m12 * c + t.m22 * s;
    m[2] = -t.m11 * s + t.m21 * c;
    m[3] = -t.m12 * s + t.m22 * c;
}

void boundsOf(double width, double height, const double m[4], double& bw, double& bh)
{
    // The axis-aligned box of the mapped content. A 100 × 20 content gives 20 × 100 at 90°, and
    // about 84.9 × 84.9 at 45°.
    bw = std::abs(m[0] * width) + std::abs(m[2] * height);
    bh = std::abs(m[1] * width) + std::abs(m[3] * height);
}

} // namespace

void CPDFWatermarkAnnotation::MeasureAppearance(const std::u16string& text, double& width,
                                                double& height) const
{
    double w, h, m[4];
    // The text is measured as passed in; callers that want placeholders filled pass
    // ResolvedText().
    contentSize(appearance, text, PicturePath(), w, h);
    linearMap(appearance.rotation, transform_, m);
    boundsOf(w, h, m, width, height);
}

std::u16string CPDFWatermarkAnnotation::ResolvedText() const
{
    return substituted(appearance.text, Document(), localNow());
}

void CPDFWatermarkAnnotation::ApplyAppearanceInfo(int fit)
{
    // With fit 0 the rectangle stays as set, and DrawAppearance keeps it unless the position says
    // otherwise.
    if (!fit) {
        sizedToAppearance_ = false;
        return;
    }
    double width, height;
    MeasureAppearance(ResolvedText(), width, height);
    CRectF r = get_Rect();
    // The rectangle's corners may come in either order, so the lower-left corner is taken with
    // min. The new rectangle grows right and up from it by the measured size.
    const double left = std::min(r.left, r.right), bottom = std::min(r.top, r.bottom);
    set_Rect(CRectF(left, left + width, bottom + height, bottom));
    sizedToAppearance_ = true;
}

void CPDFWatermarkAnnotation::DrawAppearance(detail::AppearanceCanvas& canvas)
{
    // The id is cleared first, so an early return leaves no id from an earlier save and Write
    // skips the annotation.
    appearanceId_ = -1;
    // The canvas's document and save time are used, so all appearances of one save show the same
    // date and time.
    const std::u16string text = substituted(appearance.text, &canvas.document(), canvas.saveTime());
    double contentWidth, contentHeight, m[4], width, height;
    const std::string picturePath = PicturePath();
    contentSize(appearance, text, picturePath, contentWidth, contentHeight);
    linearMap(appearance.rotation, transform_, m);
    boundsOf(contentWidth, contentHeight, m, width, height);
    // With nothing to show, no canvas page is added.
    if (width <= 0 || height <= 0)
        return;

    CRectF r = get_Rect();
    const double left = std::min(r.left, r.right), bottom = std::min(r.top, r.bottom);
    // Without useRect, the rectangle is put at (x_, y_) with the drawn size. With useRect and
    // fitting, it keeps its lower-left corner and takes the drawn size. Otherwise the rectangle
    // set by the caller is written unchanged.
    if (!useRect_)
        writtenRect_ = CRectF(x_, x_ + width, y_ + height, y_);
    else if (sizedToAppearance_)
        writtenRect_ = CRectF(left, left + width, bottom + height, bottom);
    else
        writtenRect_ = r;

    // contentSize freed its own copy, so the picture is loaded again for painting.
    cairo_surface_t* picture =
        appearance.kind == pdfWatermarkPicture ? detail::loadPicture(picturePath) : nullptr;
    const CPDFWatermarkAppearance& a = appearance;
    // The canvas calls the lambda before add returns, so the by-reference captures of these locals
    // and of `picture` are still valid.
    appearanceId_ = canvas.add(width, height, [&](cairo_t* cr) {
        // Everything is drawn into a group first, so the transparency below applies once to the
        // whole content. Overlapping glyphs therefore do not darken.
        cairo_push_group(cr);
        // The map is applied about the page's centre, and the content is then shifted so that its
        // own centre sits there. This makes the rotation turn about the appearance's centre.
        cairo_translate(cr, width / 2, height / 2);
        // Page space has y upwards, cairo y downwards: conjugate the map with the flip.
        cairo_matrix_t map;
        // cairo_matrix_init takes (xx, yx, xy, yy). Flipping y before and after the page-space map
        // [m0 m2; m1 m3] gives [m0 −m2; −m1 m3], which is passed here.
        cairo_matrix_init(&map, m[0], -m[1], -m[2], m[3], 0, 0);
        cairo_transform(cr, &map);
        cairo_translate(cr, -contentWidth / 2, -contentHeight / 2);
        if (picture) {
            // This scales pixels to content points; a 960 px picture laid out at 720 pt is scaled
            // by 0.75.
            cairo_scale(cr, contentWidth / cairo_image_surface_get_width(picture),
                        contentHeight / cairo_image_surface_get_height(picture));
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
        } else {
            double red, green, blue;
            detail::colorComponents(a.color, red, green, blue);
            cairo_set_source_rgb(cr, red, green, blue);
            detail::setFont(cr, fontOf(a));
            // The lines are centred across contentWidth, starting from the content's top-left
            // corner.
            detail::showLines(cr, detail::splitLines(detail::utf8(text)), 0, 0, contentWidth,
                              detail::Align::Center);
        }
        cairo_pop_group_to_source(cr);
        // Transparency is clamped to 0…1 and turned into alpha: 0.25 gives 0.75, and 1.5 gives 0.
        cairo_paint_with_alpha(cr, 1 - std::clamp(a.transparency, 0.0, 1.0));
    });
    if (picture)
        cairo_surface_destroy(picture);
}

void CPDFWatermarkAnnotation::Write(detail::SaveContext& context, QPDFObjectHandle& annots) const
{
    QPDFObjectHandle form = context.appearance(appearanceId_);
    if (form.isNull())
        return; // nothing to show (no text, or a picture that cannot be read)
    QPDFObjectHandle dict = CommonDictionary(context, "/Watermark");
    const CRectF& r = writtenRect_;
    dict.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                 std::min(r.left, r.right), std::min(r.top, r.bottom),
                                 std::max(r.left, r.right), std::max(r.top, r.bottom))));
    const bool printOnly = context.document.GetWatermarkInfo()->printOnly;
    // The watermark is always printable, read-only and locked. printOnly adds NoView, so it shows
    // only when printed.
    dict.replaceKey("/F", QPDFObjectHandle::newInteger(kFlagPrint | kFlagReadOnly | kFlagLocked |
                                                       (printOnly ? kFlagNoView : 0)));
    // The colour is removed and the border width set to 0, so viewers draw no frame around the
    // watermark.
    dict.removeKey("/C");
    dict.replaceKey("/Border", QPDFObjectHandle::parse("[0 0 0]"));
    QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
    ap.replaceKey("/N", form);
    dict.replaceKey("/AP", ap);
    // The FixedPrint dictionary has an identity matrix and zero offsets, so the printed position
    // matches the /Rect.
    dict.replaceKey("/FixedPrint",
                    QPDFObjectHandle::parse("<< /Type /FixedPrint /Matrix [1 0 0 1 0 0] /H 0 /V 0 >>"));
    // The dictionary is made indirect before it is appended to the page's /Annots array.
    annots.appendItem(context.pdf.makeIndirectObject(dict));
}

} // namespace pdf
