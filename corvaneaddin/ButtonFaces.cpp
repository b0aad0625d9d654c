/*
 * Paints a 16 x 16 button face from a character map: each letter picks a fixed colour, and 'c'
 * picks the colour of the host that the bitmap id names.
 */
#include "corvaneaddin/ButtonFaces.h"

namespace corvane::addin {

namespace {

// 16 x 16: '.' background, '#' outline, 'w' paper, 'c' host colour lines, 'r' the red band.
constexpr const char* kFace[16] = {
    "................",
    "..#########.....",
    "..#wwwwwww##....",
    "..#wwwwwww#w#...",
    "..#wcccccw####..",
    "..#wwwwwwwwww#..",
    "..#wcccccccww#..",
    "..#wwwwwwwwww#..",
    "..#wcccccccww#..",
    "rrrrrrrrrrrw#...",
    "rrrrrrrrrrrw#...",
    "rrrrrrrrrrrw#...",
    "..#wcccccccww#..",
    "..#wwwwwwwwww#..",
    "..############..",
    "................",
};

struct Rgb {
    uint8_t r, g, b;
};

} // namespace

// Ids other than 201, 202 and 205 give none before any pixel is made.
std::optional<platform::Bitmap> LoadButtonFace(int bitmapId) {
    Rgb host;
    switch (bitmapId) {
    case 201: host = {43, 87, 154}; break;  // blue
    case 202: host = {33, 115, 70}; break;  // green
    case 205: host = {183, 71, 42}; break;  // orange
    default: return std::nullopt;
    }
    platform::Bitmap face;
    face.width = 16;
    face.height = 16;
    // Rows are emitted top to bottom at three bytes per pixel, 768 bytes in all.
    face.bgr.reserve(16 * 16 * 3);
    for (const char* row : kFace)
        for (int x = 0; x < 16; ++x) {
            Rgb c;
            switch (row[x]) {
            case '#': c = {64, 64, 64}; break;
            case 'w': c = {255, 255, 255}; break;
            case 'c': c = host; break;
            case 'r': c = {200, 30, 30}; break;
            default: c = {192, 192, 192}; break; // the classic button face grey
            }
            // Bytes go in blue, green, red order, so a 'c' pixel of bitmap 202 becomes 70, 115,
            // 33.
            face.bgr.insert(face.bgr.end(), {c.b, c.g, c.r});
        }
    return face;
}

} // namespace corvane::addin
