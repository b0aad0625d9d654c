#pragma once
// Raster operations: how a pen, a brush or a bitmap mixes with what the page already shows.
//
// A binary operation (SETROP2's R2_ codes) combines the pen or brush colour P with the destination
// D; a ternary operation (the blits' codes) combines the brush P, the source bitmap S and D. Both
// work bit by bit on each 8-bit colour channel, so they are computed exactly wherever the
// destination can be read (an image). A PDF page cannot read it: there an operation is split into
// the part that does not depend on D, computed exactly from P and S, and at most two blend steps
// that mix that part with D (see MixPlan).

#include <array>
#include <cstdint>

namespace corvane::emf {

enum Rop2 : uint32_t {
    R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
    R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
    R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16,
};

// The ternary operations by their full 32-bit values; the third byte is the operation's truth
// table (see ropCode).
enum Rop3 : uint32_t {
    BLACKNESS = 0x000042, NOTSRCERASE = 0x1100A6, NOTSRCCOPY = 0x330008, SRCERASE = 0x440328,
    DSTINVERT = 0x550009, PATINVERT = 0x5A0049, SRCINVERT = 0x660046, SRCAND = 0x8800C6,
    MERGEPAINT = 0xBB0226, MERGECOPY = 0xC000CA, SRCCOPY = 0xCC0020, SRCPAINT = 0xEE0086,
    PATCOPY = 0xF00021, PATPAINT = 0xFB0A09, WHITENESS = 0xFF0062, DSTCOPY = 0xAA0029,
};

// The truth table of a ternary operation: bit (P << 2 | S << 1 | D) is the result for those input
// bits, so P alone is 0xF0, S alone 0xCC and D alone 0xAA.
constexpr uint8_t ropCode(uint32_t rop3) { return uint8_t(rop3 >> 16); }
// The truth table of a binary operation (R2_BLACK … R2_WHITE) as a ternary one that ignores S.
// Codes outside 1..16 count as R2_COPYPEN.
uint8_t ropCodeOfRop2(uint32_t rop2);

constexpr bool ropUsesDestination(uint8_t code) { return ((code >> 1) & 0x55) != (code & 0x55); }
constexpr bool ropUsesSource(uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
constexpr bool ropUsesPattern(uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

// The operation applied bit by bit to three colours. Colours are 24-bit values in any channel
// order (0x00BBGGRR or 0x00RRGGBB alike); the top byte of the result is 0.
uint32_t applyRop(uint8_t code, uint32_t p, uint32_t s, uint32_t d);

// How an operation is drawn where the destination cannot be read.
//
// X is the part that does not depend on D, computed exactly from P and S with `xCode` (a ternary
// code whose result does not depend on D). The steps then draw, in order, each with a blend mode
// and a colour made from X. When D is black or white in a channel, the result in that channel
// is exactly the operation's, and so it is when X is black or white there.
//
// The binary operations, with ~ the inverse colour (every step fills the same area):
//   R2_BLACK       black                      R2_MASKPEN     Darken X            (min ≈ and)
//   R2_NOTMERGEPEN Difference white, Darken ~X R2_NOTXORPEN  Difference ~X
//   R2_MASKNOTPEN  Darken ~X                  R2_NOP         nothing
//   R2_NOTCOPYPEN  ~X                         R2_MERGENOTPEN Lighten ~X
//   R2_MASKPENNOT  Difference white, Darken X R2_COPYPEN     X
//   R2_NOT         Difference white           R2_MERGEPENNOT Difference white, Lighten X
//   R2_XORPEN      Difference X  (|X-D| ≈ xor) R2_MERGEPEN   Lighten X           (max ≈ or)
//   R2_NOTMASKPEN  Difference white, Lighten ~X R2_WHITE     white
// A ternary operation whose dependence on D takes at most two forms over the values of P and S
// is such a binary operation on X = (the P-and-S function that picks the form): SRCPAINT is
// R2_MERGEPEN on S, PATPAINT R2_MERGENOTPEN on ~P & S. The others are (D & A) ^ B with A and B
// made from P and S: Darken A, then Difference B; exact where D, or P and S, are black or white.
enum class Blend { Normal, Difference, Darken, Lighten };

struct MixStep {
    enum Colour : uint8_t { X, NotX, A, B, Black, White };
    Blend blend = Blend::Normal;
    Colour colour = X;
};

struct MixPlan {
    uint8_t xCode = 0xF0;      // X from P and S (D ignored)
    uint8_t aCode = 0, bCode = 0; // A and B of the (D & A) ^ B form, when a step uses them
    int count = 0;             // steps to draw; 0 draws nothing
    std::array<MixStep, 2> steps{};
};

MixPlan mixPlan(uint8_t code);

} // namespace corvane::emf
