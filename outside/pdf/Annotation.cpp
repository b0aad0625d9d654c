/*
 * Turns annotation objects into PDF annotation dictionaries through qpdf object handles, and draws
 * note icons with cairo. Saving needs DrawAppearance to run before Write. DrawAppearance draws
 * each note's icon, either a stored picture or a vector shape, onto the canvas and keeps the
 * returned id in appearance_. Write then asks the save context for the matching form.
 * CommonDictionary fills in the entries shared by every kind. Link and text annotations add their
 * own entries, and a note also writes a linked pop-up annotation. Write appends each finished
 * object to the page's annots array.
 */
#include "outside/pdf/Annotation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "outside/pdf/Document.h"
#include "outside/pdf/detail/AppearanceCanvas.h"
#include "outside/pdf/detail/Picture.h"
#include "outside/pdf/detail/SaveContext.h"
#include "outside/pdf/detail/Strings.h"
#include "outside/pdf/detail/TextDraw.h"

namespace pdf {

namespace {

// Annotation flags (/F).
constexpr int kFlagPrint = 4, kFlagNoZoom = 8, kFlagNoRotate = 16;

// Swaps edges as needed so the array always lists the lower-left corner first: (10, 50, 0, 20)
// becomes [0 20 10 50].
QPDFObjectHandle rectangle(double l, double b, double r, double t)
{
    return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
        std::min(l, r), std::min(b, t), std::max(l, r), std::max(b, t)));
}

// Writes the value with two decimal places and trailing zeros trimmed.
QPDFObjectHandle real(double v)
{
    return QPDFObjectHandle::newReal(v, 2, true);
}

} // namespace

// By default nothing is drawn, so links get no appearance stream.
void CPDFAnnotation::DrawAppearance(detail::AppearanceCanvas&) {}

QPDFObjectHandle CPDFAnnotation::CommonDictionary(detail::SaveContext& context,
                                                  const char* subtype) const
{
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName(subtype));
    dict.replaceKey("/Rect", rectangle(rect_.left, rect_.bottom, rect_.right, rect_.top));
    // /P is written only when the context has an object for the page; an annotation with no page
    // leaves it out.
    QPDFObjectHandle page = context.pageObject(page_);
    if (!page.isNull())
        dict.replaceKey("/P", page);
    // Only the print flag is set here; notes replace /F with their own flags.
    dict.replaceKey("/F", QPDFObjectHandle::newInteger(kFlagPrint));
    QPDFObjectHandle border = QPDFObjectHandle::newArray();
    border.appendItem(QPDFObjectHandle::newInteger(0));
    border.appendItem(QPDFObjectHandle::newInteger(0));
    // /Border is [0 0 width] with zero corner radii. A hidden annotation gets width 0, and a
    // negative width is raised to 0.
    border.appendItem(visible_ ? real(std::max(width_, 0.0)) : QPDFObjectHandle::newInteger(0));
    dict.replaceKey("/Border", border);
    dict.replaceKey("/C", detail::colorArray(color_));
    // Empty author and contents leave their keys out rather than writing empty strings.
    if (!author_.empty())
        dict.replaceKey("/T", detail::textString(author_));
    if (!contents_.empty())
        dict.replaceKey("/Contents", detail::textString(contents_));
    // /M is written only after set_Modified has been called.
    if (hasModified_)
        dict.replaceKey("/M", QPDFObjectHandle::newString(detail::pdfDate(modified_)));
    return dict;
}

void CPDFLinkAnnotation::Write(detail::SaveContext& context, QPDFObjectHandle& annots) const
{
    QPDFObjectHandle dict = CommonDictionary(context, "/Link");
    static const char* modes[] = {"/N", "/I", "/O", "/P"};
    // The mode indexes modes[], whose order matches the enum values. Any value outside 0..3, such
    // as 7, falls back to /I.
    const int mode = highlight_ >= 0 && highlight_ <= 3 ? highlight_ : pdfHighlightInvert;
    dict.replaceKey("/H", QPDFObjectHandle::newName(modes[mode]));
    // Any actionKind other than pdfActionURI is written as a destination.
    if (actionKind == pdfActionURI) {
        QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
        action.replaceKey("/Type", QPDFObjectHandle::newName("/Action"));
        action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
        action.replaceKey("/URI", QPDFObjectHandle::newString(detail::uriBytes(address)));
        dict.replaceKey("/A", action);
    } else {
        // The link's own page is passed as the page to use when the destination has none. If no
        // destination can be resolved, the link gets no /Dest.
        QPDFObjectHandle dest = context.destination(destination, GetPage());
        if (!dest.isNull())
            dict.replaceKey("/Dest", dest);
    }
    annots.appendItem(context.pdf.makeIndirectObject(dict));
}

namespace {

// The icon of a note, drawn in `color` into a kIconSize square (cairo coordinates, y down).
void drawNoteIcon(cairo_t* cr, const std::u16string& name, uint32_t color)
{
    double r, g, b;
    detail::colorComponents(color, r, g, b);
    // The colour's luminance picks the line ink: white on dark colours and black on light ones.
    // Pure blue (0, 0, 1) gives 0.114, so its lines are white.
    const double luminance = 0.299 * r + 0.587 * g + 0.114 * b;
    const double ink = luminance < 0.5 ? 1.0 : 0.0;
    cairo_set_line_width(cr, 1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The shape in the note's colour with a dark grey outline.
    const auto fillAndOutline = [&] {
        cairo_set_source_rgb(cr, r, g, b);
        // fill_preserve keeps the path so that the outline can stroke the same shape.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_stroke(cr);
    };
    if (name == u"Comment") {
        // A speech bubble with three lines of text.
        cairo_move_to(cr, 3, 2);
        cairo_line_to(cr, 17, 2);
        cairo_curve_to(cr, 18.5, 2, 18.5, 2, 18.5, 3.5);
        cairo_line_to(cr, 18.5, 12.5);
        cairo_curve_to(cr, 18.5, 14, 18.5, 14, 17, 14);
        cairo_line_to(cr, 9, 14);
        cairo_line_to(cr, 5, 18.5);
        cairo_line_to(cr, 5.5, 14);
        cairo_line_to(cr, 3, 14);
        cairo_curve_to(cr, 1.5, 14, 1.5, 14, 1.5, 12.5);
        cairo_line_to(cr, 1.5, 3.5);
        cairo_curve_to(cr, 1.5, 2, 1.5, 2, 3, 2);
        cairo_close_path(cr);
        fillAndOutline();
        cairo_set_source_rgb(cr, ink, ink, ink);
        // All three lines are collected into one path and drawn by the single stroke below.
        for (double y : {5.5, 8.0, 10.5}) {
            cairo_move_to(cr, 4.5, y);
            cairo_line_to(cr, 15.5, y);
        }
        cairo_stroke(cr);
    } else if (name == u"Help") {
        // A disc with a question mark.
        cairo_arc(cr, 10, 10, 8.5, 0, 2 * M_PI);
        fillAndOutline();
        cairo_set_source_rgb(cr, ink, ink, ink);
        cairo_set_line_width(cr, 2);
        // The arc runs from π to 2.2π, clockwise in cairo's y-down space, and the line drops from
        // its end to form the stem of the question mark.
        cairo_arc(cr, 10, 7.5, 3, M_PI, 2.2 * M_PI);
        cairo_line_to(cr, 10, 12.5);
        cairo_stroke(cr);
        // The dot of the question mark is a filled disc.
        cairo_arc(cr, 10, 15.5, 1.2, 0, 2 * M_PI);
        cairo_fill(cr);
    } else {
        // A sheet with a folded corner and lines.
        cairo_move_to(cr, 3, 1.5);
        cairo_line_to(cr, 13, 1.5);
        cairo_line_to(cr, 17, 5.5);
        cairo_line_to(cr, 17, 18.5);
        cairo_line_to(cr, 3, 18.5);
        cairo_close_path(cr);
        fillAndOutline();
        // The fold is stroked while the source is still the dark grey outline colour.
        cairo_move_to(cr, 13, 1.5);
        cairo_line_to(cr, 13, 5.5);
        cairo_line_to(cr, 17, 5.5);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, ink, ink, ink);
        for (double y : {8.5, 11.5, 14.5}) {
            cairo_move_to(cr, 5.5, y);
            cairo_line_to(cr, 14.5, y);
        }
        cairo_stroke(cr);
    }
}

// An icon picture from the comments storage ("<name>.png" and the like), or null.
cairo_surface_t* storedIcon(const CPDFDocument& document, const std::u16string& name)
{
    // Without a storage folder or a name there is nothing to look up.
    const std::u16string folder = document.GetStorage(pdfStorageComments);
    if (folder.empty() || name.empty())
        return nullptr;
    // The extensions are tried in this order. A file that exists but fails to load lets the search
    // go on to the next one. The error_code overload means a path that is missing or unreadable
    // gives false instead of throwing.
    for (const char* extension : {".png", ".bmp", ".jpg"}) {
        const std::filesystem::path path =
            std::filesystem::path(detail::utf8(folder)) / (detail::utf8(name) + extension);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            if (cairo_surface_t* picture = detail::loadPicture(path.string()))
                return picture;
    }
    return nullptr;
}

} // namespace

void CPDFTextAnnotation::DrawAppearance(detail::AppearanceCanvas& canvas)
{
    // The caller owns the returned surface and destroys it below. The drawing callback uses it by
    // reference, so the callback must have run before canvas.add returns.
    cairo_surface_t* picture = storedIcon(canvas.document(), get_Name());
    const std::u16string name = get_Name();
    const uint32_t color = get_Color();
    appearance_ = canvas.add(kIconSize, kIconSize, [&](cairo_t* cr) {
        if (!picture) {
            drawNoteIcon(cr, name, color);
            return;
        }
        const int w = cairo_image_surface_get_width(picture);
        const int h = cairo_image_surface_get_height(picture);
        // Stretches the picture to the icon square on each axis on its own, so its aspect ratio is
        // not kept: a 40×20 picture is scaled by 0.5 and 1. max(…, 1) avoids dividing by zero.
        cairo_scale(cr, kIconSize / std::max(w, 1), kIconSize / std::max(h, 1));
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
    });
    if (picture)
        cairo_surface_destroy(picture);
}

void CPDFTextAnnotation::Write(detail::SaveContext& context, QPDFObjectHandle& annots) const
{
    QPDFObjectHandle dict = CommonDictionary(context, "/Text");
    // The icon sits at the top-left corner of the rectangle; viewers keep its size when zooming.
    const CRectF r = get_Rect();
    // Replaces the common /Rect with a kIconSize square at the top-left corner. For left 100 and
    // top 700 that is [100 680 120 700].
    const double left = std::min(r.left, r.right), top = std::max(r.top, r.bottom);
    dict.replaceKey("/Rect", rectangle(left, top - kIconSize, left + kIconSize, top));
    // Print, NoZoom and NoRotate together give /F 28.
    dict.replaceKey("/F", QPDFObjectHandle::newInteger(kFlagPrint | kFlagNoZoom | kFlagNoRotate));
    static const std::u16string standard[] = {u"Comment", u"Help",   u"Note",        u"Key",
                                              u"Insert",  u"Paragraph", u"NewParagraph"};
    // A name outside the standard list is written as "Note". Names in the list keep their own
    // /Name even when drawn as the sheet icon.
    const bool known = std::find(std::begin(standard), std::end(standard), get_Name()) !=
                       std::end(standard);
    dict.replaceKey("/Name", detail::nameObject(known ? detail::utf8(get_Name()) : "Note"));
    dict.replaceKey("/Open", QPDFObjectHandle::newBool(false));
    // /AP is written only when the context returns a form for appearance_.
    QPDFObjectHandle form = context.appearance(appearance_);
    if (!form.isNull()) {
        QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
        ap.replaceKey("/N", form);
        dict.replaceKey("/AP", ap);
    }
    // The note is made indirect first, so that the pop-up's /Parent can refer to it and the note
    // can get /Popup afterwards.
    QPDFObjectHandle note = context.pdf.makeIndirectObject(dict);

    // The pop-up window that shows the text, beside the icon and inside the page where it fits.
    constexpr double popupWidth = 200, popupHeight = 120;
    // With no page the box stays empty, so the fit test below fails and no clamping happens.
    const RectF box = GetPage() ? GetPage()->GetPageBox("CropBox") : RectF();
    // The pop-up starts 4 points right of the icon, with its top level with the note's top. For
    // left 100 and top 700 that gives x 124 and y 580.
    double x = left + kIconSize + 4, y = top - popupHeight;
    // std::clamp needs its low bound no higher than its high bound, which this size check ensures.
    // In a 612×792 box at the origin, x is held to 0..412 and y to 0..672, so (124, 580) stays as
    // it is.
    if (box.Width > popupWidth && box.Height > popupHeight) {
        x = std::clamp(x, box.X, box.X + box.Width - popupWidth);
        y = std::clamp(y, box.Y, box.Y + box.Height - popupHeight);
    }
    QPDFObjectHandle popup = QPDFObjectHandle::newDictionary();
    popup.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    popup.replaceKey("/Subtype", QPDFObjectHandle::newName("/Popup"));
    popup.replaceKey("/Rect", rectangle(x, y, x + popupWidth, y + popupHeight));
    popup.replaceKey("/Parent", note);
    popup.replaceKey("/Open", QPDFObjectHandle::newBool(false));
    QPDFObjectHandle page = context.pageObject(GetPage());
    if (!page.isNull())
        popup.replaceKey("/P", page);
    popup = context.pdf.makeIndirectObject(popup);
    note.replaceKey("/Popup", popup);
    // The note is appended before its pop-up, and both go into the same array.
    annots.appendItem(note);
    annots.appendItem(popup);
}

} // namespace pdf
