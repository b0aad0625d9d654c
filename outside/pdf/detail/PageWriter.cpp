/*
 * Turns a metafile player's cairo-style drawing calls into the content stream of one PDF page.
 * Paths are kept in device space as they are built, and fills, strokes, clips, pictures, gradients
 * and glyph runs write PDF operators to `out_`. Saves are lazy: `save` only records a frame, and
 * `openFrames` writes the q of pending frames just before the first operator that changes PDF
 * state. `wr_` records what has already been written, so an unchanged colour, width or graphics
 * state is not repeated. Pictures, tiles and mesh gradients go to the shared ObjectSet, and glyphs
 * used are recorded per font. `finish` and `resources` return the stream and its resource
 * dictionary.
 */
#include "outside/pdf/detail/PageWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "outside/pdf/detail/Deflate.h"
#include "platform/emf/FontCache.h"

namespace pdf::detail {

using corvane::emf::GlyphRun;
using corvane::emf::Path;

namespace {

// How far synthesised italics lean, and how much synthesised bold widens each stem (of the em),
// as the glyphs drawn by the player's font engine do.
constexpr double kObliqueShear = 0.2;
// Used as a fraction of the em length on the device: a 12-point em gets a stroke 0.5 points wide
// in `showGlyphs`.
constexpr double kEmboldenStrength = 1.0 / 24;

// Places after the point of device coordinates (points).
constexpr int kDeviceDecimals = 3;

// Exact comparison, so a matrix that differs only by rounding still counts as not the identity and
// gets its own cm in `stroke`.
bool isIdentity(const cairo_matrix_t& m)
{
    return m.xx == 1 && m.yx == 0 && m.xy == 0 && m.yy == 1 && m.x0 == 0 && m.y0 == 0;
}

// A singular matrix, such as one with a zero scale, falls back to the identity instead of failing,
// so callers always get a usable matrix.
cairo_matrix_t inverse(cairo_matrix_t m)
{
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS)
        cairo_matrix_init_identity(&m);
    return m;
}

// Decimals that keep the device precision for user units `scale` device units long.
int decimalsFor(const cairo_matrix_t& m)
{
    // The square root of the absolute determinant is the mean length of a user unit in device
    // units. For example, a uniform scale of 100 gives 100.
    const double scale = std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
    // A degenerate or non-finite matrix keeps the device precision.
    if (!(scale > 0) || !std::isfinite(scale))
        return kDeviceDecimals;
    // Every tenfold growth of a user unit needs one more decimal to keep a thousandth of a point.
    // A scale of 100 gives 3 + 2 = 5 decimals, and 0.01 gives 3 − 2 = 1. The result is held
    // between 0 and 8.
    return std::clamp(kDeviceDecimals + int(std::ceil(std::log10(scale))), 0, 8);
}

std::string colourText(double r, double g, double b)
{
    ContentBuffer c;
    // Three decimals per channel; `wr_` compares this text, so equal colours after rounding are
    // written only once.
    c.num(r, 3).num(g, 3).num(b, 3);
    return c.take();
}

std::string blendName(cairo_operator_t op)
{
    // Cairo operators with no PDF blend mode named here, such as OVER itself, map to /Normal.
    switch (op) {
    case CAIRO_OPERATOR_MULTIPLY: return "/Multiply";
    case CAIRO_OPERATOR_SCREEN: return "/Screen";
    case CAIRO_OPERATOR_OVERLAY: return "/Overlay";
    case CAIRO_OPERATOR_DARKEN: return "/Darken";
    case CAIRO_OPERATOR_LIGHTEN: return "/Lighten";
    case CAIRO_OPERATOR_COLOR_DODGE: return "/ColorDodge";
    case CAIRO_OPERATOR_COLOR_BURN: return "/ColorBurn";
    case CAIRO_OPERATOR_HARD_LIGHT: return "/HardLight";
    case CAIRO_OPERATOR_SOFT_LIGHT: return "/SoftLight";
    case CAIRO_OPERATOR_DIFFERENCE: return "/Difference";
    case CAIRO_OPERATOR_EXCLUSION: return "/Exclusion";
    case CAIRO_OPERATOR_HSL_HUE: return "/Hue";
    case CAIRO_OPERATOR_HSL_SATURATION: return "/Saturation";
    case CAIRO_OPERATOR_HSL_COLOR: return "/Color";
    case CAIRO_OPERATOR_HSL_LUMINOSITY: return "/Luminosity";
    default: return "/Normal";
    }
}

std::string matrixText(const cairo_matrix_t& m, int decimals = 6)
{
    ContentBuffer c;
    // The four linear terms take `decimals`, and the translation always takes four places.
    c.num(m.xx, decimals).num(m.yx, decimals).num(m.xy, decimals).num(m.yy, decimals).num(m.x0, 4).num(m.y0, 4);
    return c.take();
}

uint64_t hashBytes(std::string_view bytes, uint64_t seed)
{
    // The seed separates the key kinds (JPEG, mask, image) so equal bytes of different kinds mix
    // to different hashes.
    return std::hash<std::string_view>()(bytes) ^ (seed * 0x9E3779B97F4A7C15ull);
}

// Width, height and components of a JPEG's frame; false when no frame header is found.
bool jpegFrame(const unsigned char* data, size_t length, int& width, int& height, int& components)
{
    // Starts after the two-byte start-of-image marker and scans for 0xFF-led markers.
    size_t at = 2;
    // `at + 9 < length` makes sure every byte read below, up to `data[at + 9]`, lies inside the
    // buffer.
    while (at + 9 < length) {
        if (data[at] != 0xFF) {
            ++at;
            continue;
        }
        const unsigned marker = data[at + 1];
        // Markers without a length field are stepped over one byte at a time, and so are runs of
        // 0xFF fill bytes.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xFF) {
            ++at;
            continue;
        }
        // Segment length, big-endian, which counts its own two bytes but not the marker.
        const size_t size = size_t(data[at + 2]) << 8 | data[at + 3];
        // The start-of-frame range, leaving out the three codes in it that are not frames.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Frame header layout after the length: precision byte, then height, width and
            // component count.
            height = int(data[at + 5]) << 8 | data[at + 6];
            width = int(data[at + 7]) << 8 | data[at + 8];
            components = data[at + 9];
            // Only 1, 3 or 4 components are accepted. `imageObject` then sends 4-component
            // pictures down the decoded-pixel path.
            return width > 0 && height > 0 && (components == 1 || components == 3 || components == 4);
        }
        // Jumps over the marker and its segment to the next marker.
        at += 2 + size;
    }
    return false;
}

void appendUtf16Hex(ContentBuffer& out, std::u16string_view text)
{
    // A PDF text string in UTF-16: the byte-order mark, then each code unit high byte first.
    std::string bytes = "\xFE\xFF";
    for (char16_t c : text) {
        bytes += char(c >> 8);
        bytes += char(c & 0xFF);
    }
    out.hexString(bytes);
}

std::u32string decodeUtf8(std::string_view s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length. A byte that starts no sequence, such as a lone
        // continuation byte, is taken as one code point of its own value.
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        // A sequence cut short by the end of the string keeps only the bits it has; `i += n` then
        // passes the end and the loop stops.
        for (int k = 1; k < n && i + size_t(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

} // namespace

cairo_matrix_t PageWriter::multiply(const cairo_matrix_t& first, const cairo_matrix_t& then)
{
    cairo_matrix_t out;
    // Cairo's product applies `first` and then `then`, which is the order the callers' names rely
    // on.
    cairo_matrix_multiply(&out, &first, &then);
    return out;
}

PageWriter::PageWriter(double width, double height, FontSet& fonts, ObjectSet& objects)
    : width_(width), height_(height), fonts_(fonts), objects_(objects)
{
    // Reserves room for a typical page so appends rarely reallocate.
    out_.text().reserve(64 * 1024);
    // PDF space has y upwards from the bottom-left corner.
    out_.raw("1 0 0 -1 0 ").num(height_, 4).op("cm");
}

PageWriter::~PageWriter() = default;

// --- state --------------------------------------------------------------------------------------

void PageWriter::save()
{
    // Only a record: no q is written until `openFrames` finds a state change inside this save.
    frames_.push_back({st_, wr_, false});
}

void PageWriter::restore()
{
    // An unmatched restore is ignored.
    if (frames_.empty())
        return;
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    st_ = std::move(frame.state);
    // A frame never opened wrote no q, so there is no Q to write and `wr_` still describes the PDF
    // state.
    if (frame.opened) {
        if (inSpan_) {
            // Marked content may not straddle a restore.
            out_.op("EMC");
            inSpan_ = false;
        }
        out_.op("Q");
        // After Q the PDF state is back to what it was when the q was written, so the record taken
        // then replaces `wr_`.
        wr_ = frame.written;
    }
}

// Writes the q of every save whose state is about to change.
void PageWriter::openFrames()
{
    // Opens every pending frame, outermost first, and records `wr_` at that moment for `restore`
    // to return to.
    for (Frame& f : frames_) {
        if (!f.opened) {
            f.opened = true;
            f.written = wr_;
            out_.op("q");
        }
    }
}

// --- the path -------------------------------------------------------------------------------------

void PageWriter::moveTo(double x, double y)
{
    // Points are taken into device space when added, so a later change of the matrix does not move
    // what is already in the path.
    cairo_matrix_transform_point(&st_.ctm, &x, &y);
    path_.moveTo(x, y);
}

void PageWriter::lineTo(double x, double y)
{
    cairo_matrix_transform_point(&st_.ctm, &x, &y);
    path_.lineTo(x, y);
}

void PageWriter::curveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    cairo_matrix_transform_point(&st_.ctm, &x1, &y1);
    cairo_matrix_transform_point(&st_.ctm, &x2, &y2);
    cairo_matrix_transform_point(&st_.ctm, &x3, &y3);
    path_.curveTo(x1, y1, x2, y2, x3, y3);
}

void PageWriter::rectangle(double x, double y, double w, double h)
{
    // Four sides then a close, so `writePath` can turn this figure back into a single re when it
    // is filled or clipped.
    moveTo(x, y);
    lineTo(x + w, y);
    lineTo(x + w, y + h);
    lineTo(x, y + h);
    closePath();
}

void PageWriter::arc(double xc, double yc, double radius, double a1, double a2, bool negative)
{
    // The arc is built as a unit circle in a space moved to the centre and scaled by the radius,
    // on top of the current matrix.
    cairo_matrix_t m = st_.ctm;
    cairo_matrix_translate(&m, xc, yc);
    cairo_matrix_scale(&m, radius, radius);
    corvane::emf::appendArc(path_, m, a1, a2, negative);
}

Path PageWriter::copyPath(bool flat) const
{
    // The path is returned in device space; flattening turns curves into lines within a tolerance
    // of 0.1.
    return flat ? path_.flattened(0.1) : path_;
}

void PageWriter::appendPath(const Path& path)
{
    // The incoming path is in user space and joins `path_` in device space.
    path_.append(path.transformed(st_.ctm));
}

void PageWriter::pathExtents(double& x1, double& y1, double& x2, double& y2) const
{
    // An empty path reports a zero box.
    x1 = y1 = x2 = y2 = 0;
    double l, t, r, b;
    if (!path_.bounds(l, t, r, b))
        return;
    // The device box's four corners are taken back to user space and their bounds taken. Under
    // rotation this gives the box around the rotated device box, not a tight user-space box.
    const cairo_matrix_t toUser = inverse(st_.ctm);
    double xs[4] = {l, r, l, r}, ys[4] = {t, t, b, b};
    for (int i = 0; i < 4; ++i)
        cairo_matrix_transform_point(&toUser, &xs[i], &ys[i]);
    x1 = *std::min_element(xs, xs + 4), x2 = *std::max_element(xs, xs + 4);
    y1 = *std::min_element(ys, ys + 4), y2 = *std::max_element(ys, ys + 4);
}

void PageWriter::glyphPath(const GlyphRun& run)
{
    // The outlines come from cairo's font engine on a scratch context in the same space.
    thread_local cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    // The glyphs are laid out with the current matrix, so the outlines come out already in device
    // space.
    cairo_set_matrix(cr, &st_.ctm);
    cairo_set_scaled_font(cr, run.font);
    cairo_glyph_path(cr, run.glyphs.data(), int(run.glyphs.size()));
    // The identity matrix before copying means cairo returns the outline in device coordinates,
    // the same space as `path_`.
    cairo_identity_matrix(cr);
    cairo_path_t* outline = cairo_copy_path(cr);
    if (outline->status == CAIRO_STATUS_SUCCESS) {
        // Each element spans `header.length` entries: the header, then its points.
        for (int i = 0; i < outline->num_data; i += outline->data[i].header.length) {
            const cairo_path_data_t* d = &outline->data[i];
            switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO: path_.moveTo(d[1].point.x, d[1].point.y); break;
            case CAIRO_PATH_LINE_TO: path_.lineTo(d[1].point.x, d[1].point.y); break;
            case CAIRO_PATH_CURVE_TO:
                path_.curveTo(d[1].point.x, d[1].point.y, d[2].point.x, d[2].point.y, d[3].point.x, d[3].point.y);
                break;
            case CAIRO_PATH_CLOSE_PATH: path_.close(); break;
            }
        }
    }
    cairo_path_destroy(outline);
    cairo_destroy(cr);
}

void PageWriter::writePath(const Path& path, const cairo_matrix_t* deviceToUser, int decimals, bool area)
{
    // `ops` holds one entry per operation, and `pts` the points of all of them in order: Move and
    // Line take one, Curve three, Close none.
    const auto& ops = path.ops();
    const auto& pts = path.points();
    auto point = [&](size_t i) {
        // With `deviceToUser` set, as in a stroke under its own cm, device points are taken back
        // to user space before writing.
        double x = pts[i].x, y = pts[i].y;
        if (deviceToUser)
            cairo_matrix_transform_point(deviceToUser, &x, &y);
        out_.num(x, decimals).num(y, decimals);
    };
    // A figure of straight sides along the axes whose points all lie on the edges of its box is
    // that box; `first`/`count` give its points, `end` the op after it.
    auto box = [&](size_t k, size_t at, size_t& end, size_t& count) {
        // A box candidate is a Move followed only by Lines, at least four points in all,
        // optionally closed.
        if (ops[k] != Path::Move)
            return false;
        size_t j = k + 1;
        while (j < ops.size() && ops[j] == Path::Line)
            ++j;
        count = j - k;
        if (count < 4)
            return false;
        const bool closed = j < ops.size() && ops[j] == Path::Close;
        const auto& first = pts[at];
        double l = first.x, r = first.x, t = first.y, b = first.y;
        for (size_t i = at; i < at + count; ++i)
            l = std::min(l, pts[i].x), r = std::max(r, pts[i].x), t = std::min(t, pts[i].y), b = std::max(b, pts[i].y);
        double area2 = 0;
        for (size_t i = 0; i < count; ++i) {
            const auto& p = pts[at + i];
            const auto& q = pts[at + (i + 1) % count];
            if (p.x != q.x && p.y != q.y)
                return false; // a slanted side
            if (p.x != l && p.x != r && p.y != t && p.y != b)
                return false; // inside the box: not its outline
            // Shoelace sum: twice the signed area. For 0,0 → 10,0 → 10,5 → 0,5 it is 0 + 50 + 50 +
            // 0 = 100, which is 2 × 10 × 5, so the figure is its box.
            area2 += p.x * q.y - q.x * p.y;
        }
        // The outline goes round once when its area is the box's.
        if (std::fabs(std::fabs(area2) - 2 * (r - l) * (b - t)) > 1e-9 * std::max(1.0, (r - l) * (b - t)))
            return false;
        // Skips the Close as well when there is one, because re already closes its figure.
        end = j + (closed ? 1 : 0);
        // Rectangles run with a positive area; the other way round takes a negative width.
        if (area2 >= 0)
            out_.num(l, decimals).num(t, decimals).num(r - l, decimals).num(b - t, decimals).op("re");
        else
            out_.num(r, decimals).num(t, decimals).num(l - r, decimals).num(b - t, decimals).op("re");
        // Rectangle 0,0 10,5 written as `0 0 10 5 re`; the same box traced the other way is
        // written as `10 0 -10 5 re`, so the winding seen by the nonzero fill rule is the same.
        return true;
    };
    // `at` is the index of the next point, `k` of the next operation; the two advance separately.
    size_t at = 0;
    for (size_t k = 0; k < ops.size();) {
        size_t end = 0, count = 0;
        // Boxes are only recognised for area paints in device space. A stroke keeps its own start
        // point and corner order.
        if (area && !deviceToUser && box(k, at, end, count)) {
            at += count;
            k = end;
            continue;
        }
        switch (ops[k]) {
        case Path::Move: point(at); out_.op("m"); at += 1; break;
        case Path::Line: point(at); out_.op("l"); at += 1; break;
        case Path::Curve: point(at); point(at + 1); point(at + 2); out_.op("c"); at += 3; break;
        case Path::Close: out_.op("h"); break;
        }
        ++k;
    }
}

// --- sources --------------------------------------------------------------------------------------

void PageWriter::setSourceRgba(double r, double g, double b, double a)
{
    // Each channel is clamped to 0..1. The current matrix is recorded as `locked`, the space in
    // which a pattern set later is placed.
    st_.source = Source{std::clamp(r, 0.0, 1.0), std::clamp(g, 0.0, 1.0), std::clamp(b, 0.0, 1.0),
                        std::clamp(a, 0.0, 1.0), nullptr, st_.ctm};
}

void PageWriter::setSource(cairo_pattern_t* pattern)
{
    double r = 0, g = 0, b = 0, a = 1;
    // A solid pattern becomes a plain colour, so it takes the cheaper rg/RG path.
    if (cairo_pattern_get_type(pattern) == CAIRO_PATTERN_TYPE_SOLID) {
        cairo_pattern_get_rgba(pattern, &r, &g, &b, &a);
        setSourceRgba(r, g, b, a);
        return;
    }
    // A reference is held so the pattern stays alive as long as any saved state holds this source.
    st_.source = Source{0, 0, 0, 1, std::shared_ptr<cairo_pattern_t>(cairo_pattern_reference(pattern), cairo_pattern_destroy), st_.ctm};
    // Where one colour must stand for a gradient (a stroke): its first stop.
    if (cairo_pattern_get_color_stop_rgba(pattern, 0, nullptr, &r, &g, &b, &a) == CAIRO_STATUS_SUCCESS) {
        st_.source.r = r, st_.source.g = g, st_.source.b = b;
    }
}

void PageWriter::setDash(const double* dashes, int count, double offset)
{
    // A negative count gives an empty dash array.
    st_.dash.assign(dashes, dashes + std::max(count, 0));
    st_.dashOffset = offset;
    double total = 0;
    for (double d : st_.dash)
        total += d;
    // A pattern whose lengths add up to zero or less, or to NaN, becomes a solid line.
    if (!(total > 0))
        st_.dash.clear();
}

std::string PageWriter::resourceName(std::map<std::string, std::string>& names, const char* prefix, std::string value)
{
    // Names are keyed by value, so one resource used twice on a page gets one name.
    auto it = names.find(value);
    if (it != names.end())
        return it->second;
    // Names follow the number of entries: G0, G1 and so on, each prefix in its own map.
    std::string name = prefix + std::to_string(names.size());
    names.emplace(std::move(value), name);
    return name;
}

void PageWriter::useGraphicsState(cairo_operator_t op, double fillAlpha, double strokeAlpha)
{
    std::string wanted;
    // Plain OVER with full opacity needs no entry, and leaves `wanted` empty.
    if (op != CAIRO_OPERATOR_OVER || fillAlpha < 1 || strokeAlpha < 1) {
        ContentBuffer s;
        s.raw("<< /BM ").raw(blendName(op)).raw(" /ca ").num(fillAlpha, 3).raw("/CA ").num(strokeAlpha, 3).raw(">>");
        wanted = s.take();
    }
    // `wr_.graphicsState` holds the last state written, with empty meaning the default, so a
    // repeat writes nothing.
    if (wanted == wr_.graphicsState)
        return;
    // Any blend mode makes `finish` lay white paper under the page.
    if (op != CAIRO_OPERATOR_OVER)
        blends_ = true;
    // Going back to the default after a non-default state needs an explicit neutral state, since
    // gs changes last until Q.
    const std::string value = wanted.empty() ? "<< /BM /Normal /ca 1 /CA 1 >>" : wanted;
    openFrames();
    out_.raw("/").raw(resourceName(states_, "G", value)).op(" gs");
    wr_.graphicsState = wanted;
}

bool PageWriter::useSourceFor(bool stroking, double alpha)
{
    const Source& s = st_.source;
    std::string patternName;
    if (s.pattern) {
        cairo_surface_t* surface = nullptr;
        // Only repeating image surfaces become tiling patterns. Anything else cannot be set as a
        // colour: a fill returns false so the caller paints it through `paintPattern`.
        if (cairo_pattern_get_type(s.pattern.get()) != CAIRO_PATTERN_TYPE_SURFACE ||
            cairo_pattern_get_extend(s.pattern.get()) != CAIRO_EXTEND_REPEAT ||
            cairo_pattern_get_surface(s.pattern.get(), &surface) != CAIRO_STATUS_SUCCESS) {
            if (!stroking)
                return false;
            // A stroke takes the stand-in colour of a gradient or picture.
        } else {
            // An empty name means the surface could not be tiled, so the fill goes to
            // `paintPattern` too.
            patternName = tilingPatternName(s.pattern.get(), s.locked);
            if (patternName.empty())
                return false;
        }
    }
    // A pattern's own colour alpha is ignored; the source alpha and the caller's `alpha` multiply.
    // Fill and stroke opacities are set separately so each paint only fades itself.
    const double a = (s.pattern ? 1 : s.a) * alpha;
    useGraphicsState(st_.op, stroking ? 1 : a, stroking ? a : 1);
    if (!patternName.empty()) {
        std::string& current = stroking ? wr_.strokePattern : wr_.fillPattern;
        if (current != patternName) {
            openFrames();
            // Selecting a pattern replaces the colour in PDF, so the colour record is cleared and
            // the next plain colour is written again.
            out_.raw(stroking ? "/Pattern CS /" : "/Pattern cs /").raw(patternName).op(stroking ? " SCN" : " scn");
            current = patternName;
            (stroking ? wr_.stroke : wr_.fill).clear();
        }
        return true;
    }
    // For a gradient stroke these are the first stop's channels set by `setSource`; otherwise
    // black.
    const std::string colour = colourText(s.r, s.g, s.b);
    std::string& current = stroking ? wr_.stroke : wr_.fill;
    if (current != colour) {
        openFrames();
        out_.raw(colour).op(stroking ? "RG" : "rg");
        current = colour;
        (stroking ? wr_.strokePattern : wr_.fillPattern).clear();
    }
    return true;
}

// --- painting -------------------------------------------------------------------------------------

void PageWriter::fill(bool preserve)
{
    // A path without area paints nothing (PDF would paint a pixel for some).
    double l = 0, t = 0, r = 0, b = 0;
    // Bounds with no width or height mean a line or point, which cairo paints nothing for.
    if (path_.bounds(l, t, r, b) && r > l && b > t) {
        // A false return means the source is a gradient or non-repeating picture: it is drawn
        // through `paintPattern` clipped to the path.
        if (useSourceFor(false, 1)) {
            writePath(path_, nullptr, kDeviceDecimals, true);
            out_.op(st_.fillRule == CAIRO_FILL_RULE_EVEN_ODD ? "f*" : "f");
        } else {
            paintPattern(&path_, 1);
        }
    }
    // `preserve` keeps the path for a following call, as cairo's fill_preserve does.
    if (!preserve)
        path_.clear();
}

void PageWriter::stroke(bool preserve)
{
    if (!path_.empty()) {
        // Under a non-identity matrix the stroke gets its own cm. That way line width, dashes and
        // joins are in user units and scale or skew with it, as in cairo.
        const bool own = !isIdentity(st_.ctm);
        // The q/Q pair below undoes every setting made inside it, so `wr_` is put back to this
        // copy afterwards.
        const Written before = wr_;
        cairo_matrix_t toUser;
        if (own) {
            // Pending saves open before this q, so their Q does not land inside it.
            openFrames();
            out_.op("q").raw(matrixText(st_.ctm)).op("cm");
            toUser = inverse(st_.ctm);
        }
        useSourceFor(true, 1);
        // Under the stroke's own cm the points are in user units; `decimalsFor` keeps device
        // precision for them.
        const int decimals = own ? decimalsFor(st_.ctm) : kDeviceDecimals;
        // Writes a setting only when it differs from what `wr_` says is in effect, opening pending
        // frames first.
        auto set = [&](auto& written, auto value, const std::string& text) {
            if (written != value) {
                openFrames();
                out_.raw(text);
                written = value;
            }
        };
        ContentBuffer w;
        // Two more decimals than the points, so thin lines keep their width.
        w.num(st_.lineWidth, decimals + 2).op("w");
        set(wr_.lineWidth, st_.lineWidth, w.text());
        set(wr_.cap, int(st_.cap), std::to_string(int(st_.cap)) + " J\n");
        set(wr_.join, int(st_.join), std::to_string(int(st_.join)) + " j\n");
        ContentBuffer m;
        m.num(st_.miter, 3).op("M");
        set(wr_.miter, st_.miter, m.text());
        ContentBuffer d;
        d.raw("[");
        for (double v : st_.dash)
            d.num(v, decimals + 2);
        // With no dashes the offset is written as 0 so every solid line gives the same text.
        d.raw("] ").num(st_.dash.empty() ? 0 : st_.dashOffset, decimals + 2);
        std::string dash = d.take();
        // The final character of the buffer is dropped before " d\n" is added; the comparison with
        // `wr_.dash` uses this trimmed text.
        dash.pop_back();
        set(wr_.dash, dash, dash + " d\n");
        writePath(path_, own ? &toUser : nullptr, decimals, false);
        out_.op("S");
        if (own) {
            out_.op("Q");
            wr_ = before;
        }
    }
    if (!preserve)
        path_.clear();
}

void PageWriter::clip()
{
    // A clip lasts until Q, so pending saves open first and the clip ends with the innermost save.
    openFrames();
    if (path_.empty())
        out_.op("0 0 0 0 re");
    else
        writePath(path_, nullptr, kDeviceDecimals, true);
    out_.op(st_.fillRule == CAIRO_FILL_RULE_EVEN_ODD ? "W* n" : "W n");
    // The clip path is always consumed, with no preserve form.
    path_.clear();
}

void PageWriter::paint(double alpha)
{
    if (useSourceFor(false, alpha)) {
        // The rectangle spans the whole page in the flipped space set by the constructor.
        out_.raw("0 0 ").num(width_).num(height_).op("re f");
        return;
    }
    paintPattern(nullptr, alpha);
}

void PageWriter::paintPattern(const Path* clipPath, double alpha)
{
    cairo_pattern_t* p = st_.source.pattern.get();
    // A plain-colour source with no pattern leaves nothing to paint here.
    if (!p)
        return;
    cairo_matrix_t toPattern;
    cairo_pattern_get_matrix(p, &toPattern);
    // Pattern space to device space: back to the user space it was set in, then its matrix.
    const cairo_matrix_t patternToDevice = multiply(inverse(toPattern), st_.source.locked);
    std::string draw;
    const cairo_pattern_type_t type = cairo_pattern_get_type(p);
    if (type == CAIRO_PATTERN_TYPE_SURFACE) {
        cairo_surface_t* surface = nullptr;
        if (cairo_pattern_get_surface(p, &surface) != CAIRO_STATUS_SUCCESS ||
            cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
            return;
        const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
        if (w <= 0 || h <= 0)
            return;
        // Smooth filters ask for interpolation; nearest and fast do not.
        const std::string name = imageName(surface, cairo_pattern_get_filter(p) != CAIRO_FILTER_NEAREST &&
                                                        cairo_pattern_get_filter(p) != CAIRO_FILTER_FAST);
        if (name.empty())
            return;
        // The image's unit square, rows from the top, onto its pixels.
        const cairo_matrix_t unit{double(w), 0, 0, -double(h), 0, double(h)};
        draw = matrixText(multiply(unit, patternToDevice)) + "cm\n/" + name + " Do\n";
    } else if (type == CAIRO_PATTERN_TYPE_LINEAR || type == CAIRO_PATTERN_TYPE_MESH) {
        const std::string name = shadingName(p, patternToDevice);
        if (name.empty())
            return;
        // Shading coordinates are pattern space, so the cm takes them to the device.
        draw = matrixText(patternToDevice) + "cm\n/" + name + " sh\n";
    } else {
        return;
    }
    // The whole paint sits in its own q/Q: the clip, matrix and opacity set here end with it, and
    // `wr_` goes back to the copy.
    const Written before = wr_;
    openFrames();
    out_.op("q");
    if (clipPath) {
        writePath(*clipPath, nullptr, kDeviceDecimals, true);
        out_.op(st_.fillRule == CAIRO_FILL_RULE_EVEN_ODD ? "W* n" : "W n");
    }
    // Opacity applies as fill alpha; a shading or image paints under ca.
    useGraphicsState(st_.op, alpha, 1);
    out_.raw(draw).op("Q");
    wr_ = before;
}

// --- pictures, tiles and gradients ----------------------------------------------------------------

uint32_t PageWriter::imageObject(cairo_surface_t* surface, bool interpolate)
{
    // Cached per surface and interpolation for this page. The held reference keeps the surface
    // alive, so its pointer cannot be reused by another surface while it is a key.
    const auto key = std::make_pair(surface, interpolate);
    if (auto it = surfaces_.find(key); it != surfaces_.end())
        return it->second.second;
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const char* interpolation = interpolate ? " /Interpolate true" : "";
    uint32_t id = 0;
    const unsigned char* jpeg = nullptr;
    unsigned long jpegLength = 0;
    // Attached JPEG data is embedded as it is, without decoding the pixels.
    cairo_surface_get_mime_data(surface, CAIRO_MIME_TYPE_JPEG, &jpeg, &jpegLength);
    int jw = 0, jh = 0, components = 0;
    // Four-component JPEGs take the pixel path, so the dictionary below only has to name gray or
    // RGB.
    if (jpeg && jpegLength > 0 && jpegFrame(jpeg, jpegLength, jw, jh, components) && components != 4) {
        // Kept as it came: the picture's own compression.
        const std::string_view bytes(reinterpret_cast<const char*>(jpeg), jpegLength);
        const std::string dict = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(jw) + " /Height " +
                                 std::to_string(jh) + (components == 1 ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB") +
                                 " /BitsPerComponent 8" + interpolation + " >>";
        // The key holds a hash, the length and the dictionary, so equal pictures on other pages
        // can share one object.
        const std::string objectKey = "jpeg:" + std::to_string(hashBytes(bytes, 1)) + ":" + std::to_string(bytes.size()) + dict;
        id = objects_.addStream(dict, "/DCTDecode", bytes, objectKey);
    } else {
        // Flush so the pixel data read below is up to date.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const cairo_format_t format = cairo_image_surface_get_format(surface);
        std::string colour(size_t(w) * size_t(h) * 3, '\0'), alpha;
        bool grey = true, translucent = false;
        // Only ARGB32 has alpha; RGB24's top byte is ignored. The mask starts fully opaque so
        // pixels at 255 need no write.
        if (format == CAIRO_FORMAT_ARGB32)
            alpha.assign(size_t(w) * size_t(h), '\xFF');
        for (int y = 0; y < h; ++y) {
            // Each pixel is one native-endian 32-bit word; rows are `stride` bytes apart.
            const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
            char* c = colour.data() + size_t(y) * size_t(w) * 3;
            for (int x = 0; x < w; ++x) {
                uint32_t px = row[x];
                uint32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
                if (format == CAIRO_FORMAT_ARGB32) {
                    const uint32_t a = px >> 24;
                    if (a != 0xFF) {
                        translucent = true;
                        alpha[size_t(y) * size_t(w) + size_t(x)] = char(a);
                        if (a) {
                            // Cairo stores premultiplied colour, and this divides by alpha with
                            // rounding. For example, r = 64 at a = 128 gives (16320 + 64) / 128 =
                            // 128. Fully transparent pixels keep their zero colour.
                            r = std::min(255u, (r * 255 + a / 2) / a);
                            g = std::min(255u, (g * 255 + a / 2) / a);
                            b = std::min(255u, (b * 255 + a / 2) / a);
                        }
                    }
                }
                grey = grey && r == g && g == b;
                c[3 * x] = char(r), c[3 * x + 1] = char(g), c[3 * x + 2] = char(b);
            }
        }
        if (grey) {
            // Compacting in place works because each read index 3i is at or after the write index
            // i.
            for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
                colour[i] = colour[3 * i];
            colour.resize(size_t(w) * size_t(h));
        }
        const std::string size = " /Width " + std::to_string(w) + " /Height " + std::to_string(h) + " /BitsPerComponent 8";
        std::string mask;
        // A soft mask is made only when some pixel is not opaque. Its own key lets equal alpha
        // planes share one mask object.
        if (translucent) {
            const std::string maskDict = "<< /Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size + interpolation + " >>";
            const std::string maskKey = "mask:" + std::to_string(hashBytes(alpha, 2)) + maskDict;
            uint32_t maskId = 0;
            if (!objects_.find(maskKey, maskId))
                maskId = objects_.addStream(maskDict, "/FlateDecode", deflate(alpha), maskKey);
            // The mask is referred to by its object id written after @, the same form used for
            // resource values on this page.
            mask = " /SMask @" + std::to_string(maskId);
        }
        const std::string dict = "<< /Type /XObject /Subtype /Image" + std::string(grey ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB") +
                                 size + interpolation + mask + " >>";
        const std::string objectKey = "image:" + std::to_string(hashBytes(colour, 3)) + ":" + std::to_string(colour.size()) + dict;
        if (!objects_.find(objectKey, id))
            id = objects_.addStream(dict, "/FlateDecode", deflate(colour), objectKey);
    }
    surfaces_.emplace(key, std::make_pair(std::shared_ptr<cairo_surface_t>(cairo_surface_reference(surface), cairo_surface_destroy), id));
    return id;
}

std::string PageWriter::imageName(cairo_surface_t* surface, bool interpolate)
{
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    // Only 32-bit formats are read by `imageObject`; others give no name and nothing is painted.
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return {};
    return resourceName(xobjects_, "I", "@" + std::to_string(imageObject(surface, interpolate)));
}

std::string PageWriter::tilingPatternName(cairo_pattern_t* pattern, const cairo_matrix_t& locked)
{
    cairo_surface_t* surface = nullptr;
    // `useSourceFor` has already checked that this is a surface pattern.
    cairo_pattern_get_surface(pattern, &surface);
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return {};
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) || w <= 0 || h <= 0)
        return {};
    const uint32_t image = imageObject(surface, cairo_pattern_get_filter(pattern) != CAIRO_FILTER_NEAREST &&
                                                    cairo_pattern_get_filter(pattern) != CAIRO_FILTER_FAST);
    cairo_matrix_t toPattern;
    cairo_pattern_get_matrix(pattern, &toPattern);
    // Pattern space to the page's own space (y upwards), where PDF lays the tiles.
    const cairo_matrix_t toPage{1, 0, 0, -1, 0, height_};
    const cairo_matrix_t m = multiply(multiply(inverse(toPattern), locked), toPage);
    ContentBuffer dict;
    // One tile is the image's w × h pixel cell, repeated every w and h pattern units.
    dict.raw("<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 ")
        .integer(w).integer(h).raw("] /XStep ").integer(w).raw("/YStep ").integer(h)
        .raw("/Matrix [").raw(matrixText(m)).raw("] /Resources << /XObject << /I0 @")
        .integer(image).raw(">> >> >>");
    ContentBuffer tile;
    // Draws the image into the cell with its rows from the top, as the unit matrix in
    // `paintPattern` does.
    tile.raw("q ").integer(w).raw("0 0 ").integer(-h).raw("0 ").integer(h).op("cm /I0 Do Q");
    // The dictionary text includes the image id and matrix, so identical tilings share one object.
    const std::string key = "tiles:" + dict.text();
    uint32_t id = 0;
    if (!objects_.find(key, id))
        id = objects_.addStream(dict.text(), "", tile.text(), key);
    return resourceName(patterns_, "P", "@" + std::to_string(id));
}

std::string PageWriter::shadingName(cairo_pattern_t* p, const cairo_matrix_t& patternToDevice)
{
    (void)patternToDevice;
    ContentBuffer s;
    if (cairo_pattern_get_type(p) == CAIRO_PATTERN_TYPE_LINEAR) {
        double x0, y0, x1, y1;
        cairo_pattern_get_linear_points(p, &x0, &y0, &x1, &y1);
        int count = 0;
        cairo_pattern_get_color_stop_count(p, &count);
        if (count < 1)
            return {};
        struct Stop { double at, r, g, b; };
        // One Stop per colour stop; stop alpha is read and dropped.
        std::vector<Stop> stops(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            double a;
            cairo_pattern_get_color_stop_rgba(p, i, &stops[size_t(i)].at, &stops[size_t(i)].r, &stops[size_t(i)].g,
                                              &stops[size_t(i)].b, &a);
        }
        // One stop is doubled so a two-stop function still has two colours, giving a flat colour.
        if (stops.size() == 1)
            stops.push_back(stops[0]);
        const double first = stops.front().at, last = stops.back().at;
        // Coordinates of the first and last stop, so the domain is theirs.
        const double ax = x0 + first * (x1 - x0), ay = y0 + first * (y1 - y0);
        const double bx = x0 + last * (x1 - x0), by = y0 + last * (y1 - y0);
        // A linear blend between two stop colours over its own 0..1 input.
        auto exponential = [&](const Stop& a, const Stop& b) {
            ContentBuffer f;
            f.raw("<< /FunctionType 2 /Domain [0 1] /C0 [").num(a.r, 4).num(a.g, 4).num(a.b, 4)
                .raw("] /C1 [").num(b.r, 4).num(b.g, 4).num(b.b, 4).raw("] /N 1 >>");
            return f.take();
        };
        std::string function;
        // Two stops need no stitching. More stops are stitched: stops at 0, 0.5 and 1 give Domain
        // [0 1], two functions, Bounds [0.5] and Encode [0 1 0 1].
        if (stops.size() == 2) {
            function = exponential(stops[0], stops[1]);
        } else {
            ContentBuffer f, bounds, encode;
            f.raw("<< /FunctionType 3 /Domain [").num(first, 6).num(last, 6).raw("] /Functions [");
            for (size_t i = 0; i + 1 < stops.size(); ++i) {
                f.raw(exponential(stops[i], stops[i + 1])).raw(" ");
                encode.raw("0 1 ");
                if (i + 2 < stops.size())
                    bounds.num(stops[i + 1].at, 6);
            }
            f.raw("] /Bounds [").raw(bounds.text()).raw("] /Encode [").raw(encode.text()).raw("] >>");
            function = f.take();
        }
        // Pad, repeat and reflect all become a plain extension of the end colours past both ends.
        const bool extend = cairo_pattern_get_extend(p) != CAIRO_EXTEND_NONE;
        s.raw("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [").num(ax, 4).num(ay, 4).num(bx, 4).num(by, 4)
            .raw("] /Domain [").num(first, 6).num(last == first ? first + 1 : last, 6).raw("] /Function ")
            .raw(function).raw(extend ? " /Extend [true true] >>" : " >>");
        return resourceName(shadings_, "Sh", s.take());
    }
    // Mesh: Coons patches as they are, points and corner colours.
    unsigned int count = 0;
    cairo_mesh_pattern_get_patch_count(p, &count);
    if (count == 0)
        return {};
    struct Patch {
        double x[12], y[12];
        double c[4][3];
    };
    std::vector<Patch> patches;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (unsigned int i = 0; i < count; ++i) {
        cairo_path_t* path = cairo_mesh_pattern_get_path(p, i);
        Patch patch{};
        int n = 0;
        // A Coons patch is a move and four curves, 13 points. The 13th, back at the start, is
        // dropped because a free-form patch lists 12.
        for (int k = 0; k < path->num_data && n < 12; k += path->data[k].header.length) {
            const cairo_path_data_t* d = &path->data[k];
            const int points = d->header.type == CAIRO_PATH_CURVE_TO ? 3 : d->header.type == CAIRO_PATH_CLOSE_PATH ? 0 : 1;
            for (int j = 1; j <= points && n < 12; ++j) {
                patch.x[n] = d[j].point.x, patch.y[n] = d[j].point.y;
                minX = std::min(minX, patch.x[n]), maxX = std::max(maxX, patch.x[n]);
                minY = std::min(minY, patch.y[n]), maxY = std::max(maxY, patch.y[n]);
                ++n;
            }
        }
        cairo_path_destroy(path);
        // Patches that yield fewer than 12 points are left out.
        if (n < 12)
            continue;
        for (unsigned int corner = 0; corner < 4; ++corner) {
            double a;
            cairo_mesh_pattern_get_corner_color_rgba(p, i, corner, &patch.c[corner][0], &patch.c[corner][1],
                                                     &patch.c[corner][2], &a);
        }
        patches.push_back(patch);
    }
    if (patches.empty())
        return {};
    // A flat extent is widened to 1, which keeps the division in `u32` away from zero.
    if (maxX - minX < 1e-6) maxX = minX + 1;
    if (maxY - minY < 1e-6) maxY = minY + 1;
    std::string data;
    auto u32 = [&](double v, double lo, double hi) {
        // Each coordinate becomes its place across the mesh's box as a 32-bit big-endian integer;
        // the Decode array maps it back.
        const uint32_t q = uint32_t(std::clamp((v - lo) / (hi - lo), 0.0, 1.0) * 4294967295.0);
        data += char(q >> 24), data += char(q >> 16), data += char(q >> 8), data += char(q);
    };
    for (const Patch& patch : patches) {
        // Flag 0: each patch stands alone with all its 12 points and 4 colours.
        data += '\0';
        for (int k = 0; k < 12; ++k) {
            u32(patch.x[k], minX, maxX);
            u32(patch.y[k], minY, maxY);
        }
        for (const auto& c : patch.c)
            for (double v : c)
                data += char(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }
    s.raw("<< /ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 32 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [")
        .num(minX, 4).num(maxX, 4).num(minY, 4).num(maxY, 4).raw("0 1 0 1 0 1] >>");
    // Each mesh is its own stream, with no key, so equal meshes are stored once per use.
    const uint32_t id = objects_.addStream(s.text(), "/FlateDecode", deflate(data));
    return resourceName(shadings_, "Sh", "@" + std::to_string(id));
}

// --- text -----------------------------------------------------------------------------------------

void PageWriter::showGlyphs(const GlyphRun& run)
{
    // An empty run or one without a face draws nothing.
    if (run.glyphs.empty() || !run.face)
        return;
    const FontSet::Font* font = fonts_.fontOf(*run.face);
    if (!font) {
        // A face without a file to embed: its outlines, filled.
        Path saved = std::move(path_);
        path_.clear();
        glyphPath(run);
        fill(false);
        path_ = std::move(saved);
        return;
    }
    const std::string fontName = "/F" + std::to_string(font->id());
    // The page's resources refer to the font by id; the name is the same on every page.
    fontNames_.emplace(font->id(), fontName);

    // Characters of each glyph, for the font's ToUnicode map: the run's own, or for glyph ids
    // alone the face's characters of those glyphs.
    auto& used = uses_[font->id()];
    std::vector<std::u32string> chars(run.glyphs.size());
    if (!run.clusters.empty()) {
        size_t byte = 0, glyph = 0;
        for (const cairo_text_cluster_t& c : run.clusters) {
            // Clusters walk the UTF-8 in order. The first glyph of each cluster takes its
            // characters and the rest of its glyphs take none, so a ligature maps to its whole
            // text once.
            const std::u32string cluster = decodeUtf8(run.utf8.substr(std::min(byte, run.utf8.size()), size_t(c.num_bytes)));
            for (int k = 0; k < c.num_glyphs && glyph < chars.size(); ++k, ++glyph)
                chars[glyph] = k == 0 ? cluster : std::u32string();
            byte += size_t(c.num_bytes);
        }
    } else {
        for (size_t i = 0; i < chars.size(); ++i)
            if (const char32_t c = font->characterOf(uint32_t(run.glyphs[i].index) & 0xFFFF))
                chars[i] = std::u32string(1, c);
    }
    // Glyph ids alone carry no string of the record: the characters found stand for the run.
    std::u16string found;
    // A span already open, or text carried by clusters, needs no ActualText of its own.
    if (!inSpan_ && run.clusters.empty()) {
        for (const std::u32string& c : chars)
            for (char32_t ch : c)
                if (ch >= 0x10000)
                    found += {char16_t(0xD800 + ((ch - 0x10000) >> 10)), char16_t(0xDC00 + ((ch - 0x10000) & 0x3FF))};
                else
                    found += char16_t(ch);
    }
    // A run of spaces alone gets no span.
    const bool ownSpan = !found.empty() && found.find_first_not_of(u' ') != std::u16string::npos;

    cairo_matrix_t fontMatrix;
    cairo_scaled_font_get_font_matrix(run.font, &fontMatrix);
    // Glyph space (y upwards, one unit an em) to device space.
    cairo_matrix_t glyphToUser = fontMatrix;
    if (run.face->syntheticItalic) {
        const cairo_matrix_t lean{1, 0, -kObliqueShear, 1, 0, 0};
        glyphToUser = multiply(lean, fontMatrix);
    }
    // Cairo glyph space runs y downward, and PDF's glyph space y upward.
    const cairo_matrix_t flip{1, 0, 0, -1, 0, 0};
    // The font is set at size 1 below, so this matrix carries the whole size, lean and page
    // placement.
    const cairo_matrix_t text = multiply(flip, multiply(glyphToUser, st_.ctm));
    const cairo_matrix_t userToEm = inverse(fontMatrix);

    useSourceFor(false, 1);
    // Render mode 2 fills and strokes; 0 only fills.
    const int render = run.face->syntheticBold ? 2 : 0;
    if (render == 2) {
        // The stroke widens every stem as emboldening does; it takes the fill's colour.
        const Source& s = st_.source;
        const std::string colour = colourText(s.r, s.g, s.b);
        if (wr_.stroke != colour) {
            openFrames();
            out_.raw(colour).op("RG");
            wr_.stroke = colour;
            wr_.strokePattern.clear();
        }
        // The length of glyph space's vertical unit on the device: one em.
        const double em = std::hypot(text.xy, text.yy);
        const double width = em * kEmboldenStrength;
        if (wr_.lineWidth != width) {
            openFrames();
            out_.num(width, 4).op("w");
            wr_.lineWidth = width;
        }
    }
    if (wr_.textRender != render) {
        openFrames();
        out_.integer(render).op("Tr");
        wr_.textRender = render;
    }
    if (wr_.font != fontName) {
        openFrames();
        out_.raw(fontName).op(" 1 Tf");
        wr_.font = fontName;
    }
    if (ownSpan)
        beginActualText(found);
    // Nothing below may open a frame: q has no place inside a text object.
    out_.op("BT");


    // One Tm per line of glyphs; along it, each glyph's offset from where the previous one's
    // advance leaves the pen, in thousandths of the em.
    double penX = 0, lineY = 0;
    bool open = false;
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        const cairo_glyph_t& g = run.glyphs[i];
        const uint32_t id = uint32_t(g.index) & 0xFFFF;
        auto [it, added] = used.emplace(id, chars[i]);
        if (!added && it->second.empty())
            it->second = chars[i];

        double ex = g.x, ey = g.y;
        // In em units along the text, so pen arithmetic below does not depend on rotation or
        // scale.
        cairo_matrix_transform_point(&userToEm, &ex, &ey);
        // A glyph off the current baseline by more than 1e-4 em starts a new line with its own Tm.
        if (!open || std::fabs(ey - lineY) > 1e-4) {
            if (open)
                out_.op("] TJ");
            double dx = g.x, dy = g.y;
            cairo_matrix_transform_point(&st_.ctm, &dx, &dy);
            cairo_matrix_t tm = text;
            // The linear part stays `text`; only the origin moves to the glyph's device position.
            tm.x0 = dx, tm.y0 = dy;
            out_.raw(matrixText(tm, 4)).op("Tm");
            out_.raw("[");
            penX = ex;
            lineY = ey;
            open = true;
        } else {
            // Whole thousandths: the glyph lands within a two-thousandth of the em of its place,
            // and the error does not add up along the line.
            const double adjust = std::round((penX - ex) * 1000);
            if (adjust != 0)
                out_.num(adjust, 0);
            penX -= adjust / 1000;
        }
        // Two bytes per glyph, the id high byte first; only the low 16 bits of the index are used.
        char code[2] = {char(id >> 8), char(id & 0xFF)};
        out_.hexString(std::string_view(code, 2));
        // Font widths are in thousandths of the em.
        penX += font->width(id) / 1000;
    }
    if (open)
        out_.op("] TJ");
    out_.op("ET");
    if (ownSpan)
        endActualText();
}

void PageWriter::beginActualText(std::u16string_view text)
{
    // Spans do not nest: an open one is closed first.
    if (inSpan_)
        endActualText();
    // Pending saves open first, so no q starts inside the span.
    openFrames();
    out_.raw("/Span << /ActualText ");
    appendUtf16Hex(out_, text);
    out_.op(">> BDC");
    inSpan_ = true;
}

void PageWriter::endActualText()
{
    if (!inSpan_)
        return;
    out_.op("EMC");
    inSpan_ = false;
}

// --- the result -----------------------------------------------------------------------------------

std::string PageWriter::finish()
{
    // Every opened marked-content span and save is closed so the stream is balanced on its own.
    endActualText();
    // Innermost frames close first; frames never opened wrote no q and get no Q.
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
        if (it->opened)
            out_.op("Q");
    frames_.clear();
    std::string content = out_.take();
    if (blends_) {
        // Blend modes mix with what lies below, and below everything lies the paper, white as
        // a printed page's: a PDF page has none of its own.
        ContentBuffer paper;
        paper.op("q 1 1 1 rg").raw("0 0 ").num(width_).num(height_).op("re f Q");
        // Goes after the first line, the constructor's flip, so the paper lies under every other
        // operator.
        content.insert(content.find('\n') + 1, paper.text());
    }
    return content;
}

std::string PageWriter::resources() const
{
    std::string r = "<<";
    // The maps are keyed by value, so each entry is written as its name, then the value.
    auto section = [&](const char* key, const std::map<std::string, std::string>& names) {
        if (names.empty())
            return;
        r += " /";
        r += key;
        r += " <<";
        for (const auto& [value, name] : names)
            r += " /" + name + " " + value;
        r += " >>";
    };
    if (!fontNames_.empty()) {
        r += " /Font <<";
        // Fonts are written as @F and the font id, unlike the @ and object id used by the other
        // sections.
        for (const auto& [id, name] : fontNames_)
            r += " " + name + " @F" + std::to_string(id);
        r += " >>";
    }
    section("XObject", xobjects_);
    section("Pattern", patterns_);
    section("Shading", shadings_);
    section("ExtGState", states_);
    r += " >>";
    return r;
}

} // namespace pdf::detail
