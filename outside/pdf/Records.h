#pragma once
// The document-wide records a caller fills in directly, and the small values passed with them.
// Every field is read when the document is saved.

#include <cstdint>
#include <string>

namespace pdf {

// Folders the library reads shared resources from (see CPDFDocument::SetStorage).
enum PDFStorage {
    pdfStorageStamps = 2,   // pictures of watermarks and stamps given by a relative path
    pdfStorageComments = 3, // note icon pictures ("Comment.png", "Help.png", "Note.png", …)
    pdfStorageForms = 4,
    pdfStorageColors = 6,
};

// Image compression codes (CPDFDocumentInfo::imageCompression).
enum PDFImageCompression {
    pdfImageFlate = 0, // lossless (deflate)
    pdfImageJpeg = 1,  // JPEG at imageQuality
    pdfImageKeep = 2,  // as drawn: nothing re-encoded
};

// Interpolation used when images are reduced; the values of the system's interpolation modes.
enum PDFInterpolationMode {
    pdfInterpolationBilinear = 3,
    pdfInterpolationBicubic = 4,
    pdfInterpolationNearestNeighbor = 5,
    pdfInterpolationHighQualityBilinear = 6,
    pdfInterpolationHighQualityBicubic = 7,
};

struct CPDFDocumentInfo {
    std::u16string title, author, subject, keywords, creator, producer;
    int imageCompression = pdfImageFlate;
    int imageQuality = 75; // JPEG quality 1..100; values outside mean 75
    int interpolationMode = pdfInterpolationBicubic;
    // Scale factors applied to every image's pixel size when reduceImages is set; a factor
    // outside (0, 1) leaves that direction unchanged.
    double horizontalFactor = 1.0;
    double verticalFactor = 1.0;
    uint8_t reduceImages = 0;
    uint8_t optimizeForWeb = 0; // non-zero: linearised output
    int majorVersion = 1;
    int minorVersion = 6;
};

struct CPDFSecurityInfo {
    uint8_t encrypt = 0;          // non-zero: encrypt with the passwords below
    std::u16string writePassword; // owner password: full access
    std::u16string openPassword;  // user password: needed to open the file
    int keyLength = 128;          // 40, 128 or 256 bits
    // Permission bits of the standard security handler: 0x4 print, 0x8 modify, 0x10 copy,
    // 0x20 annotate, 0x100 fill in forms, 0x200 accessibility, 0x400 assemble, 0x800 print in
    // high quality. The 40-bit handler knows only 0x4, 0x8, 0x10 and 0x20.
    uint32_t permissions = 0xFFFFFFFC;
};

// Placeholders a watermark text may contain and what replaces them when the document is saved.
struct CPDFWatermarkInfo {
    uint8_t printOnly = 0;  // non-zero: watermarks appear in print only, not on screen
    uint8_t substitute = 0; // non-zero: replace the placeholders below in watermark texts
    std::u16string timePlaceholder;  // replaced by the time of saving, "HH:MM"
    std::u16string datePlaceholder;  // replaced by the date of saving, "YYYY-MM-DD"
    std::u16string pagesPlaceholder; // replaced by the document's page count
    std::u16string userPlaceholder;  // replaced by author
    std::u16string titlePlaceholder; // replaced by title
    std::u16string author;
    std::u16string title;
};

// Page thumbnails: when enabled, a picture at most width × height pixels, aspect kept.
struct CThumbnailInfo {
    CThumbnailInfo() = default;
    CThumbnailInfo(int enabled, int width, int height) : enabled(enabled), width(width), height(height)
    {}
    int enabled = 0;
    int width = 0;  // pixels; 0 or less means 96
    int height = 0; // pixels; 0 or less means 96
};

// Receives progress of the long operations (adding a page, saving). Optional everywhere.
class IPDFProgressSink {
public:
    virtual ~IPDFProgressSink() = default;
    virtual void OnProgress(unsigned done, unsigned total) = 0;
};

} // namespace pdf
