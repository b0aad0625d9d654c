#pragma once
// The coded values of a profile's PDF settings that readers turn into quantities.

namespace corvane {

// `Images\UseDPI`: index 0..7 gives 72, 96, 150, 300, 600, 1200, 2400, 4800 dots per inch; any
// other index gives 0.
constexpr int ProfileDpi(int index) {
    constexpr int kDpi[] = {72, 96, 150, 300, 600, 1200, 2400, 4800};
    return index >= 0 && index < 8 ? kDpi[index] : 0;
}

// `PDFVersion`: the index gives PDF 1.(index + 3); this is the minor version.
constexpr int ProfilePdfMinorVersion(int index) {
    return index + 3;
}

// `Images\Compression` codes.
enum ProfileImageCompression {
    kCompressionLossless = 0,
    kCompressionJpeg = 1,
    kCompressionNone = 2
};

} // namespace corvane
